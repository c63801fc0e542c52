// The scan's data histogram and the layout of its panel: where markers lie and which one the mouse is over, when
// the delete icon and the new-isosurface cue appear, and the labels they carry.
#include "Scan/Scan.h"
#include "Tools/WriterLock.h"
#include "Identifiers/ViewOptionsIdentifiers.h"
#include "Workflow/SelectionContext.h"

#include <gtest/gtest.h>

#include <cmath>

using Tessarin::Medical::DicomSection;
using Tessarin::Tools::Box2D;
using Tessarin::Tools::Vector2D;

namespace {

constexpr int kShowSurfaceOption = 103;

// A scan whose histogram spans the observed values given, with surfaces at the iso values given by id.
class PanelScan : public Scan {
public:
    // Replaces whatever the histogram held, so a test can call it again after SetUp to change the
    // range. The two ends are also the two samples filled in; equal ends give a range of zero
    // width.
    void Observe(short low, short high)
    {
        const short values[2] = {low, high};
        m_histogram.FreeMemory();
        m_histogram.Initialize(low, high, 256);
        m_histogram.Fill(values, 2, Tessarin::Math::Histogram::ClampLow | Tessarin::Math::Histogram::ClampHigh);
    }
    void AddIso(int32_t id, int32_t iso, const std::string& name = "")
    {
        // The constructor takes the iso value before the id, the reverse of this method's own
        // order. With no name given, the surface keeps the one it was constructed with, which the
        // label tests expect to show as the bare value.
        Surface surface(iso, id);
        if (!name.empty())
            surface.SetName(name);
        AddSurface(surface);
    }
    void SetHasVolume(bool volume) { m_hasVolume = volume; }
    // Fills the voxels before the section joins the list, and holds the list's writer lock while
    // it is adopted and appended. It leaves m_hasVolume alone, so a test must also call
    // SetHasVolume before ComputeHistogram takes the voxels in.
    DicomSection* AddVolume(const Tessarin::Tools::Point3D<int>& size, short value)
    {
        DicomSection* section = CreateSection();
        EXPECT_TRUE(section->Allocate(Tessarin::Tools::Box3D<float>(0, 0, 0, 1, 1, 1), size));
        for (int z = 0; z < size.z; ++z)
            section->GetVoxels().GetSlice(z).Fill(value);
        Tessarin::Tools::WriterLock lock(&GetSectionList(), "PanelScan::AddVolume");
        AdoptSection(section);
        GetSectionList().push_back(section);
        return section;
    }
};

class PanelSelection : public Tessarin::Workflow::SelectionContext {
public:
    PanelSelection()
    {
        // Both sets have to exist before anything is selected in them. The surface option starts
        // selected because the panel shows neither markers nor a cue without it; no surface is
        // selected yet.
        CreateSelectionSet(SelectionSet_Scan::SelectedSurface(), true, -1, true, true).IsTrue();
        CreateSelectionSet(SelectionSet_ViewOptions::ViewOptions(), false, -1, true, true).IsTrue();
        Select(SelectionSet_ViewOptions::ViewOptions(), kShowSurfaceOption, false).IsTrue();
    }
};

// The panel x 100..140, y 50..250: a value v lies at y = 250 - 0.2 v over the observed 0..1000.
class HistogramPanelLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 300 and 310 lie just 2 pixels apart, so that one mouse position can reach both markers,
        // while 1200 is beyond the observed range and gets none.
        scan.Observe(0, 1000);
        scan.AddIso(1, 300);
        scan.AddIso(2, 310, "bone");
        scan.AddIso(3, 800);
        scan.AddIso(4, 1200);
    }
    Scan::HistogramPanel At(int x, int y)
    {
        const Vector2D<int> mouse(x, y);
        return scan.LayOutHistogramPanel(selection, &mouse, box);
    }

    PanelScan scan;
    PanelSelection selection;
    // Left, top, width and height.
    const Box2D<float> box{100, 50, 40, 200};
};

}  // namespace

