// The data source's fusion: the fused list and its announcements, the weighted mean of the samples, and the export
// of the atlas fused with copies of a small CT series as a TIFF stack with its project file.
#include "RecordingListener.h"
#include "Support/ExportChecks.h"
#include "Support/SourceTestWorkflow.h"

#include "Landmark/OrbelleLandmarkManager.h"
#include "ProjectFile/OrbelleFile.h"
#include "OrbelleSource/OrbelleSource.h"
#include "OrbelleSource/ScanFusion.h"
#include "Scan/Scan.h"

#include "Platform/Testing.h"
#include "Tools/Array3DLarge.h"
#include "Tools/GrayScaleTiff.h"
#include "Tools/Matrix4x4.h"
#include "Tools/NullProgressManager.h"
#include "Tools/ProgressManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

using LumivaneTest::SourceTestWorkflow;
using LumivaneTest::SpecimenFiles;
using Tessarin::Math::Matrix4x4;
using Tessarin::Tools::FilePath;
using Tessarin::Tools::Point3D;
namespace Testing = Platform::Testing;

namespace {

constexpr int kColumns = 4;
constexpr int kRows = 4;

// A source whose blend a test can move off its start.
class BlendSource : public OrbelleSource {
public:
    void SetBlend(float blend) { m_fusion.SetFusionBlend(blend); }
};

// Keeps every line of every status text; with stop set, every report asks the export to stop.
class FusionProgress : public Tessarin::Tools::ProgressManager {
public:
    FusionProgress() : ProgressManager(2, false, 1000) {}
    void OnStatusText(const std::vector<std::string>& lines) override
    {
        std::string text;
        for (const std::string& line : lines)
            text += (text.empty() ? "" : " / ") + line;
        texts.push_back(text);
    }
    bool SetPosition(int32_t) override { return !stop; }

    std::vector<std::string> texts;
    bool stop = false;
};

class Fusion : public ::testing::Test {
protected:
    Fusion() { Testing::ClearAnswers(); }
    ~Fusion() override { Testing::ClearAnswers(); }

    // Axial slices of 4 x 4 voxels, 0.5 mm apart in x and y and 1 mm in z from (-10, -20, 0); voxel (x, y, z)
    // holds 100 z + 10 y + x, so that every voxel tells where it is.
    Scan::Series CtSeries(int slices)
    {
        std::vector<std::string> names;
        for (int z = 0; z < slices; ++z) {
            std::vector<int> values;
            for (int y = 0; y < kRows; ++y)
                for (int x = 0; x < kColumns; ++x)
                    values.push_back(100 * z + 10 * y + x);
            names.push_back("ct" + std::to_string(z) + ".dcm");
            files.folder.Write(names.back(),
                               LumivaneTest::MakeSlice(LumivaneTest::CtTags(kColumns, kRows, double(z), z + 1),
                                                       LumivaneTest::Words(values)));
        }
        return files.SeriesOf(names);
    }

    // The series opened count times: scans 0, 1, ...; the atlas is scan 0 and the others are fused.
    void OpenCopies(int count, int slices = 3)
    {
        const Scan::Series series = CtSeries(slices);
        Tessarin::Tellarion::PersonName name;
        name.Parse("ROE^JANE");
        Scan::Patient patient;
        patient.Set(name, "P7", "19800101", "F");
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(workflow.OpenSpecimen(source, series, false, patient), i);
        Select(SelectionSet_OrbelleSource::FusionAtlas(), 0);
        for (int i = 1; i < count; ++i) {
            Select(SelectionSet_OrbelleSource::FusionOpen(), i);
            source.GetFusion().FusionMoveRight(&workflow);
        }
    }

    void Select(const Tessarin::Type::SelectionSet& set, int item)
    {
        ASSERT_TRUE(workflow.Select(set, item, false).IsTrue());
    }
    int Selected(const Tessarin::Type::SelectionSet& set) { return workflow.GetSelection(set); }
    // The scan ids the list offers.
    std::vector<int> ListedScans(const Tessarin::Type::SelectionSet& set)
    {
        std::vector<std::pair<int, std::string>> items;
        source.GetSelectionItems(workflow, set, items);
        std::vector<int> ids;
        for (const auto& item : items)
            ids.push_back(item.first);
        return ids;
    }

    // The export with the dialog's answer queued (a cancel for no path); what the message boxes told standard
    // error.
    std::string Export(const std::string& path)
    {
        if (path.empty())
            Testing::QueueCancelAnswer();
        else
            Testing::QueueFileAnswer({path});
        testing::internal::CaptureStderr();
        source.GetFusion().FusionExport(&workflow, progress);
        return testing::internal::GetCapturedStderr();
    }

