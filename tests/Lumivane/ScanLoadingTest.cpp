// Loading a specimen into a scan: the choice of loader by the series' files, the progress it reports, the window
// defaults and default isosurface found from the voxels, and the scan's answers to the slicing behaviours and to
// whether it needs saving.
#include "../Medical/DicomSliceFiles.h"
#include "../Medical/PydicomSeries.h"
#include "NiftiFixtures.h"
#include "OctFixture.h"
#include "PythonPeer.h"
#include "Support/HistogramChecks.h"
#include "TempFolder.h"

#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/ScanLandmark.h"
#include "Landmark/TypedLandmarkQueries.h"
#include "Scan/LoadNotice.h"
#include "ProjectFile/OrbelleFile.h"

#include "Corlune/Landmark/LandmarkManager3D.h"
#include "Medical/Viewing/WindowWidthLevel.h"
#include "Platform/Testing.h"
#include "Scan/Scan.h"
#include "Scan/VolumeHistogram.h"
#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Tools/GrayScaleTiff.h"
#include "Tools/Image2DRgba.h"
#include "Tools/NullProgressManager.h"
#include "Tools/StringUtilities.h"
#include "ToolsGL/PlyFile.h"
#include "ToolsGL/VRMLFile.h"
#include "UI/CommonDialogs.h"
#include "Identifiers/ViewOptionsIdentifiers.h"
#include "Workflow/IWorkflow.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>

using Tessarin::Tools::Array3DLarge;
using Tessarin::Tools::Box3D;
using Tessarin::Tools::FilePath;
using Tessarin::Tools::Point3D;
using Tessarin::Tools::TriangleMesh;

namespace {

constexpr int kNaturalColorOption = 109;

// The selection sets a load touches, as the main workflow makes them.
class LoadWorkflow : public Tessarin::Workflow::IWorkflow {
public:
    LoadWorkflow()
    {
        Scan::CreateSelectionSets(*this, Tessarin::Type::CallerID());
        for (const Tessarin::Type::SelectionSet& set :
             {SelectionSet_DicomWindowWidthLevelBehavior::WindowWidth(),
              SelectionSet_DicomWindowWidthLevelBehavior::WindowLevel(), SelectionSet_Workflow::ApplicationTabs()})
            CreateSelectionSet(set, true, -1, true, true).IsTrue();
        CreateSelectionSet(SelectionSet_ViewOptions::ViewOptions(), false, -1, true, true).IsTrue();
        CreateSelectionSet(SelectionSet_ViewOptions::ResampleCutoff(), true, 768, true, true).IsTrue();
    }
    bool BuildLayout(Tessarin::UI::IWindow*) override { return true; }
    int Selected(const Tessarin::Type::SelectionSet& set) { return GetSelection(set); }
    bool Has(const Tessarin::Type::SelectionSet& set, int item) { return IsSelected(set, item).IsTrue(); }
};

// The innermost status line of every report, in order.
class LoadProgress : public Tessarin::Tools::ProgressManager {
public:
    LoadProgress() : ProgressManager(6, false, 1000) {}
    void OnStatusText(const std::vector<std::string>& lines) override
    {
        if (!lines.empty())
            steps.push_back(lines.back());
    }
    bool SetPosition(int32_t) override { return true; }
    bool Saw(const std::string& text) const { return std::find(steps.begin(), steps.end(), text) != steps.end(); }
    // Whether the texts come in this order, others between them allowed.
    bool SawInOrder(const std::vector<std::string>& texts) const
    {
        auto at = steps.begin();
        for (const std::string& text : texts) {
            at = std::find(at, steps.end(), text);
            if (at == steps.end())
                return false;
        }
        return true;
    }
    std::vector<std::string> steps;
};

// A ball of 1000 in a cube of zeros, side voxels along each axis.
NiftiFixtures::NiftiFile BallNifti(int16_t side)
{
    NiftiFixtures::NiftiFile file;
    file.dims[1] = file.dims[2] = file.dims[3] = side;
    file.sclSlope = 1.0f;
    const float centre = float(side - 1) / 2.0f, radius = float(side) / 3.0f;
    for (int z = 0; z < side; ++z)
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const float dx = float(x) - centre, dy = float(y) - centre, dz = float(z) - centre;
                file.samples.push_back(int16_t(dx * dx + dy * dy + dz * dz <= radius * radius ? 1000 : 0));
            }
    return file;
}

constexpr const char* kColouredPly =
    "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
    "property uchar red\nproperty uchar green\nproperty uchar blue\nelement face 1\n"
    "property list uchar int vertex_indices\nend_header\n0 0 0 255 0 0\n2 0 0 0 255 0\n0 2 1 0 0 255\n3 0 1 2\n";
constexpr const char* kPlainPly =
    "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
    "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n2 0 0\n0 2 1\n3 0 1 2\n";
constexpr const char* kObj = "v 0 0 0\nv 2 0 0\nv 0 2 1\nf 1 2 3\n";
constexpr const char* kStl = "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 2 0 0\nvertex 0 2 1\n"
                             "endloop\nendfacet\nendsolid t\n";

class ScanLoading : public ::testing::Test {
public:
    void SetUp() override { Platform::Testing::ClearAnswers(); }
    void TearDown() override { Platform::Testing::ClearAnswers(); }

    // The series of the named files of the folder (in this order) loaded into the scan.
    bool LoadFiles(const std::vector<std::string>& names, const std::string& modality = "CT", bool dicom = false)
    {
        Scan::Series series;
        Tessarin::Tellarion::LocalDatabase::FileMap map;
        for (size_t i = 0; i < names.size(); ++i)
            map["k" + std::to_string(100 + i)] = FilePath(folder.File(names[i]));
        if (!map.empty())
            series.Set(map.begin()->second, map.begin()->first, "", "1", "", "", modality, "", "", "", {}, {});
        series.MergeFiles(map);
        return scan.Load(FilePath(folder.File("specimen.qlmr")), &workflow, Scan::Patient(), Scan::Study(), series,
                         dicom, progress);
    }
    bool LoadDicom(const std::vector<std::string>& names, const std::string& modality = "CT")
    {
        return LoadFiles(names, modality, true);
    }
    static std::string LastBox() { return Platform::Testing::LastMessageBox().text; }
    // A DICOM load that shows exactly one box (of two answers queued).
    bool LoadTellingOnce(const std::vector<std::string>& names)
    {
        Platform::Testing::QueueButtonAnswer(Tessarin::UI::kButtonOk);
        Platform::Testing::QueueButtonAnswer(Tessarin::UI::kButtonOk);
        const bool loaded = LoadDicom(names);
        EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 1u) << "one notice";
        return loaded;
    }

    void WriteDicomSlices(int count)
    {
        for (int i = 0; i < count; ++i) {
            std::vector<int> values(16, i == 1 ? 1000 : 0);
            folder.Write("ct" + std::to_string(i) + ".dcm",
                         LumivaneTest::MakeSlice(LumivaneTest::CtTags(4, 4, double(i), i + 1),
                                                 LumivaneTest::Words(values)));
        }
    }

    void WriteImageStack(const std::string& isiName, const std::vector<std::string>& images)
    {
        std::vector<FilePath> files;
        for (const std::string& image : images)
            files.emplace_back(folder.File(image));
        Tessarin::Tellarion::ImageStackInfo info;
        info.SetSpacing(Point3D<float>(1, 1, 1));
        info.SetUnits("mm");
        info.SetFiles(files);
        FilePath path(folder.File(isiName));
        ASSERT_TRUE(info.Write(path));
    }

    LumivaneTest::TempFolder folder;
    LoadWorkflow workflow;
    LoadProgress progress;
    Scan scan;
};

}  // namespace

// ---- Dispatch ----

TEST_F(ScanLoading, EachKindOfFileFindsItsLoader)
{
    struct Kind {
        const char* name;
        std::function<std::vector<std::string>(ScanLoading&)> make;
        bool loaded;
        bool volume;
        int applicationTab;
    };
    auto write = [](const char* name, std::string bytes) {
        return [=](ScanLoading& t) {
            t.folder.Write(name, bytes);
            return std::vector<std::string>{name};
        };
    };
    const Kind kinds[] = {
        {"DICOM folder",
         [](ScanLoading& t) {
             t.WriteDicomSlices(3);
             return std::vector<std::string>{"ct0.dcm", "ct1.dcm", "ct2.dcm"};
         },
         true, true, 2},
        {".nii", write("ball.nii", BallNifti(8).Single()), true, true, 2},
        {".NII", write("BALL.NII", BallNifti(8).Single()), true, true, 2},
        {".hdr",
         [](ScanLoading& t) {
             NiftiFixtures::NiftiFile pair = BallNifti(8);
             pair.magic = "ni1";
             pair.voxOffset = 0.0f;
             t.folder.Write("ball.hdr", pair.Header());
             t.folder.Write("ball.img", pair.Voxels());
             return std::vector<std::string>{"ball.hdr"};
         },
         true, true, 2},
        {".oct",
         [](ScanLoading& t) {
             OctFixtures::OctFixture().Write(t.folder.File("eye.oct"));
             return std::vector<std::string>{"eye.oct"};
         },
         true, true, 2},
        {"TIFF stack",
         [](ScanLoading& t) {
             Array3DLarge<short> slice;
             EXPECT_TRUE(slice.Allocate(6, 5, 1));
             slice.GetSlice(0).Fill(short(500));
             for (const char* name : {"s0.tif", "s1.tif"})
                 EXPECT_TRUE(Tessarin::Tools::SaveGrayScaleTiff(FilePath(t.folder.File(name)), slice, nullptr).IsTrue());
             t.WriteImageStack("tiff.isi", {"s0.tif", "s1.tif"});
             return std::vector<std::string>{"tiff.isi"};
         },
         true, true, 2},
        {"JPEG stack",
         [](ScanLoading& t) {
             for (const char* name : {"j0.jpg", "j1.jpg"}) {
                 Tessarin::Tools::Image2DRgba image;
                 EXPECT_TRUE(image.Allocate(8, 8));
                 image.Fill(Tessarin::Tools::ColorRgba<unsigned char>(90, 90, 90, 255));
                 EXPECT_TRUE(image.SaveJPEG(FilePath(t.folder.File(name)), 100));
             }
             t.WriteImageStack("jpeg.isi", {"j0.jpg", "j1.jpg"});
             return std::vector<std::string>{"jpeg.isi"};
         },
         true, true, 2},
        {".ply", write("mesh.ply", kPlainPly), true, false, 3},
        {".PLY", write("MESH.PLY", kPlainPly), true, false, 3},
        {".stl", write("mesh.stl", kStl), true, false, 3},
        {".STL", write("3DSMaxExport.STL", kStl), true, false, 3},
        {".obj", write("mesh.obj", kObj), true, false, 3},
        {".wrl",
         [](ScanLoading& t) {
             Tessarin::Tools::VRMLFile::PlacedMeshes shapes(1);
             shapes[0].mesh = std::make_unique<TriangleMesh>();
             shapes[0].placement = std::make_unique<Tessarin::Math::Identity4x4<float>>();
             TriangleMesh& mesh = *shapes[0].mesh;
             mesh.AddTriangle(mesh.AddVertex(0, 0, 0, false), mesh.AddVertex(2, 0, 0, false),
                              mesh.AddVertex(0, 2, 1, false), false);
             mesh.PerformWork(TriangleMesh::kAllWork, nullptr);
             EXPECT_TRUE(Tessarin::Tools::VRMLFile().SaveToFile(FilePath(t.folder.File("mesh.wrl")), shapes, {},
                                                                nullptr));
             return std::vector<std::string>{"mesh.wrl"};
         },
         true, false, 3},
        {"unknown extension", write("notes.txt", "not a specimen"), false, false, 3},
        {"compressed NIfTI", write("ball.nii.gz", BallNifti(8).Single()), false, false, 3},
        {"missing mesh file", [](ScanLoading&) { return std::vector<std::string>{"absent.ply"}; }, false, false, 3},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        ScanLoading::TearDown();
        const std::vector<std::string> names = kind.make(*this);
        const bool loaded = LoadFiles(names);
        EXPECT_EQ(loaded, kind.loaded);
        EXPECT_EQ(scan.HasVolume(), kind.volume);
        EXPECT_EQ(scan.GetNumberOfSections(), kind.volume ? 1 : 0);
        EXPECT_EQ(workflow.Selected(SelectionSet_Workflow::ApplicationTabs()), kind.applicationTab);
        if (kind.loaded && !kind.volume) {
            EXPECT_TRUE(scan.HasSurface());
            EXPECT_EQ(scan.GetNumberOfSurfaces(), 1);
            EXPECT_EQ(scan.GetSurfaceTriangleCount(0), 1);
            EXPECT_EQ(scan.GetProjectPath().GetFullPath(), folder.File("specimen.qlmr"));
        }
        if (!kind.loaded) {
            EXPECT_TRUE(scan.GetProjectPath().GetFullPath().empty());
        }
    }
}

TEST_F(ScanLoading, AMissingOrUnreadableMeshOfAKnownKindLeavesOneEmptySurfaceOthersNone)
{
    folder.Write("broken.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nend_header\n0\n");
    EXPECT_FALSE(LoadFiles({"broken.ply"}));
    EXPECT_EQ(scan.GetNumberOfSurfaces(), 1);
    EXPECT_FALSE(scan.HasSurface());
    folder.Write("notes.txt", "x");
    EXPECT_FALSE(LoadFiles({"notes.txt"}));
    EXPECT_EQ(scan.GetNumberOfSurfaces(), 0);
}

TEST_F(ScanLoading, SeveralMeshFilesOrNoFilesTakeTheDicomRoute)
{
    folder.Write("a.ply", kPlainPly);
    folder.Write("b.ply", kPlainPly);
    for (const std::vector<std::string>& names : {std::vector<std::string>{"a.ply", "b.ply"}, std::vector<std::string>{}}) {
        progress.steps.clear();
        EXPECT_FALSE(LoadFiles(names));
        EXPECT_TRUE(progress.Saw("Loading DICOM"));
        EXPECT_FALSE(progress.Saw("Loading surface"));
        EXPECT_EQ(scan.GetNumberOfSurfaces(), 0);
    }
}

