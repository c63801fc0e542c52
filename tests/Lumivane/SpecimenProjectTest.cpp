// A CT specimen opened from the local DICOM database, edited and saved, then opened again: what its project file
// brings back, what a damaged project file leaves, and saves killed at any moment.
#include "Support/CtSpecimenDatabase.h"
#include "Support/SourceTestWorkflow.h"
#include "TempFolder.h"
#include "WaitUntil.h"

#include "Landmark/Curve.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/ScanLandmark.h"
#include "Landmark/SinglePoint.h"
#include "Landmark/TypedLandmarkQueries.h"
#include "OrbelleFile.h"
#include "OrbelleSource.h"
#include "Scan/Scan.h"

#include "Corlune/LandmarkIdentifiers.h"
#include "Corlune/LengthPrimitive.h"
#include "Medical/WindowWidthLevel.h"
#include "Platform/Testing.h"
#include "Tools/NullProgressManager.h"
#include "UI/CommonDialogs.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using Tessarin::Tools::FilePath;
using Tessarin::Tools::NullProgressManager;
namespace WindowSets = SelectionSet_DicomWindowWidthLevelBehavior;

namespace {

using SpecimenWorkflow = LumivaneTest::WithPatientBrowser<LumivaneTest::SourceTestWorkflow>;

// Binary mode keeps the bytes as they are, which the comparison with the damaged text needs. A
// file that cannot be opened gives an empty string, since the iterator of a failed stream equals
// the end iterator at once.
std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What one opened specimen holds, read under the scans-map lock.
struct SpecimenContents {
    size_t landmarks = 0;
    size_t points = 0;
    size_t curves = 0;
    size_t lengths = 0;
    // In the order in which the scan lists its surfaces, so a position here tells which surface
    // came first.
    std::vector<int32_t> isoValues;
    int64_t voxels = 0;
    std::string projectPath;
};

// Copies everything out as plain values, so two snapshots can be compared after the lock is
// released or another scan is selected. The check is an EXPECT because an ASSERT returns without a
// value and would not compile here; after a failure the caller still gets what was filled in.
SpecimenContents ContentsOf(SpecimenWorkflow& workflow, OrbelleSource& source)
{
    SpecimenContents contents;
    EXPECT_TRUE(workflow.WithSelectedScan(source, [&](Scan& scan) {
        const OrbelleLandmarkManager& manager = *scan.GetOrbelleLandmarkManager();
        // The pointers refer to objects of the manager and stay inside the callback; only the
        // sizes leave it.
        std::vector<const ScanLandmark*> landmarks;
        TypedLandmarkQueries::GetLandmarks(manager, landmarks, 0);
        contents.landmarks = landmarks.size();
        std::vector<const SinglePoint*> points;
        TypedLandmarkQueries::GetPrimitives(manager, points, ClassID_SinglePoint());
        contents.points = points.size();
        std::vector<const Curve*> curves;
        TypedLandmarkQueries::GetPrimitives(manager, curves, ClassID_Curve());
        contents.curves = curves.size();
        std::vector<const Tessarin::Corlune::LengthPrimitive*> lengths;
        TypedLandmarkQueries::GetPrimitives(manager, lengths, Tessarin::Corlune::ClassID_LengthPrimitive());
        contents.lengths = lengths.size();
        for (const auto& [id, surface] : scan.GetSurfaces())
            contents.isoValues.push_back(surface.GetIsoValue());
        contents.voxels = scan.GetHistogram().GetCount();
        contents.projectPath = scan.GetProjectPath().GetFullPath();
    }));
    return contents;
}

class SpecimenProjectFixture : public ::testing::Test {
public:
    // The two specimens are written before the database starts its scan of the root.
    static std::string WriteSpecimens(const LumivaneTest::TempFolder& root)
    {
        LumivaneTest::WriteCtSeries(root.File("ct"), "DOE^JOHN", "7");
        LumivaneTest::WriteCtSeries(root.File("other"), "ROE^JANE", "3");
        return root.Text();
    }

