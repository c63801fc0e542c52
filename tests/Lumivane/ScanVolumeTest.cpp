// A scan's volume: the spacing written into a non-DICOM section, palettes and the fused program's choice, the
// reduction of long volumes, OCT files, image stacks and the set-up of each kind of volume file.
#include "NiftiFixtures.h"
#include "OctFixture.h"
#include "TempFolder.h"

#include "Corlune/Volume/TransferFunction1D.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Oct/FrameLoader.h"
#include "Platform/Testing.h"
#include "Scan/OctVolume.h"
#include "Scan/QuillomereDicomSection.h"
#include "Scan/ScanSection.h"
#include "Scan/VolumeReduction.h"
#include "Tools/GrayScaleTiff.h"
#include "Tools/File.h"
#include "Tools/Image2DRgba.h"
#include "Tools/Kestrow.h"
#include "Tools/MD5.h"
#include "Tools/MemoryFile.h"
#include "Tools/NullProgressManager.h"
#include "Tools/WriterLock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using Tessarin::Medical::DicomFile;
using Tessarin::Medical::DicomSection;
using Tessarin::Tools::Array3DLarge;
using Tessarin::Tools::FilePath;
using Tessarin::Tools::Point3D;

namespace {

// A section that counts the transfer functions it is given.
class CountingSection : public DicomSection {
public:
    // Counts the call and keeps a copy for the tests to inspect, then passes the function on to
    // the base class so the section still behaves as an ordinary one.
    bool SetTransferFunction(const Tessarin::Corlune::TransferFunction1D& function) override
    {
        ++applied;
        last = function;
        return DicomSection::SetTransferFunction(function);
    }
    int applied = 0;
    Tessarin::Corlune::TransferFunction1D last;
};

class VolumeScan : public Scan {
public:
    CountingSection* AddCountingSection()
    {
        auto* section = new CountingSection;
        // Held until the method returns, so that adopting the section and entering it into the
        // list happen under one write lock. The tests use the returned pointer only while the scan
        // still holds the section.
        Tessarin::Tools::WriterLock lock(&GetSectionList(), "VolumeScan::AddCountingSection");
        AdoptSection(section);
        GetSectionList().push_back(section);
        return section;
    }
};

// Every set of status lines a run reported, each set joined by " | ".
class RecordedProgress : public Tessarin::Tools::ProgressManager {
public:
    RecordedProgress() : ProgressManager(4, false, 1000) {}
    void OnStatusText(const std::vector<std::string>& lines) override
    {
        // The separator goes in only once there is text before it: the lines a and b become "a |
        // b", while an empty first line leaves just the second.
        std::string joined;
        for (const std::string& line : lines)
            joined += (joined.empty() ? "" : " | ") + line;
        texts.push_back(joined);
    }
    bool SetPosition(int32_t) override { return true; }
    // Compares whole joined texts, so a line that was reported together with others is not found
    // by itself.
    bool Saw(const std::string& text) const { return std::find(texts.begin(), texts.end(), text) != texts.end(); }
    std::vector<std::string> texts;
};

// Returns the newest message of a failed result; when a reader adds its own reason, that one
// stands earlier in the list. The checks are EXPECT because ASSERT returns without a value and
// cannot be used in a function that returns a string. An empty list gives an empty string, since
// back() needs at least one entry.
std::string LastMessage(Tessarin::Type::Result result)
{
    EXPECT_FALSE(result.IsTrue());
    EXPECT_EQ(result.GetLastCode(), -3);
    return result.GetMessageEntries().empty() ? std::string() : result.GetMessageEntries().back().second;
}

void ExpectColour(const Tessarin::Tools::ColorRgba<float>& colour, const Tessarin::Tools::ColorRgba<float>& expected)
{
    EXPECT_NEAR(colour.red, expected.red, 1e-5f);
    EXPECT_NEAR(colour.green, expected.green, 1e-5f);
    EXPECT_NEAR(colour.blue, expected.blue, 1e-5f);
    EXPECT_NEAR(colour.alpha, expected.alpha, 1e-5f);
}

std::string SectionTag(const DicomFile& header, uint16_t group, uint16_t element)
{
    return header.GetValue({group, element});
}

}  // namespace

// ---- Sections and palettes ----