TEST_F(ScanLoading, AVolumeReportsItsStepsInOrderAndGetsTheDefaultIsosurface)
{
    folder.Write("ball.nii", BallNifti(12).Single());
    ASSERT_TRUE(LoadFiles({"ball.nii"}));
    EXPECT_TRUE(progress.SawInOrder({"Loading stack", "Analyzing data", "Allocating memory", "Isosurfacing (1 of 1)",
                                     "Extracting", "Processing", "Done."}));
    EXPECT_EQ(progress.steps.back(), "Done.");

    ASSERT_EQ(scan.GetNumberOfSurfaces(), 1);
    const Scan::Surface& surface = scan.GetSurfaces().at(0);
    EXPECT_EQ(surface.name, "");
    EXPECT_EQ(surface.color, Scan::MakeColor(200, 200, 200));
    EXPECT_EQ(surface.meshes.size(), 1u);
    EXPECT_GT(surface.GetNumberOfTriangles(), 0);
    EXPECT_TRUE(scan.HasSurface());
    EXPECT_EQ(workflow.Selected(SelectionSet_Scan::SelectedSurface()), 0);
    EXPECT_EQ(workflow.Selected(SelectionSet_Scan::LengthUnits()), 2);
    EXPECT_FALSE(scan.IsDirty());
    EXPECT_EQ(scan.GetProjectPath().GetFullPath(), folder.File("specimen.qlmr"));
    // The window controls offer the found ranges and select the defaults.
    int low = 0, high = 0;
    ASSERT_TRUE(workflow.GetSelectionSetRange(SelectionSet_DicomWindowWidthLevelBehavior::WindowWidth(), low, high)
                    .IsTrue());
    EXPECT_LT(low, high);
    EXPECT_EQ(workflow.Selected(SelectionSet_DicomWindowWidthLevelBehavior::WindowWidth()), scan.GetDefaultWidth());
    EXPECT_EQ(workflow.Selected(SelectionSet_DicomWindowWidthLevelBehavior::WindowLevel()), scan.GetDefaultLevel());
}

TEST_F(ScanLoading, AMeshReportsItsStepsGetsMillimetresAndFollowsItsColours)
{
    workflow.Select(SelectionSet_Scan::LengthUnits(), 5, false).IsTrue();
    folder.Write("coloured.ply", kColouredPly);
    ASSERT_TRUE(LoadFiles({"coloured.ply"}));
    EXPECT_TRUE(progress.SawInOrder({"Loading surface", "Examining surface", "Done."}));
    EXPECT_TRUE(workflow.Has(SelectionSet_ViewOptions::ViewOptions(), kNaturalColorOption));
    EXPECT_EQ(workflow.Selected(SelectionSet_Scan::LengthUnits()), 2);
    EXPECT_EQ(workflow.Selected(SelectionSet_Scan::SelectedSurface()), 0);
    EXPECT_FALSE(scan.IsDirty());
    ASSERT_NE(scan.GetLandmarkManager(), nullptr);
    EXPECT_GT(scan.GetLandmarkManager()->GetLandmarkSize(), 0.0f);

    folder.Write("plain.ply", kPlainPly);
    ASSERT_TRUE(LoadFiles({"plain.ply"}));
    EXPECT_FALSE(workflow.Has(SelectionSet_ViewOptions::ViewOptions(), kNaturalColorOption));
}

TEST_F(ScanLoading, AFailingLoaderStopsTheLoadWithItsMessage)
{
    folder.Write("short.nii", BallNifti(8).Single().substr(0, 400));
    Platform::Testing::QueueButtonAnswer(Tessarin::UI::kButtonOk);
    EXPECT_FALSE(LoadFiles({"short.nii"}));
    EXPECT_FALSE(progress.Saw("Analyzing data"));
    EXPECT_FALSE(scan.HasVolume());
    EXPECT_EQ(scan.GetNumberOfSurfaces(), 0);
    // The loaders' collected messages, each ending in a blank line.
    EXPECT_EQ(LastBox(), "Error reading NiFTI file: " + folder.File("short.nii") + "\r\n\r\n");
}

// Every file that does not open says why, in the reader's words where it has them.
TEST_F(ScanLoading, AFileThatDoesNotOpenSaysWhy)
{
    NiftiFixtures::NiftiFile series = BallNifti(4);
    series.dims[0] = 4;
    series.magic = "ni1";
    folder.Write("series.hdr", series.Header());
    folder.Write("series.img", series.Voxels());
    NiftiFixtures::NiftiFile floats = BallNifti(4);
    floats.datatype = 16;
    folder.Write("floats.nii", floats.Single());
    folder.Write("broken.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nend_header\n0\n");
    folder.Write("cut.stl", "solid cut\n  facet normal 0 0 1\n");
    folder.Write("faces.obj", "vt 0 0\nf 1 2 3\n");
    folder.Write("old.wrl", "#VRML V1.0 ascii\nSeparator { }\n");
    folder.Write("lights.wrl", "#VRML V2.0 utf8\nPointLight { location 0 0 1 }\n");
    folder.Write("notes.txt", "not a specimen");
    folder.Write("report.dcm", "not DICOM either");
    const struct {
        const char* name;
        bool dicom;
        std::string text;
    } cases[] = {
        {"series.hdr", false,
         "NiFTI/Analyze dimensions are (4). This program can only load 3 dimensional NiFTI data: " +
             folder.File("series.hdr") + "\r\n\r\n"},
        {"floats.nii", false,
         "This NIfTI file holds 32-bit floating-point samples; only unsigned 8-bit and signed 16-bit samples are "
         "read: " +
             folder.File("floats.nii") + "\r\n\r\n"},
        {"broken.ply", false,
         "The surface file " + folder.File("broken.ply") +
             " could not be loaded: it ends before all the vertices and faces its header counts.\r\n\r\n"},
        {"cut.stl", false,
         "The surface file " + folder.File("cut.stl") +
             " could not be loaded: it starts with \"solid \" but holds no complete facet.\r\n\r\n"},
        {"faces.obj", false,
         "The surface file " + folder.File("faces.obj") +
             " could not be loaded: it holds no \"v\" line with a vertex.\r\n\r\n"},
        {"old.wrl", false,
         "The surface file " + folder.File("old.wrl") +
             " could not be loaded: its first line is not \"#VRML V2.0 utf8\".\r\n\r\n"},
        {"lights.wrl", false,
         "The surface file " + folder.File("lights.wrl") +
             " could not be loaded: it holds no Shape with a geometry.\r\n\r\n"},
        {"absent.obj", false, "Could not open file: " + folder.File("absent.obj")},
        {"report.dcm", true, "The file " + folder.File("report.dcm") + " holds no image that this program reads."},
        {"notes.txt", false,
         "The file " + folder.File("notes.txt") + " is of no kind that this program opens.\r\n\r\n" +
             kSupportedFileTypesText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(LoadFiles({c.name}, "CT", c.dicom));
        EXPECT_EQ(LastBox(), c.text);
        EXPECT_FALSE(scan.HasVolume());
    }
    EXPECT_NE(std::string(kSupportedFileTypesText).find("(*.stl)"), std::string::npos);
}

// NIfTI files of floats and of unsigned 16-bit samples as nibabel writes them, in either byte order, are refused
// with the samples they hold named, and nothing opens.
TEST_F(ScanLoading, ANiftiOfSamplesThatAreNotReadSaysWhichItHolds)
{
    if (!LumivaneTest::HasPythonModule("nibabel"))
        GTEST_SKIP() << "python3-nibabel is not installed";
    ASSERT_EQ(LumivaneTest::RunPythonScript(folder, R"(
import numpy as np, nibabel as nib
data = np.arange(60).reshape((5, 4, 3))
for name, dtype, make, order in (('floats.nii', np.float32, nib.Nifti1Image, '<'),
                                 ('words.nii', np.uint16, nib.Nifti1Image, '>'),
                                 ('doubles.hdr', np.float64, nib.Nifti1Pair, '>')):
    header = (nib.Nifti1Header if make is nib.Nifti1Image else nib.nifti1.Nifti1PairHeader)(endianness=order)
    header.set_data_dtype(dtype)
    nib.save(make(data.astype(dtype), np.eye(4), header=header), name)
    print(nib.load(name).get_data_dtype().name)
)"),
              "float32\nuint16\nfloat64\n");
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"floats.nii", "This NIfTI file holds 32-bit floating-point samples"},
        {"words.nii", "This NIfTI file holds unsigned 16-bit samples"},
        {"doubles.hdr", "This NIfTI or ANALYZE file holds 64-bit floating-point samples"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(LoadFiles({c.name}));
        EXPECT_EQ(LastBox(), std::string(c.text) + "; only unsigned 8-bit and signed 16-bit samples are read: " +
                                 folder.File(c.name) + "\r\n\r\n");
        EXPECT_FALSE(scan.HasVolume());
    }
}

// An OBJ or PLY whose faces partly point past its vertices opens with the rest, and the user is told how many were
// left out.
TEST_F(ScanLoading, AMeshWithFacesPastItsVerticesOpensAndSaysHowManyWereLeftOut)
{
    folder.Write("partial.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 2 7\n");
    folder.Write("partial.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                                "property float z\nelement face 2\nproperty list uchar int vertex_indices\nend_header\n"
                                "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n3 0 1 6\n");
    const struct {
        const char* name;
        const char* vertices;
    } cases[] = {{"partial.obj", "the vertices read before them"}, {"partial.ply", "the vertices"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LoadFiles({c.name}));
        EXPECT_TRUE(scan.HasSurface());
        EXPECT_EQ(LastBox(), "The surface file " + folder.File(c.name) +
                                 " was loaded without 1 of its 2 faces: their vertex indices point outside " +
                                 c.vertices + ".\r\n\r\n");
    }
}

// A scene of two shapes as VTK's exporter writes it (a red cube moved to x = -10, a blue one to x = +10, each in
// its own Transform) opens as both cubes where their Transforms put them, in their colours, and exports whole.
TEST_F(ScanLoading, EveryShapeOfAVrmlSceneIsReadWhereItsTransformsPutIt)
{
    if (!LumivaneTest::HasPythonModule("vtkmodules.vtkIOExport"))
        GTEST_SKIP() << "python3-vtk9 is not installed";
    const std::string out = LumivaneTest::RunPythonScript(folder, R"(
import vtkmodules.vtkRenderingOpenGL2
from vtkmodules.vtkFiltersCore import vtkTriangleFilter
from vtkmodules.vtkFiltersSources import vtkCubeSource
from vtkmodules.vtkIOExport import vtkVRMLExporter
from vtkmodules.vtkRenderingCore import vtkActor, vtkPolyDataMapper, vtkRenderWindow, vtkRenderer
renderer = vtkRenderer()
window = vtkRenderWindow()
window.SetOffScreenRendering(1)
window.AddRenderer(renderer)
for x, colour in ((-10, (1, 0, 0)), (10, (0, 0, 1))):
    cube = vtkCubeSource()
    cube.SetXLength(4)
    cube.SetYLength(4)
    cube.SetZLength(4)
    triangles = vtkTriangleFilter()
    triangles.SetInputConnection(cube.GetOutputPort())
    mapper = vtkPolyDataMapper()
    mapper.SetInputConnection(triangles.GetOutputPort())
    actor = vtkActor()
    actor.SetMapper(mapper)
    actor.SetPosition(x, 0, 0)
    actor.GetProperty().SetColor(*colour)
    renderer.AddActor(actor)
exporter = vtkVRMLExporter()
exporter.SetRenderWindow(window)
exporter.SetFileName('two.wrl')
exporter.Write()
print('written')
)");
    ASSERT_EQ(out, "written\n");
    const std::string before = LastBox();
    ASSERT_TRUE(LoadFiles({"two.wrl"}));
    EXPECT_EQ(LastBox(), before) << "a whole scene opens without a word";
    std::vector<TriangleMesh*>* meshes = scan.FindSurfaceMeshes(0);
    ASSERT_NE(meshes, nullptr);
    ASSERT_EQ(meshes->size(), 1u);
    TriangleMesh& mesh = *meshes->front();
    EXPECT_EQ(mesh.GetNumberOfTriangles(), 24);
    Box3D<float> box;
    mesh.GetBoundingBox(box);
    EXPECT_FLOAT_EQ(box.GetMinX(), -12.0f);
    EXPECT_FLOAT_EQ(box.GetMaxX(), 12.0f);
    EXPECT_FLOAT_EQ(box.GetMinY(), -2.0f);
    EXPECT_TRUE(workflow.Has(SelectionSet_ViewOptions::ViewOptions(), kNaturalColorOption));
    for (int32_t v = 0; v < mesh.GetNumberOfVertices(); ++v) {
        Point3D<float> p;
        Tessarin::Tools::ColorRgba<float> c;
        mesh.GetVertexPosition(v, p);
        mesh.GetVertexColor(v, c);
        EXPECT_EQ(c.red, p.x < 0 ? 1.0f : 0.0f) << v;
        EXPECT_EQ(c.blue, p.x < 0 ? 0.0f : 1.0f) << v;
    }
    ASSERT_TRUE(scan.ExportSurface(workflow, FilePath(folder.File("two.ply")), 0, nullptr));
    EXPECT_EQ(LumivaneTest::RunPythonScript(folder, R"(
from vtkmodules.vtkIOPLY import vtkPLYReader
reader = vtkPLYReader()
reader.SetFileName('two.ply')
reader.Update()
data = reader.GetOutput()
print(data.GetNumberOfPolys(), '%g %g' % data.GetBounds()[0:2])
)"),
              "24 -12 12\n");
}

// A scene whose shapes give no faces (a Sphere, which is not turned into triangles) says how many were left out.
TEST_F(ScanLoading, AVrmlShapeWithoutFacesIsToldAsLeftOut)
{
    folder.Write("sphere.wrl", "#VRML V2.0 utf8\nShape { geometry Box { size 2 2 2 } }\n"
                               "Transform { translation 5 0 0 children [ Shape { geometry Sphere { radius 1 } } ] }\n");
    ASSERT_TRUE(LoadFiles({"sphere.wrl"}));
    EXPECT_EQ(scan.FindSurfaceMeshes(0)->front()->GetNumberOfTriangles(), 12);
    EXPECT_EQ(LastBox(), "The surface file " + folder.File("sphere.wrl") +
                             " was loaded without 1 of its 2 shapes: their geometry gives no faces.");
}