TEST_F(HistogramPanelLayout, MarkersLieAtTheirValuesAndOutsideTheRangeAreLeftOut)
{
    const Scan::HistogramPanel panel = At(0, 0);
    // Surface 4 is dropped: 1200 would lie at y = 10, above the panel's top at 50. The others keep
    // the order in which they were added, for example 250 - 0.2 * 310 = 188 for the second.
    ASSERT_EQ(panel.markers.size(), 3u);
    EXPECT_FLOAT_EQ(panel.markers[0].y, 190.0f);
    EXPECT_FLOAT_EQ(panel.markers[1].y, 188.0f);
    EXPECT_FLOAT_EQ(panel.markers[2].y, 90.0f);
    EXPECT_EQ(panel.markers[1].label, "bone (310)");
    EXPECT_EQ(panel.markers[2].label, "800");
}

TEST_F(HistogramPanelLayout, OutsideThePanelMarkersNearTheMouseAreStillHoveredTheLargerIdWinning)
{
    // x = 10 is left of the panel, yet y = 189 is 1 pixel from both 190 and 188, and the tie goes
    // to id 2. At 195 the nearest marker is 5 away and is missed; at 194 it is 4 away and is hit.
    const Scan::HistogramPanel panel = At(10, 189);
    EXPECT_FALSE(panel.mouseInside);
    EXPECT_FLOAT_EQ(panel.emphasis, 0.5f);
    EXPECT_FALSE(panel.cue);
    EXPECT_EQ(panel.hoveredId, 2);
    EXPECT_EQ(At(10, 195).hoveredId, -1);
    EXPECT_EQ(At(10, 194).hoveredId, 1);
}

TEST_F(HistogramPanelLayout, InsideAwayFromMarkersTheCueOffersTheValueThere)
{
    // The nearest markers, at 190 and 90, are out of reach here, and the value under the mouse is
    // (250 - 150) / 0.2 = 500.
    const Scan::HistogramPanel panel = At(120, 150);
    EXPECT_TRUE(panel.mouseInside);
    EXPECT_FLOAT_EQ(panel.emphasis, 1.75f);
    EXPECT_EQ(panel.hoveredId, -1);
    ASSERT_TRUE(panel.cue);
    EXPECT_FLOAT_EQ(panel.cueY, 150.0f);
    EXPECT_FLOAT_EQ(panel.cueValue, 500.0f);
    // Still inside the panel, but a hovered marker takes the place of the cue.
    EXPECT_FALSE(At(120, 189).cue);
    EXPECT_FALSE(scan.LayOutHistogramPanel(selection, nullptr, box).cue);
    EXPECT_EQ(scan.LayOutHistogramPanel(selection, nullptr, box).hoveredId, -1);
}

TEST_F(HistogramPanelLayout, OnlyTheSelectedOfSeveralSurfacesOffersDeletion)
{
    EXPECT_FALSE(At(130, 80).hasDeleteIcon);
    selection.Select(SelectionSet_Scan::SelectedSurface(), 3, false).IsTrue();
    Scan::HistogramPanel panel = At(130, 80);
    ASSERT_TRUE(panel.hasDeleteIcon);
    // The icon spans x 128 to 139 and y 78 to 89, just above the marker of 800 at y = 90 and
    // against the panel's right edge. The mouse at (130, 80) is on it, the one at (120, 80) is
    // left of it.
    EXPECT_EQ(panel.deleteBox, Box2D<float>(128, 78, 11, 11));
    EXPECT_TRUE(panel.deleteHover);
    EXPECT_FALSE(panel.cue);
    EXPECT_EQ(panel.markers[2].label, "current: (800)");
    EXPECT_FALSE(At(120, 80).deleteHover);

    // Surface 3 is still selected in the shared selection, so the missing icon comes from its
    // being the scan's sole surface.
    PanelScan single;
    single.Observe(0, 1000);
    single.AddIso(3, 800);
    const Vector2D<int> mouse(130, 80);
    EXPECT_FALSE(single.LayOutHistogramPanel(selection, &mouse, box).hasDeleteIcon);
}

