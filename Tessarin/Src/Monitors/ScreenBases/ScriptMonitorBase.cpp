/*
 * Lays out the script monitor from a table: two lists side by side with their captions, a close
 * button and a small corner widget. BuildLayout creates the controls between BeginLayout and
 * EndLayout, which runs even when a creation fails.
 */
#include "Monitors/ScreenBases/ScriptMonitorBase.h"

#include <iterator>

using Tessarin::Tools::Vector2D;

namespace {

// The first two rectangles fit 156 by 96 and 800 by 476. Of the 644 added in width, the action
// list takes 108 (56 to 164) and the operation list 536 (68 to 604).
const Tessarin::UI::GeneratedLayout::Placement kScriptMonitorPlacements[] = {
    {"m_butClose", "0", {{40, 64, 68, 20}, {364, 444, 68, 20}, {328, 404, 144, 60}}},
    {"m_pivraResize", "1", {{140, 80, 16, 16}, {784, 460, 16, 16}, {784, 460, 16, 16}}},
    {"m_listActions", "2", {{12, 32, 56, 20}, {12, 32, 164, 400}, {12, 72, 200, 320}}},
    {"m_staticActions", "3", {{12, 12, 56, 20}, {12, 12, 164, 20}, {12, 12, 200, 60}}},
    {"m_staticOperations", "4", {{76, 12, 68, 20}, {184, 12, 604, 20}, {220, 12, 568, 60}}},
    {"m_listOperations", "5", {{76, 32, 68, 20}, {184, 32, 604, 400}, {220, 72, 568, 320}}},
};

}  // namespace

ScriptMonitorBase::ScriptMonitorBase() : GeneratedLayout(SelectionSet_ScriptMonitorBase::ActiveConfiguration()) {}

ScriptMonitorBase::~ScriptMonitorBase() = default;

bool ScriptMonitorBase::BuildLayout(Tessarin::UI::IWindow* parent)
{
    // Has to follow the row order of the table, which also supplies the count.
    Tessarin::Pivra::IWidget2D* const widgets[] = {&m_butClose,      &m_pivraResize,      &m_listActions,
                                                   &m_staticActions, &m_staticOperations, &m_listOperations};
    bool ok = BeginLayout("ScriptMonitorBase", Vector2D<float>(156, 96), Vector2D<float>(800, 476),
                          kScriptMonitorPlacements, widgets, std::size(kScriptMonitorPlacements));

    ok = ok && m_butClose.Create(this, parent, "Close", false);
    ok = ok && m_listActions.Create(this, parent, true);
    ok = ok && m_listOperations.Create(this, parent, true);
    ok = ok && m_pivraResize.Create(this, parent);
    ok = ok && m_staticActions.Create(this, parent, "Actions:");
    ok = ok && m_staticOperations.Create(this, parent, "Operations:");
    return EndLayout(parent, ok);
}
