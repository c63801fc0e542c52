/*
 * Checks the About box in two ways: its texts and command states without a window, and its layout
 * built in a parent window. For the layout, a recording factory stands between the box and its
 * controls, so the tests see what was created, in which order, and can make one creation fail. The
 * region table is then compared row by row and laid out at both reference sizes. Build has to run
 * before the configuration or its regions are looked at.
 */
#include "PlacedRegion.h"
#include "RecordingControlFactory.h"
#include "WindowFixture.h"

#include "About/About.h"
#include "LumivaneBuildSettings.h"
#include "Pivra/Configuration2D.h"
#include "Pivra/Region2D.h"
#include "Tools/Version.h"
#include "Workflow/SelectionContextState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tessarin::Tools::Box2D;
using Tessarin::UI::LayoutMemberKind;

// The About box with its controls in reach and its factory recording.
class OpenAbout : public About {
public:
    using About::m_butClose;
    using About::m_imgOrbelleLogo;
    using About::m_imgTessarin;
    using About::m_pivraResize;
    using About::m_staticCopyright;
    using About::m_staticTitle;
    using About::m_staticVersion;
};

// The text starts as "untouched", so a Get that succeeds without writing shows up in the caller's
// comparison instead of passing as an empty string.
std::string AboutText(About& about, const Tessarin::Type::BaseID& id)
{
    Tessarin::Workflow::SelectionContextState state;
    std::string text = "untouched";
    EXPECT_TRUE(about.Get(state, id, text));
    return text;
}

// Lines split at CR LF.
std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // What follows the last CR LF is added after the loop, so the result has at least one entry:
    // "a\r\nb" gives "a" and "b", "a\r\n" gives "a" and "", and an empty text gives one empty
    // line.
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

TEST(AboutTexts, TheVersionAndTheCopyrightCarryTheBuildValues)
{
    About about;
    // The release build says "(release)", exactly as the box shows it; a debug build says "(debug)".
    const std::string kind = Tessarin::Tools::GetLibraryConfiguration();
    EXPECT_EQ(AboutText(about, Datum_About::Version()), "Version: 2012.07.12.1335 LINUX x64 (" + kind + ")");

    const std::vector<std::string> lines = LinesOf(AboutText(about, Datum_About::Copyright()));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], LumivaneBuild::kCopyrightNotice);
    EXPECT_NE(lines[0].find("2012"), std::string::npos);
    EXPECT_EQ(lines[1], "") << "the one empty line, between the maker's notice and the library's credit";
    EXPECT_EQ(lines[2] + "\r\n" + lines[3], Tessarin::Tools::GetLibraryCreditText());
    const std::string versionEnd = "2012.07.12.1335 LINUX x64 (" + kind + ")";
    // Guards the subtraction in the next check: on a shorter line the unsigned difference would
    // wrap round and substr would throw.
    ASSERT_GE(lines[3].size(), versionEnd.size());
    EXPECT_EQ(lines[3].substr(lines[3].size() - versionEnd.size()), versionEnd);

    Tessarin::Workflow::SelectionContextState state;
    std::string other = "untouched";
    EXPECT_FALSE(about.Get(state, Tessarin::Type::BaseID("Datum_Nobody::Text", "", -1), other))
        << "an id of nobody's is the layout's to refuse";
    EXPECT_EQ(about.GetCommandStateHook(Command_About::Close()), 1);
    EXPECT_EQ(about.GetCommandStateHook(Tessarin::Type::CommandID("Command_Nobody::Probe", "", "", "", -1)), 0);
}

class AboutLayout : public UITest::WindowTest {
protected:
    void TearDown() override
    {
        // The parent window goes first, before the base fixture takes down its own part.
        m_parent.Destroy();
        UITest::WindowTest::TearDown();
    }
    bool Build(OpenAbout& about)
    {
        // The parent is made on the first call and kept, so one test can build several boxes, or
        // one box twice, in the same window.
        if (!m_parent.IsValid() && !MakeChild(m_parent, 0, 0, 400, 300))
            return false;
        // The factory has to be in place before BuildLayout, which creates the controls through
        // it; set later, it would record nothing.
        about.SetControlFactory(&m_factory);
        return about.BuildLayout(&m_parent);
    }

    Tessarin::UI::Window m_parent;
    LumivaneTest::RecordingControlFactory m_factory;
};

