// The DICOM scan: its section list and geometry, which section a slice avatar falls in, the slice polygon, the
// loading of series folders and study archives, and the orientation chosen from the slice normal.
#include "DicomSliceFiles.h"
#include "FixedSliceAvatar.h"
#include "HoldGate.h"
#include "TempFolder.h"

#include "Corlune/Landmark/LandmarkManager3D.h"
#include "Medical/Dicom/DicomFile.h"
#include "Medical/Dicom/DicomScan.h"
#include "Medical/Dicom/DicomSection.h"
#include "Tools/Histogram.h"
#include "Tools/MD5.h"
#include "Tools/MemoryFile.h"
#include "Tools/ProgressManager.h"
#include "Tools/WriterLock.h"
#include "Tools/ZipArchive.h"
#include "Workflow/SelectionContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <set>
#include <thread>
#include <cmath>
#include <filesystem>
#include <future>

using namespace Tessarin::Medical;
using LumivaneTest::CtTags;
using LumivaneTest::FixedSliceAvatar;
using LumivaneTest::MakeSlice;
using LumivaneTest::TempFolder;
using LumivaneTest::Words;
using Tessarin::Tools::Box3D;
using Tessarin::Tools::FilePath;
using Tessarin::Tools::Point3D;

namespace {

// Every text of every level, in order, each once while it stands; cancels on the first text that names cancelAt
// and waits at the first top-level text that names holdAt until released.
class ScanProgressRecorder : public Tessarin::Tools::ProgressManager, public MedicalTest::HoldGate {
public:
    ScanProgressRecorder() : ProgressManager(4, false, 1000) {}
    void OnStatusText(const std::vector<std::string>& lines) override
    {
        // The list grows to the deepest level reported so far and does not shrink, so a level that
        // is left out for a while keeps its last text for the comparison below.
        m_levels.resize(std::max(m_levels.size(), lines.size()));
        for (size_t level = 0; level < lines.size(); ++level) {
            // An empty text is passed over without being stored. A level that goes from "A" to
            // empty and back to "A" is therefore recorded once, not twice.
            if (lines[level].empty() || lines[level] == m_levels[level])
                continue;
            m_levels[level] = lines[level];
            texts.push_back(lines[level]);
            if (level == 0)
                top.push_back(lines[level]);
            // The text is already recorded when the cancel is set, so the step that was cancelled
            // is the last one of its kind in the list.
            if (!cancelAt.empty() && lines[level] == cancelAt)
                Cancel();
            // Blocks the thread that reports the text until a test releases it. Only the top level
            // is looked at, so a "Done." of a nested step does not hold anything.
            if (level == 0 && !holdAt.empty() && lines[level] == holdAt)
                HoldOnce();
        }
    }
    bool SetPosition(int32_t) override
    {
        // A limit of 1 lets the first call through and cancels on the second. While the limit is
        // -1 the condition ends early and positions is not counted at all.
        if (cancelAfterPositions >= 0 && positions++ == cancelAfterPositions)
            Cancel();
        return !IsCancelled();
    }

    bool Saw(const std::string& text) const { return std::find(texts.begin(), texts.end(), text) != texts.end(); }

    std::vector<std::string> texts;
    std::vector<std::string> top;
    std::string cancelAt;
    std::string holdAt;
    int cancelAfterPositions = -1;
    int positions = 0;

private:
    std::vector<std::string> m_levels;
};

// A scan that packs every load into a study archive in a folder of the test.
class ArchivingScan : public DicomScan {
public:
    explicit ArchivingScan(std::string path) : m_path(std::move(path)) {}
    bool ShouldCreateZipArchive(Tessarin::Workflow::IWorkflow*) override { return true; }
    // Given without an extension: the tests find the written archive under this path with ".zip"
    // added.
    FilePath GetZipArchivePath(const Patient&, const Study&, const Series&) override { return FilePath(m_path); }

private:
    std::string m_path;
};

constexpr int kColumns = 3;
constexpr int kRows = 2;

// Voxel (x, y) of the slice of instance i: distinct everywhere, so that a transposed or shifted copy shows.
int ScanPixel(int instance, int x, int y)
{
    // Instance 4 at column 2 and row 1 gives 400 + 10 + 2 - 500 = -88. Column and row each have a
    // decimal digit of their own, so the values are distinct as long as both stay below 10.
    // Instances 1 to 4 are negative throughout, which also covers the sign of the samples.
    return instance * 100 + y * 10 + x - 500;
}

class DicomScanTest : public ::testing::Test {
protected:
    // One slice per location, named s<instance>.dcm; instances count from 1 in list order.
    std::vector<FilePath> Write(const std::vector<double>& locations, int rows = kRows)
    {
        std::vector<FilePath> files;
        for (double location : locations) {
            // The count runs on over all calls within a test, so files written later do not
            // replace earlier ones, and the instance alone tells which voxels to expect.
            const int instance = ++m_count;
            std::vector<int> pixels;
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < kColumns; ++x)
                    pixels.push_back(ScanPixel(instance, x, y));
            const std::string name = "s" + std::to_string(instance) + ".dcm";
            m_folder.Write(name, MakeSlice(CtTags(kColumns, rows, location, instance), Words(pixels)));
            files.emplace_back(m_folder.File(name));
        }
        return files;
    }

    // A run of slices of size x size per location whose pixels the function gives (x, y, slice index).
    template <typename Pixel>
    std::vector<FilePath> WriteVolume(const std::vector<double>& locations, int size, Pixel pixel)
    {
        std::vector<FilePath> files;
        for (size_t k = 0; k < locations.size(); ++k) {
            // Shares the count with the other writer. The function is called with the slice's
            // place in this call, which starts at 0 each time, and not with the instance.
            const int instance = ++m_count;
            std::vector<int> pixels;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    pixels.push_back(pixel(x, y, int(k)));
            const std::string name = "v" + std::to_string(instance) + ".dcm";
            m_folder.Write(name, MakeSlice(CtTags(size, size, locations[k], instance), Words(pixels)));
            files.emplace_back(m_folder.File(name));
        }
        return files;
    }

    bool Load(DicomScan& scan, const std::vector<FilePath>& files, ScanProgressRecorder& progress)
    {
        // No workflow and empty patient, study and series records: what the tests check comes from
        // the slice files alone.
        return scan.Load(nullptr, DicomScan::Patient(), DicomScan::Study(), DicomScan::Series(), files, progress);
    }

    void LoadLocations(DicomScan& scan, const std::vector<double>& locations)
    {
        ScanProgressRecorder progress;
        // A failed assertion here leaves only this helper, so the test goes on with whatever the
        // scan holds; most tests therefore check the number of sections next.
        ASSERT_TRUE(Load(scan, Write(locations), progress));
    }

    static Box3D<float> Bounds(DicomScan& scan, int32_t index)
    {
        Box3D<float> box;
        // A refused index is reported as a failure of the test, and the box is handed back as the
        // call left it.
        EXPECT_TRUE(scan.GetSectionBounds(index, box));
        return box;
    }

    TempFolder m_folder;
    int m_count = 0;
};

FixedSliceAvatar AvatarAt(const Point3D<float>& origin)
{
    FixedSliceAvatar avatar;
    avatar.frame.origin = origin;
    return avatar;
}

// The text of a failure, empty for a success.
std::string ScanText(Tessarin::Type::Result result)
{
    // A failure without any entry gives an empty text too, so the tests of a success ask IsTrue
    // and do not rely on an empty text.
    if (result.IsTrue() || result.GetMessageEntries().empty())
        return std::string();
    return result.GetMessageEntries().back().second;
}

