/*
 * Lays out the context monitor's nine controls from a table of fixed rectangles. BuildLayout
 * passes the table and the matching control list to BeginLayout, creates the controls one after
 * another and ends with EndLayout. After a failure the remaining controls are not created, but
 * EndLayout still runs and gets the result.
 */
#include "Monitors/ScreenBases/ContextMonitorBase.h"

#include <iterator>

using Tessarin::Tools::Vector2D;

namespace {

// Each row has three rectangles of left, top, width and height. The first fits the 236 by 208 size
// and the second 800 by 568; the third uses that larger size with taller controls. Between the
// first two the activity display takes all the growth: 564 in width, from 212 to 776, and 360 in
// height, from 64 to 424.
const Tessarin::UI::GeneratedLayout::Placement kContextMonitorPlacements[] = {
    {"m_glActivity", "0", {{12, 32, 212, 64}, {12, 32, 776, 424}, {12, 72, 776, 204}}},
    {"m_editBaseID", "1", {{120, 104, 104, 20}, {120, 464, 668, 20}, {324, 288, 464, 60}}},
    {"m_pivraResize", "2", {{220, 192, 16, 16}, {784, 552, 16, 16}, {784, 552, 16, 16}}},
    {"m_butClose", "3", {{84, 180, 68, 20}, {364, 540, 68, 20}, {328, 496, 144, 60}}},
    {"m_staticActivity", "4", {{12, 12, 212, 20}, {12, 12, 776, 20}, {12, 12, 776, 60}}},
    {"m_staticConnectionPoint", "5", {{12, 104, 104, 20}, {12, 464, 104, 20}, {12, 288, 308, 60}}},
    {"m_staticListeners", "6", {{12, 128, 104, 20}, {12, 488, 104, 20}, {12, 356, 308, 60}}},
    {"m_comboListeners", "7", {{120, 128, 104, 20}, {120, 488, 668, 20}, {324, 356, 464, 60}}},
    {"m_checkAssert", "8", {{120, 152, 104, 20}, {120, 512, 668, 20}, {324, 424, 464, 60}}},
};

}  // namespace

ContextMonitorBase::ContextMonitorBase() : GeneratedLayout(SelectionSet_ContextMonitorBase::ActiveConfiguration()) {}

ContextMonitorBase::~ContextMonitorBase() = default;

bool ContextMonitorBase::BuildLayout(Tessarin::UI::IWindow* parent)
{
    // Same order and count as the table rows; the count passed below is taken from the table
    // alone.
    Tessarin::Pivra::IWidget2D* const widgets[] = {
        &m_glActivity,     &m_editBaseID,           &m_pivraResize,    &m_butClose,   &m_staticActivity,
        &m_staticConnectionPoint, &m_staticListeners, &m_comboListeners, &m_checkAssert};
    bool ok = BeginLayout("ContextMonitorBase", Vector2D<float>(236, 208), Vector2D<float>(800, 568),
                          kContextMonitorPlacements, widgets, std::size(kContextMonitorPlacements));

    ok = ok && m_butClose.Create(this, parent, "Close", false);
    ok = ok && m_checkAssert.Create(this, parent, "Break debugger on next change (debug only)", 1);
    ok = ok && m_comboListeners.Create(this, parent);
    ok = ok && m_editBaseID.Create(this, parent, Tessarin::UI::IControl::kEditReadOnly);
    ok = ok && m_glActivity.CreateWindowImp(this, parent, Tessarin::UI::IGLWindow::kClientEdge);
    ok = ok && m_pivraResize.Create(this, parent);
    ok = ok && m_staticActivity.Create(this, parent, "Context activity:");
    ok = ok && m_staticConnectionPoint.Create(this, parent, "Connection point:");
    ok = ok && m_staticListeners.Create(this, parent, "Listeners:");
    return EndLayout(parent, ok);
}
