// The "Export" tab's four operations on the data source: which filter the dialogs offer first, which file and
// format each one stores or writes, and what the user is told.
#include "Support/ExportChecks.h"
#include "Support/SourceTestWorkflow.h"

#include "Landmark/SinglePoint.h"
#include "OrbelleSource/OrbelleSource.h"
#include "Scan/Scan.h"

#include "Platform/Testing.h"
#include "Tools/NullProgressManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using LumivaneTest::SourceTestWorkflow;
using LumivaneTest::SpecimenFiles;
using Tessarin::Tools::FilePath;
namespace Testing = Platform::Testing;

namespace {

// The label of the dialog's first filter.
std::string FirstFilter()
{
    // The filter holds NUL characters inside the string, so its label ends at the first one. With
    // no NUL at all, find gives npos and substr returns the whole text.
    const std::string filter = Testing::LastFileDialog().filter;
    return filter.substr(0, filter.find('\0'));
}

// Googletest builds a new fixture for each test, so selections, stored export paths and the output
// folder never carry over. The queued dialog answers are reached through free functions rather
// than a member, so the constructor and destructor have to clear them.
class SourceExports : public ::testing::Test {
protected:
    SourceExports()
    {
        Testing::ClearAnswers();
        workflow.Select(SelectionSet_ViewOptions::PreferredLengthUnits(), 2, false).IsTrue();
    }
    // Some tests end with answers still queued, because they check that no dialog opened. Without
    // this a leftover answer would still be in the queue after the test.
    ~SourceExports() override { Testing::ClearAnswers(); }

    // A CT scan with one single point, selected.
    void OpenCtWithPoint()
    {
        // A failing ASSERT in this helper ends the helper and not the test that called it, so a
        // test goes on to its own checks after a failed set-up.
        ASSERT_EQ(workflow.OpenSpecimen(source, files.DicomSeries(3)), 0);
        ASSERT_TRUE(workflow.WithSelectedScan(source, [](Scan& scan) {
            OrbelleLandmarkManager* manager = scan.GetOrbelleLandmarkManager();
            SinglePoint point;
            // The landmark has to be added to the manager first, because the id that gives is what
            // the point keeps as its mark 0.
            point.SetMark(0, LumivaneTest::AddLandmarkAt(*manager, 1.5f, 2.0f, -3.0f));
            manager->AddPrimitive(point);
        }));
    }

    // Runs the step with the file answer queued and no answer for message boxes, which then tell standard error
    // what they show; that text.
    std::string Run(const std::vector<std::string>& answer, const std::function<void()>& step)
    {
        // An empty list stands for a cancelled dialog, so Run({}, step) cancels and Run({path},
        // step) picks that one file. One answer is queued for each call. A step that opens no
        // dialog leaves its answer behind in the queue.
        if (answer.empty())
            Testing::QueueCancelAnswer();
        else
            Testing::QueueFileAnswer(answer);
        // Only the step itself is captured. Googletest allows one capture of standard error at a
        // time, so a step must not call Run again.
        testing::internal::CaptureStderr();
        step();
        return testing::internal::GetCapturedStderr();
    }

    bool ExportLandmarks() { return source.ExportLandmarks(workflow, progress); }
    bool ExportSurface() { return source.ExportSurface(workflow, progress); }
    FilePath& LandmarkPath()
    {
        // The pointer is set only inside the callback, so a scan has to be selected before this is
        // called. The reference leads to the scan's own stored path: assigning to it sets up what
        // the next dialog starts from, and reading it shows what an export stored.
        FilePath* path = nullptr;
        workflow.WithSelectedScan(source, [&](Scan& scan) { path = &scan.GetLandmarkExportPath(); });
        return *path;
    }
    FilePath& SurfacePath()
    {
        // Works like LandmarkPath, with the same need for a selected scan, on the separate path
        // kept for surfaces.
        FilePath* path = nullptr;
        workflow.WithSelectedScan(source, [&](Scan& scan) { path = &scan.GetSurfaceExportPath(); });
        return *path;
    }
    int Selected(const Tessarin::Type::SelectionSet& set) { return workflow.GetSelection(set); }