    Tessarin::Tools::Array3DLarge<short> ReadStack(const std::string& name)
    {
        Tessarin::Tools::Array3DLarge<short> stack;
        EXPECT_TRUE(Tessarin::Tools::LoadGrayScaleTiff(FilePath(out.File(name)), stack, nullptr).IsTrue());
        return stack;
    }

    // Every voxel of the stack against the expected value at (i, j, k).
    static void ExpectVoxels(const Tessarin::Tools::Array3DLarge<short>& stack, const Point3D<int>& size,
                             const std::function<int(int, int, int)>& expected)
    {
        ASSERT_EQ(stack.GetWidth(), size.x);
        ASSERT_EQ(stack.GetHeight(), size.y);
        ASSERT_EQ(stack.GetDepth(), size.z);
        int wrong = 0;
        for (int k = 0; k < size.z; ++k)
            for (int j = 0; j < size.y; ++j)
                for (int i = 0; i < size.x; ++i)
                    if (stack.GetSlice(k).GetRow(j)[i] != expected(i, j, k) && ++wrong <= 5)
                        ADD_FAILURE() << "voxel (" << i << ", " << j << ", " << k << ") is "
                                      << stack.GetSlice(k).GetRow(j)[i] << ", not " << expected(i, j, k);
        EXPECT_EQ(wrong, 0);
    }

    SourceTestWorkflow workflow;
    BlendSource source;
    SpecimenFiles files;
    LumivaneTest::TempFolder out;
    FusionProgress progress;
};

}  // namespace

TEST_F(Fusion, ScansMoveBetweenTheListsWithAnAnnouncementEachTime)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(workflow.OpenSpecimen(source, files.DicomSeries(3, "s" + std::to_string(i))), i);
    LumivaneTest::RecordingListener listener;
    ASSERT_TRUE(source.AttachListener(Datum_OrbelleSource::FusionState(), &listener, false).IsTrue());
    EXPECT_FALSE(source.GetFusion().CanFusionExport(&workflow)) << "no atlas";
    Select(SelectionSet_OrbelleSource::FusionAtlas(), 0);
    EXPECT_FALSE(source.GetFusion().CanFusionExport(&workflow)) << "nothing fused";

    source.GetFusion().FusionMoveRight(&workflow);
    EXPECT_EQ(listener.Count(), 0u) << "no open scan selected";
    Select(SelectionSet_OrbelleSource::FusionOpen(), 2);
    source.GetFusion().FusionMoveRight(&workflow);
    EXPECT_EQ(source.GetFusion().CopyFusedScans(), (std::set<int>{2}));
    EXPECT_EQ(Selected(SelectionSet_OrbelleSource::FusionOpen()), -1);
    EXPECT_EQ(Selected(SelectionSet_OrbelleSource::FusionFused()), 2);
    EXPECT_EQ(listener.Ids(), (std::vector<std::string>{"Datum_OrbelleSource::FusionState"}));
    EXPECT_TRUE(source.GetFusion().CanFusionExport(&workflow));
    EXPECT_EQ(ListedScans(SelectionSet_OrbelleSource::FusionOpen()), (std::vector<int>{1}));
    EXPECT_EQ(ListedScans(SelectionSet_OrbelleSource::FusionFused()), (std::vector<int>{2}));
    Select(SelectionSet_OrbelleSource::FusionOpen(), 1);
    source.GetFusion().FusionMoveRight(&workflow);
    EXPECT_EQ(source.GetFusion().CopyFusedScans(), (std::set<int>{1, 2}));

    source.GetFusion().FusionMoveLeft(&workflow);
    EXPECT_EQ(source.GetFusion().CopyFusedScans(), (std::set<int>{2}));
    EXPECT_EQ(Selected(SelectionSet_OrbelleSource::FusionOpen()), 1);
    EXPECT_EQ(Selected(SelectionSet_OrbelleSource::FusionFused()), -1);
    EXPECT_EQ(listener.Count(), 3u);

    // A scan that is not in the fused set stays where it is, unannounced.
    Select(SelectionSet_OrbelleSource::FusionFused(), 1);
    source.GetFusion().FusionMoveLeft(&workflow);
    EXPECT_EQ(source.GetFusion().CopyFusedScans(), (std::set<int>{2}));
    EXPECT_EQ(Selected(SelectionSet_OrbelleSource::FusionFused()), 1);
    EXPECT_EQ(Selected(SelectionSet_OrbelleSource::FusionOpen()), 1);
    EXPECT_EQ(listener.Count(), 3u);
    source.DetachListener(Datum_OrbelleSource::FusionState(), &listener).IsTrue();
}