TEST(ScanSectionSpacing, WritesTheHeaderSlicePositionsAndBoxFromTheSpacing)
{
    ScanSection section;
    // The voxels must have their size before SetSpacing is called, because the rows, the columns
    // and the position of each slice are worked out from it.
    ASSERT_TRUE(section.GetVoxels().Allocate(256, 200, 10));
    section.SetSpacing({0.5f, 0.25f, 2.0f});
    const DicomFile& header = section.GetHeader();
    // Pixel Spacing holds the distance between rows (y) first.
    EXPECT_EQ(SectionTag(header, 0x0028, 0x0030), "0.250000\\0.500000");
    EXPECT_FLOAT_EQ(header.GetPixelSpacing().x, 0.5f);
    EXPECT_FLOAT_EQ(header.GetPixelSpacing().y, 0.25f);
    EXPECT_EQ(SectionTag(header, 0x0028, 0x0010), "200");
    EXPECT_EQ(SectionTag(header, 0x0028, 0x0011), "256");
    EXPECT_EQ(SectionTag(header, 0x0020, 0x0032), "0.0\\0.0\\0.0");
    EXPECT_EQ(section.GetSize(), Point3D<int>(256, 200, 10)) << "the geometry follows the header";
    for (int i = 0; i < 10; ++i) {
        DicomFile slice;
        ASSERT_TRUE(section.GetSlice(i, slice));
        char expected[32];
        // The z position carries six decimals, so slice 3 is expected at "0.0\0.0\6.000000". The
        // longest text, for slice 9, has 17 characters and fits the buffer.
        std::snprintf(expected, sizeof(expected), "0.0\\0.0\\%f", 2.0 * i);
        EXPECT_EQ(SectionTag(slice, 0x0020, 0x0032), expected);
    }
    Tessarin::Tools::Box3D<float> box;
    section.GetBoundingBox(box);
    EXPECT_EQ(box.position, Point3D<float>(0, 0, 0));
    // The box runs from the first voxel's centre to the last, so each axis counts one gap fewer
    // than it has voxels: 255 x 0.5 = 127.5, 199 x 0.25 = 49.75 and 9 x 2 = 18.
    EXPECT_EQ(box.size, Point3D<float>(127.5f, 49.75f, 18.0f));
}

TEST(ScanPalettes, ATypeIsAppliedToEverySectionOnlyWhenItChanges)
{
    VolumeScan scan;
    CountingSection* first = scan.AddCountingSection();
    CountingSection* second = scan.AddCountingSection();
    scan.SetPaletteType(2);
    // The same type a second time must not reach the sections, so both counters stay at 1.
    scan.SetPaletteType(2);
    EXPECT_EQ(first->applied, 1);
    EXPECT_EQ(second->applied, 1);
    const auto& atlas = first->last.GetTable();
    ASSERT_EQ(atlas.size(), 256u);
    ExpectColour(atlas[0], {0, 0, 0, 0});
    ExpectColour(atlas[255], {1.0f, 0.88235295f, 0.0f, 1.0f});
    // Entry 102 lies at 102/255 = 0.4 of the table.
    EXPECT_NEAR(atlas[102].alpha, 0.5f, 1e-3f) << "0.4 of the way";
    // Entry 51 lies at 51/255 = 0.2, on the straight rise of alpha from 0 at 0 to 0.05 at 0.35,
    // which gives about 0.0286.
    EXPECT_NEAR(atlas[51].alpha, 0.05f * 0.2f / 0.35f, 1e-3f) << "between 0 and 0.35";

    // Each type differs from the one before it, starting from 2, so each step must add exactly one
    // call. Types 5 and 1 both end in opaque white; for them the counter, not the top colour,
    // shows that the change was applied.
    const std::pair<int32_t, Tessarin::Tools::ColorRgba<float>> others[] = {
        {3, {0.0f, 0.88235295f, 1.0f, 1.0f}}, {5, {1, 1, 1, 1}}, {1, {1, 1, 1, 1}}};
    int applied = 1;
    for (const auto& [type, top] : others) {
        scan.SetPaletteType(type);
        EXPECT_EQ(first->applied, ++applied) << type;
        ExpectColour(first->last.GetTable()[255], top);
        EXPECT_EQ(scan.GetPaletteType(), type);
    }
}

TEST(ScanPalettes, TheFusedProgramDrawsSlicesOnlyWhileTheScanIsFused)
{
    // An ordinary section supplies the reference: whatever program it returns for a type is what a
    // scan's section must return whenever the fused one does not apply.
    DicomSection plain;
    auto own = [&](int type) {
        std::string text;
        EXPECT_TRUE(plain.GetInsight()->GetShaderProgram(type, text).IsTrue());
        return text;
    };
    // Both conditions are needed. Palette 3 with program type 3 is the one fused case; the same
    // palette with another type, or the same type with another palette, falls back to the ordinary
    // program.
    const struct {
        int32_t palette;
        int type;
        bool fused;
    } cases[] = {{3, 3, true}, {3, 4, false}, {3, 5, false}, {3, 0, false}, {1, 3, false}, {2, 3, false}};
    for (const auto& c : cases) {
        Scan scan;
        scan.SetPaletteType(c.palette);
        // CreateSection hands over a raw pointer that the caller has to delete. Declared after the
        // scan, the section is destroyed before it.
        std::unique_ptr<DicomSection> section(scan.CreateSection());
        ASSERT_NE(dynamic_cast<Scan::QuillomereDicomSection*>(section.get()), nullptr);
        std::string text;
        ASSERT_TRUE(section->GetInsight()->GetShaderProgram(c.type, text).IsTrue());
        EXPECT_EQ(text, c.fused ? std::string(kFusedSliceProgram) : own(c.type)) << c.palette << " " << c.type;
    }
    const std::string fused = kFusedSliceProgram;
    // The two programs differ in their opacity: the fused one multiplies it by s, the ordinary one
    // uses the multiplier alone.
    EXPECT_NE(fused.find("gl_FragColor = vec4(colour.rgb, s * fOpacityMultiplier);"), std::string::npos);
    EXPECT_NE(own(3).find("gl_FragColor = vec4(colour.rgb, fOpacityMultiplier);"), std::string::npos);
    std::string text;
    Scan scan;
    // The temporary unique_ptr lives to the end of the full expression, so the section still
    // exists while its program is asked for. Type 6 yields a failed result, not an empty program.
    EXPECT_FALSE(std::unique_ptr<DicomSection>(scan.CreateSection())->GetInsight()->GetShaderProgram(6, text).IsTrue());
}

