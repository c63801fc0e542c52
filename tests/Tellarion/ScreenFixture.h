#pragma once

#include "PlacedRegion.h"
#include "RecordingControlFactory.h"
#include "WindowFixture.h"

#include "Pivra/Attributes.h"
#include "Pivra/Configuration2D.h"
#include "Pivra/Region2D.h"
#include "Tellarion/ScreenBases/GeneratedScreen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ScreenTest {

using Tessarin::Pivra::Configuration2D;
using Tessarin::Pivra::Region2D;
using Tessarin::Tellarion::ControlKind;
using Tessarin::Tellarion::ScreenMember;
using Tessarin::Tools::Box2D;
using Tessarin::Tools::Vector2D;
using Tessarin::UI::IWindow;

using Creation = LumivaneTest::Creation;
using RecordingFactory = LumivaneTest::RecordingControlFactory;

// A placement as the screen's table gives it.
struct Row {
    const char* member;
    const char* tabOrder;
    const char* normalFont;
    const char* bigFont;
    Box2D<float> designs[3];
};

using LumivaneTest::AttributeOf;

// The configuration holds exactly the rows, in order: a 1 x 1 region named after the member, holding the given
// widget, without dividers, with the row's attributes and design rectangles.
template <typename WidgetOf>
void ExpectRegions(Configuration2D& configuration, const std::vector<Row>& rows, WidgetOf widgetOf)
{
    ASSERT_EQ(configuration.GetNumberOfRegions(), static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.member);
        LumivaneTest::ExpectPlacedRegion(*configuration.GetRegionAt(static_cast<int>(i)), row.member,
                                         static_cast<Tessarin::Pivra::IWidget2D*>(widgetOf(row.member)),
                                         row.tabOrder, row.normalFont, row.bigFont, row.designs);
    }
}

// Where the engine puts each region's widget: at reference size 0 the design-0 rectangle, at reference size 1
// with normal fonts design 1, with big fonts design 2.
inline void ExpectCellsAtDesign(Configuration2D& configuration, const std::vector<Row>& rows, int design)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].member);
        EXPECT_EQ(configuration.GetRegionAt(static_cast<int>(i))->GetCellRectangle(0, 0), rows[i].designs[design]);
    }
}

// Whether two rectangles share any area; touching edges do not count.
inline bool Overlap(const Box2D<float>& a, const Box2D<float>& b)
{
    return a.GetX() < b.GetRight() && b.GetX() < a.GetRight() && a.GetY() < b.GetBottom() && b.GetY() < a.GetBottom();
}

// Where a window stands in its parent's client area.
inline Box2D<float> PlaceInParent(HWND control)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return Box2D<float>(static_cast<float>(rect.left), static_cast<float>(rect.top),
                        static_cast<float>(rect.right - rect.left), static_cast<float>(rect.bottom - rect.top));
}

// The control of a row stands at the row's rectangle of that design; a combo box keeps the height of its closed
// field, whatever its region's.
inline void ExpectWindowAtDesign(HWND control, const Row& row, int design)
{
    Box2D<float> place = PlaceInParent(control);
    const Box2D<float>& expected = row.designs[design];
    if (std::string(row.member).rfind("m_combo", 0) == 0)
        place.size.y = expected.size.y;
    EXPECT_EQ(place, expected);
}

// A screen shown in a top-level window of its own.
class TopLevelScreenTest : public UITest::WindowTest {
protected:
    void TearDown() override
    {
        m_window.Destroy();
        if (HWND handle = m_window.GetHandle())
            DestroyWindow(handle);
        UITest::WindowTest::TearDown();
    }

    UITest::ColourWindow m_window;
};

}  // namespace ScreenTest