// Declared ahead because the two classes need each other: a section refers to its scan, and the
// scan makes the sections. The section's methods that use the scan are therefore defined below
// both classes.
class TextureScan;

// A section that notes its uploads and dropped voxels in its scan's log and fails the upload the scan names.
class LoggedSection : public DicomSection {
public:
    LoggedSection(TextureScan& scan, int index) : m_scan(scan), m_index(index) {}
    bool AllocateTexture(short low, short high, Tessarin::Tools::ProgressManager* progress) override;
    void FreeHeavyData() override;

private:
    TextureScan& m_scan;
    int m_index;
};

// A scan whose sections are numbered in the order they are made.
class TextureScan : public DicomScan {
public:
    // The number is the order of creation, not the place in the list. Once a test inserts an entry
    // into the list the two differ, so the log and failAt go by this number while the scan's
    // queries go by the place.
    DicomSection* CreateSection() override { return new LoggedSection(*this, created++); }

    std::vector<std::string> log;
    // Numbers start at 0, so -1 matches no section and every upload goes through.
    int failAt = -1;
    int created = 0;
};

bool LoggedSection::AllocateTexture(short low, short high, Tessarin::Tools::ProgressManager* progress)
{
    m_scan.log.push_back("upload " + std::to_string(m_index));
    // The upload is already in the log when the number is compared. On a match the base class is
    // not called, so the section fails without having any texture.
    return m_index != m_scan.failAt && DicomSection::AllocateTexture(low, high, progress);
}

void LoggedSection::FreeHeavyData()
{
    m_scan.log.push_back("free " + std::to_string(m_index));
    DicomSection::FreeHeavyData();
}

// Every brick's internal format of every section, in list and table order.
std::vector<GLenum> ScanBrickFormats(DicomScan& scan)
{
    std::vector<GLenum> formats;
    for (int32_t i = 0; i < scan.GetNumberOfSections(); ++i) {
        // Every entry of the list has to be a section with a texture, since neither is checked
        // here.
        Tessarin::GL::LargeTexture3D::Table& table = scan.GetSection(i)->GetTexture()->GetTable();
        for (int z = 0; z < table.GetDepth(); ++z)
            for (int y = 0; y < table.GetHeight(); ++y)
                for (int x = 0; x < table.GetWidth(); ++x)
                    formats.push_back(table[z][y][x].texture->GetInternalFormat());
    }
    return formats;
}

// Holds a selection snapshot together with the parameters that point to it. A copy would still
// point to the snapshot of the first object, so a request stays where it was made, and the avatar
// has to outlive it.
struct SlicePlaneRequest {
    Tessarin::Workflow::SelectionContextSnapshot snapshot;
    Tessarin::GL::Texture3DSliceRenderParams params;
    explicit SlicePlaneRequest(FixedSliceAvatar& avatar)
    {
        params.selectionSnapshot = &snapshot;
        params.avatar = &avatar;
    }
};

}  // namespace

TEST_F(DicomScanTest, AnEmptyScanAnswersNothing)
{
    DicomScan scan;
    Tessarin::Workflow::SelectionContext selection;
    // Filled with other values beforehand, so that the zero box below must have been written by
    // the call and is not just a fresh box left alone.
    Box3D<float> box(1, 2, 3, 4, 5, 6);
    scan.GetBoundingBox(box);
    EXPECT_EQ(box.position, Point3D<float>());
    EXPECT_EQ(box.size, Point3D<float>());
    Point3D<float> point;
    EXPECT_FALSE(scan.GetDefaultSliceAvatar(selection, point));

    FixedSliceAvatar avatar;
    // Starts at 7 so that the 0 after the refused query shows that the call sets the index even
    // when it finds nothing.
    int32_t index = 7;
    auto section = scan.GetSection(selection, &avatar, index);
    EXPECT_FALSE(section.IsTrue());
    EXPECT_EQ(ScanText(section), "Avatar is not inside any of the sections");
    EXPECT_EQ(section.GetLastCode(), -2);
    EXPECT_EQ(index, 0);

    avatar.hasFrame = false;
    // The same empty scan now gives another message, so the avatar itself is checked before the
    // sections are searched.
    EXPECT_EQ(ScanText(scan.GetSection(selection, &avatar, index)), "Avatar is invalid");

    // The avatar still has no frame here, yet the answer is about the missing sections: this query
    // looks at the list before it looks at the avatar.
    SlicePlaneRequest request(avatar);
    std::vector<Point3D<float>> polygon;
    EXPECT_EQ(ScanText(scan.GetSlicePlane(request.params, polygon)), "Scan currently has no sections");

    DicomFile header;
    EXPECT_FALSE(scan.GetDicomInformation(header));
    EXPECT_EQ(scan.GetType(), 0);
    EXPECT_FALSE(scan.IsBusy());
    // Queries of an index outside the list answer nothing rather than reading past it.
    EXPECT_EQ(scan.GetSection(0), nullptr);
    EXPECT_EQ(scan.GetSectionWidth(0), 0);
    EXPECT_EQ(scan.GetSectionDepth(-1), 0);
    EXPECT_FALSE(scan.GetSectionBounds(0, box));
    EXPECT_FALSE(scan.GetSectionBoundingBox(selection, 0, box));
    EXPECT_EQ(scan.MapIndexToHandle(selection, 0), -1);
    EXPECT_EQ(scan.MapHandleToIndex(selection, 0), -1);
}

TEST_F(DicomScanTest, TheAvatarFindsItsSection)
{
    // Two runs that meet at z = 2 (slices of another height never share a run), and a third apart.
    std::vector<FilePath> files = Write({0, 1, 2});
    // Four rows instead of two. Without the other height the slices at 0 to 4 would be candidates
    // for a single run, and there would be no shared face at 2 to test.
    const std::vector<FilePath> taller = Write({2, 3, 4}, kRows + 2);
    const std::vector<FilePath> apart = Write({10, 11, 12});
    files.insert(files.end(), taller.begin(), taller.end());
    files.insert(files.end(), apart.begin(), apart.end());
    DicomScan scan;
    ScanProgressRecorder progress;
    ASSERT_TRUE(Load(scan, files, progress));
    ASSERT_EQ(scan.GetNumberOfSections(), 3);
    Tessarin::Workflow::SelectionContext selection;
    const Box3D<float> first = Bounds(scan, 0);
    const Point3D<float> centre = first.GetCenter();

    struct Case {
        float z;
        int32_t section;
    } cases[] = {
        {1.0f, 0},
        {2.0f, 0},  // the shared face goes to the first section in the list
        {3.5f, 1},
        {7.5f, 2},  // in no box: the nearest box centre (11) wins over 3
        {100.0f, 2},
        {-50.0f, 0},
    };
    for (const Case& c : cases) {
        // Only z moves; x and y stay at the middle of the first section, so the depth alone
        // decides. At 7.5 the centres at 3 and 11 are 4.5 and 3.5 away, and the farther run wins.
        FixedSliceAvatar avatar = AvatarAt(Point3D<float>(centre.x, centre.y, c.z));
        int32_t index = -1;
        EXPECT_TRUE(scan.GetSection(selection, &avatar, index).IsTrue()) << c.z;
        EXPECT_EQ(index, c.section) << c.z;
    }

    FixedSliceAvatar outside = AvatarAt(Point3D<float>(centre.x, centre.y, 100.0f));
    SlicePlaneRequest request(outside);
    std::vector<Point3D<float>> polygon;
    // The polygon query does not fall back to the nearest section. The same point at 100 was given
    // section 2 by the search above, but no box holds it, so there is nothing to cut.
    EXPECT_EQ(ScanText(scan.GetSlicePlane(request.params, polygon)), "Avatar is not inside any of the sections");

    FixedSliceAvatar inside = AvatarAt(Point3D<float>(centre.x, centre.y, 11.0f));
    SlicePlaneRequest cut(inside);
    EXPECT_TRUE(scan.GetSlicePlane(cut.params, polygon).IsTrue());
    // The plane at 11 cuts straight through the box from 10 to 12, so the cut is a rectangle whose
    // four corners all lie at that depth.
    ASSERT_EQ(polygon.size(), 4u);
    for (const Point3D<float>& corner : polygon)
        EXPECT_FLOAT_EQ(corner.z, 11.0f);
}