    // Members are destroyed in reverse order, so the source goes before the workflow it was used
    // with.
    SourceTestWorkflow workflow;
    OrbelleSource source;
    SpecimenFiles files;
    // Kept apart from the specimen files, so a test can prove that nothing was exported by finding
    // this folder empty.
    LumivaneTest::TempFolder out;
    Tessarin::Tools::ProgressManager& progress = Tessarin::Tools::NullProgressManager::GetInstance();
};

}  // namespace

// The selected format is 2 throughout while the file names ask for others, so each check tells
// apart what the extension decides and what the selection decides.
TEST_F(SourceExports, TheLandmarkExportWritesTheFormatOfTheExtensionAndKeepsTheSelectedOne)
{
    OpenCtWithPoint();
    workflow.Select(SelectionSet_Scan::LandmarkExportFormat(), 2, false).IsTrue();

    std::string specimenFolder;
    workflow.WithSelectedScan(source,
                              [&](Scan& scan) { specimenFolder = scan.GetProjectPath().GetFolder().GetFullPath(); });
    // Guards the folder comparison below, which two empty strings would also satisfy.
    ASSERT_FALSE(specimenFolder.empty());
    bool written = false;
    // The extension is in capitals and belongs to format 1, while format 2 is selected. The text
    // written must follow the extension, whatever its case.
    std::string told = Run({out.File("specimen.TXT")}, [&] { written = ExportLandmarks(); });
    EXPECT_TRUE(written);
    EXPECT_EQ(FirstFilter(), "NTSYS (*.nts)") << "the selected format's filter first";
    EXPECT_EQ(Testing::LastFileDialog().name, "") << "no name to start from";
    EXPECT_EQ(Testing::LastFileDialog().initialDir, specimenFolder) << "the first export starts in the specimen's folder";
    const std::vector<std::string> lines = LumivaneTest::SplitCrLf(out.Read("specimen.TXT"));
    // Needed before begin() + 8 is formed. The ninth line must exist but its text is not compared:
    // the eight before it already show one individual, three dimensions and one landmark.
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 8),
              (std::vector<std::string>{"[individuals]", "1", "[dimensions]", "3", "[landmarks]", "1", "[rawpoints]",
                                        "'#1"}));
    EXPECT_EQ(Selected(SelectionSet_Scan::LandmarkExportFormat()), 2) << "the export never selects a format";
    EXPECT_EQ(LumivaneTest::CountOccurrences(told, OrbelleSource::kExportCompletedText), 1u) << told;
    EXPECT_EQ(LandmarkPath().GetFullPath(), out.File("specimen.TXT"));

    // An extension the table lacks is written in the selected format; ".pts" is recognised by the export.
    const struct {
        const char* name;
        const char* firstLine;
    } rows[] = {{"specimen.dat", "\" Raw Points [mm]"}, {"specimen.pts", "Version 1.0"}};
    // The path stored by one export is the start of the next, so the order matters: the first row
    // starts from specimen.TXT, the second from specimen.dat. All lie in one folder, which is why
    // a single expected folder serves both rows.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        told = Run({out.File(row.name)}, [&] { written = ExportLandmarks(); });
        EXPECT_TRUE(written);
        EXPECT_EQ(Testing::LastFileDialog().name, "");
        EXPECT_EQ(Testing::LastFileDialog().initialDir, FilePath(out.File("specimen.TXT")).GetFolder().GetFullPath())
            << "a later export starts in the folder of the last one";
        // The first line is enough to tell the formats apart. "specimen.dat" falls back to the
        // selected format 2, and "specimen.pts" gets its own format although 2 is still selected.
        EXPECT_EQ(LumivaneTest::SplitCrLf(out.Read(row.name)).front(), row.firstLine);
        EXPECT_EQ(LumivaneTest::CountOccurrences(told, OrbelleSource::kExportCompletedText), 1u) << told;
    }
    EXPECT_EQ(Selected(SelectionSet_Scan::LandmarkExportFormat()), 2);
}