// A scene of four cubes of 12 triangles (as quads), two of them the choices of a Switch that chooses the second
// (moved to z = 10), opens as the three cubes it shows and names the one left out; VTK's importer, which reads every
// choice, finds the four. A Switch that chooses nothing leaves a scene of nothing, which is refused in words.
TEST_F(ScanLoading, AVrmlSwitchShowsItsChosenChildAndNamesTheOthers)
{
    if (!LumivaneTest::HasPythonModule("vtkmodules.vtkIOImport"))
        GTEST_SKIP() << "python3-vtk9 is not installed";
    const std::string out = LumivaneTest::RunPythonScript(folder, R"(
import vtkmodules.vtkRenderingOpenGL2
from vtkmodules.vtkFiltersCore import vtkTriangleFilter
from vtkmodules.vtkIOImport import vtkVRMLImporter
from vtkmodules.vtkRenderingCore import vtkRenderWindow
def cube(x, y, z):
    points = ' '.join('%d %d %d' % (px, py, pz) for pz in (-1, 1) for py in (-1, 1) for px in (-1, 1))
    quads = ((0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5))
    faces = ' '.join('%d %d %d %d -1' % q for q in quads)
    return ('Transform { translation %d %d %d children [ Shape { geometry IndexedFaceSet { '
            'coord Coordinate { point [ %s ] } coordIndex [ %s ] } } ] }\n' % (x, y, z, points, faces))
for name, which in (('switch.wrl', 1), ('none.wrl', -1)):
    scene = '#VRML V2.0 utf8\n'
    if which >= 0:
        scene += cube(0, 0, 0) + cube(10, 0, 0)
    scene += 'Switch { whichChoice %d choice [\n%s%s] }\n' % (which, cube(0, 10, 0), cube(0, 0, 10))
    open(name, 'w').write(scene)
importer = vtkVRMLImporter()
importer.SetFileName('switch.wrl')
window = vtkRenderWindow()
window.SetOffScreenRendering(1)
importer.SetRenderWindow(window)
importer.Update()
actors = importer.GetRenderer().GetActors()
actors.InitTraversal()
counts = []
for i in range(actors.GetNumberOfItems()):
    mapper = actors.GetNextActor().GetMapper()
    mapper.Update()
    triangles = vtkTriangleFilter()
    triangles.SetInputData(mapper.GetInput())
    triangles.Update()
    counts.append(str(triangles.GetOutput().GetNumberOfPolys()))
print(' '.join(counts))
)");
    ASSERT_EQ(out, "12 12 12 12\n");
    ASSERT_TRUE(LoadFiles({"switch.wrl"}));
    std::vector<TriangleMesh*>* meshes = scan.FindSurfaceMeshes(0);
    ASSERT_NE(meshes, nullptr);
    ASSERT_EQ(meshes->size(), 1u);
    EXPECT_EQ(meshes->front()->GetNumberOfTriangles(), 36);
    Box3D<float> box;
    meshes->front()->GetBoundingBox(box);
    EXPECT_FLOAT_EQ(box.GetMaxX(), 11.0f);
    EXPECT_FLOAT_EQ(box.GetMaxY(), 1.0f) << "the unchosen cube at y = 10 is not shown";
    EXPECT_FLOAT_EQ(box.GetMaxZ(), 11.0f) << "the chosen cube is placed by its Transform";
    EXPECT_EQ(LastBox(), "The surface file " + folder.File("switch.wrl") +
                             " was loaded without 1 of its 4 shapes: they lie in children that their Switch or LOD "
                             "node does not show.");
    EXPECT_FALSE(LoadFiles({"none.wrl"}));
    EXPECT_EQ(LastBox(), "The surface file " + folder.File("none.wrl") +
                             " could not be loaded: its Switch and LOD nodes show none of its shapes.\r\n\r\n");
}

// An OBJ with a vertex of NaNs that one face uses opens without that face and that vertex, says so, and what is
// exported from it holds neither.
TEST_F(ScanLoading, AFaceOnANanVertexIsLeftOutOfTheSurfaceAndItsExport)
{
    folder.Write("nan.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv nan nan nan\nf 1 2 3\nf 1 2 4\n");
    ASSERT_TRUE(LoadFiles({"nan.obj"}));
    EXPECT_EQ(LastBox(), "The surface file " + folder.File("nan.obj") +
                             " was loaded without 1 of its 2 faces: each has a corner whose coordinates are not "
                             "finite numbers.\r\n\r\n");
    ASSERT_TRUE(scan.ExportSurface(workflow, FilePath(folder.File("nan.ply")), 0, nullptr));
    TriangleMesh back;
    ASSERT_TRUE(Tessarin::Tools::PlyFile().LoadFromFile(FilePath(folder.File("nan.ply")), back, nullptr, nullptr));
    EXPECT_EQ(back.GetNumberOfVertices(), 3);
    EXPECT_EQ(back.GetNumberOfTriangles(), 1);
}

// Slices as real series come: odd widths, 8- and 16-bit samples, one file. A series of one DICOM file is a volume
// of one slice, named as it may be, and the slice planes go through it.
TEST_F(ScanLoading, AOneFileDicomSeriesOpensAsAVolumeOfOneSlice)
{
    const struct {
        const char* name;
        int columns, rows, bits;
    } shapes[] = {{"ct.dcm", 37, 29, 16}, {"mr.dcm", 31, 17, 8}, {"IM0001", 1, 1, 16}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        std::vector<LumivaneTest::SliceTag> tags = LumivaneTest::CtTags(shape.columns, shape.rows, 4.0, 1);
        std::vector<int> values(size_t(shape.columns * shape.rows), 0);
        values.back() = shape.bits == 8 ? 200 : -1000;
        std::string pixels = LumivaneTest::Words(values);
        if (shape.bits == 8) {
            for (LumivaneTest::SliceTag& tag : tags)
                if (tag.group == 0x0028 && tag.element >= 0x0100 && tag.element <= 0x0103)
                    tag.value = tag.element == 0x0102 ? "7" : tag.element == 0x0103 ? "0" : "8";
            pixels.clear();
            for (int v : values)
                pixels += char(v);
            if (pixels.size() % 2 != 0)
                pixels += '\0';
        }
        folder.Write(shape.name, LumivaneTest::MakeSlice(tags, pixels, shape.bits == 16));
        progress.steps.clear();
        ASSERT_TRUE(LoadDicom({shape.name}));
        EXPECT_TRUE(progress.Saw("Loading DICOM"));
        EXPECT_FALSE(progress.Saw("Loading surface"));
        EXPECT_TRUE(scan.HasVolume());
        EXPECT_EQ(workflow.Selected(SelectionSet_Workflow::ApplicationTabs()), 2);
        const Array3DLarge<short>* volume = scan.GetRawVolume(0);
        ASSERT_NE(volume, nullptr);
        EXPECT_EQ(volume->GetSize(), Point3D<int>(shape.columns, shape.rows, 1));
        EXPECT_EQ(volume->GetSlice(0).GetRow(shape.rows - 1)[shape.columns - 1], values.back());
        Tessarin::Workflow::SelectionContext selection;
        Point3D<float> middle;
        ASSERT_TRUE(scan.GetDefaultSliceAvatar(selection, middle));
        EXPECT_FLOAT_EQ(middle.z, 4.0f);
        EXPECT_FLOAT_EQ(middle.x, -10.0f + 0.25f * float(shape.columns - 1));
    }
}

// Some scanners write every slice of a stack at one position: the slices are spread by the spacing their header
// gives, and the user is told which.
TEST_F(ScanLoading, SlicesAtOnePositionTakeTheSpacingTheirHeaderGives)
{
    const struct {
        std::vector<LumivaneTest::SliceTag> extra;
        float depth;
        const char* told;
    } cases[] = {
        {{{0x0018, 0x0088, "DS", "3"}, {0x0018, 0x0050, "DS", "2.5"}}, 6.0f,
         "The 3 slices from mr0.dcm lie at one position: they are shown 3 mm apart, the Spacing Between Slices of "
         "their header."},
        {{{0x0018, 0x0050, "DS", "2.5"}}, 5.0f,
         "The 3 slices from mr0.dcm lie at one position: they are shown 2.5 mm apart, the Slice Thickness of their "
         "header."},
        {{{0x0018, 0x0088, "DS", "0"}}, 2.0f,
         "The 3 slices from mr0.dcm lie at one position: they are shown 1 mm apart, as their header gives no "
         "spacing."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        std::vector<std::string> names;
        for (int i = 0; i < 3; ++i) {
            std::vector<LumivaneTest::SliceTag> tags = LumivaneTest::CtTags(4, 4, 0.0, i + 1, "MR");
            tags.insert(tags.end(), c.extra.begin(), c.extra.end());
            names.push_back("mr" + std::to_string(i) + ".dcm");
            folder.Write(names.back(), LumivaneTest::MakeSlice(tags, LumivaneTest::Words(std::vector<int>(16, i * 100))));
        }
        ASSERT_TRUE(LoadDicom(names, "MR"));
        Box3D<float> box;
        scan.GetBoundingBox(box);
        EXPECT_FLOAT_EQ(box.size.z, c.depth);
        EXPECT_EQ(LastBox(), c.told);
    }
}

// What a DICOM series holds that the reader does not show is told in one message with the reader's own reason: a
// file's further frames, a compression that is not decoded, a damaged element, a run too large to hold, slices in
// planes at angles to each other. A series of which no slice can be decoded does not open.
TEST_F(ScanLoading, WhatADicomLoadLeavesOutIsToldWithItsReason)
{
    const std::string jpegLs = "1.2.840.10008.1.2.4.80";
    auto slice = [](double z, int instance, const std::string& syntax = "1.2.840.10008.1.2.1",
                    std::vector<LumivaneTest::SliceTag> extra = {}, int frames = 1) {
        std::vector<LumivaneTest::SliceTag> tags = LumivaneTest::CtTags(4, 4, z, instance);
        tags.insert(tags.end(), extra.begin(), extra.end());
        std::vector<int> values(size_t(16 * frames), 100);
        return LumivaneTest::MakeSlice(tags, LumivaneTest::Words(values), true, false, syntax);
    };
    folder.Write("frames.dcm", slice(0, 1, "1.2.840.10008.1.2.1", {{0x0028, 0x0008, "IS", "40"}}, 40));
    for (int i = 0; i < 3; ++i)
        folder.Write("ls" + std::to_string(i) + ".dcm", slice(i, i + 1, jpegLs));
    folder.Write("plain0.dcm", slice(0, 1));
    folder.Write("plain1.dcm", slice(1, 2));
    folder.Write("plain2.dcm", slice(2, 3, jpegLs));
    // A private element whose length runs far past the end of the file.
    {
        LumivaneTest::DicomWriter body;
        body.Text(0x0008, 0x0060, "CS", "CT");
        body.Header(0x0009, 0x1001, "UN", 5000).Raw("short");
        folder.Write("damaged.dcm", LumivaneTest::DicomWriter::Part10("1.2.840.10008.1.2.1", body.Data()));
    }
    {
        std::vector<LumivaneTest::SliceTag> tags = LumivaneTest::CtTags(65535, 65535, 0, 1);
        folder.Write("huge.dcm", LumivaneTest::MakeSlice(tags, LumivaneTest::Words(std::vector<int>(32, 0))));
    }
    // Three radial slices of one series, each turned 60 degrees further about the vertical axis.
    const char* const radial[] = {"1\\0\\0\\0\\0\\-1", "0.5\\0.866025\\0\\0\\0\\-1",
                                  "-0.5\\0.866025\\0\\0\\0\\-1"};
    for (int i = 0; i < 3; ++i) {
        std::vector<LumivaneTest::SliceTag> tags = LumivaneTest::CtTags(4, 4, 0, i + 1, "MR");
        for (LumivaneTest::SliceTag& tag : tags)
            if (tag.group == 0x0020 && tag.element == 0x0037)
                tag.value = radial[i];
        folder.Write("radial" + std::to_string(i) + ".dcm",
                     LumivaneTest::MakeSlice(tags, LumivaneTest::Words(std::vector<int>(16, 100))));
    }
    const struct {
        std::vector<std::string> names;
        bool opens;
        std::string told;
    } cases[] = {
        {{"frames.dcm"}, true, folder.File("frames.dcm") + " holds 40 frames; only the first is shown."},
        {{"ls0.dcm", "ls1.dcm", "ls2.dcm"}, false,
         folder.File("ls0.dcm") + " and 2 more slices: JPEG-LS compression is not supported."},
        {{"plain0.dcm", "plain1.dcm", "plain2.dcm"}, true,
         folder.File("plain2.dcm") + ": JPEG-LS compression is not supported."},
        {{"damaged.dcm"}, false, "damaged at element (0009,1001)"},
        {{"huge.dcm"}, false, "The series (65535 x 65535 x 1, " + folder.File("huge.dcm") +
                                  " first) is too large to hold in memory."},
        {{"radial0.dcm", "radial1.dcm", "radial2.dcm"}, true,
         "The slices of the series lie in 3 planes at angles to each other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names.front());
        Platform::Testing::ClearAnswers();
        Platform::Testing::QueueButtonAnswer(Tessarin::UI::kButtonOk);
        Platform::Testing::QueueButtonAnswer(Tessarin::UI::kButtonOk);
        EXPECT_EQ(LoadDicom(c.names), c.opens);
        EXPECT_EQ(scan.HasVolume(), c.opens);
        EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 1u) << "one message for the load";
        EXPECT_NE(LastBox().find(c.told), std::string::npos) << LastBox();
        EXPECT_EQ(LastBox().find("could not be read whole"), std::string::npos) << LastBox();
    }
}

// A ball in a series of 16 x 16 x 10 one-millimetre voxels, written with pydicom as "<kind><z>.dcm": RGB
// (pixel after pixel, or plane after plane) with the ball (200, 100, 30) on (10, 20, 30); MONOCHROME1, ball 20 on
// 200; one bit per pixel, ball 1 on 0; a 16-bit ball of 1000 in slices tilted 15 degrees and stacked along z.
constexpr const char* kBallSeriesWriter = R"(
import sys, math
from pydicom.uid import ExplicitVRLittleEndian
from pydicom.pixel_data_handlers.numpy_handler import pack_bits
folder, kind = sys.argv[1:]
tilt = math.radians(15 if kind == 'tilt' else 0)
series = generate_uid()
for z in range(10):
    y, x = np.mgrid[0:16, 0:16]
    ball = (x - 7.5) ** 2 + (y - 7.5) ** 2 + (z - 4.5) ** 2 <= 4.5 ** 2
    ds = new_slice(ExplicitVRLittleEndian)
    ds.Modality, ds.PatientID, ds.SeriesInstanceUID, ds.InstanceNumber = 'OT', 'P1', series, z + 1
    ds.ImagePositionPatient = [0, 0, float(z)]
    ds.ImageOrientationPatient = [1, 0, 0, 0, math.cos(tilt), -math.sin(tilt)]
    ds.PixelSpacing = [1, 1]
    ds.Rows = ds.Columns = 16
    ds.SamplesPerPixel, ds.PhotometricInterpretation, ds.PixelRepresentation = 1, 'MONOCHROME2', 0
    if kind.startswith('rgb'):
        colour = np.where(ball[..., None], [200, 100, 30], [10, 20, 30]).astype(np.uint8)
        ds.SamplesPerPixel, ds.PhotometricInterpretation, ds.PlanarConfiguration = 3, 'RGB', int(kind[3])
        ds.PixelData = (colour.transpose(2, 0, 1) if kind[3] == '1' else colour).tobytes()
        ds.BitsAllocated, ds.BitsStored, ds.HighBit = 8, 8, 7
    elif kind == 'mono1':
        ds.PhotometricInterpretation = 'MONOCHROME1'
        ds.BitsAllocated, ds.BitsStored, ds.HighBit = 8, 8, 7
        ds.PixelData = np.where(ball, 20, 200).astype(np.uint8).tobytes()
    elif kind == 'bits':
        ds.BitsAllocated, ds.BitsStored, ds.HighBit = 1, 1, 0
        ds.PixelData = pack_bits(ball.astype(np.uint8))
    else:
        ds.GantryDetectorTilt = 15
        ds.BitsAllocated, ds.BitsStored, ds.HighBit = 16, 16, 15
        ds.PixelData = np.where(ball, 1000, 0).astype('<u2').tobytes()
    ds.save_as(f'{folder}/{kind}{z}.dcm', write_like_original=False)
)";