TEST_F(DicomScanTest, SlicePlaneRefusesBadParameters)
{
    DicomScan scan;
    LoadLocations(scan, {0, 1, 2});
    // A point well inside the section, so each refusal below comes from the one parameter that was
    // spoiled and not from the avatar's place.
    const Point3D<float> centre = Bounds(scan, 0).GetCenter();
    FixedSliceAvatar avatar = AvatarAt(centre);
    std::vector<Point3D<float>> polygon;

    SlicePlaneRequest noSnapshot(avatar);
    noSnapshot.params.selectionSnapshot = nullptr;
    EXPECT_EQ(ScanText(scan.GetSlicePlane(noSnapshot.params, polygon)), "Invalid slice parameters");

    FixedSliceAvatar frameless = AvatarAt(centre);
    frameless.hasFrame = false;
    SlicePlaneRequest invalid(frameless);
    EXPECT_EQ(ScanText(scan.GetSlicePlane(invalid.params, polygon)), "Invalid avatar");

    // Only the z spacing is negative; x and y stay valid, so this component alone is enough for
    // the refusal.
    avatar.spacing = Point3D<float>(1, 1, -1);
    SlicePlaneRequest negative(avatar);
    auto result = scan.GetSlicePlane(negative.params, polygon);
    EXPECT_EQ(ScanText(result), "fSliceSpacing < 0: Slice spacing must be greater than zero");
    EXPECT_EQ(result.GetLastCode(), -4);
}

TEST_F(DicomScanTest, TheDefaultAvatarLiesInTheMiddleSection)
{
    // The chosen index is the number of sections divided by 2 in whole numbers: 2 and 3 sections
    // give 1, and 4 give 2. With an even number it is the later of the two in the middle.
    struct Case {
        std::vector<double> locations;
        int32_t section;
    } cases[] = {
        {{0, 1, 10, 11}, 1},
        {{0, 1, 10, 11, 20, 21}, 1},
        {{0, 1, 10, 11, 20, 21, 30, 31}, 2},
    };
    for (const Case& c : cases) {
        DicomScan scan;
        LoadLocations(scan, c.locations);
        Tessarin::Workflow::SelectionContext selection;
        Point3D<float> point;
        ASSERT_TRUE(scan.GetDefaultSliceAvatar(selection, point));
        EXPECT_EQ(point, Bounds(scan, c.section).GetCenter());
    }
    // A single slice spans no depth: there is nothing to put the avatar in.
    DicomScan flat;
    LoadLocations(flat, {5});
    Tessarin::Workflow::SelectionContext selection;
    Point3D<float> point;
    EXPECT_FALSE(flat.GetDefaultSliceAvatar(selection, point));
}

TEST_F(DicomScanTest, LoadingMakesOneSectionPerRunWithItsVoxels)
{
    const std::vector<FilePath> files = Write({0, 1, 10, 11, 12, 20});
    DicomScan scan;
    ScanProgressRecorder progress;
    ASSERT_TRUE(Load(scan, files, progress));
    ASSERT_EQ(scan.GetNumberOfSections(), 3);
    const int32_t depths[] = {2, 3, 1};
    int instance = 0;
    for (int32_t s = 0; s < 3; ++s) {
        const DicomSection* section = scan.GetSection(s);
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(scan.GetSectionWidth(s), kColumns);
        EXPECT_EQ(scan.GetSectionHeight(s), kRows);
        ASSERT_EQ(scan.GetSectionDepth(s), depths[s]);
        for (int32_t z = 0; z < depths[s]; ++z) {
            // Runs on across the sections, so slice 0 of the second section has to hold instance
            // 3. This checks the order of the files as well as the split into runs.
            ++instance;
            const auto& slice = section->GetVoxels().GetSlice(z);
            for (int y = 0; y < kRows; ++y)
                for (int x = 0; x < kColumns; ++x)
                    EXPECT_EQ(slice.GetRow(y)[x], ScanPixel(instance, x, y)) << s << " " << z << " " << x << y;
        }
        // Voxels read from files are in no store yet, so both parts have to count as changed or a
        // save would leave them out.
        EXPECT_TRUE(section->IsLightDirty());
        EXPECT_TRUE(section->IsHeavyDirty());
        EXPECT_TRUE(section->IsHeavyLoaded());
        EXPECT_FALSE(section->IsFromDatabase());
    }
    EXPECT_TRUE(scan.IsLightDirty());
    EXPECT_TRUE(scan.IsHeavyDirty());
    EXPECT_TRUE(scan.IsHeavyLoaded());
    EXPECT_FALSE(scan.IsBusy());

    // The top level has these three texts and nothing between them; the texts of sections and
    // slices come on deeper levels and are looked for one by one below.
    EXPECT_EQ(progress.top, (std::vector<std::string>{"Sorting DICOM images...", "Loading DICOM images...", "Done."}));
    for (const char* text : {"Section 1 of 3", "Section 2 of 3", "Section 3 of 3", "s1", "s4", "s6"})
        EXPECT_TRUE(progress.Saw(text)) << text;
    EXPECT_FALSE(progress.Saw("Creating Zip Archive"));
    // A slice is announced by its file name without the extension, as "s1" above.
    EXPECT_FALSE(progress.Saw("s1.dcm"));

    DicomFile header;
    EXPECT_TRUE(scan.GetDicomInformation(header));
    EXPECT_EQ(header.GetColumns(), kColumns);
    // Axial slices: seen from the feet.
    const AnatomicalOrientation orientation = scan.GetAnatomicalOrientation();
    AnatomicalOrientation expected;
    // The expected orientation comes from the same function, so this only shows that the load
    // passes the normal of axial slices. The numbers themselves are checked in the table of the
    // orientation test.
    DicomScan::ChooseOrientation(expected, Point3D<float>(0, 0, 1));
    EXPECT_EQ(orientation.GetPositiveX(), expected.GetPositiveX());
    EXPECT_EQ(orientation.GetPositiveZ(), expected.GetPositiveZ());

    Box3D<float> box;
    scan.GetBoundingBox(box);
    EXPECT_FLOAT_EQ(box.position.z, 0.0f);
    // The single slice at 20 spans no depth, but its flat box still reaches the union.
    EXPECT_FLOAT_EQ(box.size.z, 20.0f);
    // Landmarks are 1 % of the median extent: 1 mm of x, 0.5 mm of y, 12 mm of z.
    EXPECT_FLOAT_EQ(scan.GetLandmarkManager()->GetLandmarkSize(),
                    0.01f * 1.0f * scan.GetLandmarkManager()->GetLandmarkSizeFactor());

    // A second load starts from nothing.
    ScanProgressRecorder again;
    ASSERT_TRUE(Load(scan, {files[0], files[1]}, again));
    EXPECT_EQ(scan.GetNumberOfSections(), 1);
}