// ---- Reduction of long volumes ----

TEST(ScanVolumeReduction, TheLevelIsTheFirstShortEnoughOrTooThin)
{
    // Builds the four sizes to choose from. Each axis is halved and rounded down but never falls
    // below 1, so 2000 gives 2000, 1000, 500 and 250.
    auto levels = [](Point3D<int> size) {
        std::vector<Point3D<int>> sizes{size};
        for (int i = 1; i < 4; ++i) {
            size = Point3D<int>(std::max(size.x / 2, 1), std::max(size.y / 2, 1), std::max(size.z / 2, 1));
            sizes.push_back(size);
        }
        return sizes;
    };
    // The search stops at the first level with no side above 1024, at one that is too thin to
    // halve again, or at the last. {4000, 3000, 100} becomes 2000 and then 1000, so level 2.
    // {5000, 5000, 20} also stops at 2, still 1250 long, because its depth is down to 5. {1025, 9,
    // 9} may be halved once, {1025, 7, 7} not at all, and {20000, 20000, 20000} ends at level 3
    // with 2500.
    const std::pair<Point3D<int>, int> cases[] = {
        {{2000, 2000, 300}, 1}, {{4000, 3000, 100}, 2}, {{5000, 5000, 20}, 2},   {{2048, 1536, 1}, 0},
        {{1024, 1024, 1024}, 0}, {{3000, 20, 3000}, 2}, {{20000, 20000, 20000}, 3}, {{1025, 9, 9}, 1},
        {{1025, 7, 7}, 0},
    };
    for (const auto& [size, level] : cases)
        EXPECT_EQ(ChooseVolumeLevel(levels(size)), level) << size.x << " x " << size.y << " x " << size.z;
}

TEST(ScanVolumeReduction, ALongVolumeIsHalvedAndItsSpacingStretched)
{
    Array3DLarge<short> volume;
    Point3D<float> spacing(1.0f, 0.5f, 3.0f);
    ASSERT_TRUE(volume.Allocate(1024, 16, 16));
    // False means that nothing was reduced. The spacing is left alone too, as the factors checked
    // further down start from its original values.
    EXPECT_FALSE(ReduceLargeVolume(volume, spacing, &Tessarin::Tools::NullProgressManager::GetInstance()));
    EXPECT_EQ(volume.GetSize(), Point3D<int>(1024, 16, 16)) << "1024 is not reduced";

    ASSERT_TRUE(volume.Allocate(1100, 16, 16));
    for (int z = 0; z < 16; ++z)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 1100; ++x)
                volume.GetSlice(z).GetRow(y)[x] = short(x + 1000 * (y % 2));
    // The largest value written is 1099 + 1000 = 2099, well within a short. Rows alternate between
    // +0 and +1000 so that averaging across y shows in the result as +500.
    ASSERT_TRUE(ReduceLargeVolume(volume, spacing, &Tessarin::Tools::NullProgressManager::GetInstance()));
    EXPECT_EQ(volume.GetSize(), Point3D<int>(550, 8, 8));
    // The spacing is stretched so that the distance from the first voxel to the last stays the
    // same. 1100 voxels have 1099 gaps and 550 have 549, so the factor is 1099/549, a little over
    // 2, and for 16 voxels halved to 8 it is 15/7.
    EXPECT_FLOAT_EQ(spacing.x, 1.0f * (1099.0f / 549.0f));
    EXPECT_FLOAT_EQ(spacing.y, 0.5f * (15.0f / 7.0f));
    EXPECT_FLOAT_EQ(spacing.z, 3.0f * (15.0f / 7.0f));
    // Each voxel is the truncated pairwise mean of its 2 x 2 x 2 block: x 2k and 2k + 1, rows 0 and 1000 apart.
    EXPECT_EQ(volume.GetSlice(3).GetRow(5)[10], short(20 + 500));
    // The last voxel in x averages 1098 and 1099, cut to 1098, and then the rows add 500, giving
    // 1598. It shows that the far end is not read past or left out.
    EXPECT_EQ(volume.GetSlice(7).GetRow(0)[549], short(1098 + 500));
}