// Series whose pixels are not one grey sample each, and slices stacked askew to their planes, open showing
// the ball as an outside viewer shows it: bright on dark, its surface found around it; the user is told once of
// colour shown as grey and of the shear of a tilted stack, and of nothing else.
TEST_F(ScanLoading, ColourMonochromeOneBitAndTiltedSeriesOpenAsAViewerShowsThem)
{
    if (!LumivaneTest::HasPydicom())
        GTEST_SKIP() << "pydicom is not installed";
    const struct {
        const char* kind;
        short ball, background;
        std::string told;
    } cases[] = {
        {"rgb0", 110, 20,
         "The 10 slices from rgb00.dcm hold colour images (RGB); they are shown as grey, the mean of their red, "
         "green and blue."},
        {"rgb1", 110, 20,
         "The 10 slices from rgb10.dcm hold colour images (RGB); they are shown as grey, the mean of their red, "
         "green and blue."},
        {"mono1", 235, 55, ""},
        {"bits", 1, 0, ""},
        {"tilt", 1000, 0,
         "The 10 slices from tilt0.dcm are stacked 15.0 degrees off the normal of their planes (a tilted gantry): "
         "they are shown stacked straight, so the image is sheared by that angle."},
    };
    LumivaneTest::WritePydicomScript(folder, "ball.py", kBallSeriesWriter);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string command = "/usr/bin/python3 '" + folder.File("ball.py") + "' '" + folder.Text() + "' " +
                                    c.kind + " 2> '" + folder.File("err.txt") + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << folder.Read("err.txt");
        std::vector<std::string> names;
        for (int z = 0; z < 10; ++z)
            names.push_back(c.kind + std::to_string(z) + ".dcm");
        Platform::Testing::ClearAnswers();
        Platform::Testing::QueueButtonAnswer(Tessarin::UI::kButtonOk);
        Platform::Testing::QueueButtonAnswer(Tessarin::UI::kButtonOk);
        ASSERT_TRUE(LoadDicom(names, "OT"));
        EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), c.told.empty() ? 2u : 1u);
        if (!c.told.empty()) {
            EXPECT_EQ(LastBox(), c.told);
        }
        const Array3DLarge<short>* volume = scan.GetRawVolume(0);
        ASSERT_NE(volume, nullptr);
        ASSERT_EQ(volume->GetSize(), Point3D<int>(16, 16, 10));
        EXPECT_EQ(volume->GetSlice(4).GetRow(7)[7], c.ball);
        EXPECT_EQ(volume->GetSlice(0).GetRow(0)[0], c.background);
        EXPECT_NE(scan.GetDefaultWidth(), 0);
        // The default surface wraps the ball, not the volume's box around it.
        ASSERT_EQ(scan.GetNumberOfSurfaces(), 1);
        Box3D<float> bounds;
        ASSERT_TRUE(Scan::GetSurfaceBounds(scan.GetSurfaces().at(0), bounds));
        EXPECT_GT(bounds.size.x, 6.0f);
        EXPECT_LT(bounds.size.x, 11.0f);
    }
}

// Three 13 x 7 slices 1.5 mm apart, "m<z>.dcm", of three grey levels in Bits Stored bits that end at High Bit, the
// bits around them set at random as scanners leave overlays and padding there; expected.raw holds the voxels as
// pydicom's stored words give them once masked, sign-extended, mirrored for MONOCHROME1 and rescaled.
constexpr const char* kMaskedSeriesWriter = R"(
import sys
from pydicom.uid import ExplicitVRLittleEndian, ImplicitVRLittleEndian, RLELossless
folder, photometric, bits, stored, high, signed, intercept, coding = sys.argv[1:]
bits, stored, high, signed, intercept = int(bits), int(stored), int(high), int(signed), float(intercept)
columns, rows = 13, 7
rng = np.random.default_rng(5)
series, expected = generate_uid(), []
shift, mask = high + 1 - stored, (1 << stored) - 1
unsigned = np.dtype('<u' + str(bits // 8))
for z in range(3):
    ds = new_slice(ImplicitVRLittleEndian if coding == 'implicit' else ExplicitVRLittleEndian,
                   implicit=coding == 'implicit')
    ds.Modality, ds.PatientID, ds.SeriesInstanceUID, ds.InstanceNumber = 'CT', 'P1', series, z + 1
    ds.ImagePositionPatient = [0, 0, 1.5 * z]
    ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
    ds.PixelSpacing = [0.5, 0.5]
    ds.Rows, ds.Columns, ds.SamplesPerPixel = rows, columns, 1
    ds.PhotometricInterpretation = photometric
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = bits, stored, high, signed
    if intercept != 0:
        ds.RescaleSlope, ds.RescaleIntercept = 1, intercept
    levels = np.array([0, 1000, 2000] if stored >= 12 else [0, 20, 40])
    if signed:
        levels = levels - levels[-1] // 2
    value = levels[rng.integers(0, 3, size=(rows, columns))]
    noise = rng.integers(0, 1 << bits, size=(rows, columns)) & ~(mask << shift)
    ds.PixelData = ((value.astype(np.int64) & mask) << shift | noise).astype(unsigned).tobytes()
    if coding == 'rle':
        ds.compress(RLELossless, encoding_plugin='pydicom')
    name = f'{folder}/m{z}.dcm'
    ds.save_as(name, write_like_original=False)
    back = pydicom.dcmread(name)
    words = back.pixel_array.astype(unsigned).tobytes() if coding == 'rle' else back.PixelData
    masked = (np.frombuffer(words, dtype=unsigned)[:rows * columns].astype(np.int64) >> shift) & mask
    if signed:
        masked = np.where(masked >= 1 << (stored - 1), masked - (1 << stored), masked)
    if photometric == 'MONOCHROME1':
        low, top = (-(1 << (stored - 1)), (1 << (stored - 1)) - 1) if signed else (0, mask)
        masked = low + top - masked
    expected.append(np.clip(np.floor(masked + intercept + 0.5), -32768, 32767))
np.array(expected).astype('<i2').tofile(f'{folder}/expected.raw')
)";

// The voxels of the scan's first section, slice after slice.
std::vector<int16_t> SectionVoxels(const Scan& scan)
{
    std::vector<int16_t> voxels;
    const Array3DLarge<short>* volume = scan.GetRawVolume(0);
    for (int32_t z = 0; volume != nullptr && z < volume->GetDepth(); ++z)
        for (int32_t y = 0; y < volume->GetHeight(); ++y) {
            const short* row = volume->GetSlice(z).GetRow(y);
            voxels.insert(voxels.end(), row, row + volume->GetWidth());
        }
    return voxels;
}

// The bits of a sample outside Bits Stored below High Bit are no part of its value: a series whose scanner left
// overlay or padding bits there opens with its three grey levels, unsigned or signed, native or RLE, as an outside
// reader shows them once masked, and without a word.
TEST_F(ScanLoading, BitsAroundTheStoredValueAreMaskedInEverySyntax)
{
    if (!LumivaneTest::HasPydicom())
        GTEST_SKIP() << "pydicom is not installed";
    const struct {
        const char* photometric;
        int bits, stored, high, isSigned;
        const char* intercept;
        const char* coding;
    } cases[] = {
        {"MONOCHROME2", 16, 12, 11, 0, "-1024", "none"},  // rescaled piece by piece as the file is read
        {"MONOCHROME2", 16, 12, 11, 1, "0", "none"},      // read straight into the voxels
        {"MONOCHROME2", 16, 12, 11, 1, "0", "rle"},
        {"MONOCHROME2", 16, 12, 11, 0, "-1024", "implicit"},
        {"MONOCHROME2", 16, 10, 13, 0, "0", "none"},  // the stored value two bits up
        {"MONOCHROME2", 16, 12, 15, 1, "0", "none"},  // 12 bits high in 16
        {"MONOCHROME2", 8, 6, 6, 0, "0", "none"},
        {"MONOCHROME1", 16, 12, 11, 0, "0", "none"},
    };
    LumivaneTest::WritePydicomScript(folder, "masked.py", kMaskedSeriesWriter);
    for (const auto& c : cases) {
        const std::string label = std::string(c.photometric) + " " + std::to_string(c.bits) + "/" +
                                  std::to_string(c.stored) + "/" + std::to_string(c.high) +
                                  (c.isSigned ? " signed " : " unsigned ") + c.coding;
        SCOPED_TRACE(label);
        const std::string command = "/usr/bin/python3 '" + folder.File("masked.py") + "' '" + folder.Text() + "' " +
                                    c.photometric + " " + std::to_string(c.bits) + " " + std::to_string(c.stored) +
                                    " " + std::to_string(c.high) + " " + std::to_string(c.isSigned) + " " +
                                    c.intercept + " " + c.coding + " 2> '" + folder.File("err.txt") + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << folder.Read("err.txt");
        Platform::Testing::ClearAnswers();
        Platform::Testing::QueueButtonAnswer(Tessarin::UI::kButtonOk);
        ASSERT_TRUE(LoadDicom({"m0.dcm", "m1.dcm", "m2.dcm"}));
        EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 1u) << LastBox();
        const std::vector<int16_t> expected = LumivaneTest::ExpectedVoxels(folder);
        ASSERT_EQ(expected.size(), size_t(13 * 7 * 3));
        EXPECT_TRUE(SectionVoxels(scan) == expected) << "the voxels differ from pydicom's masked ones";
    }
}

// PALETTE COLOR slices written with pydicom, "p<z>.dcm": 8- or 16-bit indices into tables of 8- or 16-bit
// entries whose first mapped index is given, some indices below it and past the last; expected.raw holds the grey
// of pydicom's colours (each cut to 8 bits), the mean of red, green and blue, truncated, as colour TIFF stacks
// are read.
constexpr const char* kPaletteSeriesWriter = R"(
import sys
from pydicom.uid import ExplicitVRLittleEndian
from pydicom.pixel_data_handlers.util import apply_color_lut
folder, bits, entry_bits, first, segmented = sys.argv[1:]
bits, entry_bits, first = int(bits), int(entry_bits), int(first)
columns, rows, entries = 13, 7, 200
rng = np.random.default_rng(3)
series, expected = generate_uid(), []
tables = [rng.integers(0, (1 << entry_bits) - 1, size=entries, endpoint=True) for _ in range(3)]
for z in range(2):
    ds = new_slice(ExplicitVRLittleEndian)
    ds.Modality, ds.PatientID, ds.SeriesInstanceUID, ds.InstanceNumber = 'US', 'P1', series, z + 1
    ds.ImagePositionPatient = [0, 0, float(z)]
    ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
    ds.PixelSpacing = [1, 1]
    ds.Rows, ds.Columns, ds.SamplesPerPixel = rows, columns, 1
    ds.PhotometricInterpretation = 'PALETTE COLOR'
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = bits, bits, bits - 1, 0
    for element, table in zip(('Red', 'Green', 'Blue'), tables):
        setattr(ds, element + 'PaletteColorLookupTableDescriptor', [entries, first, entry_bits])
        setattr(ds, element + 'PaletteColorLookupTableData', table.astype('<u2').tobytes())
    if segmented == '1':
        ds.SegmentedRedPaletteColorLookupTableData = np.array([0, 1, 0], '<u2').tobytes()
    indices = rng.integers(max(first - 5, 0), first + entries + 5, size=(rows, columns))
    ds.PixelData = indices.astype('<u' + str(bits // 8)).tobytes()
    ds.save_as(f'{folder}/p{z}.dcm', write_like_original=False)
    if segmented != '1':
        colours = apply_color_lut(pydicom.dcmread(f'{folder}/p{z}.dcm').pixel_array, ds).astype(np.int64)
        colours >>= entry_bits - 8
        expected.append(np.trunc(colours.sum(axis=-1) / 3))
np.array(expected).astype('<i2').tofile(f'{folder}/expected.raw')
)";

// PALETTE COLOR is shown through its lookup tables as grey, told as the other colour kinds are; tables that are
// not read here are named instead, and a series of nothing else does not open.
TEST_F(ScanLoading, PaletteColourIsShownThroughItsTablesAsGrey)
{
    if (!LumivaneTest::HasPydicom())
        GTEST_SKIP() << "pydicom is not installed";
    const std::string told = "The 2 slices from p0.dcm hold colour images (PALETTE COLOR); they are shown as grey, "
                             "the mean of their red, green and blue.";
    const struct {
        int bits, entryBits, first;
        bool segmented;
    } cases[] = {{8, 16, 0, false}, {16, 16, 100, false}, {8, 8, 20, false}, {8, 16, 0, true}};
    LumivaneTest::WritePydicomScript(folder, "palette.py", kPaletteSeriesWriter);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + "-bit indices, " + std::to_string(c.entryBits) + "-bit entries from " +
                     std::to_string(c.first) + (c.segmented ? ", segmented" : ""));
        const std::string command = "/usr/bin/python3 '" + folder.File("palette.py") + "' '" + folder.Text() + "' " +
                                    std::to_string(c.bits) + " " + std::to_string(c.entryBits) + " " +
                                    std::to_string(c.first) + " " + (c.segmented ? "1" : "0") + " 2> '" +
                                    folder.File("err.txt") + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << folder.Read("err.txt");
        Platform::Testing::ClearAnswers();
        Platform::Testing::QueueButtonAnswer(Tessarin::UI::kButtonOk);
        Platform::Testing::QueueButtonAnswer(Tessarin::UI::kButtonOk);
        EXPECT_EQ(LoadDicom({"p0.dcm", "p1.dcm"}, "US"), !c.segmented);
        EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 1u) << "one message for the load";
        if (c.segmented) {
            EXPECT_EQ(LastBox(), folder.File("p0.dcm") + " and 1 more slices: PALETTE COLOR images of 8 bits whose "
                                                         "lookup tables are missing, segmented or of another kind "
                                                         "than 8 or 16 bits an entry are not read.");
            continue;
        }
        EXPECT_EQ(LastBox(), told);
        EXPECT_TRUE(SectionVoxels(scan) == LumivaneTest::ExpectedVoxels(folder)) << "the grey differs from pydicom's";
    }
}

