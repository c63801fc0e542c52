#pragma once

#include "UI/IWindow.h"
#include "GLUI/ScreenBases/LayoutMember.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace LumivaneTest {

// One creation call as a generated layout asked its factory for it: the member, what it is given, its widget,
// whether it had a window already and the parent it is made in.
struct Creation {
    std::string member;
    Tessarin::UI::LayoutMemberKind kind;
    std::string label;
    uint32_t flags;
    Tessarin::UI::IWindow* parent;
    Tessarin::Pivra::IWidget2D* widget;
    bool hadWindow;
    std::string tabSet;
    std::string closeCommand;
};

// Writes down every creation call (and, with a log, "create <member>" into it) and answers true, or false at the
// member it is told to fail at. With makeControls it also makes the real control (before failing, nothing).
class RecordingControlFactory : public Tessarin::UI::LayoutControlFactory {
public:
    bool Create(const Tessarin::UI::LayoutMember& member, Tessarin::Workflow::IWorkflow* owner,
                Tessarin::UI::IWindow* parent) override
    {
        calls.push_back({member.GetName(), member.GetKind(), member.GetLabel(), member.GetFlags(), parent,
                         member.GetWidget(), member.GetWindow()->GetHandle() != nullptr, member.GetTabSet().GetName(),
                         member.GetCloseCommand().GetName()});
        if (log != nullptr)
            log->push_back("create " + calls.back().member);
        if (failAt == member.GetName())
            return false;
        return !makeControls || LayoutControlFactory::Create(member, owner, parent);
    }
    std::vector<std::string> Members() const
    {
        std::vector<std::string> names;
        for (const Creation& call : calls)
            names.push_back(call.member);
        return names;
    }
    // The widget of the member of that name as it was handed over, or null.
    Tessarin::Pivra::IWidget2D* WidgetOf(const std::string& name) const
    {
        for (const Creation& call : calls)
            if (call.member == name)
                return call.widget;
        return nullptr;
    }

    std::vector<Creation> calls;
    std::string failAt;
    bool makeControls = false;
    std::vector<std::string>* log = nullptr;
};

// What a creation call is expected to hand over, in the generated creation order.
struct ExpectedCreation {
    const char* member;
    Tessarin::UI::LayoutMemberKind kind;
    const char* label;
    uint32_t flags;
};

inline void ExpectCreations(const std::vector<Creation>& calls, const std::vector<ExpectedCreation>& expected)
{
    ASSERT_EQ(calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].member);
        EXPECT_EQ(calls[i].member, expected[i].member);
        EXPECT_EQ(calls[i].kind, expected[i].kind);
        EXPECT_EQ(calls[i].label, expected[i].label);
        EXPECT_EQ(calls[i].flags, expected[i].flags);
    }
}

}  // namespace LumivaneTest