TEST_F(DicomScanTest, ASliceCutShortIsNamedAndTheRestLoads)
{
    const std::vector<FilePath> files = Write({0, 1, 2});
    const std::filesystem::path cut = files[1].GetFullPath();
    // Four bytes are two samples of 16 bits. A slice has six samples, and the two lost at the end
    // are columns 1 and 2 of the last row.
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) - 4);
    DicomScan scan;
    ScanProgressRecorder progress;
    // A slice cut short does not fail the load. The caller learns of it only from the list of
    // incomplete slices.
    ASSERT_TRUE(Load(scan, files, progress));
    ASSERT_EQ(scan.GetNumberOfSections(), 1);
    ASSERT_EQ(scan.GetSectionDepth(0), 3);
    EXPECT_EQ(scan.GetIncompleteSlices(), std::vector<FilePath>{files[1]});
    const auto& voxels = scan.GetSection(0)->GetVoxels();
    for (int32_t z : {0, 2})
        EXPECT_EQ(voxels.GetSlice(z).GetRow(kRows - 1)[kColumns - 1], ScanPixel(z + 1, kColumns - 1, kRows - 1));
    // The slice keeps every voxel its file holds; only the two samples cut off are 0.
    for (int32_t y = 0; y < kRows; ++y)
        for (int32_t x = 0; x < kColumns; ++x) {
            const bool missing = y == kRows - 1 && x >= kColumns - 2;
            ASSERT_EQ(voxels.GetSlice(1).GetRow(y)[x], missing ? 0 : ScanPixel(2, x, y)) << x << " " << y;
        }
    // The list of incomplete slices goes along when a scan is copied.
    EXPECT_EQ(DicomScan(scan).GetIncompleteSlices(), scan.GetIncompleteSlices());

    ScanProgressRecorder again;
    ASSERT_TRUE(Load(scan, {files[0], files[2]}, again));
    EXPECT_TRUE(scan.GetIncompleteSlices().empty()) << "each load names only its own slices";
}

TEST_F(DicomScanTest, EmptyAndCancelledLoadsLeaveNoSections)
{
    DicomScan scan;
    ScanProgressRecorder progress;
    // A load without files succeeds and leaves a scan that answers like a fresh one.
    ASSERT_TRUE(Load(scan, {}, progress));
    EXPECT_EQ(scan.GetNumberOfSections(), 0);
    EXPECT_EQ(scan.GetType(), 0);
    Box3D<float> box;
    scan.GetBoundingBox(box);
    EXPECT_TRUE(box.IsEmpty());

    ScanProgressRecorder cancelling;
    cancelling.cancelAt = "Loading DICOM headers...";
    // A cancel is no failure: the load answers true, and only the empty list tells that nothing
    // was read. Here it comes while the headers are read, before there are runs to make sections
    // from.
    EXPECT_TRUE(Load(scan, Write({0, 1, 2}), cancelling));
    EXPECT_EQ(scan.GetNumberOfSections(), 0);
    EXPECT_FALSE(cancelling.Saw("Section 1 of 1"));
    EXPECT_FALSE(scan.IsBusy());
}

// Slices are decoded ahead on several threads; the steps still name every file in order, and a cancel keeps only
// the slices before the step it answered, however far the threads had got.
TEST_F(DicomScanTest, ACancelInsideASectionKeepsOnlyTheSlicesBeforeIt)
{
    std::vector<double> locations;
    for (int z = 0; z < 40; ++z)
        locations.push_back(z);
    const std::vector<FilePath> files = Write(locations);
    DicomScan scan;
    ScanProgressRecorder progress;
    progress.cancelAt = "s20";
    ASSERT_TRUE(Load(scan, files, progress));
    ASSERT_EQ(scan.GetNumberOfSections(), 1);
    // The section has its full depth although only 19 slices were kept; the places of the others
    // hold 0.
    ASSERT_EQ(scan.GetSectionDepth(0), 40);
    std::vector<std::string> steps;
    for (const std::string& text : progress.texts)
        if (text.size() > 1 && text[0] == 's' && std::isdigit(static_cast<unsigned char>(text[1])))
            steps.push_back(text);
    std::vector<std::string> expected;
    for (int i = 1; i <= 20; ++i)
        expected.push_back("s" + std::to_string(i));
    EXPECT_EQ(steps, expected);
    const DicomSection* section = scan.GetSection(0);
    for (int32_t z = 0; z < 40; ++z) {
        const auto& slice = section->GetVoxels().GetSlice(z);
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kColumns; ++x)
                ASSERT_EQ(slice.GetRow(y)[x], z < 19 ? ScanPixel(z + 1, x, y) : 0) << z << " " << x << y;
    }
    EXPECT_TRUE(scan.GetIncompleteSlices().empty()) << "slices never reached are not named";
    EXPECT_FALSE(scan.IsBusy());
}

// Also for a series with a slice missing: the archive holds each file once, and the slice filled in loads
// interpolated again.
TEST_F(DicomScanTest, AnArchiveWrittenWhileLoadingLoadsTheSameVoxels)
{
    const struct {
        std::vector<double> locations;
        int32_t sections;
        // The first case has two runs in five files. The second has one run with nothing at z = 3,
        // and its archive still has to hold just the four files that exist.
        size_t entries;
    } cases[] = {{{0, 1, 2, 10, 11}, 2, 5}, {{0, 1, 2, 4}, 1, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.locations));
        const std::vector<FilePath> files = Write(c.locations);
        // The number of sections differs between the cases, so each case gets an archive path of
        // its own and the second does not meet the first one's file.
        const std::string path = m_folder.File("study" + std::to_string(c.sections));
        ArchivingScan scan(path);
        ScanProgressRecorder progress;
        ASSERT_TRUE(Load(scan, files, progress));
        // The archive is written between sorting and loading, so its step stands between the two
        // in the list. The later load from the archive has no such step.
        EXPECT_EQ(progress.top, (std::vector<std::string>{"Sorting DICOM images...", "Creating Zip Archive",
                                                          "Loading DICOM images...", "Done."}));
        ASSERT_TRUE(std::filesystem::exists(path + ".zip"));

        Tessarin::Tools::ZipArchive archive;
        ASSERT_TRUE(archive.Open(FilePath(path + ".zip")));
        // The files and the information entry.
        EXPECT_EQ(size_t(archive.GetEntryCount()), c.entries + 1);
        DicomScan loaded;
        ScanProgressRecorder reading;
        ASSERT_TRUE(loaded.Load(nullptr, archive, reading));
        // A scan read from an archive counts as coming from the database, and so does each of its
        // sections, while a load of loose files leaves the mark unset.
        EXPECT_TRUE(loaded.IsFromDatabase());
        ASSERT_EQ(loaded.GetNumberOfSections(), c.sections);
        for (int32_t s = 0; s < c.sections; ++s) {
            EXPECT_TRUE(loaded.GetSection(s)->IsFromDatabase());
            ASSERT_EQ(loaded.GetSectionDepth(s), scan.GetSectionDepth(s));
            Box3D<float> a = Bounds(scan, s);
            Box3D<float> b = Bounds(loaded, s);
            // Compared exactly: both boxes are worked out from the same slice headers, so even the
            // last bit of the floats has to agree.
            EXPECT_EQ(a.position, b.position);
            EXPECT_EQ(a.size, b.size);
            for (int32_t z = 0; z < scan.GetSectionDepth(s); ++z) {
                const auto& want = scan.GetSection(s)->GetVoxels().GetSlice(z);
                const auto& got = loaded.GetSection(s)->GetVoxels().GetSlice(z);
                for (int y = 0; y < kRows; ++y)
                    EXPECT_TRUE(std::equal(want.GetRow(y), want.GetRow(y) + kColumns, got.GetRow(y))) << z;
            }
        }
        EXPECT_EQ(reading.top,
                  (std::vector<std::string>{"Sorting DICOM images...", "Loading DICOM images...", "Done."}));
    }
}