// Slices of one 13 x 7 image written with pydicom as "<name>.dcm" at z: its pixel data as many times the image as
// asked (a third: cut short), or frames of it; expected.raw holds the image, the first samples of the data.
constexpr const char* kPixelLengthWriter = R"(
import sys
from pydicom.uid import ExplicitVRLittleEndian
folder, name, z, bits, times, frames = sys.argv[1:]
bits, times, frames = int(bits), float(times), int(frames)
columns, rows = 13, 7
ds = new_slice(ExplicitVRLittleEndian)
ds.Modality, ds.PatientID, ds.SeriesInstanceUID, ds.InstanceNumber = 'CT', 'P1', '1.2.3.4', 1
ds.ImagePositionPatient = [0, 0, float(z)]
ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
ds.PixelSpacing = [1, 1]
ds.Rows, ds.Columns, ds.SamplesPerPixel, ds.PhotometricInterpretation = rows, columns, 1, 'MONOCHROME2'
ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = bits, bits, bits - 1, 0
if frames > 1:
    ds.NumberOfFrames = frames
image = np.random.default_rng(int(z)).integers(0, 200, size=(frames, rows, columns)).astype('<u' + str(bits // 8))
data = image.tobytes()
data = (data * 3)[:int(len(data) * times)]
ds.PixelData = data + b'\0' * (len(data) % 2)
ds.save_as(f'{folder}/{name}.dcm', write_like_original=False)
image[0].astype('<i2').tofile(f'{folder}/expected.raw')
)";

// Pixel data of another length than the image is told, longer or shorter, and what is shown of a long one is
// its image; pixel data that is the image (padded to an even length, or frames of it) is not told.
TEST_F(ScanLoading, PixelDataLongerOrShorterThanTheImageIsNamed)
{
    if (!LumivaneTest::HasPydicom())
        GTEST_SKIP() << "pydicom is not installed";
    const struct {
        std::vector<std::string> names;
        int bits;
        const char* times;
        int frames;
        std::string told;
    } cases[] = {
        {{"long"}, 16, "3", 1,
         "The slice long0.dcm holds 546 bytes of pixel data where its image takes 182; the bytes past the image are "
         "not shown."},
        {{"long", "longer"}, 8, "3", 1,
         "2 slices hold more pixel data than their images take: long0.dcm, longer1.dcm; the bytes past each image "
         "are not shown."},
        {{"short"}, 16, "0.34", 1, "The slice short0.dcm could not be read whole; its missing voxels are shown as 0."},
        {{"odd"}, 8, "1", 1, ""},
        {{"frames"}, 16, "1", 3, folder.File("frames0.dcm") + " holds 3 frames; only the first is shown."},
        {{"longframes"}, 16, "2", 3,
         folder.File("longframes0.dcm") + " holds 3 frames; only the first is shown.\r\n\r\nThe slice "
                                          "longframes0.dcm holds 1092 bytes of pixel data where its 3 frames take "
                                          "546; the bytes past the frames are not shown."},
    };
    LumivaneTest::WritePydicomScript(folder, "length.py", kPixelLengthWriter);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names.front());
        std::vector<std::string> files;
        for (size_t z = 0; z < c.names.size(); ++z) {
            files.push_back(c.names[z] + std::to_string(z) + ".dcm");
            const std::string command = "/usr/bin/python3 '" + folder.File("length.py") + "' '" + folder.Text() +
                                        "' " + c.names[z] + std::to_string(z) + " " + std::to_string(z) + " " +
                                        std::to_string(c.bits) + " " + c.times + " " + std::to_string(c.frames) +
                                        " 2> '" + folder.File("err.txt") + "'";
            ASSERT_EQ(std::system(command.c_str()), 0) << folder.Read("err.txt");
        }
        Platform::Testing::ClearAnswers();
        Platform::Testing::QueueButtonAnswer(Tessarin::UI::kButtonOk);
        Platform::Testing::QueueButtonAnswer(Tessarin::UI::kButtonOk);
        ASSERT_TRUE(LoadDicom(files));
        EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), c.told.empty() ? 2u : 1u) << LastBox();
        if (!c.told.empty()) {
            EXPECT_EQ(LastBox(), c.told);
        }
        // The last slice written is the last of the volume: its image is what expected.raw holds.
        const std::vector<int16_t> voxels = SectionVoxels(scan);
        const std::vector<int16_t> expected = LumivaneTest::ExpectedVoxels(folder);
        ASSERT_GE(voxels.size(), expected.size());
        if (c.times != std::string("0.34")) {
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), voxels.end() - ptrdiff_t(expected.size())));
        }
    }
}

// An enhanced multi-frame CT written with pydicom, "enhanced.dcm": three 16 x 16 frames whose Pixel Measures
// (spacing, thickness) are shared by all frames or given by each frame, the first frame's apart from the others'.
constexpr const char* kEnhancedWriter = R"(
import sys
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian
folder, where = sys.argv[1:]
def measures(spacing, thickness):
    item = Dataset()
    item.PixelSpacing, item.SliceThickness = [spacing, spacing], thickness
    group = Dataset()
    group.PixelMeasuresSequence = Sequence([item])
    return group
def position(z):
    item = Dataset()
    item.ImagePositionPatient = [0, 0, z]
    group = Dataset()
    group.PlanePositionSequence = Sequence([item])
    return group
ds = new_slice(ExplicitVRLittleEndian, sop_class='1.2.840.10008.5.1.4.1.1.2.1')
ds.Modality, ds.PatientID, ds.SeriesInstanceUID, ds.InstanceNumber = 'CT', 'P1', generate_uid(), 1
ds.Rows = ds.Columns = 16
ds.NumberOfFrames = 3
ds.SamplesPerPixel, ds.PhotometricInterpretation, ds.PixelRepresentation = 1, 'MONOCHROME2', 0
ds.BitsAllocated, ds.BitsStored, ds.HighBit = 16, 16, 15
frames = [position(z) for z in range(3)]
if where == 'shared':
    ds.SharedFunctionalGroupsSequence = Sequence([measures(0.75, 1.25)])
else:
    ds.SharedFunctionalGroupsSequence = Sequence([Dataset()])
    for z, frame in enumerate(frames):
        frame.update(measures([0.6, 0.9, 0.9][z], 2.0))
ds.PerFrameFunctionalGroupsSequence = Sequence(frames)
ds.PixelData = np.full((3, 16, 16), 500, '<u2').tobytes()
ds.save_as(f'{folder}/enhanced.dcm', write_like_original=False)
)";

// While only the first frame of an enhanced multi-frame image is shown, its pixels have the size its functional
// groups give: the shared ones, or the first frame's own.
TEST_F(ScanLoading, AnEnhancedImageTakesItsFirstFramesPixelMeasures)
{
    if (!LumivaneTest::HasPydicom())
        GTEST_SKIP() << "pydicom is not installed";
    const struct {
        const char* where;
        float spacing;
        const char* thickness;
    } cases[] = {{"shared", 0.75f, "1.25"}, {"frame", 0.6f, "2.0"}};
    LumivaneTest::WritePydicomScript(folder, "enhanced.py", kEnhancedWriter);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const std::string command = "/usr/bin/python3 '" + folder.File("enhanced.py") + "' '" + folder.Text() + "' " +
                                    c.where + " 2> '" + folder.File("err.txt") + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << folder.Read("err.txt");
        Platform::Testing::ClearAnswers();
        Platform::Testing::QueueButtonAnswer(Tessarin::UI::kButtonOk);
        ASSERT_TRUE(LoadDicom({"enhanced.dcm"}));
        EXPECT_EQ(LastBox(), folder.File("enhanced.dcm") + " holds 3 frames; only the first is shown.");
        const Tessarin::Medical::DicomSection* section = scan.GetSection(0);
        ASSERT_NE(section, nullptr);
        Tessarin::Tools::Vector3D<float> spacing;
        section->GetVoxelSpacing(spacing);
        EXPECT_FLOAT_EQ(spacing.x, c.spacing);
        EXPECT_FLOAT_EQ(spacing.y, c.spacing);
        EXPECT_EQ(section->GetHeader().GetValue({0x0018, 0x0050}), c.thickness);
        EXPECT_EQ(SectionVoxels(scan).front(), 500);
    }
}

// 30 axial CT slices 1.5 mm apart through a ball, with slices first to last left out (15 to 15: the one at
// z = +1.5 mm, as a series sent without one file is); for one slice left out, expected.raw holds what a viewer
// shows, from pydicom's reading of the files: the missing slice the mean of its neighbours.
constexpr const char* kGapSeriesWriter = R"(
import sys, glob
from pydicom.uid import ExplicitVRLittleEndian
folder, first, last = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
series = generate_uid()
y, x = np.mgrid[0:64, 0:64]
for k in range(30):
    z = -21 + 1.5 * k
    if first <= k <= last:
        continue
    ds = new_slice(ExplicitVRLittleEndian, sop_class='1.2.840.10008.5.1.4.1.1.2')
    ds.Modality, ds.PatientID, ds.SeriesInstanceUID, ds.InstanceNumber = 'CT', 'P1', series, k + 1
    ds.ImagePositionPatient = [0, 0, z]
    ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
    ds.PixelSpacing, ds.SliceThickness = [1, 1], 1.5
    ds.Rows = ds.Columns = 64
    ds.SamplesPerPixel, ds.PhotometricInterpretation, ds.PixelRepresentation = 1, 'MONOCHROME2', 1
    ds.BitsAllocated, ds.BitsStored, ds.HighBit = 16, 16, 15
    ball = (x - 31.5) ** 2 + (y - 31.5) ** 2 + z ** 2 <= 12 ** 2
    ds.PixelData = np.where(ball, 1000, 0).astype('<i2').tobytes()
    ds.save_as(f'{folder}/slice{k:02d}.dcm', write_like_original=False)
if first == last:
    read = sorted((pydicom.dcmread(f) for f in glob.glob(f'{folder}/slice*.dcm')),
                  key=lambda d: float(d.ImagePositionPatient[2]))
    slices = [d.pixel_array.astype(np.float64) for d in read]
    slices.insert(first, np.floor((slices[first - 1] + slices[first]) / 2 + 0.5))
    np.stack(slices).astype('<i2').tofile(f'{folder}/expected.raw')
)";

// Writes the ball series without slices first to last; names are its files, in the order of their positions.
bool WriteGapSeries(const LumivaneTest::TempFolder& folder, int first, int last, std::vector<std::string>& names)
{
    LumivaneTest::WritePydicomScript(folder, "gap.py", kGapSeriesWriter);
    const std::string command = Tessarin::Tools::FormatToString(
        "/usr/bin/python3 '%s' '%s' %d %d 2> '%s'", folder.File("gap.py").c_str(), folder.Text().c_str(), first,
        last, folder.File("err.txt").c_str());
    names.clear();
    for (int k = 0; k < 30; ++k)
        if (k < first || k > last)
            names.push_back(Tessarin::Tools::FormatToString("slice%02d.dcm", k));
    return std::system(command.c_str()) == 0;
}

// A series with one slice missing opens whole at its own spacing, the gap filled between its neighbours, and
// says once where the slice is missing and how the series is shown; a ray through the gap meets the ball's near
// side there, as through any other slice.
TEST_F(ScanLoading, ASeriesWithASliceMissingIsShownWholeAndSaysWhere)
{
    if (!LumivaneTest::HasPydicom())
        GTEST_SKIP() << "pydicom is not installed";
    std::vector<std::string> names;
    ASSERT_TRUE(WriteGapSeries(folder, 15, 15, names)) << folder.Read("err.txt");
    // In no order of their positions.
    std::reverse(names.begin(), names.end());
    ASSERT_TRUE(LoadTellingOnce(names));
    EXPECT_EQ(LastBox(), "Slice positions are missing from the series, along the slices' normal: 1 slice at 1.50 mm, "
                         "between slice14.dcm and slice16.dcm. Each missing slice is interpolated from the slices on "
                         "either side of its gap, and the series is shown whole: 30 slices, 1.50 mm apart.");

    ASSERT_EQ(scan.GetNumberOfSections(), 1);
    EXPECT_EQ(scan.GetSectionDepth(0), 30);
    Tessarin::Tools::Vector3D<float> spacing;
    scan.GetSection(0)->GetVoxelSpacing(spacing);
    EXPECT_FLOAT_EQ(spacing.z, 1.5f);
    const Array3DLarge<short>* volume = scan.GetRawVolume(0);
    ASSERT_NE(volume, nullptr);
    const std::vector<int16_t> expected = LumivaneTest::ExpectedVoxels(folder);
    ASSERT_EQ(expected.size(), size_t(64 * 64 * 30));
    size_t differing = 0;
    for (int z = 0; z < 30; ++z)
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                differing += volume->GetSlice(z).GetRow(y)[x] != expected[size_t((z * 64 + y) * 64 + x)] ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "voxels differ from pydicom's";

    ASSERT_EQ(scan.GetNumberOfSurfaces(), 1);
    Tessarin::Tools::Ray3D<float> hit;
    const Tessarin::Tools::Ray3D<float> ray(Point3D<float>(-50, 31.5f, 1.5f), Tessarin::Tools::Vector3D<float>(1, 0, 0));
    ASSERT_TRUE(scan.ProjectToSurface(scan.GetSurfaces().begin()->first, ray, hit, false));
    // The ball's edge at z = 1.5 lies 11.9 mm from its centre.
    EXPECT_NEAR(hit.origin.x, 31.5f - 11.9f, 1.0f);
}

// Six slices missing in a row are more than a gap is filled across: the series stays in its two runs, and the one
// notice says where the slices are missing and that the gap is shown empty.
TEST_F(ScanLoading, ASeriesWithAWideGapStaysInSectionsAndSaysSo)
{
    if (!LumivaneTest::HasPydicom())
        GTEST_SKIP() << "pydicom is not installed";
    std::vector<std::string> names;
    ASSERT_TRUE(WriteGapSeries(folder, 12, 17, names)) << folder.Read("err.txt");
    ASSERT_TRUE(LoadTellingOnce(names));
    EXPECT_EQ(LastBox(), "Slice positions are missing from the series, along the slices' normal: 6 slices from -3.00 "
                         "to 4.50 mm, between slice11.dcm and slice18.dcm. Where more than 4 slices are missing in a "
                         "row, the gap is not filled: the series is shown in 2 sections, with an empty band between "
                         "them.");
    ASSERT_EQ(scan.GetNumberOfSections(), 2);
    EXPECT_EQ(scan.GetSectionDepth(0), 12);
    EXPECT_EQ(scan.GetSectionDepth(1), 12);
}

