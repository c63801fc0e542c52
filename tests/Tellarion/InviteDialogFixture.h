/*
 * Drives a live dialog from a test through real window handles and injected input. SetUp puts up
 * the main window and registers it with the application before a test runs. The dialog is then
 * found afresh by class and title on each call, so the lookups give null, or an empty list, while
 * it is not open. A script picks a control with Button or Edits, then acts on it with ClickOn or
 * TypeInto.
 */
#pragma once

#include "DialogFixture.h"
#include "ScreenFixture.h"

#include "Tellarion/InviteContact.h"

#include <algorithm>
#include <string>
#include <vector>

namespace InviteTest {

using Tessarin::InviteContactWorkflow;

using ScreenTest::PlaceInParent;
using Tessarin::Tools::Box2D;

inline std::string WindowTextOf(HWND window)
{
    // The reported length leaves out the terminator, hence the extra byte; the resize then keeps
    // just the characters copied, so "abc" uses a buffer of 4 and ends at size 3.
    std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// ShowDialog over a main window; the steps of a script act on the dialog while it runs.
class InviteDialog : public UITest::WindowTest {
protected:
    void SetUp() override
    {
        UITest::WindowTest::SetUp();
        ASSERT_TRUE(MakeTopLevel(m_main, "Main", RECT{100, 80, 1100, 780}));
        m_application.imp->main = &m_main;
        Platform::Testing::RunUntilIdle();
    }
    void TearDown() override
    {
        m_main.Destroy();
        if (HWND handle = m_main.GetHandle())
            DestroyWindow(handle);
        UITest::WindowTest::TearDown();
    }
    static HWND Dialog() { return FindWindowExA(nullptr, nullptr, Tessarin::UI::DialogImp::kClassName, kTitle); }
    static HWND Button(const char* text) { return FindWindowExA(Dialog(), nullptr, "BUTTON", text); }
    // The dialog's edits in reading order: first name, last name, institution, e-mail address.
    static std::vector<HWND> Edits()
    {
        std::vector<HWND> edits;
        for (HWND edit = FindWindowExA(Dialog(), nullptr, "EDIT", nullptr); edit != nullptr;
             edit = FindWindowExA(Dialog(), edit, "EDIT", nullptr))
            edits.push_back(edit);
        // Enumeration follows z-order, not layout, so the edits are sorted by top and then by
        // left.
        std::sort(edits.begin(), edits.end(), [](HWND a, HWND b) {
            const Box2D<float> pa = PlaceInParent(a);
            const Box2D<float> pb = PlaceInParent(b);
            return pa.GetY() != pb.GetY() ? pa.GetY() < pb.GetY() : pa.GetX() < pb.GetX();
        });
        return edits;
    }
    static void ClickOn(HWND control)
    {
        RECT rect{};
        GetWindowRect(control, &rect);
        Platform::Testing::InjectClick(POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    }
    // Replaces an edit's text by typing into it.
    static void TypeInto(HWND edit, const char* text)
    {
        SetFocus(edit);
        // The range 0 to -1 selects the whole text, so the typed text replaces it; an empty text
        // has nothing to type and needs the Delete key.
        SendMessageA(edit, EM_SETSEL, 0, -1);
        if (*text != '\0')
            Platform::Testing::InjectText(text);
        else
            Platform::Testing::InjectKeyPress(VK_DELETE);
    }

    static constexpr const char* kTitle = "Invite New Contact";
    UITest::MainWindowApplication m_application;
    UITest::ColourWindow m_main;
};


}  // namespace InviteTest