TEST_F(DicomScanTest, AnArchiveWithoutItsInformationLoadsNothing)
{
    DicomScan scan;
    // The scan holds a section before the failing load, so the empty list afterwards shows that
    // the old contents are dropped even though nothing replaces them.
    LoadLocations(scan, {0, 1});
    const std::string path = m_folder.File("other.zip");
    {
        // The archive is written and closed in a scope of its own, so the load below opens a
        // finished file.
        Tessarin::Tools::ZipArchive archive;
        ASSERT_TRUE(archive.Open(FilePath(path)));
        Tessarin::Tools::MemoryFile entry;
        entry.OpenForReadWrite("entry");
        entry.WriteRaw("x", 1);
        ASSERT_TRUE(archive.AddEntry(entry, FilePath("notes.txt"), 32));
        archive.Close();
    }
    Tessarin::Tools::ZipArchive archive;
    ASSERT_TRUE(archive.Open(FilePath(path)));
    ScanProgressRecorder progress;
    EXPECT_FALSE(scan.Load(nullptr, archive, progress));
    EXPECT_EQ(scan.GetNumberOfSections(), 0);
    EXPECT_FALSE(scan.IsBusy());
    EXPECT_FALSE(scan.IsFromDatabase());
}

TEST_F(DicomScanTest, LoadSeriesMarksTheScanAndItsSectionsAsFromTheDatabase)
{
    const std::vector<FilePath> files = Write({0, 1, 2});
    DicomScan::Series series;
    Tessarin::Tellarion::LocalDatabase::FileMap map;
    for (size_t i = 0; i < files.size(); ++i)
        map["k" + std::to_string(i)] = files[i];
    series.MergeFiles(map);
    DicomScan scan;
    ScanProgressRecorder progress;
    ASSERT_TRUE(scan.LoadSeries(nullptr, DicomScan::Patient(), DicomScan::Study(), series, progress));
    EXPECT_TRUE(scan.IsFromDatabase());
    ASSERT_EQ(scan.GetNumberOfSections(), 1);
    EXPECT_EQ(scan.GetSectionDepth(0), 3);
    EXPECT_TRUE(scan.GetSection(0)->IsFromDatabase());
}

TEST_F(DicomScanTest, CopiesHoldTheirOwnSections)
{
    DicomScan scan;
    LoadLocations(scan, {0, 1, 10, 11});
    scan.SetType(4);
    DicomScan copy(scan);
    ASSERT_EQ(copy.GetNumberOfSections(), 2);
    EXPECT_EQ(copy.GetType(), 4);
    EXPECT_NE(copy.GetSection(0), scan.GetSection(0));
    // The last slice of the second section is instance 4, so column 2 of row 1 is -88. It is read
    // from the copy, which must have taken the voxels along with the section.
    EXPECT_EQ(copy.GetSection(1)->GetVoxels().GetSlice(1).GetRow(1)[2], ScanPixel(4, 2, 1));
    const auto& itself = copy;
    // Assigning a scan to itself has to leave it whole. An assignment that first freed its target
    // would lose the sections it was about to copy.
    copy = itself;
    EXPECT_EQ(copy.GetNumberOfSections(), 2);
    // Frees the source while the copy lives on. Were the sections shared, the depth asked of the
    // copy below would come from a deleted one.
    scan.FreeMemory();
    EXPECT_EQ(scan.GetNumberOfSections(), 0);
    EXPECT_EQ(scan.GetType(), 0);
    EXPECT_EQ(copy.GetSectionDepth(1), 2);
}

TEST_F(DicomScanTest, TheDigestAndHistogramCoverEveryVoxelInOrder)
{
    DicomScan scan;
    LoadLocations(scan, {0, 1, 10, 11, 12});
    ASSERT_EQ(scan.GetNumberOfSections(), 2);
    // Instances 1 to 5 in section, slice and row order, each value low byte first.
    std::string bytes;
    float sum = 0;
    for (int instance = 1; instance <= 5; ++instance)
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kColumns; ++x) {
                const int value = ScanPixel(instance, x, y);
                // Each value adds two bytes, the low one first: -400 is FE70 in hexadecimal and
                // adds 70, then FE. Nothing marks where a slice or a section ends, so the digest
                // covers the bare run of voxels.
                bytes += Words({value});
                sum += float(value);
            }
    Tessarin::Tools::MD5 expected;
    ASSERT_TRUE(expected.Compute(bytes.data(), bytes.size()));
    Tessarin::Tools::MD5 digest;
    ScanProgressRecorder progress;
    EXPECT_TRUE(scan.ComputeMD5(digest, progress));
    EXPECT_EQ(digest.ToString(), expected.ToString());
    EXPECT_EQ(progress.top.back(), "Done.");

    ScanProgressRecorder cancelling;
    // The first position is let through and the second cancels, so the digest is given up partway
    // and the answer is false.
    cancelling.cancelAfterPositions = 1;
    EXPECT_FALSE(scan.ComputeMD5(digest, cancelling));

    Tessarin::Math::Histogram histogram;
    ScanProgressRecorder counting;
    scan.ComputeHistogram(histogram, 64, counting);
    // Five slices of 2 x 3 make 30 voxels. The lowest is -400 at the start of instance 1, the
    // highest 12 at the end of instance 5, and the mean is -194.
    EXPECT_EQ(histogram.GetCount(), 5 * kRows * kColumns);
    EXPECT_FLOAT_EQ(histogram.GetMinimum(), float(ScanPixel(1, 0, 0)));
    EXPECT_FLOAT_EQ(histogram.GetMaximum(), float(ScanPixel(5, kColumns - 1, kRows - 1)));
    EXPECT_FLOAT_EQ(histogram.GetMean(), sum / float(5 * kRows * kColumns));

    // A section without voxels adds nothing to the histogram and spoils the digest.
    {
        Tessarin::Tools::WriterLock lock(&scan.GetSectionList(), "test");
        // The scan's list holds plain pointers and takes over the new section. The lock is needed
        // because the list is changed from outside the scan.
        scan.GetSectionList().push_back(new DicomSection());
    }
    scan.ComputeHistogram(histogram, 64, counting);
    EXPECT_EQ(histogram.GetCount(), 5 * kRows * kColumns);
    EXPECT_FLOAT_EQ(histogram.GetMean(), sum / float(5 * kRows * kColumns));
    ScanProgressRecorder again;
    // A digest stands for all sections, so one without voxels makes the answer false, while the
    // histogram above just counts what is there.
    EXPECT_FALSE(scan.ComputeMD5(digest, again));
}