// ---- Histogram analysis ----

TEST(ScanVolumeAnalysis, TheBinCountFollowsTheSpan)
{
    const struct {
        float minimum, maximum;
        int32_t bins;
    } spans[] = {{0, 4095, 256}, {-32768, 32767, 1023}, {-20000, 30000, 781}, {0, 0, 256}, {-32768, 98304, 1024}};
    for (const auto& span : spans)
        EXPECT_EQ(HistogramBinsForSpan(span.minimum, span.maximum), span.bins) << span.minimum << " " << span.maximum;
}

TEST(ScanVolumeAnalysis, TwoPassesCoverTheObservedRange)
{
    Array3DLarge<short> volume;
    ASSERT_TRUE(volume.Allocate(64, 64, 1));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            volume.GetSlice(0).GetRow(y)[x] = short(y * 64 + x);
    Tessarin::Math::Histogram histogram;
    LoadProgress progress;
    FillVolumeHistogram(histogram, {&volume}, progress);
    EXPECT_EQ(histogram.GetNumberOfBins(), 256);
    EXPECT_EQ(histogram.GetLow(), 0.0f);
    EXPECT_EQ(histogram.GetHigh(), 4095.0f);
    EXPECT_EQ(histogram.GetMaximum(), 4095.0f);
    EXPECT_EQ(histogram.GetCount(), 4096);
    EXPECT_EQ(progress.steps.back(), "Done.");
}

// The histogram as two passes of Fill over every slice make it.
Tessarin::Math::Histogram SliceBySliceHistogram(const std::vector<const Array3DLarge<short>*>& volumes)
{
    Tessarin::Math::Histogram histogram;
    float low = -32768, high = 32767;
    int32_t bins = 1024;
    for (int pass = 0; pass < 2; ++pass) {
        histogram.FreeMemory();
        histogram.Initialize(low, high, bins);
        for (const Array3DLarge<short>* volume : volumes)
            for (int32_t z = 0; volume != nullptr && z < volume->GetDepth(); ++z)
                histogram.Fill(volume->GetSlice(z).GetData(), volume->GetWidth() * volume->GetHeight(), 3);
        histogram.ComputeMean();
        low = histogram.GetMinimum();
        high = histogram.GetMaximum();
        bins = HistogramBinsForSpan(low, high);
    }
    return histogram;
}

TEST(ScanVolumeAnalysis, TheFillIsThatOfTwoPassesOverEverySlice)
{
    // Sections of other sizes, values out to both ends of the 16-bit range, an empty and a missing section.
    Array3DLarge<short> large, small, empty;
    ASSERT_TRUE(large.Allocate(37, 23, 41));
    ASSERT_TRUE(small.Allocate(4, 4, 3));
    uint32_t noise = 12345;
    double sum = 0;
    for (Array3DLarge<short>* volume : {&large, &small})
        for (int32_t z = 0; z < volume->GetDepth(); ++z)
            for (int32_t y = 0; y < volume->GetHeight(); ++y)
                for (int32_t x = 0; x < volume->GetWidth(); ++x) {
                    noise = noise * 1664525u + 1013904223u;
                    const short value = z == 0 && y == 0 && x < 2 ? short(x == 0 ? -32768 : 32767)
                                                                   : short(int32_t(noise >> 16) % 3000 - 1000);
                    volume->GetSlice(z).GetRow(y)[x] = value;
                    sum += value;
                }
    const std::vector<const Array3DLarge<short>*> cases[] = {
        {&large, &small, nullptr, &empty}, {&small}, {&empty}, {}};
    for (const auto& volumes : cases) {
        Tessarin::Math::Histogram histogram;
        EXPECT_TRUE(FillVolumeHistogram(histogram, volumes, Tessarin::Tools::NullProgressManager::GetInstance()));
        SCOPED_TRACE(std::to_string(volumes.size()) + " sections");
        LumivaneTest::ExpectSameHistogram(histogram, SliceBySliceHistogram(volumes));
    }
    // Slice by slice the float sum loses digits; the counted one is the exact mean, rounded.
    Tessarin::Math::Histogram histogram;
    FillVolumeHistogram(histogram, {&large, &small}, Tessarin::Tools::NullProgressManager::GetInstance());
    EXPECT_FLOAT_EQ(histogram.GetMean(), float(sum / double(histogram.GetCount())));
}

TEST(ScanVolumeAnalysis, ACancelledFillSaysSo)
{
    Array3DLarge<short> volume;
    ASSERT_TRUE(volume.Allocate(4, 4, 2));
    volume.Fill(short(7));
    // A user who cancels at the first report.
    class CancellingProgress : public Tessarin::Tools::ProgressManager {
    public:
        CancellingProgress() : ProgressManager(2, false, 1000) {}
        void OnStatusText(const std::vector<std::string>&) override {}
        bool SetPosition(int32_t) override { return false; }
    } progress;
    Tessarin::Math::Histogram histogram;
    EXPECT_FALSE(FillVolumeHistogram(histogram, {&volume}, progress));
}

TEST(ScanVolumeAnalysis, CentreAndDefaultIsoValueOfTwoEqualPeaks)
{
    // Half the voxels 0, half 1000: both end bins are cut at twice the mean, so the centroid is halfway.
    Array3DLarge<short> volume;
    ASSERT_TRUE(volume.Allocate(16, 16, 2));
    volume.GetSlice(0).Fill(short(0));
    volume.GetSlice(1).Fill(short(1000));
    Tessarin::Math::Histogram histogram;
    FillVolumeHistogram(histogram, {&volume}, Tessarin::Tools::NullProgressManager::GetInstance());
    EXPECT_FLOAT_EQ(HistogramCentreValue(histogram), 500.0f);
    EXPECT_EQ(HistogramDefaultIsoValue(histogram), 1000);

    // With no bin above half the average count there is no default.
    Tessarin::Math::Histogram flat;
    flat.Initialize(0, 255, 256);
    EXPECT_EQ(HistogramDefaultIsoValue(flat), std::nullopt);
}

TEST(ScanVolumeAnalysis, WindowDefaultsFollowTheCentreAndTheModality)
{
    const struct {
        float centre;
        bool mr;
        int32_t width, level;
    } cases[] = {{200, false, 100, -150}, {-100, false, 100, 50}, {200, true, 500, 100}, {-100, true, -250, -50},
                 // A centre that truncates the width to 0 (values 0 and 1) still has a width.
                 {0.5f, false, 1, 0}, {0.3f, true, 1, 0}, {-0.5f, false, 1, 0}};
    for (const auto& c : cases) {
        const VolumeWindowDefaults defaults = ComputeWindowDefaults(0, 1000, c.centre, c.mr);
        EXPECT_EQ(defaults.width, c.width) << c.centre << " " << c.mr;
        EXPECT_EQ(defaults.level, c.level) << c.centre << " " << c.mr;
    }
    // Ranges: the low end widened to -|C|, the high end to 1.25 x (and for MR the low end to 0.75 x).
    EXPECT_EQ(ComputeWindowDefaults(0, 1000, 200, false).widthRange, Tessarin::Tools::Box1D<int>(-200, 1450));
    EXPECT_EQ(ComputeWindowDefaults(0, 1000, 200, true).levelRange, Tessarin::Tools::Box1D<int>(-150, 1400));
    EXPECT_EQ(ComputeWindowDefaults(-32768, 32767, 0, false).widthRange, Tessarin::Tools::Box1D<int>(-32768, 65535));
}

TEST_F(ScanLoading, AnMrSeriesOpensWithTheMrWindow)
{
    folder.Write("ball.nii", BallNifti(8).Single());
    ASSERT_TRUE(LoadFiles({"ball.nii"}, "mr"));
    const int32_t mrWidth = scan.GetDefaultWidth();
    ASSERT_TRUE(LoadFiles({"ball.nii"}, "CT"));
    // The same voxels: 2.5 x C against 0.5 x C.
    EXPECT_NEAR(double(mrWidth), 5.0 * scan.GetDefaultWidth(), 5.0);
}

// ---- Slicing hooks, modified state and records ----

namespace {

TriangleMesh* LoadedTriangle(float offset)
{
    auto* mesh = new TriangleMesh();
    mesh->AddTriangle(mesh->AddVertex(offset, 0, 0, false), mesh->AddVertex(offset + 2, 0, 0, false),
                      mesh->AddVertex(offset, 4, 6, false), false);
    mesh->PerformWork(TriangleMesh::kAllWork, nullptr);
    return mesh;
}

class HookSelection : public Tessarin::Workflow::SelectionContext {
public:
    HookSelection() { CreateSelectionSet(SelectionSet_Scan::SelectedSurface(), true, -1, true, true).IsTrue(); }
};

}  // namespace

TEST(ScanSlicingHooks, ASurfaceOnlyScanSlicesOverTheSelectedSurface)
{
    Scan scan;
    HookSelection selection;
    Scan::Surface surface(-1, 3);
    surface.meshes.push_back(LoadedTriangle(10));
    scan.AddSurface(surface);
    Point3D<float> point(7, 7, 7);
    Box3D<float> box;
    EXPECT_EQ(scan.GetNumberOfSlicingSections(selection), 0);
    EXPECT_FALSE(scan.GetDefaultSliceAvatar(selection, point));
    EXPECT_FALSE(scan.GetSectionBoundingBox(selection, 0, box));

    selection.Select(SelectionSet_Scan::SelectedSurface(), 3, false).IsTrue();
    EXPECT_EQ(scan.GetNumberOfSlicingSections(selection), 1);
    ASSERT_TRUE(scan.GetSectionBoundingBox(selection, 5, box));
    EXPECT_EQ(box, Box3D<float>(10, 0, 0, 2, 4, 6));
    ASSERT_TRUE(scan.GetDefaultSliceAvatar(selection, point));
    EXPECT_EQ(point, Point3D<float>(11, 2, 3));

    selection.Select(SelectionSet_Scan::SelectedSurface(), 8, false).IsTrue();
    EXPECT_EQ(scan.GetNumberOfSlicingSections(selection), 0);
}

TEST(ScanSlicingHooks, ASurfaceWithEmptyMeshesGivesTheOriginAndFalse)
{
    Scan scan;
    HookSelection selection;
    Scan::Surface surface(-1, 0);
    surface.ResetMeshes(2);
    scan.AddSurface(surface);
    selection.Select(SelectionSet_Scan::SelectedSurface(), 0, false).IsTrue();
    Point3D<float> point(7, 7, 7);
    EXPECT_FALSE(scan.GetDefaultSliceAvatar(selection, point));
    EXPECT_EQ(point, Point3D<float>(0, 0, 0));
}

TEST(ScanModifiedState, SurfacesAndLandmarksMakeTheScanDirtyUntilCleared)
{
    Scan scan;
    scan.SetDirty(false);
    EXPECT_FALSE(scan.IsDirty());
    scan.AddSurface(Scan::Surface(300, -1));
    EXPECT_TRUE(scan.IsDirty());
    scan.SetDirty(false);
    EXPECT_FALSE(scan.IsDirty());
    scan.GetLandmarkManager()->SetModified(true);
    EXPECT_TRUE(scan.IsDirty());
    scan.SetDirty(false);
    EXPECT_FALSE(scan.GetLandmarkManager()->IsModified());
}

TEST(ScanPatientRecord, SurfacesAreListedByAscendingId)
{
    Scan scan;
    for (int32_t id : {5, 1, 3}) {
        Scan::Surface surface(100 * id, id);
        surface.SetName("s" + std::to_string(id));
        surface.SetColor(Scan::MakeColor(uint8_t(id), 2, 3));
        scan.AddSurface(surface);
    }
    Tessarin::Tellarion::PatientRecord record;
    record.surfaces.resize(7);
    scan.FillPatientRecord(record);
    ASSERT_EQ(record.surfaces.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const int32_t id = int32_t(2 * i + 1);
        EXPECT_EQ(record.surfaces[i].id, id);
        EXPECT_EQ(record.surfaces[i].isoValue, 100 * id);
        EXPECT_EQ(record.surfaces[i].name, "s" + std::to_string(id));
        EXPECT_EQ(record.surfaces[i].red, uint8_t(id));
        EXPECT_EQ(record.surfaces[i].blue, 3);
    }
}

// ---- Project file ----

namespace {

ScanLandmark NamedLandmark(const std::string& name, float x, float y, float z, int32_t surface)
{
    ScanLandmark landmark;
    landmark.AssignRay(Tessarin::Tools::Ray3D<float>(Point3D<float>(x, y, z), Tessarin::Tools::Vector3D<float>(0, 0, 1)));
    landmark.SetName(name);
    landmark.SetSurfaceID(surface);
    return landmark;
}

std::vector<const ScanLandmark*> LandmarksOf(Scan& scan)
{
    std::vector<const ScanLandmark*> landmarks;
    TypedLandmarkQueries::GetLandmarks(*scan.GetOrbelleLandmarkManager(), landmarks, 0);
    return landmarks;
}

// TIFF slices of 6 x 5 voxels of 500 in the folder, one per name.
std::vector<FilePath> WriteStackSlices(const LumivaneTest::TempFolder& folder,
                                      std::initializer_list<const char*> names)
{
    Array3DLarge<short> slice;
    EXPECT_TRUE(slice.Allocate(6, 5, 1));
    slice.GetSlice(0).Fill(short(500));
    std::vector<FilePath> files;
    for (const char* name : names) {
        files.emplace_back(folder.File(name));
        EXPECT_TRUE(Tessarin::Tools::SaveGrayScaleTiff(files.back(), slice, nullptr).IsTrue());
    }
    return files;
}

// The file's text with its first from replaced by to, as a user's editor leaves it.
void EditFile(const LumivaneTest::TempFolder& folder, const std::string& name, const std::string& from,
              const std::string& to)
{
    std::string text = folder.Read(name);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << text;
    text.replace(at, from.size(), to);
    folder.Write(name, text);
}

// A project at the path, written by the product's writer, with the given image stack and one landmark.
void WriteProject(const FilePath& path, const Tessarin::Tellarion::ImageStackInfo& stack)
{
    OrbelleLandmarkManager manager;
    manager.DisableProcessing();
    manager.AddLandmark(NamedLandmark("stacked", 1, 2, 1, 0));
    Tessarin::Tellarion::PatientRecord record;
    record.imageStack = stack;
    std::string error;
    ASSERT_TRUE(OrbelleFile::Write(nullptr, path, &manager, record, error)) << error;
}

}  // namespace