TEST_F(HistogramPanelLayout, WithoutTheSurfaceOptionThereAreNoMarkersAndNoCue)
{
    selection.UnSelect(SelectionSet_ViewOptions::ViewOptions(), kShowSurfaceOption).IsTrue();
    // The same mouse position shows a cue while the option is selected.
    const Scan::HistogramPanel panel = At(120, 150);
    EXPECT_TRUE(panel.markers.empty());
    EXPECT_FALSE(panel.cue);
    EXPECT_FALSE(panel.deleteHover);
    EXPECT_EQ(panel.hoveredId, -1);
}

TEST_F(HistogramPanelLayout, AVolumeOfOneValueStillHasAScale)
{
    // High minus low is 0 here, so the span falls back to 1 to keep the divisions by it finite. Of
    // the four surfaces, just the one at 300 is still in range.
    scan.Observe(300, 300);
    const Scan::HistogramPanel panel = At(120, 150);
    EXPECT_FLOAT_EQ(panel.span, 1.0f);
    ASSERT_EQ(panel.markers.size(), 1u);
    EXPECT_TRUE(std::isfinite(panel.markers[0].y));
    EXPECT_TRUE(std::isfinite(panel.cueValue));
}

TEST(HistogramPanelTexts, LabelsShowANameOnlyWhenItIsNotTheValue)
{
    // The value is 300 in each row. An empty name counts as different from the value, which leaves
    // the leading space in the last label.
    const struct {
        const char* name;
        bool selected;
        const char* label;
    } cases[] = {{"300", false, "300"},
                 {"300", true, "current: (300)"},
                 {"bone", false, "bone (300)"},
                 {"bone", true, "current: bone (300)"},
                 {"", false, " (300)"}};
    for (const auto& c : cases)
        EXPECT_EQ(Scan::HistogramMarkerLabel(c.name, 300, c.selected), c.label) << c.name << " " << c.selected;
    // The cue rounds to the nearest whole number rather than cutting off the fraction.
    EXPECT_EQ(Scan::HistogramCueText(299.5f), "300");
    EXPECT_EQ(Scan::HistogramCueText(299.4f), "299");
}

TEST(ScanDataHistogram, TheVoxelsOfEverySectionFillTwoPassesAndNoVolumeKeepsTheOld)
{
    PanelScan scan;
    scan.Observe(-5, 5);
    // The scan has no volume yet, so this call must leave the observed range of -5 to 5 in place.
    scan.ComputeHistogram();
    EXPECT_EQ(scan.GetHistogram().GetMinimum(), -5.0f);

    scan.AddVolume(Tessarin::Tools::Point3D<int>(4, 4, 2), -20000);
    scan.AddVolume(Tessarin::Tools::Point3D<int>(2, 2, 1), 30000);
    scan.SetHasVolume(true);
    scan.ComputeHistogram();
    const Tessarin::Math::Histogram& histogram = scan.GetHistogram();
    EXPECT_EQ(histogram.GetNumberOfBins(), 781);
    EXPECT_EQ(histogram.GetMinimum(), -20000.0f);
    EXPECT_EQ(histogram.GetMaximum(), 30000.0f);
    // 4 * 4 * 2 = 32 voxels of the first section and 2 * 2 * 1 = 4 of the second. Each section
    // supplies one end of the range, so both must be searched for the extremes before the bins are
    // filled.
    EXPECT_EQ(histogram.GetCount(), 36);
    EXPECT_EQ(histogram.GetBins().front(), 32.0f);
    EXPECT_EQ(histogram.GetBins().back(), 4.0f);
}