// ---- OCT files ----

using OctFixtures::OctFixture;

TEST(ScanOctVolume, LinesSamplesAndFramesBecomeXYAndZHalved)
{
    LumivaneTest::TempFolder folder;
    OctFixture fixture;
    // The values are odd throughout, so halving always drops a bit and a wrong rounding would
    // show. The two special voxels hold the largest and the smallest odd 16-bit values.
    fixture.value = [](int32_t z, int32_t x, int32_t y) {
        if (z == 1 && x == 2 && y == 3)
            return uint16_t(65535);
        if (z == 0 && x == 0 && y == 0)
            return uint16_t(1);
        return uint16_t(1000 * z + 100 * x + 2 * y + 1);
    };
    fixture.Write(folder.File("eye.oct"));
    Array3DLarge<short> volume;
    Tessarin::Tellarion::ImageStackInfo info;
    RecordedProgress progress;
    ASSERT_TRUE(LoadOct(volume, FilePath(folder.File("eye.oct")), info, &progress).IsTrue());
    // Three lines, four samples and two frames become width, height and depth.
    ASSERT_EQ(volume.GetSize(), Point3D<int>(3, 4, 2));
    // Stored samples are unsigned 16-bit and the volume holds signed shorts. Shifting right by one
    // maps 65535 to 32767, the largest short, so no bright sample turns negative.
    for (int32_t z = 0; z < 2; ++z)
        for (int32_t x = 0; x < 3; ++x)
            for (int32_t y = 0; y < 4; ++y)
                EXPECT_EQ(volume.GetSlice(z).GetRow(y)[x], short(fixture.value(z, x, y) >> 1)) << z << x << y;
    EXPECT_EQ(volume.GetSlice(1).GetRow(3)[2], 32767);
    EXPECT_EQ(volume.GetSlice(0).GetRow(0)[0], 0);
    // Each extent is divided by the number of gaps, one fewer than the count: 4 over 2 for the
    // lines, 3 over 3 for the samples and 6 over 1 for the frames.
    EXPECT_EQ(info.GetSpacing(), Point3D<float>(4.0f / 2.0f, 3.0f / 3.0f, 6.0f / 1.0f));
    EXPECT_EQ(info.GetUnits(), "mm");
    ASSERT_EQ(info.GetFiles().size(), 1u);
    EXPECT_EQ(info.GetFiles()[0].GetFullPath(), folder.File("eye.oct"));
    EXPECT_TRUE(progress.Saw("Reading OCT frame data"));
    EXPECT_TRUE(progress.Saw("Processing OCT data"));
    EXPECT_TRUE(progress.Saw("Done."));
}

TEST(ScanOctVolume, ASingleLineOrFrameTakesTheWholeExtent)
{
    LumivaneTest::TempFolder folder;
    OctFixture fixture;
    fixture.lines = 1;
    fixture.frames = 1;
    fixture.Write(folder.File("one.oct"));
    Array3DLarge<short> volume;
    Tessarin::Tellarion::ImageStackInfo info;
    ASSERT_TRUE(LoadOct(volume, FilePath(folder.File("one.oct")), info, nullptr).IsTrue());
    EXPECT_EQ(volume.GetSize(), Point3D<int>(1, 4, 1));
    // With one line or frame there is no gap to divide by, so the spacing is the whole extent, 4
    // and 6, instead of a division by zero. The four samples still give 3/3 = 1.
    EXPECT_EQ(info.GetSpacing(), Point3D<float>(4.0f, 1.0f, 6.0f));
}

// A file cut short opens with the frames it lacks 0 and names them; one with no whole frame is refused.
TEST(ScanOctVolume, AFileCutShortNamesTheFramesItLacks)
{
    LumivaneTest::TempFolder folder;
    OctFixture fixture;
    fixture.lines = 64;
    fixture.samples = 48;
    fixture.frames = 8;
    fixture.Write(folder.File("whole.oct"));
    const std::string whole = folder.Read("whole.oct");
    // The share is taken of the file's bytes, and frames count only when whole: 0.55 of 8 is about
    // 4.4, so four remain, 0.99 leaves seven, and 0.1 not even one. An empty notice means that the
    // file loads without remark, a null one that it must be refused.
    const struct {
        double kept;
        int32_t wholeFrames;
        const char* notice;
    } cases[] = {
        {1.0, 8, ""},
        {0.55, 4, "The frames 5 to 8 of 8 in cut.oct could not be read whole; their voxels are shown as 0."},
        {0.99, 7, "The frame 8 of 8 in cut.oct could not be read whole; its voxels are shown as 0."},
        {0.1, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept);
        folder.Write("cut.oct", whole.substr(0, size_t(double(whole.size()) * c.kept)));
        Array3DLarge<short> volume;
        Tessarin::Tellarion::ImageStackInfo info;
        std::string notice;
        Tessarin::Type::Result loaded = LoadOct(volume, FilePath(folder.File("cut.oct")), info, nullptr, &notice);
        if (c.notice == nullptr) {
            EXPECT_EQ(LastMessage(loaded),
                      "Error reading OCT frames: " + folder.File("cut.oct") + "\r\n\r\nIt holds no whole frame.");
            continue;
        }
        ASSERT_TRUE(loaded.IsTrue());
        EXPECT_EQ(notice, c.notice);
        // The depth stays at the full 8 however much was cut, so the frames that could be read
        // keep their places.
        ASSERT_EQ(volume.GetSize(), Point3D<int>(64, 48, 8));
        for (int32_t z = 0; z < 8; ++z) {
            const bool read = z < c.wholeFrames;
            // The voxel at the far corner of each frame is checked: it holds the halved sample in
            // a whole frame and 0 from the first incomplete frame on.
            EXPECT_EQ(volume.GetSlice(z).GetRow(47)[63], read ? short(fixture.value(z, 63, 47) >> 1) : 0) << z;
        }
    }
}