TEST_F(Fusion, ANewAtlasEmptiesTheFusedListClearsBothListsAndResetsTheBlend)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(workflow.OpenSpecimen(source, files.DicomSeries(3, "s" + std::to_string(i))), i);
    Select(SelectionSet_OrbelleSource::FusionAtlas(), 0);
    Select(SelectionSet_OrbelleSource::FusionOpen(), 1);
    source.GetFusion().FusionMoveRight(&workflow);
    Select(SelectionSet_OrbelleSource::FusionOpen(), 2);
    for (const auto& set : {SelectionSet_OrbelleSource::FusionOpen(), SelectionSet_OrbelleSource::FusionFused()}) {
        workflow.SelectFocus(set, 2).IsTrue();
        workflow.SelectHover(set, 1).IsTrue();
    }
    source.SetBlend(0.2f);
    LumivaneTest::RecordingListener listener;
    ASSERT_TRUE(source.AttachListener(Datum_OrbelleSource::FusionState(), &listener, false).IsTrue());

    Select(SelectionSet_OrbelleSource::FusionAtlas(), 1);
    source.GetFusion().OnFusionAtlasChanged(&workflow);

    EXPECT_TRUE(source.GetFusion().CopyFusedScans().empty());
    EXPECT_FALSE(source.GetFusion().CanFusionExport(&workflow));
    for (const auto& set : {SelectionSet_OrbelleSource::FusionOpen(), SelectionSet_OrbelleSource::FusionFused()}) {
        SCOPED_TRACE(set.GetName());
        EXPECT_EQ(workflow.GetSelection(set), -1);
        EXPECT_EQ(workflow.GetFocusSelection(set), -1);
        EXPECT_EQ(workflow.GetHoverSelection(set), -1);
    }
    EXPECT_FLOAT_EQ(source.GetFusion().GetFusionBlend(), 0.5f);
    EXPECT_EQ(listener.Count(), 1u);
    source.DetachListener(Datum_OrbelleSource::FusionState(), &listener).IsTrue();
}

TEST(OrbelleSourceFusion, PairsKeepOneStoredMatrixAndMissingScansAShapelessIdentity)
{
    OrbelleSource source;
    Matrix4x4<float> identity;
    identity.SetIdentity();

    const Matrix4x4<float>& first = source.GetFusion().GetFusionTransform(0, 1);
    EXPECT_TRUE(first == identity);
    Matrix4x4<float> placed = identity;
    placed.GetElement(0, 3) = 7.0f;
    source.GetFusion().SetFusionTransform(0, 1, placed);
    EXPECT_FLOAT_EQ(first.GetElement(0, 3), 7.0f) << "set in the stored matrix";
    const Matrix4x4<float>& again = source.GetFusion().GetFusionTransform(0, 1);
    EXPECT_EQ(&first, &again);
    EXPECT_FLOAT_EQ(source.GetFusion().CopyFusionTransform(0, 1).GetElement(0, 3), 7.0f);
    EXPECT_TRUE(source.GetFusion().GetFusionTransform(1, 0) == identity) << "the pair is ordered";
    EXPECT_TRUE(source.GetFusion().GetFusionTransform(0, 2) == identity) << "a new fused scan of a known atlas";

    for (const auto& [atlas, fused] : {std::pair{-1, 1}, std::pair{0, -1}}) {
        source.GetFusion().SetFusionTransform(atlas, fused, first);
        EXPECT_TRUE(source.GetFusion().GetFusionTransform(atlas, fused) == identity) << atlas << " " << fused;
        EXPECT_NE(&source.GetFusion().GetFusionTransform(atlas, fused), &first);
    }
    EXPECT_TRUE(source.GetFusion().GetFusionTransform(nullptr, nullptr) == identity);

    Matrix4x4<float> moved = identity;
    moved.GetElement(1, 3) = -2.0f;
    source.GetFusion().SetFusionTransform(3, 4, moved);
    EXPECT_TRUE(source.GetFusion().CopyFusionTransform(3, 4) == moved);
}