TEST_F(DicomScanTest, HistogramBinsCountPastWhereAFloatStepOfOneStops)
{
    // One value more than 2^24 times, over two sections: a bin counted in floats would stop at 16,777,216.
    DicomScan scan;
    {
        Tessarin::Tools::WriterLock lock(&scan.GetSectionList(), "test");
        // 200 and 57 slices of 256 x 256 make 16,842,752 voxels, which is 65,536 more than 2^24.
        // From 2^24 on, adding 1 to a float no longer changes it, so the count has to be kept in
        // whole numbers and turned into a float at the end.
        for (int32_t depth : {200, 57}) {
            auto* section = new DicomSection();
            ASSERT_TRUE(section->GetVoxels().Allocate(256, 256, depth));
            section->GetVoxels().Fill(7);
            scan.GetSectionList().push_back(section);
        }
    }
    Tessarin::Math::Histogram histogram;
    ScanProgressRecorder counting;
    scan.ComputeHistogram(histogram, 65536, counting);
    const int64_t voxels = int64_t(256) * 256 * 257;
    EXPECT_EQ(histogram.GetCount(), voxels);
    // With 65536 bins each value of a short has a bin of its own, and the lowest value, -32768,
    // has bin 0. The value 7 is therefore counted in bin 32775. The total is a multiple of 65536,
    // so the float holds it exactly.
    EXPECT_EQ(histogram.GetBins()[7 + 32768], float(voxels));
    EXPECT_FLOAT_EQ(histogram.GetMean(), 7.0f);
}

TEST_F(DicomScanTest, ValuesAndGradientsAtWorldPoints)
{
    // Slices 3 x 2 at 0.5 mm from (-10, -20), one run at z 0, 1, 2 and a single slice at 10.
    DicomScan scan;
    LoadLocations(scan, {0, 1, 2, 10});
    ASSERT_EQ(scan.GetNumberOfSections(), 2);
    float value = 0;
    float distance = -1;
    ASSERT_TRUE(scan.GetValue(Point3D<float>(-9.5f, -19.75f, 1.5f), value, distance));
    // Between instances 2 and 3, rows 0 and 1, on column 1.
    EXPECT_FLOAT_EQ(value, 0.5f * float(ScanPixel(2, 1, 0) + ScanPixel(3, 1, 1)));
    // The distance to the nearest voxel centre: 0 along x, half a row step of 0.25 mm along y and
    // half a slice step of 0.5 mm along z.
    EXPECT_FLOAT_EQ(distance, std::sqrt(0.25f * 0.25f + 0.5f * 0.5f));
    EXPECT_TRUE(scan.GetValue(Point3D<float>(-10, -20, 0), value, distance));
    EXPECT_FLOAT_EQ(value, float(ScanPixel(1, 0, 0)));
    // Upper faces belong to no section, and a point beyond every box has no value.
    EXPECT_FALSE(scan.GetValue(Point3D<float>(-9, -19.75f, 1), value, distance));
    EXPECT_FALSE(scan.GetValue(Point3D<float>(-9.5f, -19.75f, 5), value, distance));
    // The single slice spans no depth and still samples on its plane.
    ASSERT_TRUE(scan.GetValue(Point3D<float>(-9.5f, -20, 10), value, distance));
    EXPECT_FLOAT_EQ(value, float(ScanPixel(4, 1, 0)));

    // This query takes voxel indices instead of millimetres, here column 2, row 1 and slice 2,
    // which is -188. The last index along each axis is allowed, and 3 is the first column outside.
    EXPECT_TRUE(scan.GetVoxelValue(Point3D<float>(2, 1, 2), value, distance));
    EXPECT_FLOAT_EQ(value, float(ScanPixel(3, 2, 1)));
    EXPECT_FALSE(scan.GetVoxelValue(Point3D<float>(3, 0, 0), value, distance));

    Point3D<float> gradient;
    ASSERT_TRUE(scan.GetGradient(Point3D<float>(-9.5f, -19.75f, 1.0f), Point3D<float>(0.1f, 0.1f, 0.2f), gradient));
    // One step of a column is 0.5 mm, of a row 0.5 mm, of a slice 1 mm.
    EXPECT_NEAR(gradient.x, 1 / 0.5f, 1e-3f);
    EXPECT_NEAR(gradient.y, 10 / 0.5f, 1e-3f);
    EXPECT_NEAR(gradient.z, 100.0f, 1e-2f);
    EXPECT_FALSE(scan.GetGradient(Point3D<float>(0, 0, 0), Point3D<float>(1, 1, 1), gradient));
}

TEST_F(DicomScanTest, TheFunctionalReductionTurnsShiftedCopiesIntoOneSpreadVolume)
{
    // Four time points of a bright disc moved one pixel to the right each, and a smaller block that is ignored.
    constexpr int kSize = 16;
    std::vector<FilePath> files;
    for (int t = 0; t < 4; ++t) {
        // The time points lie 10 mm apart with slices 1 mm apart, so each pair of slices becomes a
        // section of its own.
        const double z = 10.0 * t;
        const auto disc = [t](int x, int y, int k) {
            // The centre of the disc moves from column 6 to column 9 over the four time points, so
            // pixels near its edges change between 100 and 1000 while most of the others stay as
            // they are.
            const int dx = x - 6 - t;
            const int dy = y - 7;
            return (dx * dx + dy * dy < 12 ? 1000 : 100) + k * 5;
        };
        const std::vector<FilePath> point = WriteVolume({z, z + 1}, kSize, disc);
        files.insert(files.end(), point.begin(), point.end());
    }
    const std::vector<FilePath> small = WriteVolume({100, 101}, 8, [](int, int, int) { return 7; });
    files.insert(files.end(), small.begin(), small.end());
    DicomScan source;
    ScanProgressRecorder progress;
    ASSERT_TRUE(Load(source, files, progress));
    ASSERT_EQ(source.GetNumberOfSections(), 5);

    DicomScan result;
    // The source still has type 0 here and is refused; after the type is set to 5 the same call
    // succeeds.
    EXPECT_FALSE(result.ProcessFunctionalMRI(source, nullptr));
    source.SetType(5);
    // The source cannot be its own result, even now that its type fits.
    EXPECT_FALSE(source.ProcessFunctionalMRI(source, nullptr));
    ASSERT_TRUE(result.ProcessFunctionalMRI(source, nullptr));
    EXPECT_EQ(result.GetType(), 6);
    ASSERT_EQ(result.GetNumberOfSections(), 1);
    EXPECT_EQ(result.GetSectionWidth(0), kSize);
    // The result has the shape of a single time point: the four sections of two slices are reduced
    // to one, and the 8 x 8 block leaves no section behind.
    EXPECT_EQ(result.GetSectionDepth(0), 2);
    EXPECT_FALSE(result.IsBusy());
    int highest = 0;
    for (int z = 0; z < 2; ++z) {
        const auto& slice = result.GetSection(0)->GetVoxels().GetSlice(z);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                EXPECT_GE(slice.GetRow(y)[x], 0);
                EXPECT_LE(slice.GetRow(y)[x], 2048);
                highest = std::max(highest, int(slice.GetRow(y)[x]));
            }
    }
    // The bounds above allow 0 to 2048, and this asks that the top is reached, so the spread is
    // scaled until its largest value is 2048.
    EXPECT_EQ(highest, 2048);

    // One time point leaves every voxel without a series: no spread anywhere.
    DicomScan single;
    ScanProgressRecorder once;
    // The first two files are the two slices of the first time point, so the source has a single
    // section.
    ASSERT_TRUE(Load(single, {files[0], files[1]}, once));
    single.SetType(5);
    // The result still holds the earlier outcome, so the zeros below also show that a second run
    // replaces it.
    ASSERT_TRUE(result.ProcessFunctionalMRI(single, nullptr));
    const auto& slice = result.GetSection(0)->GetVoxels().GetSlice(0);
    for (int y = 0; y < kSize; ++y)
        EXPECT_TRUE(std::all_of(slice.GetRow(y), slice.GetRow(y) + kSize, [](short v) { return v == 0; }));
}