// Each dialog is checked from two sides: its first filter comes from the path stored before the
// call, and the selected format afterwards comes from the file answered in it.
TEST_F(SourceExports, TheBrowseDialogsStartFromTheLastFileAndSelectTheChosenFormat)
{
    OpenCtWithPoint();
    // Stands in for an earlier export. The dialog must split this path into the name "a.nts" and
    // its folder, and move the filter for .nts to the front.
    LandmarkPath() = FilePath(out.File("a.nts"));
    Run({out.File("b.pts")}, [&] { source.BrowseLandmarkExportFilename(&workflow); });
    EXPECT_EQ(FirstFilter(), "NTSYSpc (*.nts)");
    EXPECT_EQ(Testing::LastFileDialog().name, "a.nts");
    EXPECT_EQ(Testing::LastFileDialog().initialDir, out.Text());
    EXPECT_EQ(Testing::LastFileDialog().filter.find("IDAV"), std::string::npos) << "the browse list has no IDAV";
    EXPECT_EQ(LandmarkPath().GetFullPath(), out.File("b.pts"));
    // The extension .pts matches no entry of the browse list, so the selection becomes 0, while
    // the path is stored as chosen.
    EXPECT_EQ(Selected(SelectionSet_Scan::LandmarkExportFormat()), 0) << "no format of the browse list";

    // The last file's extension decides the first filter, and the chosen file's the format, in any case.
    Run({out.File("c.TxT")}, [&] { source.BrowseLandmarkExportFilename(&workflow); });
    EXPECT_EQ(FirstFilter(), "Comma Separated Values, Excel Files (*.csv)") << "after b.pts the list as built";
    EXPECT_EQ(Selected(SelectionSet_Scan::LandmarkExportFormat()), 1);
    Run({out.File("d.nts")}, [&] { source.BrowseLandmarkExportFilename(&workflow); });
    // The file before this one was c.TxT, so the .txt filter leads, even though the answer given
    // in this dialog is a .nts file.
    EXPECT_EQ(FirstFilter(), "Morhpologika (*.txt)");
    EXPECT_EQ(Selected(SelectionSet_Scan::LandmarkExportFormat()), 2);

    // The surface dialog keeps the same rule with its own list: mesh.stl puts STL first, the
    // answer mesh.obj selects 1 and leads the next dialog, and the answer mesh.ply selects 0.
    SurfacePath() = FilePath(out.File("mesh.stl"));
    Run({out.File("mesh.obj")}, [&] { source.BrowseSurfaceExportFilename(&workflow); });
    EXPECT_EQ(FirstFilter(), "STL Files (*.stl)");
    EXPECT_EQ(SurfacePath().GetFullPath(), out.File("mesh.obj"));
    EXPECT_EQ(Selected(SelectionSet_Scan::SurfaceExportFormat()), 1);
    Run({out.File("mesh.ply")}, [&] { source.BrowseSurfaceExportFilename(&workflow); });
    EXPECT_EQ(FirstFilter(), "OBJ Files (*.obj)");
    EXPECT_EQ(Selected(SelectionSet_Scan::SurfaceExportFormat()), 0);
}