// A refused file is named with the frame reader's own reason.
TEST(ScanOctVolume, FilesThatAreNotRectangularScansAreRefused)
{
    LumivaneTest::TempFolder folder;
    OctFixture fixture;
    fixture.scanType = 2;
    fixture.Write(folder.File("radial.oct"));
    folder.Write("noise.oct", std::string(300, '\x5A'));
    // The values of the FRAMECOUNT and LINECOUNT records, the first two of the header, asking for 2^50 lines.
    OctFixture().Write(folder.File("huge.oct"));
    std::string huge = folder.Read("huge.oct");
    // Pins the byte offsets patched below. Each value starts four bytes after the end of its
    // record's name (29 + 10 + 4 = 43 and 51 + 9 + 4 = 64), so a change in the layout the fixture
    // writes stops the test here instead of altering other bytes.
    ASSERT_EQ(huge.substr(29, 10), "FRAMECOUNT");
    ASSERT_EQ(huge.substr(51, 9), "LINECOUNT");
    // The length 4 is given because a string built from the literal alone would end at the first
    // zero byte. With the lowest byte first the values are 2^30 frames and 2^20 lines.
    huge.replace(43, 4, std::string("\0\0\0\x40", 4));
    huge.replace(64, 4, std::string("\0\0\x10\0", 4));
    folder.Write("huge.oct", huge);
    Array3DLarge<short> volume;
    Tessarin::Tellarion::ImageStackInfo info;
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"radial.oct", "OCT data is not a rectangular volume: " + folder.File("radial.oct")},
        {"noise.oct", "Error loading OCT frames: " + folder.File("noise.oct") +
                          "\r\n\r\nFrameLoader::Load(): File has unrecognized magic number: "},
        {"absent.oct", "Error loading OCT frames: " + folder.File("absent.oct") +
                           "\r\n\r\nFrameLoader::Load(): Unable to open file: " + folder.File("absent.oct")},
        {"huge.oct", "Error loading OCT frames: " + folder.File("huge.oct") +
                         "\r\n\r\nLoadBuffer: Frames of record FRAMECOUNT do not fit in memory!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LastMessage(LoadOct(volume, FilePath(folder.File(c.name)), info, nullptr)), c.text);
        // One volume serves all the cases, so this also shows that no refused file leaves voxels
        // behind for the next.
        EXPECT_EQ(volume.GetDepth(), 0);
    }
}

// ---- Image stacks ----

namespace {

// Each voxel spells its own place while the indices stay below 10: z = 2, y = 3, x = 4 holds 234.
// A swapped axis or a shifted page therefore shows up as a wrong number.
Array3DLarge<short> CountingStack(int width, int height, int depth)
{
    Array3DLarge<short> stack;
    EXPECT_TRUE(stack.Allocate(width, height, depth));
    for (int z = 0; z < depth; ++z)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                stack.GetSlice(z).GetRow(y)[x] = short(100 * z + 10 * y + x);
    return stack;
}

// The value goes into all three colour channels, which makes the image gray. An ASSERT that fails
// here ends only this helper, not the test that called it.
void WriteJpegSlice(const std::string& path, unsigned char red)
{
    Tessarin::Tools::Image2DRgba image;
    ASSERT_TRUE(image.Allocate(8, 8));
    image.Fill(Tessarin::Tools::ColorRgba<unsigned char>(red, red, red, 255));
    ASSERT_TRUE(image.SaveJPEG(FilePath(path), 100));
}

}  // namespace

