#pragma once

#include "Tools/Box2D.h"
#include "Tools/Mutex.h"
#include "Tools/ProtectWithMutex.h"
#include "Tools/Timer.h"
#include "GLUI/IGL/IGL2D.h"
#include "Workflow/Context.h"
#include "Workflow/DataContext.h"
#include "Workflow/IDataAccess.h"
#include "Workflow/IDataSelectionAccess.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

TESSARIN_SELECTION_SET(ActivityWindow, ConnectionPoint)
TESSARIN_SELECTION_SET(ActivityWindow, Listeners)
TESSARIN_SELECTION_SET(ActivityWindow, DebugBreakOnNextChange)
TESSARIN_DATUM(ActivityWindow, ConnectionPoint)
TESSARIN_CALLER_ID(ActivityWindow, CheckboxUI)

namespace Tessarin::Corlune {
class TextureFont;
}

namespace Tessarin::Workflow {

// The activity display of the context monitor: a GL window that draws the watched context's update history as a
// grid of cells, one per (identifier, flags) pair, red for a second after an announcement, then grey fading to
// white over a minute. Ten times a second the timer copies the history and asks for a redraw. Each cell picks and
// hovers its entry number in SelectionSet_ActivityWindow::ConnectionPoint of the workflow the window is attached
// to; as a data source the window answers the picked entry's text and its listener lines.
class ActivityWindow : public UI::GL2D,
                       public Tools::Timer,
                       public IDataAccess<std::string>,
                       public IDataSelectionAccess<std::string>,
                       public DataContext {
public:
    using Items = std::vector<std::pair<int, std::string>>;

    ActivityWindow();
    ~ActivityWindow() override;

    void SetContext(Context* context);
    Context* GetContext() const;

    // The number of the entry's pair: numbers start at 1 and are never reused.
    int AddUpdate(const Context::UpdateHistory& entry);
    // The history entry picked in the state; false when none is.
    virtual bool GetConnectionPoint(SelectionContextState& state, Context::UpdateHistory& entry);

    // Datum_ActivityWindow::ConnectionPoint: "<name> [<flags>]" of the picked entry, "(all) [<flags>]" for the
    // announcement of every identifier; empty and false when nothing is picked.
    bool Get(SelectionContextState& state, const Type::BaseID& id, std::string& value) override;
    // The text is read-only.
    bool Set(SelectionContextState& state, const Type::BaseID& id, const std::string& value) override;
    // SelectionSet_ActivityWindow::Listeners: the listener lines of the picked entry, numbered from 0.
    bool GetSelectionItems(SelectionContextState& state, const Type::SelectionSet& set, Items& items) override;

    void OnRender() override;
    void OnTimer() override;
    // Starts the 100 ms timer once the platform window exists.
    void OnCreate() override;
    // Around the picked cell once one is drawn, so that the focus frame surrounds it.
    Rectangle GetInsetClientRect() override;

private:
    struct EntryKey {
        std::string name;
        int flags = 0;
        bool operator<(const EntryKey& other) const;
    };

    void DrawCell(const Context::UpdateHistory& entry, const Tools::Box2D<float>& cell, uint32_t now,
                  Corlune::TextureFont& font, float pointSize, Rectangle& focusRectangle);
    bool FindPicked(SelectionContextState& state, const char* label, Context::UpdateHistory& entry);

    Tools::ProtectWithMutex<std::vector<Context::UpdateHistory>> m_updates;
    Context* m_context = nullptr;
    Tools::Mutex m_focusMutex;
    Tools::Box2D<int> m_focusRectangle = Tools::Box2D<int>(0, 0, 0, 0);
    Tools::Mutex m_entryMutex;
    int m_nextNumber = 1;
    std::map<EntryKey, int> m_numbers;
    std::map<int, Context::UpdateHistory> m_entries;
};

}  // namespace Tessarin::Workflow