TEST_F(SourceExports, ACancelKeepsPathAndFormatAndShowsNothing)
{
    OpenCtWithPoint();
    LandmarkPath() = FilePath(out.File("a.nts"));
    SurfacePath() = FilePath(out.File("mesh.stl"));
    // Formats 3 and 2 are set, and both paths filled, so that a reset to 0 or to an empty path
    // would show.
    workflow.Select(SelectionSet_Scan::LandmarkExportFormat(), 3, false).IsTrue();
    workflow.Select(SelectionSet_Scan::SurfaceExportFormat(), 2, false).IsTrue();
    // The two browse calls give no result, so their wrappers return false to fit the same check as
    // the two exports.
    const std::vector<std::function<bool()>> steps = {
        [&] {
            source.BrowseLandmarkExportFilename(&workflow);
            return false;
        },
        [&] {
            source.BrowseSurfaceExportFilename(&workflow);
            return false;
        },
        [&] { return ExportLandmarks(); },
        [&] { return ExportSurface(); },
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        // Starts as true, so the false expected below can only come from the step.
        bool result = true;
        const std::string told = Run({}, [&] { result = steps[i](); });
        EXPECT_FALSE(result);
        // Only the message box marker is looked for, since the captured text may hold other
        // output. All four steps run on the same state without a reset, so the checks on both
        // paths and both formats also catch a step that changes the other kind's values.
        EXPECT_EQ(told.find("Message box"), std::string::npos) << told;
        EXPECT_EQ(LandmarkPath().GetFullPath(), out.File("a.nts"));
        EXPECT_EQ(SurfacePath().GetFullPath(), out.File("mesh.stl"));
        EXPECT_EQ(Selected(SelectionSet_Scan::LandmarkExportFormat()), 3);
        EXPECT_EQ(Selected(SelectionSet_Scan::SurfaceExportFormat()), 2);
    }
    EXPECT_TRUE(std::filesystem::is_empty(out.Path()));
}

TEST_F(SourceExports, WithoutAScanNothingIsAsked)
{
    // The queued answer works as a detector: a dialog that opened would use it up and the count at
    // the end would be 0 instead of 1.
    Testing::QueueCancelAnswer();
    EXPECT_FALSE(ExportLandmarks());
    EXPECT_FALSE(ExportSurface());
    source.BrowseLandmarkExportFilename(&workflow);
    source.BrowseSurfaceExportFilename(&workflow);
    EXPECT_EQ(Testing::QueuedAnswerCount(), 1u) << "no dialog took the answer";
}

TEST_F(SourceExports, AFailedWriteIsToldOnceAndTheChosenPathStays)
{
    ASSERT_EQ(workflow.OpenSpecimen(source, files.MeshFile("box.stl", 20, 10, 5)), 0);
    // A folder where no file can be made, by any user.
    const std::string unwritable = "/proc/bone.ply";
    bool written = true;
    const std::string told = Run({unwritable}, [&] { written = ExportSurface(); });
    EXPECT_FALSE(written);
    EXPECT_EQ(LumivaneTest::CountOccurrences(told, OrbelleSource::kExportFailedText), 1u) << told;
    // Counting every message box as well as the failure text rules out a second message, such as
    // the completed one, after the failure.
    EXPECT_EQ(LumivaneTest::CountOccurrences(told, "Message box"), 1u) << told;
    // The path is stored even though the write failed, so it records the user's choice and not a
    // file known to exist.
    EXPECT_EQ(SurfacePath().GetFullPath(), unwritable);
    EXPECT_FALSE(std::filesystem::exists(unwritable));
}