    // A fatal failure in SetUp makes gtest skip the test body, so no test opens a specimen before
    // the scan has ended.
    void SetUp() override { ASSERT_TRUE(specimens.Scanned()); }

    bool Open(SpecimenWorkflow& into, OrbelleSource& source, const std::string& patient)
    {
        // The patient is looked up by name because the list follows the order in which the scan
        // met the folders. Study 0 and series 0 suffice, as each patient is written with one of
        // each.
        into.Choose(specimens.PatientItem(patient), 0, 0);
        return source.LoadStudy(&into, specimens.database, NullProgressManager::GetInstance());
    }

    // The first specimen with three landmarks, a point, a curve and a length, a second surface at 500 extracted
    // as the user does, and a window of 400 / 40; saved.
    void MakeProject()
    {
        // A failed ASSERT leaves MakeProject but not the calling test, so the tests check what
        // they take from saved before they build on it.
        ASSERT_TRUE(Open(workflow, source, "DOE"));
        ASSERT_TRUE(workflow.WithSelectedScan(source, [](Scan& scan) {
            OrbelleLandmarkManager& manager = *scan.GetOrbelleLandmarkManager();
            // Identifiers of the landmarks at (0, 2, 3), (1, 2, 3) and (2, 2, 3). The point uses
            // the first, the curve all three in order, and the length the first and the last.
            std::vector<int32_t> marks;
            for (int i = 0; i < 3; ++i)
                marks.push_back(LumivaneTest::AddLandmarkAt(manager, float(i), 2, 3));
            SinglePoint point;
            point.SetMark(0, marks[0]);
            manager.AddPrimitive(point);
            Curve curve;
            for (int32_t mark : marks)
                curve.AppendMark(mark);
            manager.AddPrimitive(curve);
            Tessarin::Corlune::LengthPrimitive length;
            length.SetMarks(marks[0], marks[2]);
            manager.AddPrimitive(length);
            // The extraction after this callback takes its iso value from here, which is why 500
            // is expected as the second entry of isoValues.
            scan.SetIsoHoverValue(500);
        }));
        source.ExtractIsosurface(&workflow, NullProgressManager::GetInstance(), false, nullptr);
        // The window is chosen before the save so that the project file carries it.
        workflow.Select(WindowSets::WindowWidth(), 400, false).IsTrue();
        workflow.Select(WindowSets::WindowLevel(), 40, false).IsTrue();
        ASSERT_TRUE(source.Save(&workflow, NullProgressManager::GetInstance()));
        saved = ContentsOf(workflow, source);
    }