TEST_F(AboutLayout, TheSevenControlsAreMadeInTheGeneratedOrder)
{
    OpenAbout about;
    ASSERT_TRUE(Build(about));
    using K = LayoutMemberKind;
    LumivaneTest::ExpectCreations(m_factory.calls, {
        {"m_butClose", K::Button, "Close", 0},
        {"m_imgTessarin", K::View, "", 0},
        {"m_imgOrbelleLogo", K::View, "", 0},
        {"m_pivraResize", K::Resize, "", 0},
        {"m_staticCopyright", K::Static, "Copyright", 0},
        {"m_staticTitle", K::Static, "Quorvalen Quillomere", 0},
        {"m_staticVersion", K::Static, "Version:", 0},
    });
    using Tessarin::Tools::FilePath;
    EXPECT_EQ(about.m_imgOrbelleLogo.GetPath().GetFullPath(), FilePath(LumivaneBuild::kProductIcon).GetFullPath());
    EXPECT_EQ(about.m_imgTessarin.GetPath().GetFullPath(), FilePath(LumivaneBuild::kLibraryLogoStrip).GetFullPath());

    // Both boxes share the factory, so the seven calls of the first must go or they would stand in
    // front of those of the second.
    m_factory.calls.clear();
    // The third creation fails. The failed attempt is itself recorded, and the four controls after
    // it are not tried, so three names remain.
    m_factory.failAt = "m_imgOrbelleLogo";
    OpenAbout failing;
    EXPECT_FALSE(Build(failing));
    EXPECT_EQ(m_factory.Members(), (std::vector<std::string>{"m_butClose", "m_imgTessarin", "m_imgOrbelleLogo"}));
    EXPECT_EQ(failing.GetActiveConfiguration(), 0) << "the layout is shown all the same";
}

TEST_F(AboutLayout, TheOneConfigurationHoldsTheTableAndLaysOutAtBothReferenceSizes)
{
    OpenAbout about;
    ASSERT_TRUE(Build(about));
    // Building again, as every showing does, starts from an empty layout.
    ASSERT_TRUE(Build(about));
    EXPECT_EQ(about.GetName(), "AboutBase");
    ASSERT_EQ(about.GetNumberOfConfigurations(), 1);
    Tessarin::Pivra::Configuration2D& configuration = *about.GetConfigurationAt(0);
    EXPECT_EQ(configuration.GetName(), "Configuration 1");
    Tessarin::Tools::Vector2D<float> small, large;
    configuration.GetReferenceSizes(small, large);
    EXPECT_EQ(small, Tessarin::Tools::Vector2D<float>(244, 236));
    EXPECT_EQ(large, Tessarin::Tools::Vector2D<float>(800, 600));

    // One region as the table gives it: the widget is compared by address, and designs holds x, y,
    // width and height for each of the three designs. The resize grip shows the form: 228 + 16 =
    // 244 and 220 + 16 = 236 put it in the corner of the small reference size.
    struct Row {
        const char* member;
        Tessarin::Pivra::IWidget2D* widget;
        const char* tab;
        const char* normalFont;
        const char* bigFont;
        Box2D<float> designs[3];
    };
    // Row i describes region i, in tab order, which is not the order in which the controls are
    // created. A new control needs its row at the place of its tab number.
    const Row rows[] = {
        {"m_staticTitle", &about.m_staticTitle, "0", "16", "36",
         {{72, 56, 164, 36}, {280, 148, 380, 36}, {212, 92, 556, 76}}},
        {"m_staticVersion", &about.m_staticVersion, "1", "9", "27",
         {{72, 96, 164, 40}, {280, 188, 380, 76}, {212, 172, 556, 120}}},
        {"m_staticCopyright", &about.m_staticCopyright, "2", "7", "9",
         {{8, 140, 228, 60}, {148, 312, 512, 80}, {28, 364, 740, 96}}},
        {"m_butClose", &about.m_butClose, "3", "9", "27",
         {{88, 208, 68, 20}, {364, 572, 68, 20}, {308, 532, 180, 60}}},
        {"m_pivraResize", &about.m_pivraResize, "4", "9", "27",
         {{228, 220, 16, 16}, {784, 584, 16, 16}, {784, 584, 16, 16}}},
        {"m_imgOrbelleLogo", &about.m_imgOrbelleLogo, "5", "9", "27",
         {{8, 56, 60, 60}, {148, 136, 128, 128}, {28, 80, 180, 180}}},
        {"m_imgTessarin", &about.m_imgTessarin, "6", "9", "27", {{0, 0, 244, 40}, {0, 0, 800, 40}, {0, 0, 800, 40}}},
    };
    // Seven regions after two builds, not fourteen; the count is asserted because the loop uses it
    // to index the regions.
    ASSERT_EQ(configuration.GetNumberOfRegions(), static_cast<int>(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].member);
        LumivaneTest::ExpectPlacedRegion(*configuration.GetRegionAt(static_cast<int>(i)), rows[i].member,
                                         rows[i].widget, rows[i].tab, rows[i].normalFont, rows[i].bigFont,
                                         rows[i].designs);
    }
    // Reference size 0 lays out design 0; reference size 1 design 1 at the normal font scale, design 2 at the big.
    const struct {
        // The last two cases share an area and differ in scale alone: the Close button is 68 x 20
        // at (364, 572) with scale 0 and 180 x 60 at (308, 532) with scale 1.
        Box2D<float> area;
        float scale;
        int design;
    } cases[] = {{{0, 0, 244, 236}, 0, 0}, {{0, 0, 800, 600}, 0, 1}, {{0, 0, 800, 600}, 1, 2}};
    for (const auto& c : cases) {
        // The cell rectangles read below are the result of this call, so it has to come first in
        // each case.
        configuration.Layout(c.area, c.scale);
        for (size_t i = 0; i < std::size(rows); ++i)
            EXPECT_EQ(configuration.GetRegionAt(static_cast<int>(i))->GetCellRectangle(0, 0),
                      rows[i].designs[c.design])
                << rows[i].member << " in design " << c.design;
    }
}