TEST(FusionWeightedMean, SamplesWeighByClosenessToTheirVoxelCentres)
{
    using Sample = ScanFusion::FusionSample;
    const struct {
        std::vector<Sample> samples;
        float radius;
        int mean;
    } rows[] = {
        {{}, 1.0f, 0},
        {{{7.9f, 0.4f}}, 1.0f, 7},
        {{{-3.7f, 0.4f}}, 1.0f, -3},
        {{{10, 0}, {20, 0}}, 1.0f, 15},
        {{{10, 0}, {20, 0.5f}}, 1.0f, 13},
        {{{100, 2}, {50, 0}}, 1.0f, 50},
        {{{-10, 0}, {-21, 0}}, 1.0f, -15},
        {{{100, 2}, {50, 3}}, 1.0f, 0},
        // Equal samples give themselves back, whatever their weights.
        {{{7, 0.5f}, {7, 0.5f}, {7, 0.5f}}, 1.2247449f, 7},
        {{{-233, 0.3f}, {-233, 0.3f}}, 1.2247449f, -233},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.samples.size() << " samples, mean " << row.mean);
        EXPECT_EQ(ScanFusion::FusionWeightedMean(row.samples.data(), int(row.samples.size()), row.radius),
                  row.mean);
    }
}

TEST_F(Fusion, AScanFusedWithItsCopyIsTheAtlasResampledOverItsBounds)
{
    OpenCopies(2);
    const std::string told = Export(out.File("out.tif"));
    // One box, once the files are there, says where they went.
    EXPECT_EQ(LumivaneTest::CountOccurrences(told, "Message box"), 1u) << told;
    EXPECT_NE(told.find("The fused volume was written to " + out.File("out.tif") + ", with the project file " +
                        out.File("out.qlmr") + " that opens it."),
              std::string::npos)
        << told;
    static const char kFilter[] = "TIFF Image Stack (*.tif)\0*.tif\0";
    EXPECT_EQ(Testing::LastFileDialog().filter.substr(0, sizeof kFilter - 1), std::string(kFilter, sizeof kFilter - 1));
    EXPECT_EQ(Testing::LastFileDialog().owner, nullptr);
    EXPECT_EQ(Testing::LastFileDialog().name, "");

    // The bounds (-10, -20, 0) to (-8.5, -18.5, 2) at 0.5 mm: 4 x 4 x 5 samples, on the voxel centres and halfway
    // between the slices, the faces included.
    ExpectVoxels(ReadStack("out.tif"), {4, 4, 5}, [](int i, int j, int k) { return 50 * k + 10 * j + i; });

    const std::vector<std::string>& texts = progress.texts;
    for (const char* step : {"Allocating memory", "Super Sampling", "Saving Results", "Done."})
        EXPECT_NE(std::find(texts.begin(), texts.end(), step), texts.end()) << step;
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Super Sampling / 5 of 5"), texts.end());

    // The project file beside the stack opens through the project reader.
    OrbelleLandmarkManager landmarks;
    Tessarin::Tellarion::PatientRecord record;
    std::string error;
    ASSERT_TRUE(OrbelleFile::Read(nullptr, FilePath(out.File("out.qlmr")), &landmarks, record, error)) << error;
    ASSERT_EQ(record.imageStack.GetFiles().size(), 1u);
    EXPECT_EQ(record.imageStack.GetFiles().front().GetFullPath(), out.File("out.tif"));
    EXPECT_EQ(record.imageStack.GetSpacing(), Point3D<float>(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(record.imageStack.GetUnits(), "mm");
    EXPECT_NE(out.Read("out.qlmr").find("[Image Stack]"), std::string::npos);
    EXPECT_EQ(record.patient.GetID(), "P7") << "the atlas's patient";
    EXPECT_EQ(record.series.GetSortedFiles().size(), 0u) << "no series of its own";
    std::vector<Tessarin::Corlune::Landmark*> read;
    landmarks.GetLandmarks(read, 0);
    EXPECT_TRUE(read.empty());

    // The fusion type plays no part.
    Select(SelectionSet_OrbelleSource::FusionType(), 1);
    Export(out.File("difference.tif"));
    EXPECT_EQ(out.Read("difference.tif"), out.Read("out.tif"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.Path()), {}), 4) << "two stacks, two projects";
}

TEST_F(Fusion, TheFusedScanComesInThroughItsTransformAndSamplesAreAveraged)
{
    OpenCopies(2);
    // The copy is placed 1 mm further along x: the region is where the two overlap, x -9 to -8.5, and each
    // sample is the mean of the atlas's column i + 2 and the copy's column i.
    Tessarin::Math::Matrix4x4<float> moved(nullptr);
    moved.Translate(Point3D<float>(1.0f, 0.0f, 0.0f));
    source.GetFusion().SetFusionTransform(0, 1, moved);
    Export(out.File("moved.tif"));
    ExpectVoxels(ReadStack("moved.tif"), {2, 4, 5}, [](int i, int j, int k) { return 50 * k + 10 * j + i + 1; });

    // Carried 1.9 mm down, the copy shares a slab thinner than half the spacing: its one sample per column lies on
    // the atlas's first slice and keeps the spacing s. The copy's sample there, 0.1 mm off its slice 2, weighs
    // (R - 0.1) / R beside the atlas's 1, with R the voxel diagonal sqrt(1.5): 190 above the atlas's value, it
    // adds 90.96.
    moved = Tessarin::Math::Matrix4x4<float>(nullptr);
    moved.Translate(Point3D<float>(0.0f, 0.0f, -1.9f));
    source.GetFusion().SetFusionTransform(0, 1, moved);
    Export(out.File("slab.tif"));
    ExpectVoxels(ReadStack("slab.tif"), {4, 4, 1}, [](int i, int j, int) { return 10 * j + i + 90; });

    // Carried far away, the copy leaves no common region: one sample at the origin, covered by neither.
    moved.Translate(Point3D<float>(50.0f, 50.0f, 50.0f));
    source.GetFusion().SetFusionTransform(0, 1, moved);
    Export(out.File("apart.tif"));
    ExpectVoxels(ReadStack("apart.tif"), {1, 1, 1}, [](int, int, int) { return 0; });
    OrbelleLandmarkManager landmarks;
    Tessarin::Tellarion::PatientRecord record;
    std::string error;
    ASSERT_TRUE(OrbelleFile::Read(nullptr, FilePath(out.File("apart.qlmr")), &landmarks, record, error)) << error;
    EXPECT_EQ(record.imageStack.GetSpacing(), Point3D<float>(0.5f, 0.5f, 0.5f)) << "a single sample keeps s";
}

TEST_F(Fusion, ClosedScansAreLeftOutAndWithoutAnyNothingIsAsked)
{
    OpenCopies(3);
    source.DeleteScan(2);
    Export(out.File("two.tif"));
    ExpectVoxels(ReadStack("two.tif"), {4, 4, 5}, [](int i, int j, int k) { return 50 * k + 10 * j + i; });

    source.DeleteScan(1);
    EXPECT_EQ(source.GetFusion().CopyFusedScans(), (std::set<int>{1, 2})) << "closing a scan leaves the list alone";
    Testing::QueueCancelAnswer();
    source.GetFusion().FusionExport(&workflow, progress);
    EXPECT_EQ(Testing::QueuedAnswerCount(), 1u) << "no dialog with only the atlas left";
    Select(SelectionSet_OrbelleSource::FusionAtlas(), 7);
    source.GetFusion().FusionExport(&workflow, progress);
    EXPECT_EQ(Testing::QueuedAnswerCount(), 1u) << "nor with an atlas that is not open";
}

TEST_F(Fusion, ACancelWritesNothingAndAFailedWriteLeavesNoProjectFile)
{
    OpenCopies(2);
    std::string told = Export("");
    EXPECT_EQ(told.find("Message box"), std::string::npos) << told;
    EXPECT_TRUE(std::filesystem::is_empty(out.Path()));

    // Cancelled at its first step, the export still allocates but samples and writes nothing.
    progress.stop = true;
    told = Export(out.File("cancelled.tif"));
    progress.stop = false;
    EXPECT_EQ(told.find("Message box"), std::string::npos) << told;
    EXPECT_TRUE(std::filesystem::is_empty(out.Path()));

    // A stack that cannot be written (in a folder where no file can be made, even by root) is told once and gets
    // no project file.
    told = Export("/proc/fused.tif");
    EXPECT_EQ(LumivaneTest::CountOccurrences(told, OrbelleSource::kExportFailedText), 1u) << told;
    EXPECT_FALSE(std::filesystem::exists("/proc/fused.qlmr"));
    EXPECT_TRUE(std::filesystem::is_empty(out.Path()));

    // A project file that cannot be written is told as well; the stack is whole and no temporary file stays.
    std::filesystem::create_directory(out.File("taken.qlmr"));
    told = Export(out.File("taken.tif"));
    EXPECT_EQ(LumivaneTest::CountOccurrences(told, OrbelleSource::kExportFailedText), 1u) << told;
    ExpectVoxels(ReadStack("taken.tif"), {4, 4, 5}, [](int i, int j, int k) { return 50 * k + 10 * j + i; });
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.Path()), {}), 2);
}