    // Members are built in this order and destroyed in reverse: the folder must exist before the
    // database's initializer writes the specimens into it, and it outlives the database, the
    // workflow and the source that use its files.
    LumivaneTest::TempFolder root;
    LumivaneTest::CtSpecimenDatabase specimens{WriteSpecimens(root)};
    SpecimenWorkflow workflow;
    OrbelleSource source;
    SpecimenContents saved;
};

TEST_F(SpecimenProjectFixture, ASavedSpecimenComesBackWithItsProject)
{
    MakeProject();
    ASSERT_EQ(saved.voxels, int64_t(LumivaneTest::kCtColumns) * LumivaneTest::kCtRows * LumivaneTest::kCtSlices);
    // Fatal, because the next check indexes the second element.
    ASSERT_EQ(saved.isoValues.size(), 2u) << "the default surface and the user's";
    EXPECT_EQ(saved.isoValues[1], 500);
    EXPECT_EQ(std::filesystem::path(saved.projectPath).parent_path(), std::filesystem::path(root.File("ct")));

    // A fresh workflow and source, so whatever the checks below find was loaded from disk and not
    // left over from the session that saved it.
    SpecimenWorkflow again;
    OrbelleSource reopened;
    // Chosen before the load, which applies the display units to the length and so brings about
    // the modified state checked at the end.
    again.Select(SelectionSet_ViewOptions::PreferredLengthUnits(), 1, false).IsTrue();
    ASSERT_TRUE(Open(again, reopened, "DOE"));

    const SpecimenContents back = ContentsOf(again, reopened);
    EXPECT_EQ(back.landmarks, saved.landmarks);
    EXPECT_EQ(back.points, 1u);
    EXPECT_EQ(back.curves, 1u);
    EXPECT_EQ(back.lengths, 1u);
    EXPECT_EQ(back.isoValues, saved.isoValues) << "each surface extracted again at its iso value";
    EXPECT_EQ(back.projectPath, saved.projectPath);
    EXPECT_EQ(again.GetSelection(SelectionSet_Scan::SelectedSurface()), 0) << "the first surface is selected";
    // This workflow never chose a window itself, so 400 and 40 can only have come with the load.
    EXPECT_EQ(again.GetSelection(WindowSets::WindowWidth()), 400);
    EXPECT_EQ(again.GetSelection(WindowSets::WindowLevel()), 40);
    EXPECT_FALSE(reopened.GetScript()->CanUndo());
    // The load applied the display units to the length, whose theme that marks modified.
    EXPECT_TRUE(reopened.IsSelectedScanDirty(again));
}

TEST_F(SpecimenProjectFixture, ADamagedProjectOpensWithWhatCameBeforeTheDamage)
{
    MakeProject();
    const std::string whole = ReadWholeFile(saved.projectPath);
    const size_t curves = whole.find("[Curves]");
    ASSERT_NE(curves, std::string::npos);
    // Searching from the section header skips entries with the same number in earlier sections.
    const size_t entry = whole.find("0: ", curves);
    ASSERT_NE(entry, std::string::npos);
    // The mark "0: " takes three characters, so adding 4 keeps one character of the entry's value:
    // the header stays whole and the text stops inside the first curve.
    const std::string damaged = whole.substr(0, entry + 4);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before anything opens it.
    std::ofstream(saved.projectPath, std::ios::binary | std::ios::trunc) << damaged;

    // The other specimen is opened first and given an unsaved landmark, to show that a failed
    // project read in the second load leaves a scan already open in the same source as it was.
    SpecimenWorkflow later;
    OrbelleSource opened;
    ASSERT_TRUE(Open(later, opened, "ROE"));
    ASSERT_TRUE(later.WithSelectedScan(opened, [](Scan& scan) {
        LumivaneTest::AddLandmarkAt(*scan.GetOrbelleLandmarkManager(), 1, 1, 1);
    }));
    const SpecimenContents other = ContentsOf(later, opened);

    // Leftover answers are dropped first, so a count of 0 after the load means that the one answer
    // queued here was used.
    Platform::Testing::ClearAnswers();
    Platform::Testing::QueueButtonAnswer(Tessarin::UI::kButtonOk);
    ASSERT_TRUE(Open(later, opened, "DOE"));

    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 0u) << "one message box";
    EXPECT_EQ(Platform::Testing::LastMessageBox().text, "Error while reading section: [Curves]");
    EXPECT_TRUE(opened.HasVolume(later));
    const SpecimenContents back = ContentsOf(later, opened);
    EXPECT_EQ(back.voxels, saved.voxels);
    EXPECT_EQ(back.landmarks, saved.landmarks);
    EXPECT_EQ(back.points, 1u) << "read before the damage";
    EXPECT_EQ(back.lengths, 0u) << "after the damage";
    EXPECT_EQ(ReadWholeFile(saved.projectPath), damaged) << "nothing is written until the user saves";

    // Both specimens are now in one source, and the one opened first is at index 0.
    ASSERT_EQ(opened.GetNumberOfScans(), 2);
    later.SelectScan(0);
    const SpecimenContents untouched = ContentsOf(later, opened);
    EXPECT_EQ(untouched.landmarks, other.landmarks);
    EXPECT_EQ(untouched.projectPath, other.projectPath);
    EXPECT_TRUE(opened.IsSelectedScanDirty(later)) << "its unsaved landmark stays";
}

// ---- Saves killed at any moment ----

