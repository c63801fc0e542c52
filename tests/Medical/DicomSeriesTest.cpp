// Grouping a list of files into runs of evenly spaced parallel slices, their order, the progress texts and the
// bounding boxes.
#include "DicomSliceFiles.h"
#include "TempFolder.h"

#include "Medical/Dicom/DicomSeries.h"
#include "Tools/ProgressManager.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Tessarin::Medical;
using LumivaneTest::CtTags;
using LumivaneTest::MakeSlice;
using LumivaneTest::SliceTag;
using LumivaneTest::TempFolder;
using Tessarin::Tools::FilePath;

namespace {

// Keeps the first line of each status text and drops a text that repeats the one before it, so a
// test compares the sequence of phases and not the number of updates. A text that returns after a
// different one is recorded again.
class StatusTextRecorder : public Tessarin::Tools::ProgressManager {
public:
    StatusTextRecorder() : ProgressManager(3, false, 1000) {}
    void OnStatusText(const std::vector<std::string>& lines) override
    {
        if (!lines.empty() && (texts.empty() || texts.back() != lines.front()))
            texts.push_back(lines.front());
    }
    // Gives false from the moment Cancel has been called on this object, which is how
    // CancellingSeries makes a cancel visible to whoever reports positions here.
    bool SetPosition(int32_t) override { return !IsCancelled(); }
    std::vector<std::string> texts;
};

// Cancels the operation once it has read a number of headers.
class CancellingSeries : public DicomSeries {
public:
    // The progress is held by reference, so it has to outlive the series, and it must be the same
    // object that is passed to Load or the cancel goes unnoticed there.
    CancellingSeries(Tessarin::Tools::ProgressManager& progress, int after) : m_progress(progress), m_after(after) {}
    DicomFileLight* CreateDicomFile(const FilePath& path) override
    {
        // The count goes up before the comparison, so with after = 2 the cancel falls in the
        // second call; the equality lets it happen once.
        if (++m_read == m_after)
            m_progress.Cancel();
        // The file on which the cancel falls is still read, so its header counts among those that
        // can be grouped.
        return DicomSeries::CreateDicomFile(path);
    }

private:
    Tessarin::Tools::ProgressManager& m_progress;
    int m_after;
    int m_read = 0;
};

class DicomSeriesTest : public ::testing::Test {
protected:
    // One axial slice per location, named in list order; instance numbers count up unless given.
    std::vector<FilePath> Write(const std::vector<double>& locations, std::vector<int> instances = {},
                                const std::string& modality = "CT", int rows = 4)
    {
        std::vector<FilePath> files;
        for (size_t i = 0; i < locations.size(); ++i) {
            // A given instance list must be at least as long as the locations, as the index is not
            // checked. Without one the numbers start at 1 in each call, so two lists written by
            // one test share instance numbers.
            int instance = instances.empty() ? int(i) + 1 : instances[i];
            // The counter belongs to the fixture and not to the call, so a second Write in the
            // same test adds files instead of overwriting those of the first.
            std::string name = "f" + std::to_string(m_count++);
            m_folder.Write(name, MakeSlice(CtTags(4, rows, locations[i], instance, modality), std::string(4 * rows * 2, '\0')));
            files.emplace_back(m_folder.File(name));
        }
        return files;
    }

    std::vector<std::vector<float>> Groups(const std::vector<FilePath>& files)
    {
        StatusTextRecorder progress;
        DicomSeries series;
        series.Load(files, progress);
        return Locations(series);
    }

    // One inner list per group, in the order the series holds them. The tests compare these floats
    // exactly, which works because the locations they use are whole numbers and halves, which both
    // the six decimals written by CtTags and a float hold without loss.
    static std::vector<std::vector<float>> Locations(const DicomSeries& series)
    {
        std::vector<std::vector<float>> groups;
        for (const DicomContiguousGroup& group : series) {
            groups.emplace_back();
            for (const DicomFileLight* header : group)
                groups.back().push_back(header->GetSliceLocation());
        }
        return groups;
    }

    TempFolder m_folder;
    int m_count = 0;
};

using G = std::vector<std::vector<float>>;

}  // namespace