TEST_F(ScanLoading, ASavedVolumeReopensWithItsLandmarksSurfacesAndWindow)
{
    folder.Write("ball.nii", BallNifti(12).Single());
    ASSERT_TRUE(LoadFiles({"ball.nii"}));
    Scan::Surface bone(500, 4);
    bone.SetName("bone");
    bone.SetColor(Scan::MakeColor(10, 20, 30));
    scan.AddSurface(bone);
    scan.GetOrbelleLandmarkManager()->AddLandmark(NamedLandmark("nasion", 5.5f, 6, 7, 4));
    workflow.Select(SelectionSet_DicomWindowWidthLevelBehavior::WindowWidth(), 333, true).IsTrue();
    workflow.Select(SelectionSet_DicomWindowWidthLevelBehavior::WindowLevel(), 44, true).IsTrue();
    ASSERT_TRUE(scan.IsDirty());
    ASSERT_TRUE(scan.SaveProjectFile(&workflow));
    EXPECT_FALSE(scan.IsDirty());

    // Opened again in a new session: a fresh scan and workflow.
    Scan reopened;
    LoadWorkflow session;
    Scan::Series series = scan.GetSeries();
    ASSERT_TRUE(reopened.Load(scan.GetProjectPath(), &session, Scan::Patient(), Scan::Study(), series, false,
                              progress));
    EXPECT_FALSE(reopened.IsDirty());
    // The project's surfaces replace the default one and are extracted again, numbered by their place in the
    // file; the landmark still lies on the surface it was placed on, and the first listed is selected.
    ASSERT_EQ(reopened.GetNumberOfSurfaces(), 2);
    const Scan::Surface& first = reopened.GetSurfaces().at(0);
    const Scan::Surface& second = reopened.GetSurfaces().at(1);
    const std::vector<const ScanLandmark*> landmarks = LandmarksOf(reopened);
    ASSERT_EQ(landmarks.size(), 1u);
    EXPECT_EQ(landmarks[0]->GetName(), "nasion");
    EXPECT_EQ(landmarks[0]->GetSurfaceID(), 1);
    EXPECT_EQ(landmarks[0]->origin, Point3D<float>(5.5f, 6, 7));
    EXPECT_EQ(first.isoValue, scan.GetSurfaces().at(0).isoValue);
    EXPECT_EQ(second.isoValue, 500);
    EXPECT_EQ(second.name, "bone");
    EXPECT_EQ(second.color, Scan::MakeColor(10, 20, 30));
    EXPECT_GT(second.GetNumberOfTriangles(), 0);
    EXPECT_EQ(session.Selected(SelectionSet_Scan::SelectedSurface()), 0);
    // The stored window wins over the one found from the voxels.
    EXPECT_EQ(reopened.GetDefaultWidth(), 333);
    EXPECT_EQ(reopened.GetDefaultLevel(), 44);
    EXPECT_EQ(session.Selected(SelectionSet_DicomWindowWidthLevelBehavior::WindowWidth()), 333);
}

TEST_F(ScanLoading, ASavedMeshReopensWithItsNameColourLandmarksAndUnits)
{
    folder.Write("mesh.ply", kPlainPly);
    ASSERT_TRUE(LoadFiles({"mesh.ply"}));
    {
        Scan::Surface named = scan.GetSurfaces().at(0);
        named.SetName("skull");
        named.SetColor(Scan::MakeColor(1, 2, 3));
        scan.AddSurface(named);
    }
    scan.GetLandmarkManager()->SetLengthUnits(1);
    scan.GetOrbelleLandmarkManager()->AddLandmark(NamedLandmark("tip", 2, 0, 0, 0));
    ASSERT_TRUE(scan.SaveProjectFile(nullptr));

    ASSERT_TRUE(LoadFiles({"mesh.ply"}));
    ASSERT_EQ(scan.GetNumberOfSurfaces(), 1);
    EXPECT_EQ(scan.GetSurfaces().at(0).name, "skull");
    EXPECT_EQ(scan.GetSurfaces().at(0).color, Scan::MakeColor(1, 2, 3));
    ASSERT_EQ(LandmarksOf(scan).size(), 1u);
    EXPECT_EQ(LandmarksOf(scan)[0]->GetName(), "tip");
    // An existing project keeps its units instead of the millimetres of a first opening.
    EXPECT_EQ(workflow.Selected(SelectionSet_Scan::LengthUnits()), 1);
    EXPECT_FALSE(scan.IsDirty());
}

// A saved project with one landmark's x edited to nan and a length's calibration to inf opens with the rest: the
// two are named in one box, the landmarks that are left lie where they were, and a save writes no such value.
TEST_F(ScanLoading, AProjectValueThatIsNotAFiniteNumberLeavesItsLandmarkOrLengthOut)
{
    folder.Write("mesh.ply", kPlainPly);
    ASSERT_TRUE(LoadFiles({"mesh.ply"}));
    for (const auto& [name, x] : {std::pair{"tip", 1.0f}, {"nose", 7.25f}, {"chin", 3.0f}})
        scan.GetOrbelleLandmarkManager()->AddLandmark(NamedLandmark(name, x, 0, 0, 0));
    ASSERT_TRUE(scan.SaveProjectFile(nullptr));
    EditFile(folder, "specimen.qlmr", "7.250000", "nan");
    EditFile(folder, "specimen.qlmr", "NumberOfLengths: 0\r\n",
             "NumberOfLengths: 2\r\n4: Y inf mm 0 2\r\n5: Y 12.5 mm 0 2\r\n");

    ASSERT_TRUE(LoadFiles({"mesh.ply"}));
    EXPECT_EQ(LastBox(), "The project file " + folder.File("specimen.qlmr") +
                             " was opened without landmark 2 \"nose\" and length 4: their values are not finite "
                             "numbers.");
    const std::vector<const ScanLandmark*> landmarks = LandmarksOf(scan);
    ASSERT_EQ(landmarks.size(), 2u);
    EXPECT_EQ(landmarks[0]->GetName(), "tip");
    EXPECT_EQ(landmarks[1]->GetName(), "chin");
    EXPECT_EQ(landmarks[1]->origin, Point3D<float>(3, 0, 0));
    EXPECT_EQ(scan.GetLandmarkManager()->GetNumberOfPrimitives(), 1u) << "the finite length is kept";
    EXPECT_EQ(scan.GetNumberOfSurfaces(), 1);

    scan.SetDirty(true);
    ASSERT_TRUE(scan.SaveProjectFile(nullptr));
    const std::string saved = folder.Read("specimen.qlmr");
    EXPECT_EQ(saved.find(" nan "), std::string::npos) << saved;
    EXPECT_EQ(saved.find(" inf "), std::string::npos) << saved;
    EXPECT_NE(saved.find("12.500000 mm 0 1"), std::string::npos) << saved;
}

// Projects stored a mesh's missing iso value, -1, as its surface's name: that is no name, and the mesh is named
// after its file as when it opens first.
TEST_F(ScanLoading, AMeshSurfaceIsNamedAfterItsFileUnlessItsProjectNamesIt)
{
    folder.Write("Torus.ply", kPlainPly);
    ASSERT_TRUE(LoadFiles({"Torus.ply"}));
    EXPECT_EQ(scan.GetSurfaces().at(0).name, "Torus.ply") << "opened first";
    const struct {
        const char* stored;
        const char* name;
    } cases[] = {{"\"-1\"", "Torus.ply"}, {"\"\"", "Torus.ply"}, {"\"skull\"", "skull"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        folder.Write("specimen.qlmr", std::string("Version 1\r\nQuorvalen Quillomere (TM)\r\n\r\n[Surface Information]\r\n"
                                                  "NumberOfSurfaces: 1\r\n0: -1 ") +
                                          c.stored + " 200 200 200\r\n\r\n");
        ASSERT_TRUE(LoadFiles({"Torus.ply"}));
        ASSERT_EQ(scan.GetNumberOfSurfaces(), 1);
        EXPECT_EQ(scan.GetSurfaces().at(0).name, c.name);
    }
}

TEST_F(ScanLoading, AFailedSaveKeepsTheScanDirtyAndTheOldFileWhole)
{
    folder.Write("mesh.ply", kPlainPly);
    ASSERT_TRUE(LoadFiles({"mesh.ply"}));
    scan.GetOrbelleLandmarkManager()->AddLandmark(NamedLandmark("first", 0, 0, 0, 0));
    ASSERT_TRUE(scan.SaveProjectFile(nullptr));
    const std::string saved = folder.Read("specimen.qlmr");

    const std::string project = folder.File("specimen.qlmr");
    const auto expectKept = [&] {
        EXPECT_TRUE(scan.IsDirty());
        EXPECT_EQ(folder.Read("specimen.qlmr"), saved);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2) << "no temporary file";
    };
    scan.GetOrbelleLandmarkManager()->AddLandmark(NamedLandmark("unsaved", 1, 1, 1, 0));
    ASSERT_TRUE(scan.IsDirty());

    // A folder the user may not write into, tried by another user: the superuser writes anywhere.
    ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(10);
        Platform::Testing::QueueButtonAnswer(Tessarin::UI::kButtonOk);
        if (scan.SaveProjectFile(nullptr))
            _exit(11);
        const bool told = Platform::Testing::LastMessageBox().text ==
                          "Could not open file: " + project + "\r\n\r\nPermission denied.";
        _exit(!told ? 12 : scan.IsDirty() ? 0 : 13);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no other user, 11: saved, 12: not told why, 13: made clean";
    expectKept();

    // A disk that fills half-way, as a file size limit makes it.
    rlimit oldLimit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
    rlimit small = oldLimit;
    small.rlim_cur = 64;
    signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Platform::Testing::QueueButtonAnswer(Tessarin::UI::kButtonOk);
    const bool written = scan.SaveProjectFile(nullptr);
    setrlimit(RLIMIT_FSIZE, &oldLimit);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(written);
    EXPECT_EQ(Platform::Testing::LastMessageBox().text,
              "Could not write file: " + project + "\r\n\r\nFile too large.");
    EXPECT_EQ(Platform::Testing::LastMessageBox().type & 0xF, 0u) << "OK alone";
    expectKept();
}

TEST_F(ScanLoading, AProjectFileAsTheSpecimenLoadsTheStackItNames)
{
    Tessarin::Tellarion::ImageStackInfo stack;
    stack.SetSpacing(Point3D<float>(0.5f, 0.25f, 2));
    stack.SetUnits("um");
    stack.SetFiles(WriteStackSlices(folder, {"s0.tif", "s1.tif", "s2.tif"}));
    WriteProject(FilePath(folder.File("specimen.qlmr")), stack);

    ASSERT_TRUE(LoadFiles({"specimen.qlmr"}));
    EXPECT_TRUE(scan.HasVolume());
    ASSERT_EQ(scan.GetNumberOfSections(), 1);
    const Array3DLarge<short>* voxels = scan.GetRawVolume(0);
    ASSERT_NE(voxels, nullptr);
    EXPECT_EQ(voxels->GetWidth(), 6);
    EXPECT_EQ(voxels->GetHeight(), 5);
    EXPECT_EQ(voxels->GetDepth(), 3);
    EXPECT_EQ(scan.GetImageStackInfo().GetSpacing(), Point3D<float>(0.5f, 0.25f, 2));
    EXPECT_EQ(scan.GetImageStackInfo().GetUnits(), "um");
    ASSERT_EQ(LandmarksOf(scan).size(), 1u);
    EXPECT_EQ(LandmarksOf(scan)[0]->GetName(), "stacked");
}

// A project whose image stack's spacing was edited to nan opens its stack with 1 in its place, and says so.
TEST_F(ScanLoading, AStackSpacingThatIsNotAFiniteNumberIsTakenAsOneAndNamed)
{
    Tessarin::Tellarion::ImageStackInfo stack;
    stack.SetSpacing(Point3D<float>(0.5f, 0.25f, 2));
    stack.SetUnits("mm");
    stack.SetFiles(WriteStackSlices(folder, {"s0.tif", "s1.tif"}));
    WriteProject(FilePath(folder.File("specimen.qlmr")), stack);
    EditFile(folder, "specimen.qlmr", "Spacing: 0.500000 0.250000 2.000000", "Spacing: 0.500000 nan 2.000000");

    ASSERT_TRUE(LoadFiles({"specimen.qlmr"}));
    EXPECT_TRUE(scan.HasVolume());
    EXPECT_EQ(scan.GetImageStackInfo().GetSpacing(), Point3D<float>(0.5f, 1, 2));
    EXPECT_EQ(LastBox(), "The project file " + folder.File("specimen.qlmr") +
                             " was opened without the spacing of its image stack (1 is taken): its values are not "
                             "finite numbers.");
    EXPECT_EQ(LandmarksOf(scan).size(), 1u);
}

TEST_F(ScanLoading, ADamagedProjectFileIsShownWithTheReadersText)
{
    const std::string newer = "Unable to open file. The file was created by a newer version of the software.";
    folder.Write("specimen.qlmr", "Version 2\r\nQuorvalen Quillomere (TM)\r\n");
    // As the specimen: nothing to load, and the box says why and which file.
    Platform::Testing::QueueButtonAnswer(Tessarin::UI::kButtonOk);
    EXPECT_FALSE(LoadFiles({"specimen.qlmr"}));
    EXPECT_FALSE(scan.HasVolume());
    const std::string text = Platform::Testing::LastMessageBox().text;
    EXPECT_NE(text.find(newer), std::string::npos) << text;
    EXPECT_NE(text.find("Could not open/read Quillomere file: " + folder.File("specimen.qlmr")), std::string::npos)
        << text;

    // As the project of a mesh: one OK box naming the project with the reader's text, and the mesh opens all the
    // same.
    folder.Write("mesh.ply", kPlainPly);
    Platform::Testing::QueueButtonAnswer(Tessarin::UI::kButtonOk);
    ASSERT_TRUE(LoadFiles({"mesh.ply"}));
    EXPECT_EQ(Platform::Testing::LastMessageBox().text,
              "The project file " + folder.File("specimen.qlmr") + " could not be read: " + newer);
    EXPECT_EQ(scan.GetNumberOfSurfaces(), 1);
    EXPECT_EQ(folder.Read("specimen.qlmr"), "Version 2\r\nQuorvalen Quillomere (TM)\r\n") << "never written";
}