constexpr const char* kSaveChildRoot = "LUMIVANE_SPECIMEN_SAVE_CHILD";
// The first number after the three standard descriptors. Parent and child share this constant: the
// spawn puts the pipe's write end there and the child writes to it.
constexpr int kSaveChildReport = 3;
constexpr size_t kSaveChildLandmarks = 300;

// The child: opens the first specimen under the root it is given, and moves a landmark and saves, again and again,
// one byte to the report descriptor after each save, until it is killed. Runs only when started by the test below.
TEST(SpecimenSaveChild, MovesALandmarkAndSavesUntilKilled)
{
    const char* rootText = std::getenv(kSaveChildRoot);
    // In an ordinary run of all tests the variable is not set, and the skip keeps the endless loop
    // below from starting.
    if (rootText == nullptr)
        GTEST_SKIP() << "started only by SpecimenSaveCrashSafety.AKilledSaveLeavesAProjectThatOpens";
    LumivaneTest::CtSpecimenDatabase specimens(rootText);
    ASSERT_TRUE(specimens.Scanned());
    SpecimenWorkflow workflow;
    OrbelleSource source;
    workflow.Choose(0, 0, 0);
    ASSERT_TRUE(source.LoadStudy(&workflow, specimens.database, NullProgressManager::GetInstance()));
    // No end condition: the loop ends by the kill or by a failed assertion.
    for (int i = 0;; ++i) {
        ASSERT_TRUE(workflow.WithSelectedScan(source, [&](Scan& scan) {
            OrbelleLandmarkManager& manager = *scan.GetOrbelleLandmarkManager();
            std::vector<const ScanLandmark*> landmarks;
            TypedLandmarkQueries::GetLandmarks(manager, landmarks, 0);
            ASSERT_FALSE(landmarks.empty());
            // Successive rounds always give a different position, so each save has a change to
            // write: round 0 gives (0, 0, 1), round 1 gives (1, 1, 1) and round 17 gives (0, 2,
            // 1).
            manager.SetPosition3D(landmarks.front()->GetIdentifier(),
                                  Tessarin::Tools::Point3D<float>(float(i % 17), float(i % 5), 1));
        }));
        ASSERT_TRUE(source.Save(&workflow, NullProgressManager::GetInstance()));
        // Sent only after Save has returned, so each byte the parent reads stands for one finished
        // save.
        ASSERT_EQ(write(kSaveChildReport, "s", 1), 1);
    }
}

// Starts the child with the root; its report descriptor is the read end answered.
pid_t StartSaveChild(const std::string& root, int& report)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.emplace_back(*entry);
    environment.push_back(std::string(kSaveChildRoot) + "=" + root);
    // Pointers are taken only once all strings are in place: a later push_back could move the
    // strings and leave the pointers dangling.
    std::vector<char*> envp;
    for (std::string& text : environment)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    // On Linux this path names the running test program, so the child is the same binary with a
    // filter that leaves only the child test.
    std::string program = "/proc/self/exe", filter = "--gtest_filter=SpecimenSaveChild.*";
    char* argv[] = {program.data(), filter.data(), nullptr};
    int pipes[2];
    if (pipe(pipes) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The read end is closed first: when the pipe's read end has the report descriptor's number, closing it after
    // the dup2 would close the report itself.
    posix_spawn_file_actions_addclose(&actions, pipes[0]);
    posix_spawn_file_actions_adddup2(&actions, pipes[1], kSaveChildReport);
    // The child's own report goes to a file, shown only when the child ended by itself.
    const std::string log = root + "child.log";
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = -1;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
        child = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its copy of the write end. Otherwise a read after the child's death
    // would block for good instead of returning 0, and the caller could not tell that the child
    // had ended.
    close(pipes[1]);
    report = pipes[0];
    return child;
}