TEST_F(DicomSeriesTest, RunsAreCutWhereTheSpacingChanges)
{
    // In these cases a slice between two spacings goes to the side with the smaller gap: in 0, 1,
    // 2, 4 the slice at 2 stays with 1 (gap 1 against 2), while in 0, 1, 2, 2.5 it leaves 1 and
    // starts the run with 2.5 (gap 0.5 against 1). A repeated position counts as a spacing of 0,
    // so 0, 0 is a run of its own.
    struct Case {
        std::vector<double> locations;
        G expected;
    } cases[] = {
        {{0, 1, 2, 3}, {{0, 1, 2, 3}}},
        {{0, 1, 2, 10, 11, 12}, {{0, 1, 2}, {10, 11, 12}}},
        {{0, 0, 1, 2}, {{0, 0}, {1, 2}}},
        {{0, 1, 2, 4}, {{0, 1, 2}, {4}}},
        {{0, 1, 2, 2.5}, {{0, 1}, {2, 2.5}}},
        {{5}, {{5}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Groups(Write(c.locations)), c.expected);
}

// A series with a few positions missing becomes one run again, a header of its own at each missing place, marked
// filled; runs of other spacings, repeated slices, wide gaps and other series stay apart.
TEST_F(DicomSeriesTest, FillingJoinsRunsOnlyWhereSlicesAreMissing)
{
    struct Case {
        std::vector<double> locations;
        G expected;
        // Indexes into the first group after filling, not into the files written. For 0, 1, 4, 5,
        // 7, 8 the step is 1 and the places 2, 3 and 6 are missing, which are also their indexes;
        // for the step of 1.5 the place 1.5 has index 3. A gap of four slices (2 to 7) is filled,
        // one of seven (2 to 10) is not.
        std::vector<size_t> filled;
    } cases[] = {
        {{0, 1, 2, 4}, {{0, 1, 2, 3, 4}}, {3}},
        {{-3, -1.5, 0, 3, 4.5, 6}, {{-3, -1.5, 0, 1.5, 3, 4.5, 6}}, {3}},
        {{0, 1, 4, 5, 7, 8}, {{0, 1, 2, 3, 4, 5, 6, 7, 8}}, {2, 3, 6}},
        {{0, 1, 2, 7, 8}, {{0, 1, 2, 3, 4, 5, 6, 7, 8}}, {3, 4, 5, 6}},
        {{0, 1, 2, 10, 11, 12}, {{0, 1, 2}, {10, 11, 12}}, {}},
        {{0, 0, 1, 2}, {{0, 0}, {1, 2}}, {}},
        {{0, 1, 2, 2.5}, {{0, 1}, {2, 2.5}}, {}},
        {{0, 2, 4, 5, 6}, {{0, 2}, {4, 5, 6}}, {}},
    };
    for (const Case& c : cases) {
        StatusTextRecorder progress;
        DicomSeries series;
        series.Load(Write(c.locations), progress);
        FillMissingSlices(series);
        EXPECT_EQ(Locations(series), c.expected) << ::testing::PrintToString(c.locations);
        // Has to stop the test here, since the lines below index the first group.
        ASSERT_FALSE(series.empty());
        EXPECT_EQ(series[0].GetFilledSlices(), c.filled) << ::testing::PrintToString(c.locations);
        // A filled slice is the one below it moved to its place: its file, its own position.
        for (size_t index : c.filled) {
            // Comparing with the neighbour below also covers several fills in a row: for 0, 1, 2,
            // 7, 8 the slices at indexes 3 to 6 all lead back to the file of the slice at 2.
            EXPECT_EQ(series[0][index]->GetFileName(), series[0][index - 1]->GetFileName());
            EXPECT_FLOAT_EQ(series[0][index]->GetPosition().z, float(c.expected[0][index]));
        }
    }
    // Slices of another modality between the runs are another series.
    std::vector<FilePath> files = Write({0, 1, 2, 4, 5});
    // The MR slice lies exactly in the one place the CT runs lack. Without it 0, 1, 2 and 4, 5
    // would differ by a single missing slice; with it they must neither absorb it nor be joined
    // across it.
    const std::vector<FilePath> mr = Write({3}, {}, "MR");
    files.insert(files.end(), mr.begin(), mr.end());
    StatusTextRecorder progress;
    DicomSeries series;
    series.Load(files, progress);
    FillMissingSlices(series);
    EXPECT_EQ(Locations(series), (G{{0, 1, 2}, {3}, {4, 5}}));
}

TEST_F(DicomSeriesTest, OrderFollowsTheLocations)
{
    // The instance numbers run down while the locations run up, so sorting by instance would give
    // the reverse order.
    EXPECT_EQ(Groups(Write({0, 1, 2, 3}, {3, 2, 1, 0})), (G{{0, 1, 2, 3}}));
    // Groups come out by their first location, whatever the list order.
    EXPECT_EQ(Groups(Write({20, 21, 22, 0, 1, 2}, {1, 2, 3, 4, 5, 6})), (G{{0, 1, 2}, {20, 21, 22}}));
}

TEST_F(DicomSeriesTest, DifferentFormatsNeverShareAGroup)
{
    // The two lists interleave: by location alone they would make one even run from 0 to 5 with a
    // step of 1. Kept apart, each has its own step of 2.
    std::vector<FilePath> files = Write({0, 2, 4}, {}, "CT");
    std::vector<FilePath> mr = Write({1, 3, 5}, {}, "MR");
    files.insert(files.end(), mr.begin(), mr.end());
    EXPECT_EQ(Groups(files), (G{{0, 2, 4}, {1, 3, 5}}));

    std::vector<FilePath> sized = Write({0, 2, 4}, {}, "CT", 4);
    std::vector<FilePath> taller = Write({1, 3, 5}, {}, "CT", 6);
    sized.insert(sized.end(), taller.begin(), taller.end());
    EXPECT_EQ(Groups(sized), (G{{0, 2, 4}, {1, 3, 5}}));
}

TEST_F(DicomSeriesTest, ProgressTextsAndNonDicomFiles)
{
    StatusTextRecorder progress;
    DicomSeries series;
    std::vector<FilePath> files = Write({0, 1});
    m_folder.Write("notes.txt", "text");
    // Long enough to hold the 128-byte preamble and the DICM mark that follows it in a DICOM file,
    // so it fails on its content, whereas notes.txt is shorter than that.
    m_folder.Write("junk", std::string(200, 'x'));
    files.emplace_back(m_folder.File("notes.txt"));
    files.emplace_back(m_folder.File("junk"));
    series.Load(files, progress);
    EXPECT_EQ(Locations(series), (G{{0, 1}}));
    EXPECT_EQ(progress.texts,
              (std::vector<std::string>{"Loading DICOM headers...", "Grouping DICOM images...", "Done."}));

    StatusTextRecorder none;
    // Loads into the series that already holds a group, so the empty result also shows that a load
    // replaces the earlier groups. With no header read, the texts end after the first phase.
    series.Load({FilePath(m_folder.File("notes.txt")), FilePath(m_folder.File("junk"))}, none);
    EXPECT_TRUE(series.empty());
    EXPECT_EQ(none.texts, (std::vector<std::string>{"Loading DICOM headers..."}));
}

namespace {

// Notes the files CreateDicomFile is asked for and on which thread; every other file reads its own header.
class RecordingSeries : public DicomSeries {
public:
    DicomFileLight* CreateDicomFile(const FilePath& path) override
    {
        // Both lists are filled without a lock, which relies on the calls coming on one thread;
        // the test checks the recorded ids afterwards.
        asked.push_back(path.GetFullPath());
        threads.push_back(std::this_thread::get_id());
        // The first call goes to the base class, the second reads its own header, and so on in
        // turn, so both kinds are mixed within one load.
        if (++m_count % 2 == 0) {
            auto* own = new DicomFileLight;
            own->Read(path);
            return own;
        }
        return DicomSeries::CreateDicomFile(path);
    }
    std::vector<std::string> asked;
    std::vector<std::thread::id> threads;

private:
    int m_count = 0;
};

}  // namespace

// Headers are read ahead on other threads, but CreateDicomFile is still asked once per file, in file order, on the
// loading thread, and a header an override reads itself takes the place of the one read ahead.
TEST_F(DicomSeriesTest, HeadersAreHandedOverInFileOrder)
{
    // The locations fall from 39 to 0, so file order is the reverse of slice order and the two
    // cannot be mistaken for each other in the checks below.
    std::vector<double> locations;
    for (int i = 0; i < 40; ++i)
        locations.push_back(39 - i);
    std::vector<FilePath> files = Write(locations);
    // At index 7 the absent file is the eighth call, where RecordingSeries returns a header of its
    // own although Read had no file to read. It must still be asked for, making 41 calls, but must
    // not become a slice, leaving 40.
    files.insert(files.begin() + 7, FilePath(m_folder.File("missing")));
    StatusTextRecorder progress;
    RecordingSeries series;
    series.Load(files, progress);
    std::vector<std::string> expected;
    for (const FilePath& file : files)
        expected.push_back(file.GetFullPath());
    EXPECT_EQ(series.asked, expected);
    for (std::thread::id id : series.threads)
        EXPECT_EQ(id, std::this_thread::get_id());
    ASSERT_EQ(series.size(), 1u);
    ASSERT_EQ(series[0].size(), 40u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(series[0][size_t(i)]->GetSliceLocation(), float(i));
}

TEST_F(DicomSeriesTest, ACancelWhileReadingHeadersGroupsWhatWasRead)
{
    std::vector<FilePath> files = Write({0, 1, 2, 3, 4, 5});
    StatusTextRecorder progress;
    CancellingSeries series(progress, 2);
    series.Load(files, progress);
    ASSERT_FALSE(series.empty());
    size_t headers = 0;
    for (const DicomContiguousGroup& group : series)
        headers += group.size();
    // The second header is read although the cancel came just before it, so two is the least.
    // Above that only a bound below the six files is checked, not an exact number.
    EXPECT_GE(headers, 2u);
    EXPECT_LT(headers, files.size());
}

// The stack's tilt is the angle between its slices' normal and the line through their positions, whichever way
// the stack runs.
TEST_F(DicomSeriesTest, TheTiltOfAStackIsTheAngleOfItsPositionsToTheNormal)
{
    const struct {
        const char* orientation;
        const char* last;
        // The numbers 0.9659258 and 0.2588190 are the cosine and sine of 15 degrees. Row direction
        // (1, 0, 0) crossed with column direction (0, 0.966, -0.259) gives the normal (0, 0.259,
        // 0.966), 15 degrees from the z axis. Towards -9 the raw angle would be 165 degrees, which
        // has to fold back to 15.
        float degrees;
    } cases[] = {
        {"1\\0\\0\\0\\1\\0", "0\\0\\9", 0.0f},
        {"1\\0\\0\\0\\1\\0", "0\\0\\-9", 0.0f},
        {"1\\0\\0\\0\\0.9659258\\-0.2588190", "0\\0\\9", 15.0f},
        {"1\\0\\0\\0\\0.9659258\\-0.2588190", "0\\0\\-9", 15.0f},
        {"1\\0\\0\\0\\1\\0", "0\\0\\0", 0.0f},  // at one position
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.orientation) + " to " + c.last);
        DicomFileLight first, last;
        for (DicomFileLight* header : {&first, &last}) {
            header->SetValue({0x0020, 0x0037}, c.orientation);
            header->SetValue({0x0020, 0x0032}, header == &first ? "0\\0\\0" : c.last);
            // Comes after both values are set, because the geometry is worked out from the
            // orientation and position present at the time of the call.
            header->RecomputeGeometry();
        }
        EXPECT_NEAR(GetStackTiltDegrees(DicomContiguousGroup({&first, &last})), c.degrees, 0.01f);
        // One slice gives no line through positions, so the tilt is exactly 0.
        EXPECT_EQ(GetStackTiltDegrees(DicomContiguousGroup({&first})), 0.0f);
    }
}

TEST_F(DicomSeriesTest, BoundingBoxes)
{
    EXPECT_TRUE(ComputeGroupBoundingBox(nullptr).IsEmpty());
    DicomContiguousGroup empty;
    Tessarin::Tools::Box3D<float> none = ComputeGroupBoundingBox(&empty);
    EXPECT_EQ(none.position.x, 0);
    EXPECT_EQ(none.size.z, 0);

    DicomFileLight wide;
    // The box runs between the centres of the outer pixels, so it spans one step less than the
    // count: (512 - 1) * 0.5 = 255.5 in x and (3 - 1) * 2 = 4 in y. The negative row spacing leads
    // from y = 2 down to -2, and the box still has its position at the lower end and a positive
    // size.
    wide.SetValue({0x0028, 0x0011}, "512");
    wide.SetValue({0x0028, 0x0010}, "3");
    // Rows 2 mm apart downwards, columns 0.5 mm apart.
    wide.SetValue({0x0028, 0x0030}, "-2\\0.5");
    wide.SetValue({0x0020, 0x0032}, "1\\2\\3");
    wide.SetValue({0x0020, 0x0037}, "1\\0\\0\\0\\1\\0");
    wide.RecomputeGeometry();
    DicomContiguousGroup one({&wide});
    Tessarin::Tools::Box3D<float> box = ComputeGroupBoundingBox(&one);
    EXPECT_FLOAT_EQ(box.size.x, 255.5f);
    EXPECT_FLOAT_EQ(box.size.y, 4);
    EXPECT_FLOAT_EQ(box.position.y, -2);
    EXPECT_FLOAT_EQ(box.position.x, 1);
    EXPECT_FLOAT_EQ(box.position.z, 3);
    EXPECT_EQ(box.size.z, 0);

    // The same header ten times, so the positions span nothing in z; the depth of 9 comes from the
    // count, ten slices one unit apart. The group must not delete its headers, as this one lives
    // on the stack.
    DicomContiguousGroup ten(std::vector<DicomFileLight*>(10, &wide));
    EXPECT_EQ(ComputeGroupBoundingBox(&ten).size.z, 9);

    StatusTextRecorder progress;
    DicomSeries series;
    series.Load(Write({4, 5, 6}), progress);
    ASSERT_EQ(series.size(), 1u);
    // Here the positions do differ, so the depth is their span, 6 - 4 = 2. In x the slices start
    // at the -10 of CtTags and cover 3 * 0.5 = 1.5 for four columns.
    Tessarin::Tools::Box3D<float> spanned = ComputeGroupBoundingBox(&series[0]);
    EXPECT_FLOAT_EQ(spanned.position.z, 4);
    EXPECT_FLOAT_EQ(spanned.size.z, 2);
    EXPECT_FLOAT_EQ(spanned.position.x, -10);
    EXPECT_FLOAT_EQ(spanned.size.x, 1.5f);
}