using DicomScanThreadTest = DicomScanTest;

TEST_F(DicomScanThreadTest, ReadersBesideALoadingWorkerSeeNoHalfBuiltList)
{
    const std::vector<FilePath> files = Write({0, 1, 10, 11, 20, 21});
    DicomScan scan;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // Each round starts from nothing, so the readers meet the list while it is empty, while it
        // is replaced and when it is full.
        for (int i = 0; i < 5; ++i) {
            ScanProgressRecorder progress;
            EXPECT_TRUE(Load(scan, files, progress));
        }
        done = true;
    });
    Tessarin::Workflow::SelectionContext selection;
    std::set<int32_t> counts;
    while (!done) {
        counts.insert(scan.GetNumberOfSections());
        Box3D<float> box;
        scan.GetBoundingBox(box);
        Point3D<float> point;
        scan.GetDefaultSliceAvatar(selection, point);
        FixedSliceAvatar avatar = AvatarAt(point);
        // What these queries answer is not checked, since it depends on the moment. They are there
        // to walk the list and the sections while the other thread replaces them.
        int32_t index = 0;
        scan.GetSection(selection, &avatar, index);
    }
    worker.join();
    for (int32_t count : counts)
        EXPECT_TRUE(count == 0 || count == 3) << count;
    EXPECT_EQ(scan.GetNumberOfSections(), 3);
}

TEST(DicomScanOrientation, TheAxisNearestTheNormalDecides)
{
    struct Case {
        Point3D<float> normal;
        // The sign of the normal matters along z and along x but not along y, where both
        // directions give the same three values. The slanted normal at the end has its largest
        // part along +z and has to match the plain +z case.
        int x, y, z;
    } cases[] = {
        {{0, 0, -1}, 1, 3, 5}, {{0, 0, 1}, 2, 3, 6},    {{0, 1, 0}, 3, 5, 1},
        {{0, -1, 0}, 3, 5, 1}, {{-1, 0, 0}, 3, 5, 1},   {{1, 0, 0}, 4, 5, 2},
        {{0.2f, 0.1f, 0.9f}, 2, 3, 6},
    };
    for (const Case& c : cases) {
        AnatomicalOrientation orientation;
        DicomScan::ChooseOrientation(orientation, c.normal);
        EXPECT_EQ(orientation.GetPositiveX(), c.x) << c.normal.x << c.normal.y << c.normal.z;
        EXPECT_EQ(orientation.GetPositiveY(), c.y) << c.normal.x << c.normal.y << c.normal.z;
        EXPECT_EQ(orientation.GetPositiveZ(), c.z) << c.normal.x << c.normal.y << c.normal.z;
    }
}

TEST_F(DicomScanTest, TexturesAreUploadedInListOrderUntilAnUploadFails)
{
    TextureScan scan;
    LoadLocations(scan, {0, 1, 10, 11, 20, 21});
    {
        // An entry without a section is passed over.
        Tessarin::Tools::WriterLock lock(&scan.GetSectionList(), "test");
        // The list is now section 0, an empty entry, section 1, section 2. From here on the place
        // in the list and the number in the log differ by one for the last two.
        scan.GetSectionList().insert(scan.GetSectionList().begin() + 1, nullptr);
    }
    ASSERT_EQ(scan.GetNumberOfSections(), 4);
    EXPECT_TRUE(scan.NeedToAllocateTextures());

    // Section number 1, which stands at place 2 of the list. Its upload is logged and then fails,
    // so place 3 is not reached.
    scan.failAt = 1;
    ScanProgressRecorder progress;
    // The true asks for the voxels to be dropped after the upload. That happens section by section
    // right after each one, and not at the end for all of them.
    EXPECT_FALSE(scan.AllocateTextures(&progress, true));
    EXPECT_EQ(scan.log, (std::vector<std::string>{"upload 0", "free 0", "upload 1"}))
        << "no upload after the failure, and no voxels dropped without their texture";
    EXPECT_EQ(progress.top.back(), "Done.");
    EXPECT_EQ(scan.GetRawVolume(0)->GetDepth(), 0);
    EXPECT_TRUE(scan.GetSection(0)->IsTextureAllocated()) << "the texture outlives the voxels";
    EXPECT_EQ(scan.GetRawVolume(2)->GetDepth(), 2);
    EXPECT_EQ(scan.GetRawVolume(3)->GetDepth(), 2);
    // An entry without a section and a place past the end give the same answer, so callers have to
    // check for null in both cases.
    EXPECT_EQ(scan.GetRawVolume(1), nullptr);
    EXPECT_EQ(scan.GetRawVolume(4), nullptr);
    EXPECT_TRUE(scan.NeedToAllocateTextures());

    scan.failAt = -1;
    scan.log.clear();
    // Picks up after the failure: section 0 already has its texture and is passed over, which
    // matters because its voxels are gone and could not be uploaded again.
    EXPECT_TRUE(scan.AllocateTextures(nullptr, false));
    EXPECT_EQ(scan.log, (std::vector<std::string>{"upload 1", "upload 2"})) << "only the textures that are missing";
    EXPECT_FALSE(scan.NeedToAllocateTextures());
    EXPECT_EQ(scan.GetSection(3)->GetTextureSize(), Point3D<int>(kColumns, kRows, 2));
    EXPECT_EQ(scan.GetRawVolume(3)->GetDepth(), 2) << "voxels are kept unless asked";
}

TEST_F(DicomScanThreadTest, WhileALoadHoldsTheScanBusyTexturesAreLeftAlone)
{
    TextureScan scan;
    const std::vector<FilePath> files = Write({0, 1, 10, 11});
    ScanProgressRecorder progress;
    // Holds the load at its last text, when both sections are already in the list but the scan is
    // still marked busy.
    progress.holdAt = "Done.";
    std::thread worker([&] { EXPECT_TRUE(Load(scan, files, progress)); });
    // The checks below only mean something once the loading thread stands at the hold; before that
    // the sections might not be there yet.
    progress.WaitUntilHeld();
    EXPECT_TRUE(scan.IsBusy());
    ASSERT_EQ(scan.GetNumberOfSections(), 2);
    EXPECT_FALSE(scan.NeedToAllocateTextures());
    // Answers true without doing anything. A caller cannot tell from this alone that the textures
    // exist and has to ask NeedToAllocateTextures again after the load.
    EXPECT_TRUE(scan.AllocateTextures(nullptr, true));
    EXPECT_FALSE(scan.SetInternalNumberOfBits(1));
    progress.Release();
    worker.join();

    // Neither an upload nor a drop of voxels was logged, although the call above asked for both.
    EXPECT_TRUE(scan.log.empty());
    EXPECT_FALSE(scan.IsBusy());
    EXPECT_TRUE(scan.NeedToAllocateTextures());
    EXPECT_EQ(scan.GetRawVolume(0)->GetDepth(), 2);
}