TEST(ScanImageStack, TheFirstNameTellsTheReader)
{
    LumivaneTest::TempFolder folder;
    Scan scan;
    const Array3DLarge<short> pages = CountingStack(5, 4, 3);
    ASSERT_TRUE(SaveGrayScaleTiff(FilePath(folder.File("pages.TIF")), pages, nullptr).IsTrue());
    Array3DLarge<short> volume;
    // The extension is in capitals, as the later Jpeg names are in mixed case, so the choice of
    // reader must not depend on case.
    ASSERT_TRUE(scan.LoadImageStack(volume, {FilePath(folder.File("pages.TIF"))}, nullptr).IsTrue());
    ASSERT_EQ(volume.GetSize(), Point3D<int>(5, 4, 3)) << "one name is every page of one file";
    EXPECT_EQ(volume.GetSlice(2).GetRow(3)[4], 234);

    WriteJpegSlice(folder.File("a.Jpeg"), 10);
    WriteJpegSlice(folder.File("b.Jpeg"), 20);
    Array3DLarge<short> jpegs;
    ASSERT_TRUE(scan.LoadImageStack(jpegs, {FilePath(folder.File("a.Jpeg")), FilePath(folder.File("b.Jpeg"))}, nullptr)
                    .IsTrue());
    ASSERT_EQ(jpegs.GetSize(), Point3D<int>(8, 8, 2)) << "two names are two slices";
    // JPEG is lossy even at quality 100, so the gray value is allowed to be off by 2.
    EXPECT_NEAR(jpegs.GetSlice(0).GetRow(4)[4], 10, 2);
    EXPECT_NEAR(jpegs.GetSlice(1).GetRow(4)[4], 20, 2);
}

TEST(ScanImageStack, ItsFailuresSayWhatCouldNotBeRead)
{
    LumivaneTest::TempFolder folder;
    Scan scan;
    Array3DLarge<short> volume;
    EXPECT_EQ(LastMessage(scan.LoadImageStack(volume, {}, nullptr)), "No filenames in the image stack.");
    const std::string unsupported = LastMessage(scan.LoadImageStack(volume, {FilePath(folder.File("a.bmp"))}, nullptr));
    // rfind from position 0 finds the text only at the very start, so this tests the beginning of
    // the message and lets more text follow.
    EXPECT_EQ(unsupported.rfind("Unsupported image stack format (.bmp).", 0), 0u) << unsupported;

    for (const char* name : {"missing.tif", "missing.jpg"}) {
        // Two names are given because a single one would be read as all the pages of one file;
        // here the reader for separate slices has to fail.
        Tessarin::Type::Result read = scan.LoadImageStack(volume, {FilePath(folder.File(name)), FilePath(folder.File(name))}, nullptr);
        ASSERT_FALSE(read.IsTrue());
        const auto& messages = read.GetMessageEntries();
        ASSERT_GE(messages.size(), 2u) << name << ": the reader's own message comes first";
        EXPECT_EQ(messages.back().second, std::string(name).find("tif") != std::string::npos
                                              ? "Could not load TIF image stack."
                                              : "Could not load JPEG image stack.");
    }
}

// ---- The set-up of a volume file ----

namespace {

class VolumeSetup : public testing::Test {
protected:
    // The platform's test answers are kept outside the fixture, so what an earlier test left there
    // is cleared before each one.
    void SetUp() override { Platform::Testing::ClearAnswers(); }
    bool SetUpFrom(const std::string& name)
    {
        return scan.SetupDicomFromImageStack(FilePath(folder.File(name)), nullptr, progress);
    }
    // Runs a set-up that has to fail and checks all that the user would notice: the text of the
    // box, which ends in a blank line, its buttons, and that the scan is left without sections,
    // even if it held one before.
    void ExpectFailure(const std::string& name, const std::string& message)
    {
        EXPECT_FALSE(SetUpFrom(name)) << name;
        EXPECT_EQ(Platform::Testing::LastMessageBox().text, message + "\r\n\r\n") << name;
        // The low four bits of the type select the buttons, so the mask keeps an icon or other
        // flag from affecting the comparison.
        EXPECT_EQ(Platform::Testing::LastMessageBox().type & 0xF, 0u) << "OK alone";
        EXPECT_EQ(scan.GetNumberOfSections(), 0) << name;
    }

    // Members are destroyed in reverse order, so the scan and the progress are gone before the
    // folder with their files.
    LumivaneTest::TempFolder folder;
    VolumeScan scan;
    RecordedProgress progress;
};

}  // namespace

