/*
 * Exercises the widget base through a recording subclass: a public setter is called, then the
 * state kept by the base or by the subclass is read back. The cases cover visibility, rectangle
 * and focus, then the font scale, then the font size that the scale and the region's attributes
 * give together.
 */
#include "Pivra/IWidget2D.h"
#include "RecordingWidget.h"

#include <gtest/gtest.h>

using namespace Tessarin::Pivra;
using Tessarin::Tools::Box2D;

using LumivaneTest::RecordingWidget;

TEST(Widget, StartsInvisibleAndStoresWhatOnShowAnswers)
{
    RecordingWidget widget;
    EXPECT_FALSE(widget.IsVisible());
    EXPECT_TRUE(widget.IsTabStop());
    widget.SetVisible(true);
    EXPECT_TRUE(widget.IsVisible());
    widget.Hide();
    EXPECT_FALSE(widget.IsVisible());
    // With exists false the same SetVisible(true) leaves the widget invisible, so the stored flag
    // follows the widget's answer and not the request.
    widget.exists = false;
    widget.SetVisible(true);
    EXPECT_FALSE(widget.IsVisible());
    widget.SetRectangle(Box2D<int>(1, 2, 3, 4));
    EXPECT_EQ(widget.placed.GetWidth(), 3);
    EXPECT_EQ(widget.MoveFocus(IWidgetBase::kNext), IWidgetBase::kNotInside);
}

TEST(Widget, FontScaleStartsAtTheScreensAndIsPassedOn)
{
    // A widget made without a screen size asks the platform, which reports 96 dots per inch.
    struct AskingTheScreen : IWidget2D {
        bool OnShow(bool) override { return false; }
        int32_t OnMoveFocus(int32_t) override { return kNotInside; }
        bool OnHasFocus() override { return false; }
        void OnFontScale(float) override {}
        void OnSetRectangle(const Box2D<int>&) override {}
    };
    EXPECT_EQ(AskingTheScreen().GetFontScale(), 0.0f);
    // 120 dots per inch give 0.125, which blends the default sizes 9 and 27 to 11.25, that is 9
    // times 120/96.
    EXPECT_EQ(RecordingWidget(120).GetFontScale(), 0.125f);
    EXPECT_LT(RecordingWidget(72).GetFontScale(), 0.0f);
    RecordingWidget widget;
    widget.SetFontScale(0.25f);
    EXPECT_EQ(widget.told, 0.25f);
    EXPECT_EQ(widget.GetFontScale(), 0.25f);
}

TEST(Widget, FontSizeBlendsTheRegionsSizesOrTheDefaults)
{
    struct Case {
        float scale;
        const char* normal;
        const char* big;
        float expected;
    };
    // The expected size is normal + scale * (big - normal), with 9 and 27 as defaults: 12 + 0.5 *
    // (27 - 12) = 19.5, so an empty big size falls back to 27. A text without a leading number
    // counts as 0, and "14pt" as 14.
    for (const Case& c : {Case{0, nullptr, nullptr, 9}, Case{1, nullptr, nullptr, 27}, Case{0.5f, nullptr, nullptr, 18},
                          Case{-3.0f / 18.0f, nullptr, nullptr, 6}, Case{0.5f, "12", "", 19.5f},
                          Case{0, "big", nullptr, 0}, Case{0, "14pt", nullptr, 14}}) {
        RecordingWidget widget(96);
        Attributes attributes("m_control");
        if (c.normal != nullptr)
            attributes.Set(Datum_Region2D::NormalFontSize(), c.normal);
        if (c.big != nullptr)
            attributes.Set(Datum_Region2D::BigFontSize(), c.big);
        widget.SetAttributes(attributes);
        widget.SetFontScale(c.scale);
        EXPECT_FLOAT_EQ(widget.GetFontSize(), c.expected) << c.scale << " " << (c.normal ? c.normal : "-");
    }
}