TEST_F(DicomScanTest, TheNumberOfBitsReachesEverySectionAndTheSectionsMadeLater)
{
    DicomScan scan;
    // The answer tells whether a section changed, not whether the setting was taken: the second
    // call also answers false, yet the number is 0 afterwards.
    EXPECT_FALSE(scan.SetInternalNumberOfBits(1)) << "the current value";
    EXPECT_FALSE(scan.SetInternalNumberOfBits(0)) << "no section changed";
    EXPECT_EQ(scan.GetInternalNumberOfBits(), 0u);
    LoadLocations(scan, {0, 1, 10, 11});
    ASSERT_EQ(scan.GetNumberOfSections(), 2);
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(scan.GetSection(i)->GetInternalNumberOfBits(), 0) << i;
    ASSERT_TRUE(scan.AllocateTextures(nullptr, false));
    // One brick for each of the two sections. A setting of 0 gives textures of 8 bits and a
    // setting of 1 gives textures of 16 bits.
    EXPECT_EQ(ScanBrickFormats(scan), (std::vector<GLenum>(2, GL_LUMINANCE8)));

    // The textures take the new format within this call; no second request to allocate them is
    // needed.
    EXPECT_TRUE(scan.SetInternalNumberOfBits(1));
    EXPECT_EQ(ScanBrickFormats(scan), (std::vector<GLenum>(2, GL_LUMINANCE16)));
    EXPECT_EQ(scan.GetSection(1)->GetInternalNumberOfBits(), 1);

    // A copy's sections take the copy's own setting.
    DicomScan copy;
    // Set before the assignment and different from the source, whose setting is 1. The assignment
    // brings the sections but leaves this setting as it was.
    copy.SetInternalNumberOfBits(0);
    copy = scan;
    EXPECT_EQ(copy.GetInternalNumberOfBits(), 0u);
    EXPECT_EQ(copy.GetSection(0)->GetInternalNumberOfBits(), 0);
}

TEST_F(DicomScanThreadTest, ThePlaneRecordComesFromTheSectionThatHoldsTheAvatar)
{
    DicomScan scan;
    LoadLocations(scan, {0, 1, 2, 10, 11});
    ASSERT_TRUE(scan.AllocateTextures(nullptr, false));
    const Box3D<float> second = Bounds(scan, 1);
    FixedSliceAvatar avatar = AvatarAt(second.GetCenter());
    Tessarin::GL::Texture3D::SliceAvatarParams params;
    params.avatar = &avatar;
    // A record that none of the cuts would give, so a refused call that wrote to it anyway would
    // be noticed.
    const Tessarin::Tools::Ray3D<float> untouched(Point3D<float>(7, 7, 7), Tessarin::Tools::Vector3D<float>(1, 0, 0));
    Tessarin::Tools::Ray3D<float> plane = untouched;

    // The kind is refused with a code of its own even though the avatar lies inside a section, and
    // the record has to stay as it was.
    for (int32_t kind : {3, -1}) {
        params.planeKind = kind;
        auto result = scan.GetSlicePlane(params, plane);
        EXPECT_EQ(ScanText(result), "nPlane value is invalid") << kind;
        EXPECT_EQ(result.GetLastCode(), -3);
        EXPECT_EQ(plane.origin, untouched.origin);
    }
    params.planeKind = 0;
    auto cut = scan.GetSlicePlane(params, plane);
    ASSERT_TRUE(cut.IsTrue()) << cut.GetDetails();
    // The plane passes through the avatar's own point, the middle of the second section, and for
    // kind 0 it faces along z. The first section, at 0 to 2, has no part in it.
    EXPECT_NEAR(plane.origin.x, second.GetCenter().x, 1e-4f);
    EXPECT_NEAR(plane.origin.y, second.GetCenter().y, 1e-4f);
    EXPECT_NEAR(plane.origin.z, second.GetCenter().z, 1e-4f);
    EXPECT_EQ(plane.direction, Tessarin::Tools::Vector3D<float>(0, 0, 1));

    // Beyond both boxes. As with the polygon, the nearest section is not taken instead.
    avatar.frame.origin.z = 50;
    plane = untouched;
    EXPECT_EQ(ScanText(scan.GetSlicePlane(params, plane)), "Avatar is not inside any of the sections");
    avatar.hasFrame = false;
    EXPECT_FALSE(scan.GetSlicePlane(params, plane).IsTrue());
    EXPECT_EQ(plane.origin, untouched.origin);

    // A section that another thread is uploading refuses, and the record stays as it was.
    avatar.hasFrame = true;
    avatar.frame.origin = second.GetCenter();
    ScanProgressRecorder held;
    held.holdAt = "Done.";
    // Fills the second section's texture again, directly and not through the scan, and stops at
    // the end of the work. The section is then busy while the scan itself is not.
    std::thread worker([&] { EXPECT_TRUE(scan.GetSection(1)->AllocateTexture(0, 8192, &held)); });
    held.WaitUntilHeld();
    auto busy = scan.GetSlicePlane(params, plane);
    // The answer was taken while the upload was held. The thread is let go and joined before the
    // answer is looked at.
    held.Release();
    worker.join();
    EXPECT_EQ(ScanText(busy), "IsBusyDontRender() returned true");
    EXPECT_EQ(busy.GetLastCode(), -2);
    EXPECT_EQ(plane.origin, untouched.origin);
}

TEST_F(DicomScanTest, TheTransferFunctionReachesEverySection)
{
    DicomScan scan;
    LoadLocations(scan, {0, 1, 10, 11});
    Tessarin::Corlune::TransferFunction1D function;
    function.SetNumberOfColors(2);
    function.SetColors({{1, 0, 0}, {0, 0, 1}});
    // The function is given after the load, so it has to be passed on to sections that already
    // exist.
    scan.SetTransferFunction(function);
    for (int32_t i = 0; i < 2; ++i) {
        Tessarin::Corlune::TransferFunction1D given;
        scan.GetSection(i)->GetInsight()->GetTransferFunction(given);
        EXPECT_TRUE(given.IsEqual(function)) << i;
    }
}

TEST_F(DicomScanTest, ALoadWhoseVoxelsCannotBeHeldAnswersFalse)
{
    std::vector<FilePath> files = Write({0, 1});
    // Slices of 65535 x 65535 are beyond what a section holds, whatever the memory.
    m_folder.Write("huge.dcm", MakeSlice(CtTags(65535, 65535, 10, 99), Words({1, 2})));
    files.emplace_back(m_folder.File("huge.dcm"));
    DicomScan scan;
    ScanProgressRecorder progress;
    // Unlike a cancel or a slice cut short, voxels that cannot be held make the load answer false.
    // The sections stay in the list all the same, so a caller has to go by the answer and not by
    // the number of sections.
    EXPECT_FALSE(Load(scan, files, progress));
    EXPECT_FALSE(scan.IsBusy());
    // The section read before keeps its voxels; the one that cannot be held has none, not fresh memory.
    ASSERT_EQ(scan.GetNumberOfSections(), 2);
    EXPECT_EQ(scan.GetRawVolume(0)->GetSlice(1).GetRow(1)[2], ScanPixel(2, 2, 1));
    // The width still comes from the slice's header, while the volume behind it is empty. Code
    // that reads voxels has to go by the size of the volume.
    EXPECT_EQ(scan.GetSectionWidth(1), 65535);
    EXPECT_EQ(scan.GetRawVolume(1)->GetDepth(), 0);
    EXPECT_TRUE(scan.NeedToAllocateTextures());
    // The first section is uploaded and the one without voxels does not make the call fail.
    EXPECT_TRUE(scan.AllocateTextures(nullptr, false));
    EXPECT_FALSE(scan.NeedToAllocateTextures()) << "the load gave the section without voxels its renderer, so it has nothing to upload";
}