TEST_F(VolumeSetup, ANiftiFileBecomesTheScansOneSectionReducedAndRegistered)
{
    NiftiFixtures::NiftiFile file;
    // Just over 1024 in x, so the set-up has to reduce the volume; the other two axes are long
    // enough to be halved once.
    file.dims[1] = 1100;
    file.dims[2] = 16;
    file.dims[3] = 16;
    file.pixdim[0] = 1.0f;
    file.pixdim[1] = 1.0f;
    file.pixdim[2] = 1.0f;
    file.Counting(0);
    folder.Write("long.nii", file.Single());
    // Gives the scan a section to lose: the set-up must replace it, not add to it.
    scan.AddCountingSection();
    ASSERT_TRUE(SetUpFrom("long.nii"));

    ASSERT_EQ(scan.GetNumberOfSections(), 1) << "what the scan held before is gone";
    DicomSection* section = scan.GetSection(0);
    ASSERT_NE(dynamic_cast<ScanSection*>(section), nullptr);
    EXPECT_EQ(section->GetSize(), Point3D<int>(550, 8, 8));
    // The stack information must carry the stretched spacing, not the 1.0 of the file, or it would
    // no longer agree with the halved voxels.
    EXPECT_FLOAT_EQ(scan.GetImageStackInfo().GetSpacing().x, 1099.0f / 549.0f);
    EXPECT_FLOAT_EQ(scan.GetImageStackInfo().GetSpacing().y, 15.0f / 7.0f);
    Tessarin::Tools::Box3D<float> box;
    scan.GetBoundingBox(box);
    // The 549 remaining gaps of 1099/549 add up to 1099, the extent before the reduction, and 7
    // gaps of 15/7 to 15. Positions in the scan therefore do not move when it is reduced.
    EXPECT_NEAR(box.size.x, 1099.0f, 1e-3f);
    EXPECT_NEAR(box.size.y, 15.0f, 1e-4f);
    EXPECT_EQ(scan.GetInternalNumberOfBits(), 1u);
    EXPECT_EQ(section->GetInternalNumberOfBits(), 1);
    // A section that was just set up has not been stored yet, so both its light and its heavy part
    // count as changed, while its voxels are already in memory.
    EXPECT_TRUE(section->IsLightDirty());
    EXPECT_TRUE(section->IsHeavyDirty());
    EXPECT_TRUE(section->IsHeavyLoaded());
    EXPECT_EQ(section->GetContainer(), static_cast<Tessarin::Workflow::Context*>(&scan));

    // A second manager works out the expected size from the same box, so the test does not repeat
    // the formula and follows it if it changes.
    OrbelleLandmarkManager expected;
    expected.SetLandmarkSizeFromBounds(box, 1.0f);
    ASSERT_NE(scan.GetLandmarkManager(), nullptr);
    EXPECT_FLOAT_EQ(scan.GetLandmarkManager()->GetLandmarkSize(), expected.GetLandmarkSize());
    EXPECT_TRUE(progress.Saw("Post-processing"));
    EXPECT_EQ(progress.texts.back(), "Done.");
}

TEST_F(VolumeSetup, EveryKindOfVolumeFileKeepsItsVoxelsThroughTheBlockStore)
{
    NiftiFixtures::NiftiFile nifti;
    nifti.Counting(-40);
    folder.Write("head.nii", nifti.Single());
    folder.Write("pair.hdr", nifti.Header());
    // Only pair.hdr is opened in the loop below; the reader has to find the voxels in the .img
    // file beside it.
    folder.Write("pair.img", nifti.Voxels());
    OctFixtures::OctFixture().Write(folder.File("eye.oct"));
    std::vector<FilePath> slices;
    for (const char* name : {"s0.tif", "s1.tif"}) {
        ASSERT_TRUE(SaveGrayScaleTiff(FilePath(folder.File(name)), CountingStack(6, 5, 1), nullptr).IsTrue());
        slices.emplace_back(folder.File(name));
    }
    Tessarin::Tellarion::ImageStackInfo stack;
    // Only the files are set, so the stack goes through with the default spacing and units.
    stack.SetFiles(slices);
    FilePath isi(folder.File("stack.isi"));
    ASSERT_TRUE(stack.Write(isi));

    const std::string identification = "Quorvalen Tessarin Kestrow(TM)";
    for (const char* name : {"head.nii", "pair.hdr", "eye.oct", "stack.isi"}) {
        SCOPED_TRACE(name);
        VolumeScan saved;
        ASSERT_TRUE(saved.SetupDicomFromImageStack(FilePath(folder.File(name)), nullptr, progress));
        const std::string path = folder.File(std::string(name) + ".kes");
        {
            // The block ends this file object before the same path is opened again for reading and
            // writing.
            Tessarin::Tools::File fresh;
            ASSERT_TRUE(fresh.OpenForWrite(FilePath(path)));
            ASSERT_TRUE(Tessarin::Tools::Kestrow::InitializeFile(fresh, "test", 0, identification));
        }
        Tessarin::Tools::File file;
        ASSERT_TRUE(file.OpenForReadWrite(FilePath(path)));
        // The store is given the same identification that the file was initialised with.
        Tessarin::Tools::Kestrow store(identification);
        ASSERT_TRUE(store.Connect(&file, &progress, 0));
        Tessarin::Tools::MemoryFile empty;
        ASSERT_TRUE(empty.OpenForReadWrite("scan"));
        Tessarin::Tools::Kestrow::Handle item = 0;
        // Writes an empty item to obtain a handle for the scan. The same handle is set on the
        // reopened scan later, which is how that one finds what was saved.
        ASSERT_EQ(store.WriteNewFileData(0, "scan", empty, item, &progress), Tessarin::Tools::Kestrow::Success);
        saved.SetID(item);
        // The scan's own parts are written as after any change of them; the section's parts are new anyway.
        saved.SetDirty();
        // The order matters: the handles are assigned first, then the light and the heavy parts
        // are written under them. The && stops at the first step that fails.
        ASSERT_TRUE(saved.AssignHandles(store) && saved.SaveLight(store, &progress) &&
                    saved.SaveHeavy(store, &progress));

        VolumeScan reopened;
        reopened.SetID(item);
        // A second scan object does the loading, light part before heavy, so nothing still in the
        // memory of the saved one can make the comparison succeed.
        ASSERT_TRUE(reopened.LoadLight(store, &progress));
        ASSERT_TRUE(reopened.LoadHeavy(store, &progress));
        ASSERT_EQ(reopened.GetNumberOfSections(), 1);
        EXPECT_EQ(reopened.GetSection(0)->GetSize(), saved.GetSection(0)->GetSize());
        // Comparing digests covers the section's data in one step, without a loop over the voxels
        // that would have to know each format's values.
        Tessarin::Tools::MD5 before, after;
        ASSERT_TRUE(saved.GetSection(0)->ComputeMD5(before, progress));
        ASSERT_TRUE(reopened.GetSection(0)->ComputeMD5(after, progress));
        EXPECT_EQ(after.ToString(), before.ToString());
    }
}