// A child saves the specimen in a loop and is killed with SIGKILL at some moment of a save, thirty times; after each
// kill the project file opens through the database without an error and with every landmark.
TEST(SpecimenSaveCrashSafety, AKilledSaveLeavesAProjectThatOpens)
{
    LumivaneTest::TempFolder root;
    LumivaneTest::WriteCtSeries(root.File("ct"), "DOE^JOHN", "7");
    LumivaneTest::CtSpecimenDatabase specimens(root.Text());
    ASSERT_TRUE(specimens.Scanned());
    std::string projectPath;
    {
        // This scope destroys the workflow and source before any child starts saving to the same
        // project file.
        SpecimenWorkflow workflow;
        OrbelleSource source;
        workflow.Choose(0, 0, 0);
        ASSERT_TRUE(source.LoadStudy(&workflow, specimens.database, NullProgressManager::GetInstance()));
        ASSERT_TRUE(workflow.WithSelectedScan(source, [&](Scan& scan) {
            // A grid of 30 columns and 10 rows, so no two landmarks coincide: index 95 lands at
            // (5, 3, 2).
            for (size_t i = 0; i < kSaveChildLandmarks; ++i)
                LumivaneTest::AddLandmarkAt(*scan.GetOrbelleLandmarkManager(), float(i % 30), float(i / 30), 2);
            projectPath = scan.GetProjectPath().GetFullPath();
        }));
        ASSERT_TRUE(source.Save(&workflow, NullProgressManager::GetInstance()));
    }

    // The fixed seed repeats the same save counts and fractions in each run; the real moment of a
    // kill still depends on how fast the saves are.
    std::mt19937 random(20261219);
    // The loop variable hides the system call of the same name, hence the qualified ::kill below.
    for (int kill = 0; kill < 30; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        int report = -1;
        const pid_t child = StartSaveChild(root.Text(), report);
        ASSERT_GT(child, 0);
        // A few saves first, which also tell how long one takes; then a moment anywhere in the next two.
        const int saves = 1 + int(random() % 3);
        auto last = std::chrono::steady_clock::now();
        std::chrono::steady_clock::duration span{};
        char byte = 0;
        bool reported = true;
        for (int i = 0; i < saves && reported; ++i) {
            // Blocks until the next finished save. End of file gives 0 and ends the loop with
            // reported false.
            reported = read(report, &byte, 1) == 1;
            const auto now = std::chrono::steady_clock::now();
            // Ends up as the time since the previous report; when only one save is awaited, it
            // also includes the child's start and load.
            span = now - last;
            last = now;
        }
        // A span of 10 ms and a draw of 750 give a wait of 2 * 10 * 0.75 = 15 ms, in the middle of
        // the second save if the pace holds.
        const auto moment = std::chrono::steady_clock::now() + 2 * span * (double(random() % 1000) / 1000.0);
        // Polls the clock instead of sleeping, so that a late wake-up does not shift the kill away
        // from the drawn moment.
        while (reported && std::chrono::steady_clock::now() < moment)
            ;
        ::kill(child, SIGKILL);
        int status = 0;
        // Once waitpid returns, the child is gone and can no longer write, so the project file
        // read below is exactly what the kill left.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(report);
        ASSERT_TRUE(reported) << "the child ended before its saves: " << status << "\n"
                              << ReadWholeFile(root.File("child.log"));
        // A child that fails an assertion exits normally, which this tells apart from the kill.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;

        OrbelleLandmarkManager read;
        Tessarin::Tellarion::PatientRecord record;
        std::string error;
        // Read directly first, because this gives the error text; the load through the database
        // then takes the path a user's open takes.
        EXPECT_TRUE(OrbelleFile::Read(nullptr, FilePath(projectPath), &read, record, error)) << error;
        read.Stop();
        Platform::Testing::ClearAnswers();
        SpecimenWorkflow workflow;
        OrbelleSource source;
        workflow.Choose(0, 0, 0);
        ASSERT_TRUE(source.LoadStudy(&workflow, specimens.database, NullProgressManager::GetInstance()));
        // Only the number is compared: the moved landmark may stand at its position from before or
        // after the interrupted save.
        EXPECT_EQ(ContentsOf(workflow, source).landmarks, kSaveChildLandmarks);
    }
}

}  // namespace