TEST_F(SourceExports, NothingToExportIsToldWithNoDialogAndNoFile)
{
    // A CT with no landmark, whose selected surface is then one that is not there; a mesh file that could not be
    // read, whose one surface has no triangle.
    ASSERT_EQ(workflow.OpenSpecimen(source, files.DicomSeries(3)), 0);
    // The missing landmarks must be noticed before the dialog, whichever of the formats 0 to 3 is
    // selected. The answers queued here are never taken and pile up until the destructor drops
    // them.
    for (int format = 0; format < 4; ++format) {
        SCOPED_TRACE(format);
        workflow.Select(SelectionSet_Scan::LandmarkExportFormat(), format, false).IsTrue();
        bool written = true;
        const std::string told = Run({out.File("points.csv")}, [&] { written = ExportLandmarks(); });
        EXPECT_FALSE(written);
        EXPECT_EQ(LumivaneTest::CountOccurrences(told, OrbelleSource::kNoLandmarksToExportText), 1u) << told;
        EXPECT_EQ(LumivaneTest::CountOccurrences(told, "Message box"), 1u) << told;
        EXPECT_EQ(told.find("file dialog"), std::string::npos) << "no file was asked for";
    }
    workflow.Select(SelectionSet_Scan::SelectedSurface(), 99, false).IsTrue();
    std::string told = Run({out.File("bone.ply")}, [&] { EXPECT_FALSE(ExportSurface()); });
    EXPECT_EQ(LumivaneTest::CountOccurrences(told, OrbelleSource::kNoSurfaceToExportText), 1u) << told;

    // The header promises three vertices and the data holds one number, so opening reports -1. The
    // scan is still there afterwards with one surface, which is the case wanted here: a surface
    // that exists but has nothing in it, unlike index 99 above.
    files.folder.Write("broken.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nend_header\n0\n");
    ASSERT_EQ(workflow.OpenSpecimen(source, files.SeriesOf({"broken.ply"})), -1);
    workflow.Select(SelectionSet_Scan::SelectedSurface(), 0, true).IsTrue();
    for (int format = 0; format < 3; ++format) {
        SCOPED_TRACE(format);
        workflow.Select(SelectionSet_Scan::SurfaceExportFormat(), format, false).IsTrue();
        told = Run({out.File("empty.ply")}, [&] { EXPECT_FALSE(ExportSurface()); });
        EXPECT_EQ(LumivaneTest::CountOccurrences(told, OrbelleSource::kNoSurfaceToExportText), 1u) << told;
        EXPECT_EQ(told.find("file dialog"), std::string::npos) << "no file was asked for";
        // Calls the scan directly, past the data source's own message, to show that the scan too
        // refuses an empty surface and leaves no file. The ASSERT inside ends only the callback.
        EXPECT_TRUE(workflow.WithSelectedScan(source, [&](Scan& scan) {
            ASSERT_EQ(scan.GetNumberOfSurfaces(), 1);
            EXPECT_FALSE(scan.ExportSurface(workflow, FilePath(out.File("direct.ply")), format, nullptr));
        }));
    }
    // Covers each refused export above at once. The broken mesh was written to the specimen
    // folder, so it does not count here.
    EXPECT_TRUE(std::filesystem::is_empty(out.Path()));
}

TEST_F(SourceExports, TheSurfaceIsWrittenInTheScansOwnCoordinates)
{
    ASSERT_EQ(workflow.OpenSpecimen(source, files.MeshFile("box.stl", 20, 10, 5)), 0);
    // Displayed in centimetres, the mesh still goes out as it was read.
    workflow.Select(SelectionSet_ViewOptions::PreferredLengthUnits(), 3, false).IsTrue();
    bool written = false;
    const std::string told = Run({out.File("box.obj")}, [&] { written = ExportSurface(); });
    ASSERT_TRUE(written) << told;
    std::istringstream obj(out.Read("box.obj"));
    std::vector<std::vector<float>> vertices;
    for (std::string line; std::getline(obj, line);) {
        std::istringstream words(line);
        std::string kind;
        float x = 0, y = 0, z = 0;
        // Faces and normals may also read as a word and three numbers, for example "f 1 2 3", so
        // the word itself must be "v". Lines with fewer numbers fail the reading and are skipped.
        if (words >> kind >> x >> y >> z && kind == "v")
            vertices.push_back({x, y, z});
    }
    // Exact comparison works because these whole numbers have exact float values. Any scaling by
    // the display unit would change the 20, and a different vertex order would fail too.
    EXPECT_EQ(vertices, (std::vector<std::vector<float>>{{0, 0, 0}, {20, 10, 0}, {0, 10, 5}}));
    EXPECT_EQ(Selected(SelectionSet_Scan::SurfaceExportFormat()), 0) << "written as OBJ, still PLY selected";
}
