#pragma once

#include "Pivra/Attributes.h"
#include "Pivra/Configuration2D.h"
#include "Pivra/Region2D.h"

#include <gtest/gtest.h>

#include <string>

namespace LumivaneTest {

// A region's attribute, or "(none)" when it has none.
inline std::string AttributeOf(const Tessarin::Pivra::Region2D& region, const Tessarin::Type::BaseID& datum)
{
    std::string value;
    return region.GetAttributes().Get(datum, value) ? value : "(none)";
}

// A generated layout's placement: a 1 x 1 region without dividers named after its member, holding the member's
// widget, with the placement's tab order, font sizes and three design rectangles.
inline void ExpectPlacedRegion(const Tessarin::Pivra::Region2D& region, const std::string& member,
                               const Tessarin::Pivra::IWidget2D* widget, const std::string& tabOrder,
                               const std::string& normalFont, const std::string& bigFont,
                               const Tessarin::Tools::Box2D<float> (&designs)[3])
{
    EXPECT_EQ(region.GetName(), member);
    EXPECT_EQ(region.GetWidget(0, 0), widget);
    EXPECT_EQ(region.GetTableDesign().GetNumberOfColumns(), 1);
    EXPECT_EQ(region.GetTableDesign().GetNumberOfRows(), 1);
    EXPECT_EQ(region.GetTableDesign().GetDividerThickness(), 0.0f);
    EXPECT_EQ(AttributeOf(region, Datum_Configuration2D::TabOrder()), tabOrder);
    EXPECT_EQ(AttributeOf(region, Datum_Region2D::NormalFontSize()), normalFont);
    EXPECT_EQ(AttributeOf(region, Datum_Region2D::BigFontSize()), bigFont);
    Tessarin::Tools::Box2D<float> placed[3];
    region.GetCellDesignRectangles(0, 0, placed);
    for (int design = 0; design < 3; ++design)
        EXPECT_EQ(placed[design], designs[design]) << "design " << design;
}

}  // namespace LumivaneTest