TEST_F(VolumeSetup, AnImageStackFileNamesItsImagesAndTheirSpacing)
{
    const Array3DLarge<short> slice = CountingStack(6, 5, 1);
    std::vector<FilePath> files;
    for (const char* name : {"s0.tif", "s1.tif", "s2.tif"}) {
        ASSERT_TRUE(SaveGrayScaleTiff(FilePath(folder.File(name)), slice, nullptr).IsTrue());
        files.emplace_back(folder.File(name));
    }
    Tessarin::Tellarion::ImageStackInfo info;
    info.SetSpacing(Point3D<float>(0.25f, 0.25f, 0.5f));
    info.SetUnits("um");
    info.SetFiles(files);
    FilePath isi(folder.File("stack.isi"));
    ASSERT_TRUE(info.Write(isi));
    // The rename puts the extension in capitals after writing, so the set-up must recognise an
    // image stack file whatever the case of its extension.
    std::filesystem::rename(folder.File("stack.isi"), folder.File("stack.ISI"));
    ASSERT_TRUE(SetUpFrom("stack.ISI"));
    ASSERT_EQ(scan.GetNumberOfSections(), 1);
    EXPECT_EQ(scan.GetSection(0)->GetSize(), Point3D<int>(6, 5, 3));
    EXPECT_EQ(scan.GetImageStackInfo().GetUnits(), "um");
    Tessarin::Tools::Box3D<float> box;
    scan.GetBoundingBox(box);
    // The spacing named in the file reaches the geometry: 5 gaps of 0.25 give 1.25, 4 of 0.25 give
    // 1 and 2 of 0.5 give 1.
    EXPECT_EQ(box.size, Point3D<float>(1.25f, 1.0f, 1.0f));
}

TEST_F(VolumeSetup, AFailureIsShownInOneBoxAndLeavesNoSection)
{
    // Lets the first failure show that even a file that cannot be opened costs the scan the
    // section it held.
    scan.AddCountingSection();
    ExpectFailure("absent.isi", "Could not open/read image stack file: " + folder.File("absent.isi"));
    // A project file's reader says why first.
    ExpectFailure("project.qlmr", "Could not open file: " + folder.File("project.qlmr") +
                                      "\r\n\r\nCould not open/read Quillomere file: " + folder.File("project.qlmr"));
    ExpectFailure("absent.nii", "Could not open file: " + folder.File("absent.nii"));
    ExpectFailure("absent.hdr", "Could not open header file: " + folder.File("absent.hdr"));
    ExpectFailure("absent.oct", "Error loading OCT frames: " + folder.File("absent.oct") +
                                    "\r\n\r\nFrameLoader::Load(): Unable to open file: " + folder.File("absent.oct"));
    // This file is well formed but announces 0 names, so reading it succeeds and the failure comes
    // from loading the stack, with the same text as for an empty list of names.
    folder.Write("empty.isi", "1\r\n1 1 1\r\nmm\r\n0\r\n");
    ExpectFailure("empty.isi", "No filenames in the image stack.");
    folder.Write("long.isi", "1\r\n1 1 1\r\nmm\r\n1\r\n" + std::string(300, 'n') + ".tif\r\n");
    ExpectFailure("long.isi", "Line 5: the file name is longer than a path can be.\r\n\r\nCould not open/read image "
                              "stack file: " + folder.File("long.isi"));
}