TEST_F(ScanLoading, AMissingProjectFileChangesNothing)
{
    Tessarin::Tellarion::PatientRecord record;
    record.patient.Set(Tessarin::Tellarion::PersonName(), "kept", "", "");
    scan.GetOrbelleLandmarkManager()->AddLandmark(NamedLandmark("kept", 0, 0, 0, 0));
    EXPECT_TRUE(scan.LoadProjectFile(FilePath(folder.File("absent.qlmr")), &workflow,
                                     Tessarin::Tools::NullProgressManager::GetInstance(), record));
    EXPECT_EQ(record.patient.GetID(), "kept");
    EXPECT_EQ(LandmarksOf(scan).size(), 1u);

    // What a first save killed part-way left beside the project goes when the project is opened; another file's
    // does not.
    folder.Write(".absent.qlmr.k1LLed", "Version 1\r\n");
    folder.Write(".other.qlmr.k1LLed", "Version 1\r\n");
    EXPECT_TRUE(scan.LoadProjectFile(FilePath(folder.File("absent.qlmr")), &workflow,
                                     Tessarin::Tools::NullProgressManager::GetInstance(), record));
    EXPECT_FALSE(std::filesystem::exists(folder.File(".absent.qlmr.k1LLed")));
    EXPECT_TRUE(std::filesystem::exists(folder.File(".other.qlmr.k1LLed")));
}

// Real files are of every size: one of 3 x 2 x 2 voxels, as small as NIfTI writers make, opens in file order.
TEST_F(ScanLoading, ATinyNiftiVolumeOpensInFileOrderInBothByteOrders)
{
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        NiftiFixtures::NiftiFile file;
        file.bigEndian = bigEndian;
        file.dims[1] = 3;
        file.dims[2] = 2;
        file.dims[3] = 2;
        file.samples = {-1000, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 30000};
        folder.Write("tiny.nii", file.Single());
        ASSERT_TRUE(LoadFiles({"tiny.nii"}));
        const Array3DLarge<short>* volume = scan.GetRawVolume(0);
        ASSERT_NE(volume, nullptr);
        ASSERT_EQ(volume->GetSize(), Point3D<int>(3, 2, 2));
        EXPECT_EQ(volume->GetSlice(0).GetRow(0)[0], -1000);
        EXPECT_EQ(volume->GetSlice(1).GetRow(0)[1], 6);
        EXPECT_EQ(volume->GetSlice(1).GetRow(1)[2], 30000);
    }
}

// Pixel Spacing gives the distance between rows first: "0.5\1.0" is 0.5 mm down a column and 1 mm along a row. Two
// slices of 3 columns and 2 rows, 2 mm apart, each voxel of its own value, so every voxel is found where it lies.
TEST_F(ScanLoading, PixelSpacingGivesTheRowSpacingFirst)
{
    for (int z = 0; z < 2; ++z) {
        std::vector<LumivaneTest::SliceTag> tags = LumivaneTest::CtTags(3, 2, 2.0 * z, z + 1);
        for (LumivaneTest::SliceTag& tag : tags)
            if (tag.group == 0x0028 && tag.element == 0x0030)
                tag.value = "0.5\\1.0";
        std::vector<int> values;
        for (int i = 0; i < 6; ++i)
            values.push_back(100 * z + 10 * (i / 3) + i % 3);
        folder.Write("s" + std::to_string(z) + ".dcm", LumivaneTest::MakeSlice(tags, LumivaneTest::Words(values)));
    }
    ASSERT_TRUE(LoadDicom({"s0.dcm", "s1.dcm"}));
    Box3D<float> box;
    scan.GetBoundingBox(box);
    // 3 columns 1 mm apart span 2 mm across; 2 rows 0.5 mm apart span 0.5 mm down.
    EXPECT_FLOAT_EQ(box.size.x, 2.0f);
    EXPECT_FLOAT_EQ(box.size.y, 0.5f);
    EXPECT_FLOAT_EQ(box.size.z, 2.0f);
    const Point3D<float> origin(-10.0f, -20.0f, 0.0f);
    EXPECT_EQ(box.position, origin);

    // Landmarks on the centres of voxel (column 0, row 0, slice 0) and (column 2, row 1, slice 1).
    const Point3D<float> first = origin;
    const Point3D<float> second(origin.x + 2 * 1.0f, origin.y + 1 * 0.5f, origin.z + 2.0f);
    float value = 0, distance = 0;
    ASSERT_TRUE(scan.GetValue(first, value, distance));
    EXPECT_FLOAT_EQ(value, 0);
    // The box's upper faces are not its own: the last voxel is probed a hair inside them.
    ASSERT_TRUE(scan.GetValue(second - Point3D<float>(1e-3f, 1e-3f, 1e-3f), value, distance));
    EXPECT_NEAR(value, 112, 0.2f);
    ASSERT_TRUE(scan.GetValue(Point3D<float>(origin.x + 1.0f, origin.y, origin.z), value, distance));
    EXPECT_FLOAT_EQ(value, 1) << "one column along is 1 mm along x";
    EXPECT_FLOAT_EQ((second - first).Length(), std::sqrt(4.0f + 0.25f + 4.0f));
}

// The same stored samples as a DICOM series with a rescale and as a NIfTI file with that slope and intercept open
// to the same voxels; values beyond the signed 16-bit range are limited alike, and the NIfTI's user is told once.
TEST_F(ScanLoading, NiftiScalingGivesTheVoxelsOfTheSameDicomRescale)
{
    const std::vector<int> stored = {0, 1, 1024, 2000, 3, 4, 5, 6, 7, 30000, 9, 600};
    for (int z = 0; z < 2; ++z) {
        std::vector<LumivaneTest::SliceTag> tags = LumivaneTest::CtTags(3, 2, double(z), z + 1);
        tags.push_back({0x0028, 0x1052, "DS", "-1024"});
        tags.push_back({0x0028, 0x1053, "DS", "2"});
        const std::vector<int> slice(stored.begin() + 6 * z, stored.begin() + 6 * (z + 1));
        folder.Write("r" + std::to_string(z) + ".dcm", LumivaneTest::MakeSlice(tags, LumivaneTest::Words(slice)));
    }
    ASSERT_TRUE(LoadDicom({"r0.dcm", "r1.dcm"}));
    std::vector<short> dicom;
    const Array3DLarge<short>* volume = scan.GetRawVolume(0);
    ASSERT_NE(volume, nullptr);
    ASSERT_EQ(volume->GetSize(), Point3D<int>(3, 2, 2));
    for (int z = 0; z < 2; ++z)
        for (int i = 0; i < 6; ++i)
            dicom.push_back(volume->GetSlice(z).GetData()[i]);
    EXPECT_EQ(dicom[0], -1024);
    EXPECT_EQ(dicom[9], 32767);

    for (bool pair : {false, true}) {
        SCOPED_TRACE(pair ? "header and image" : "single file");
        Platform::Testing::ClearAnswers();
        NiftiFixtures::NiftiFile file;
        file.dims[1] = 3;
        file.dims[2] = 2;
        file.dims[3] = 2;
        file.sclSlope = 2.0f;
        file.sclInter = -1024.0f;
        file.samples.assign(stored.begin(), stored.end());
        if (pair) {
            file.magic = "ni1";
            folder.Write("scaled.hdr", file.Header());
            folder.Write("scaled.img", file.Voxels());
        } else {
            folder.Write("scaled.nii", file.Single());
        }
        Scan nifti;
        Scan::Series series;
        Tessarin::Tellarion::LocalDatabase::FileMap map{
            {"k1", FilePath(folder.File(pair ? "scaled.hdr" : "scaled.nii"))}};
        series.Set(map.begin()->second, "k1", "", "1", "", "", "CT", "", "", "", {}, {});
        series.MergeFiles(map);
        ASSERT_TRUE(nifti.Load(FilePath(folder.File("scaled.qlmr")), &workflow, Scan::Patient(), Scan::Study(),
                               series, false, progress));
        const Array3DLarge<short>* scaled = nifti.GetRawVolume(0);
        ASSERT_NE(scaled, nullptr);
        std::vector<short> voxels;
        for (int z = 0; z < 2; ++z)
            for (int i = 0; i < 6; ++i)
                voxels.push_back(scaled->GetSlice(z).GetData()[i]);
        EXPECT_EQ(voxels, dicom);
        EXPECT_EQ(LastBox(), std::string(pair ? "scaled.hdr" : "scaled.nii") +
                                 ": scaled by its scl_slope 2 and scl_inter -1024, 1 of its voxels fall outside "
                                 "-32768 to 32767; they are shown at the nearer limit.");
    }
}

// ---- Projects saved on image stacks before their values changed ----

namespace {

// Four 16 x 16 slices of a ball on a plain ground, as numpy, cjpeg (8-bit grey JPEG) and raw2tiff (unsigned 16-bit
// grey TIFF, values that fit the signed range) make them: the JPEG ball 200 on 0, the TIFF ball 1200 on 100.
constexpr const char* kStackWriter = R"(
import sys, subprocess, numpy as np
folder = sys.argv[1]
z, y, x = np.mgrid[0:4, 0:16, 0:16]
ball = (x - 7.5) ** 2 + (y - 7.5) ** 2 + ((z - 1.5) * 4) ** 2 < 36
for k in range(4):
    grey = np.where(ball[k], 200, 0).astype(np.uint8)
    with open('%s/g%d.pgm' % (folder, k), 'wb') as f:
        f.write(b'P5 16 16 255\n' + grey.tobytes())
    subprocess.check_call(['cjpeg', '-grayscale', '-quality', '100', '-outfile', '%s/j%d.jpg' % (folder, k),
                           '%s/g%d.pgm' % (folder, k)])
    words = np.where(ball[k], 1200, 100).astype('<u2')
    words.tofile('%s/t%d.raw' % (folder, k))
    subprocess.check_call(['raw2tiff', '-w', '16', '-l', '16', '-d', 'short', '-b', '1', '-p', 'minisblack',
                           '%s/t%d.raw' % (folder, k), '%s/t%d.tif' % (folder, k)])
)";

// A project of the stack as the program wrote it before: one surface named after its iso value, a window, the
// stack's files, and, with the mark, the section that says its values are those read now.
std::string StackProject(const std::string& images, int iso, int width, int level, bool marked)
{
    const std::string isoText = std::to_string(iso);
    return "Version 1\r\nQuorvalen Quillomere (TM)\r\n\r\n[Surface Information]\r\nNumberOfSurfaces: 1\r\n0: " +
           isoText + " \"" + isoText + "\" 200 200 200\r\n\r\n[Image Stack]\r\nUnits: mm\r\nSpacing: 1 1 4\r\n"
           "NumberOfFiles: 4\r\nFiles: " + images + "\r\n\r\n" + (marked ? "[Stack Values]\r\nValues: 2\r\n\r\n" : "") +
           "[Contrast and Brightness]\r\nWidth: " + std::to_string(width) + "\r\nLevel: " + std::to_string(level) +
           "\r\n\r\n";
}

}  // namespace

TEST_F(ScanLoading, AProjectSavedBeforeItsStacksValuesChangedReopensShowingWhatItShowed)
{
    folder.Write("stacks.py", kStackWriter);
    const std::string made = "/usr/bin/python3 '" + folder.File("stacks.py") + "' '" + folder.Path().string() +
                             "' > /dev/null 2> '" + folder.File("err.txt") + "'";
    if (std::system("/usr/bin/python3 -c 'import numpy' > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-numpy is not installed";
    ASSERT_EQ(std::system(made.c_str()), 0) << folder.Read("err.txt");
    const std::string jpegs = "\"j0.jpg\" \"j1.jpg\" \"j2.jpg\" \"j3.jpg\" ";
    const std::string tiffs = "\"t0.tif\" \"t1.tif\" \"t2.tif\" \"t3.tif\" ";
    // The program's own signed TIFF slices of the same ball, whose values no reader changed.
    for (int k = 0; k < 4; ++k) {
        Array3DLarge<short> words;
        ASSERT_TRUE(words.Allocate(16, 16, 1));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const double dx = x - 7.5, dy = y - 7.5, dz = (k - 1.5) * 4;
                words.GetSlice(0).GetRow(y)[x] = short(dx * dx + dy * dy + dz * dz < 36 ? 1200 : 100);
            }
        ASSERT_TRUE(Tessarin::Tools::SaveGrayScaleTiff(FilePath(folder.File("o" + std::to_string(k) + ".tif")), words,
                                                       nullptr)
                        .IsTrue());
    }
    const std::string own = "\"o0.tif\" \"o1.tif\" \"o2.tif\" \"o3.tif\" ";
    const struct {
        const char* name;
        std::string project;
        int iso, width, level;
        bool told;
    } cases[] = {
        // JPEG stacks read 16 times their grey: the surface at 1600 is the one at 100 now.
        {"old JPEG", StackProject(jpegs, 1600, 4080, 2040, false), 100, 255, 128, true},
        // Another program's unsigned TIFF read 32768 below its values.
        {"old TIFF", StackProject(tiffs, 650 - 32768, 1100, 650 - 32768, false), 650, 1100, 650, true},
        {"TIFF saved now", StackProject(tiffs, 650, 1100, 650, true), 650, 1100, 650, false},
        {"JPEG saved now", StackProject(jpegs, 100, 255, 128, true), 100, 255, 128, false},
        {"own TIFF saved before", StackProject(own, 650, 1100, 650, false), 650, 1100, 650, false},
    };
    namespace Window = SelectionSet_DicomWindowWidthLevelBehavior;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("specimen.qlmr", c.project);
        const uint64_t notices = GetLoadNoticeCount();
        ASSERT_TRUE(LoadFiles({"specimen.qlmr"}));
        ASSERT_EQ(scan.GetNumberOfSurfaces(), 1);
        const Scan::Surface& surface = scan.GetSurfaces().begin()->second;
        EXPECT_EQ(surface.GetIsoValue(), c.iso);
        EXPECT_EQ(surface.name, std::to_string(c.iso));
        EXPECT_GT(surface.GetNumberOfTriangles(), 0) << "the saved surface comes up empty";
        EXPECT_EQ(workflow.Selected(Window::WindowWidth()), c.width);
        EXPECT_EQ(workflow.Selected(Window::WindowLevel()), c.level);
        EXPECT_EQ(GetLoadNoticeCount() - notices, c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_NE(LastBox().find("its surfaces' iso values and its window were converted"), std::string::npos)
                << LastBox();
        }
    }

    // Saved again, the converted project carries the mark and opens as it was saved, with nothing to tell.
    folder.Write("specimen.qlmr", cases[0].project);
    ASSERT_TRUE(LoadFiles({"specimen.qlmr"}));
    ASSERT_TRUE(scan.SaveProjectFile(&workflow));
    EXPECT_TRUE(OrbelleFile::HasCurrentStackValues(FilePath(folder.File("specimen.qlmr"))));
    const uint64_t notices = GetLoadNoticeCount();
    ASSERT_TRUE(LoadFiles({"specimen.qlmr"}));
    EXPECT_EQ(scan.GetSurfaces().begin()->second.GetIsoValue(), 100);
    EXPECT_EQ(workflow.Selected(Window::WindowWidth()), 255);
    EXPECT_EQ(GetLoadNoticeCount(), notices);
}
