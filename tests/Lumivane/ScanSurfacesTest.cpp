// A scan's surfaces: extraction with its resolution cutoff, the undo records of an edit, deletion with the
// primitives on a surface, export, picks, bounds, the gradient, projection onto a surface and the slice planes.
#include "StandInPrimitives.h"

#include "Scan/Scan.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "FixedSliceAvatar.h"
#include "MemoryStream.h"
#include "Platform/Testing.h"
#include "TempFolder.h"
#include "Tools/NullProgressManager.h"
#include "ToolsGL/ObjFile.h"
#include "ToolsGL/PlyFile.h"
#include "ToolsGL/StlFile.h"
#include "Tools/WriterLock.h"
#include "UI/CommonDialogs.h"
#include "GLUI/IGL/PickRecord3D.h"
#include "UI/PickResults.h"
#include "Identifiers/ViewOptionsIdentifiers.h"
#include "Workflow/OperationInformation.h"
#include "Workflow/SelectionContext.h"
#include "Zephrin/Script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace StandIns;
using Tessarin::Medical::DicomSection;
using Tessarin::Tools::Box3D;
using Tessarin::Tools::FilePath;
using Tessarin::Tools::Point3D;
using Tessarin::Tools::Ray3D;
using Tessarin::Tools::TriangleMesh;
using Tessarin::Tools::Vector3D;
using Tessarin::Workflow::OperationInformation;
using Tessarin::Workflow::SelectionContext;

namespace {

// A scan whose sections, flags, busy state and view direction the tests set by hand.
class SurfaceScan : public Scan {
public:
    // Fills a new section from a callback of voxel indices and hands it to the scan. The sampler
    // is updated after the voxel loop so that it is built from the final values, and the section
    // enters the list last, so readers of the list meet it complete.
    DicomSection* AddSection(const Box3D<float>& box, const Point3D<int>& size,
                             const std::function<short(int, int, int)>& value)
    {
        DicomSection* section = CreateSection();
        EXPECT_TRUE(section->Allocate(box, size));
        for (int k = 0; k < size.z; ++k)
            for (int j = 0; j < size.y; ++j)
                for (int i = 0; i < size.x; ++i)
                    section->GetVoxels().GetSlice(k).GetRow(j)[i] = value(i, j, k);
        section->UpdateSampler();
        // The lock lives until the function returns, so adopting the section and adding it to the
        // list happen under one write lock.
        Tessarin::Tools::WriterLock lock(&GetSectionList(), "test");
        AdoptSection(section);
        GetSectionList().push_back(section);
        return section;
    }
    void SetFlags(bool volume, bool surface)
    {
        m_hasVolume = volume;
        m_hasSurface = surface;
    }
    // The switch adds to the scan's own busy state and cannot hide it: with busy false the base
    // class still decides.
    bool IsBusy() const override { return busy || Scan::IsBusy(); }
    Vector3D<float> GetViewDirection() const override { return view; }
    void DropSurfaces()
    {
        // The meshes are freed while the map still holds their pointers; after clear() nothing in
        // the map could reach them.
        for (auto& [id, surface] : m_surfaces)
            surface.FreeMeshes();
        m_surfaces.clear();
    }

    bool busy = false;
    Vector3D<float> view{0, 0, -1};
};

// A ball of 1000 in a cube of zeros, one unit per voxel from the origin.
DicomSection* AddBall(SurfaceScan& scan, int side = 16)
{
    // For a side of 16 the centre is 7.5 and the radius about 5.33, so its square is about 28.4.
    // Voxel (3, 7, 7) has a squared distance of 20.75 and gets 1000; voxel (2, 7, 7) has 30.75 and
    // gets 0. The ball therefore stays clear of the cube's faces.
    const float centre = float(side - 1) / 2.0f;
    const float radius = float(side) / 3.0f;
    // The box ends at side - 1 because the first and last voxels sit on its faces: 16 voxels at 0
    // to 15 are one unit apart.
    return scan.AddSection(Box3D<float>(0, 0, 0, float(side - 1), float(side - 1), float(side - 1)),
                           Point3D<int>(side, side, side), [=](int i, int j, int k) {
                               const float dx = float(i) - centre, dy = float(j) - centre, dz = float(k) - centre;
                               return short(dx * dx + dy * dy + dz * dz <= radius * radius ? 1000 : 0);
                           });
}

// Two triangles side by side in the plane z = height, their right-hand normals along +z.
TriangleMesh* FlatSquare(float height, float size = 2.0f)
{
    // The caller receives a heap mesh and has to pass it on or free it. Most tests give it to a
    // surface that the scan then holds.
    auto* mesh = new TriangleMesh();
    const int a = mesh->AddVertex(0, 0, height, false);
    const int b = mesh->AddVertex(size, 0, height, false);
    const int c = mesh->AddVertex(size, size, height, false);
    const int d = mesh->AddVertex(0, size, height, false);
    // Both triangles run counterclockwise seen from +z, which makes their normals +z. The pick and
    // projection tests depend on this winding. The shared diagonal is the line y = x, so a ray at
    // (0.5, 0.25) passes through the first triangle alone.
    mesh->AddTriangle(a, b, c, false);
    mesh->AddTriangle(a, c, d, false);
    // All derived data is built up front, whereas a mesh from an extraction still has its vertex
    // triangle lists pending.
    mesh->PerformWork(TriangleMesh::kAllWork, nullptr);
    return mesh;
}

// The surface takes over the raw mesh pointers in the vector, null entries included. Its name
// comes from the iso value: an iso of 200 is later recorded with the name "200".
Scan::Surface SurfaceOf(std::vector<TriangleMesh*> meshes, int32_t id, int32_t iso = 300)
{
    Scan::Surface surface(iso, id);
    surface.meshes = std::move(meshes);
    return surface;
}

// A selection context with the selected surface (none at first), the resample cutoff and the selected landmark.
class Selection : public SelectionContext {
public:
    // The sets have to exist before a test selects in them. A value of -1 stands for no selection,
    // and it is also what GetSelection reports once a set has been emptied.
    Selection()
    {
        CreateSelectionSet(SelectionSet_Scan::SelectedSurface(), true, -1, true, true).IsTrue();
        CreateSelectionSet(SelectionSet_ViewOptions::ResampleCutoff(), true, 768, true, true).IsTrue();
        CreateSelectionSet(SelectionSet_LandmarkManager::Landmark(), true, -1, true, true).IsTrue();
    }
    void SelectSurface(int id) { Select(SelectionSet_Scan::SelectedSurface(), id, false).IsTrue(); }
};

// The operations an undo hands back, as the recording data context would get them.
class RecordedOperations : public Tessarin::Workflow::DataContext {
public:
    Tessarin::Type::Result OnOperation(SelectionContext*, int, const OperationInformation& operation) override
    {
        // The operation is copied, so a test can read it after Undo has returned.
        operations.push_back(operation);
        // The callback runs while Undo is still at work, which lets a test act in the middle of a
        // replay. It runs once for each operation handed back, so it has to tolerate repeated
        // calls.
        if (onReplay)
            onReplay();
        return Tessarin::Type::True();
    }
    std::vector<OperationInformation> operations;
    std::function<void()> onReplay;
};

// GoogleTest builds a new fixture for each test, so the scan and the selection start empty. The
// queued message box answers are shared state outside the fixture and are cleared before and
// after, or an unused answer would reach the next test.
class ScanSurfaceWork : public ::testing::Test {
protected:
    void SetUp() override { Platform::Testing::ClearAnswers(); }
    void TearDown() override { Platform::Testing::ClearAnswers(); }

    SurfaceScan scan;
    Selection selection;
    Tessarin::Tools::NullProgressManager& progress = Tessarin::Tools::NullProgressManager::GetInstance();
};

}  // namespace

// ---- Extraction ----

TEST_F(ScanSurfaceWork, ExtractionRoundsTheIsoValueAndNamesTheSurfaceByIt)
{
    AddBall(scan);
    // The expected values fit adding 0.5 and cutting towards zero: 299.5 becomes 300, while -10.2
    // becomes -9.7 and then -9, not the nearest integer -10.
    const struct {
        float requested;
        int32_t iso;
        const char* name;
    } cases[] = {{299.5f, 300, "300"}, {-10.2f, -9, "-9"}, {500.0f, 500, "500"}};
    for (const auto& c : cases) {
        const int id = scan.ExtractIsoSurfaces(c.requested, &selection, progress, nullptr);
        ASSERT_NE(id, -1);
        const Scan::Surface& surface = scan.GetSurfaces().at(id);
        EXPECT_EQ(surface.GetIsoValue(), c.iso) << c.requested;
        EXPECT_EQ(surface.name, c.name);
        ASSERT_EQ(surface.meshes.size(), 1u);
    }
    // The ball's surface lies between 0 and 1000: 300 and 500 cut it, -9 lies below every voxel.
    EXPECT_GT(scan.GetSurfaceTriangleCount(0), 0);
    // A surface without triangles is still stored under its id with one mesh, so a valid id does
    // not promise geometry.
    EXPECT_EQ(scan.GetSurfaceTriangleCount(1), 0);
    // What drawing, the slice planes' cuts and picking read is ready; the vertex triangle lists wait for a query.
    EXPECT_EQ(scan.GetSurfaces().at(0).meshes[0]->GetFlags() & TriangleMesh::kAllWork, TriangleMesh::kVertexTriangles);
}

TEST_F(ScanSurfaceWork, ANewSurfaceFillsTheFirstGapAndASettingGivesItsOwnFields)
{
    AddBall(scan);
    scan.AddSurface(SurfaceOf({}, 0));
    scan.AddSurface(SurfaceOf({}, 2));
    // Ids 0 and 2 are taken, so the new surface gets 1 and not 3.
    EXPECT_EQ(scan.ExtractIsoSurfaces(300, &selection, progress, nullptr), 1);

    IsoSurfaceSetting setting;
    setting.id = 7;
    setting.isoValue = 450;
    setting.name = "bone";
    setting.red = 10;
    setting.green = 20;
    setting.blue = 30;
    // The setting wins over the arguments: its iso value 450 replaces the 300 passed in, and its
    // id 7 is used although 3 is the first free one.
    EXPECT_EQ(scan.ExtractIsoSurfaces(300, &selection, progress, &setting), 7);
    const Scan::Surface& stored = scan.GetSurfaces().at(7);
    EXPECT_EQ(stored.GetIsoValue(), 450);
    EXPECT_EQ(stored.name, "bone");
    EXPECT_EQ(stored.color.blue, 30);
}

TEST_F(ScanSurfaceWork, ASurfaceReplacedUnderItsIdFreesItsMeshes)
{
    // A mesh that counts its deletion.
    struct CountedMesh : TriangleMesh {
        explicit CountedMesh(int& deleted) : deleted(deleted) {}
        // The scan deletes through a TriangleMesh pointer; the overridden virtual destructor makes
        // sure that such a deletion is counted.
        ~CountedMesh() override { ++deleted; }
        int& deleted;
    };
    int deleted = 0;
    scan.AddSurface(SurfaceOf({new CountedMesh(deleted)}, 4));
    // The replacement is a plain mesh on purpose. The fixture's scan outlives the local counter,
    // so a counted mesh left in the scan could write to a dead variable when it is freed.
    scan.AddSurface(SurfaceOf({FlatSquare(0)}, 4));
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(scan.GetSurfaceTriangleCount(4), 2);
}

TEST_F(ScanSurfaceWork, AScanWithoutSectionsStoresNoSurface)
{
    EXPECT_EQ(scan.ExtractIsoSurfaces(300, &selection, progress, nullptr), -1);
    EXPECT_TRUE(scan.GetSurfaces().empty());
}

TEST_F(ScanSurfaceWork, ALongSectionAsksOnceAndYesExtractsAtFullSize)
{
    // The section has 300 voxels along x, above the cutoff of 256 chosen below, and the box ends
    // at 299 to keep them one unit apart.
    const Box3D<float> box(0, 0, 0, 299, 15, 15);
    // The value equals the x index, so an iso value of 100 cuts the section across x whether it is
    // kept at 300 voxels or halved to 150.
    auto ramp = [](int i, int, int) { return short(i); };
    DicomSection* first = scan.AddSection(box, Point3D<int>(300, 16, 16), ramp);
    DicomSection* second = scan.AddSection(box, Point3D<int>(300, 16, 16), ramp);
    selection.Select(SelectionSet_ViewOptions::ResampleCutoff(), 256, false).IsTrue();

    for (int answer : {IDYES, IDNO}) {
        Platform::Testing::ClearAnswers();
        // Two answers are queued and one has to remain. A second question for the second section
        // would use up both.
        Platform::Testing::QueueButtonAnswer(answer);
        Platform::Testing::QueueButtonAnswer(answer);
        const int id = scan.ExtractIsoSurfaces(100, &selection, progress, nullptr);
        EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 1u) << "asked once for both sections";
        // Yes keeps the full grid. No halves each axis once, since 150 already fits the cutoff of
        // 256. The No round comes second and shows that a section extracted at full size can still
        // be reduced.
        const Point3D<int> expected = answer == IDYES ? Point3D<int>(300, 16, 16) : Point3D<int>(150, 8, 8);
        for (DicomSection* section : {first, second})
            EXPECT_EQ(section->GetGridSize(), expected) << answer;
        EXPECT_GT(scan.GetSurfaceTriangleCount(id), 0);
    }

    Platform::Testing::ClearAnswers();
    // The answer is there to be left over: a question would consume it and the count would drop to
    // 0.
    Platform::Testing::QueueButtonAnswer(IDNO);
    selection.Select(SelectionSet_ViewOptions::ResampleCutoff(), 32768, false).IsTrue();
    int cutoff = 0;
    scan.ConfirmLargeScan(&selection, cutoff);
    EXPECT_EQ(cutoff, 32768);
    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 1u) << "full resolution asks nothing";
}

TEST(ScanSurfaceLevels, TheCoarsestNeededLevelOfThreeIsChosen)
{
    // Levels halve the grid, and three levels means 0 to 2. 600 becomes 300 at level 1 and fits
    // 512. 1000 becomes 250 at level 2, still above 128, but no coarser level exists. A thin axis
    // stops the halving early: 2000 would need level 3 to fit 256, yet 12 voxels go to 6 and not
    // on to 3, and 5 voxels are not halved at all.
    const struct {
        Point3D<int> size;
        int32_t cutoff;
        int32_t level;
    } cases[] = {
        {{600, 600, 400}, 512, 1},    {{1000, 1000, 1000}, 128, 2}, {{600, 600, 5}, 512, 0},
        {{300, 16, 16}, 256, 1},      {{200, 200, 200}, 256, 0},    {{2000, 12, 12}, 256, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DicomSection::ChooseSurfaceLevel(c.size, 3, c.cutoff), c.level)
            << c.size.x << " x " << c.size.y << " x " << c.size.z << " at " << c.cutoff;
    EXPECT_EQ(DicomSection::ChooseSurfaceLevel({1000, 1000, 1000}, 0, 128), 0) << "no mipmap, no level";
}

// ---- Undo records ----

TEST_F(ScanSurfaceWork, AnEditRecordsTheSettingsBeforeAndAfterIt)
{
    AddBall(scan);
    scan.AddSurface(SurfaceOf({}, 0, 200));
    scan.BeginEdit("Extract Surface", &selection);
    // The extraction runs inside two brackets. The settings before the edit belong to the outer
    // BeginEdit and the record is made by the outer EndEdit, so nested edits become one undo step.
    scan.BeginEdit("inner", &selection);
    scan.ExtractIsoSurfaces(300, &selection, progress, nullptr);
    scan.EndEdit(&selection);
    EXPECT_FALSE(scan.GetScript()->CanUndo()) << "an inner bracket records nothing";
    scan.EndEdit(&selection);
    ASSERT_TRUE(scan.GetScript()->CanUndo());

    RecordedOperations recorded;
    scan.GetScript()->Undo(&selection, &recorded).IsTrue();
    std::vector<const OperationInformation*> ours;
    // One undo step can hold operations of other classes too. The kept pointers stay valid because
    // the vector no longer grows after Undo.
    for (const OperationInformation& operation : recorded.operations)
        if (operation.GetClassID() == ClassID_Scan())
            ours.push_back(&operation);
    ASSERT_EQ(ours.size(), 2u);
    // Undo hands them back last first.
    const OperationInformation& after = *ours[0];
    const OperationInformation& before = *ours[1];
    EXPECT_EQ(before.GetCommandID(), 1);
    EXPECT_EQ(after.GetCommandID(), 2);
    EXPECT_EQ(before.GetFlags(), 256);

    // Each surface is written as its id, its iso value, the length of its name, the name without a
    // terminator and three closing bytes. The explicit length of 3 takes exactly those bytes.
    auto entry = [](int32_t id, int32_t iso, const std::string& name) {
        return Int(id) + Int(iso) + Int(int32_t(name.size())) + name + std::string("\xC8\xC8\xC8", 3);
    };
    // Reading a side's stream needs a non-const record. The casts are sound because the elements
    // of the vector are not const themselves, and they are the test's own copies.
    auto& beforeRecord = const_cast<OperationInformation&>(before);
    auto& afterRecord = const_cast<OperationInformation&>(after);
    // A record starts with the number of surfaces: 1 before the edit, 2 after it. The earlier
    // state is read from side 0 of the first operation, the later one from side 1 of the second.
    EXPECT_EQ(Contents(beforeRecord.GetSide(0).stream), Int(1) + entry(0, 200, "200"));
    EXPECT_EQ(Contents(afterRecord.GetSide(1).stream), Int(2) + entry(0, 200, "200") + entry(1, 300, "300"));
}

TEST_F(ScanSurfaceWork, ReadingSettingsWithoutAMainWorkflowChangesNothing)
{
    scan.AddSurface(SurfaceOf({}, 0, 200));
    // The stream describes an empty list of surfaces. Had it been applied, surface 0 would be
    // gone, so the remaining count of 1 shows that the refusal came before any change.
    auto stream = Stream(Int(0));
    EXPECT_FALSE(scan.ReadIsoSurfaceSettings(*stream));
    EXPECT_EQ(scan.GetNumberOfSurfaces(), 1);
}

// ---- Deletion ----

TEST_F(ScanSurfaceWork, DeletingASurfaceWithPrimitivesAsksAndNoOrCancelKeepsEverything)
{
    scan.AddSurface(SurfaceOf({FlatSquare(0)}, 0));
    scan.AddSurface(SurfaceOf({FlatSquare(1)}, 3));
    OrbelleLandmarkManager& manager = *scan.GetOrbelleLandmarkManager();
    // A landmark belongs to a surface through the surface id stored in it. The helper sets that
    // id, because the deletion uses it to find the primitives concerned.
    auto placed = [&](float x, int32_t surface) {
        const int32_t id = AddScanLandmark(manager, x);
        static_cast<ScanLandmark*>(manager.GetLandmark(id))->SetSurfaceID(surface);
        return id;
    };
    // Three landmarks lie on surface 0 and one on surface 3. The curve over a and b counts as one
    // and the point on c as another, which gives the [2] in the message; the point on surface 3 is
    // left out.
    const int32_t a = placed(1, 0), b = placed(2, 0), c = placed(3, 0), elsewhere = placed(4, 3);
    // One curve over two landmarks of the surface counts once.
    ASSERT_NE(manager.AddPrimitive(StandInCurve({a, b})), -1);
    ASSERT_NE(manager.AddPrimitive(StandInSinglePoint(c)), -1);
    ASSERT_NE(manager.AddPrimitive(StandInSinglePoint(elsewhere)), -1);

    for (int answer : {IDNO, IDCANCEL}) {
        Platform::Testing::QueueButtonAnswer(answer);
        EXPECT_FALSE(scan.ConfirmDeleteSurface(0));
        EXPECT_EQ(scan.GetNumberOfSurfaces(), 2);
        EXPECT_EQ(manager.GetNumberOfPrimitives(), 3u);
    }
    EXPECT_NE(Platform::Testing::LastMessageBox().text.find("You have [2] points, curves, and/or patches that were "
                                                            "placed on this surface."),
              std::string::npos);

    selection.SelectSurface(0);
    // Deleting the selected surface asks the same question. After Yes, two of the three primitives
    // go with it, the landmarks under them are removed too, and the selection moves to surface 3.
    Platform::Testing::QueueButtonAnswer(IDYES);
    scan.DeleteIsoSurface(&selection);
    EXPECT_EQ(scan.GetNumberOfSurfaces(), 1);
    EXPECT_EQ(manager.GetNumberOfPrimitives(), 1u);
    EXPECT_EQ(manager.GetLandmark(a), nullptr);
    EXPECT_NE(manager.GetLandmark(elsewhere), nullptr);
    EXPECT_EQ(selection.GetSelection(SelectionSet_Scan::SelectedSurface()), 3) << "the lowest remaining id";
}

TEST_F(ScanSurfaceWork, ASurfaceWithoutPrimitivesOrDuringAReplayGoesWithoutAQuestion)
{
    scan.AddSurface(SurfaceOf({FlatSquare(0)}, 0));
    scan.AddSurface(SurfaceOf({FlatSquare(0)}, 1));
    OrbelleLandmarkManager& manager = *scan.GetOrbelleLandmarkManager();
    const int32_t landmark = AddScanLandmark(manager, 1);
    static_cast<ScanLandmark*>(manager.GetLandmark(landmark))->SetSurfaceID(1);
    ASSERT_NE(manager.AddPrimitive(StandInSinglePoint(landmark)), -1);

    // This No is a tripwire: any question asked below would consume it and also refuse the
    // deletion. It has to be still queued at the end.
    Platform::Testing::QueueButtonAnswer(IDNO);
    EXPECT_TRUE(scan.ConfirmDeleteSurface(0));
    EXPECT_FALSE(scan.ConfirmDeleteSurface(0)) << "already gone";

    // An undo replay runs with the history suspended: the primitives go with the surface unasked.
    scan.BeginEdit("edit", &selection);
    scan.EndEdit(&selection);
    RecordedOperations replay;
    bool deleted = false;
    // The callback runs for more than one operation, and a second ConfirmDeleteSurface(1) would
    // return false because the surface is gone. The short circuit keeps the first success.
    replay.onReplay = [&] { deleted = deleted || scan.ConfirmDeleteSurface(1); };
    scan.GetScript()->Undo(&selection, &replay).IsTrue();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(manager.GetNumberOfPrimitives(), 0u);
    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 1u) << "nothing was asked";

    selection.UnSelectAll(SelectionSet_Scan::SelectedSurface()).IsTrue();
    // With nothing selected the call has no surface to delete and must leave the selection at -1.
    scan.DeleteIsoSurface(&selection);
    EXPECT_EQ(selection.GetSelection(SelectionSet_Scan::SelectedSurface()), -1);
}

// ---- Queries and export ----

TEST_F(ScanSurfaceWork, QueriesAnswerTheSurfaceOrNothing)
{
    // The null entry stands for a section without a mesh. Counting has to step over it: 2 + 0 + 2
    // gives 4 triangles.
    scan.AddSurface(SurfaceOf({FlatSquare(0), nullptr, FlatSquare(1)}, 5, 420));
    scan.AddSurface(SurfaceOf({}, 2));
    // Surface 5 was added first, yet 2 is selected: first means the lowest id, not the oldest
    // surface.
    scan.SelectFirstSurface(selection);
    EXPECT_EQ(selection.GetSelection(SelectionSet_Scan::SelectedSurface()), 2);

    std::vector<int32_t> ids;
    scan.GetSurfaceIDs(ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{2, 5}));
    int iso = -1;
    std::string name = "x";
    EXPECT_TRUE(scan.GetSurfaceIsoValue(5, iso));
    EXPECT_EQ(iso, 420);
    // An unknown id returns false and also empties the output, so the earlier "x" does not survive
    // as a stale name.
    EXPECT_FALSE(scan.GetSurfaceName(9, name));
    EXPECT_EQ(name, "");
    EXPECT_EQ(scan.FindSurfaceMeshes(9), nullptr);
    EXPECT_EQ(scan.GetSurfaceTriangleCount(5), 4);

    selection.UnSelectAll(SelectionSet_Scan::SelectedSurface()).IsTrue();
    EXPECT_EQ(scan.GetSelectedSurfaceTriangleCount(selection), 0);
    selection.SelectSurface(5);
    EXPECT_EQ(scan.GetSelectedSurfaceTriangleCount(selection), 4);

    scan.DropSurfaces();
    // Surface 5 is still selected here although it no longer exists; with no surface left the
    // selection has to be reset to -1.
    scan.SelectFirstSurface(selection);
    EXPECT_EQ(selection.GetSelection(SelectionSet_Scan::SelectedSurface()), -1);
}

TEST_F(ScanSurfaceWork, ExportWritesEveryFormatAndRefusesWhatItCannot)
{
    LumivaneTest::TempFolder folder;
    FilePath path(folder.File("surface.ply"));
    EXPECT_FALSE(scan.ExportSurface(selection, path, 0, nullptr)) << "nothing selected";

    // An isosurface of two sections, painted in its colour and written as one mesh.
    scan.SetFlags(true, false);
    Scan::Surface surface = SurfaceOf({FlatSquare(0), FlatSquare(5)}, 0);
    surface.color = Scan::MakeColor(10, 200, 30);
    // The scan now holds the same mesh pointers as the local surface, so the local one must not
    // free them.
    scan.AddSurface(surface);
    selection.SelectSurface(0);
    // Formats 0 to 2 are PLY, OBJ and STL, as the table below uses them; 3 is refused even with a
    // surface selected.
    EXPECT_FALSE(scan.ExportSurface(selection, path, 3, nullptr));

    const struct {
        int format;
        const char* name;
    } cases[] = {{0, "s.ply"}, {1, "s.obj"}, {2, "s.stl"}};
    for (const auto& c : cases) {
        const FilePath file(folder.File(c.name));
        ASSERT_TRUE(scan.ExportSurface(selection, file, c.format, nullptr)) << c.name;
        TriangleMesh read;
        bool colours = false;
        bool loaded = c.format == 0   ? Tessarin::Tools::PlyFile().LoadFromFile(file, read, nullptr, &colours)
                      : c.format == 1 ? Tessarin::Tools::ObjFile().LoadFromFile(file, read, nullptr, &colours)
                                      : Tessarin::Tools::StlFile().LoadFromFile(file, read, false, nullptr, &colours);
        ASSERT_TRUE(loaded) << c.name;
        // Each square has two triangles, so 4 shows that both sections reached the one mesh in the
        // file.
        EXPECT_EQ(read.GetNumberOfTriangles(), 4) << c.name;
        if (c.format == 0) {
            Tessarin::Tools::ColorRgba<unsigned char> colour;
            // Looking at the last vertex makes sure that the painting covered the merged mesh to
            // its end and not just its first section.
            read.GetVertexColor(read.GetNumberOfVertices() - 1, colour);
            EXPECT_EQ(colour.green, 200);
            EXPECT_EQ(colour.alpha, 255);
        }
    }

    // A mesh read from a file keeps its own colours.
    scan.DropSurfaces();
    scan.SetFlags(false, true);
    TriangleMesh* loaded = FlatSquare(0);
    loaded->SetColor(Tessarin::Tools::ColorRgba<unsigned char>(1, 2, 3, 255));
    // The new surface takes id 0 again, which is still the selected id, so the export needs no new
    // selection.
    scan.AddSurface(SurfaceOf({loaded}, 0));
    ASSERT_TRUE(scan.ExportSurface(selection, path, 0, nullptr));
    TriangleMesh read;
    ASSERT_TRUE(Tessarin::Tools::PlyFile().LoadFromFile(path, read, nullptr, nullptr));
    Tessarin::Tools::ColorRgba<unsigned char> colour;
    read.GetVertexColor(0, colour);
    EXPECT_EQ(colour.blue, 3);
}

TEST_F(ScanSurfaceWork, AnExportThatCannotBeWrittenFailsAndLeavesNoFile)
{
    LumivaneTest::TempFolder folder;
    scan.AddSurface(SurfaceOf({FlatSquare(0)}, 0));
    selection.SelectSurface(0);
    // The folder "missing" is not created, so the file cannot be opened for writing.
    const FilePath path(folder.File("missing/surface.stl"));
    EXPECT_FALSE(scan.ExportSurface(selection, path, 2, nullptr));
    EXPECT_FALSE(std::filesystem::exists(folder.File("missing/surface.stl")));
}

// ---- Picks ----

namespace {

Tessarin::UI::PickRecord3D RayDown(float x, float y, float height)
{
    Tessarin::UI::PickRecord3D record;
    // The direction has unit length, so the distance to a mesh at height h is simply height - h.
    record.ray = Ray3D<float>(Point3D<float>(x, y, height), Vector3D<float>(0, 0, -1));
    return record;
}

}  // namespace

TEST_F(ScanSurfaceWork, APickHitsEveryMeshOfTheSelectedSurfaceFacingTheViewer)
{
    scan.AddSurface(SurfaceOf({FlatSquare(0), nullptr, FlatSquare(1), FlatSquare(2)}, 0));
    // This mesh at z = 3 is the nearest to the viewer but belongs to the other surface. A pick
    // that ignored the selection would return four hits.
    scan.AddSurface(SurfaceOf({FlatSquare(3)}, 1));
    Tessarin::UI::PickResults results;
    scan.Pick_Main(selection, RayDown(0.5f, 0.25f, 10), results);
    EXPECT_TRUE(results.GetHits().empty()) << "no surface selected";

    selection.SelectSurface(0);
    // The normals (+z) face the viewer looking down -z: kept.
    scan.Pick_Main(selection, RayDown(0.5f, 0.25f, 10), results);
    ASSERT_EQ(results.GetHits().size(), 3u);
    const Tessarin::UI::PickInfo& first = results.GetHits()[0];
    EXPECT_EQ(first.eventMask, 29);
    // The first hit is the mesh at z = 0, the farthest one: hits arrive in the order of the
    // meshes, not by distance, and a caller wanting the nearest has to compare.
    EXPECT_FLOAT_EQ(first.distance, 10.0f);
    EXPECT_FLOAT_EQ(first.normal.z, 1.0f);

    // A normal that points along the view direction is turned round: with the view (0, 0, 1) the
    // +z normal becomes -1. With the view (1, 0, 0) the two are perpendicular, and the normal
    // stays as it is.
    const struct {
        Vector3D<float> view;
        float normalZ;
    } views[] = {{{0, 0, 1}, -1.0f}, {{1, 0, 0}, 1.0f}};
    for (const auto& v : views) {
        results.Clear();
        scan.view = v.view;
        scan.Pick_Main(selection, RayDown(0.5f, 0.25f, 10), results);
        ASSERT_EQ(results.GetHits().size(), 3u);
        EXPECT_FLOAT_EQ(results.GetHits()[1].normal.z, v.normalZ);
    }
}

TEST_F(ScanSurfaceWork, ASlicePickHitsThePlaneAfterTheLandmarks)
{
    LumivaneTest::FixedSliceAvatar avatar;
    avatar.frame.origin = Point3D<float>(0, 0, 2);
    Tessarin::UI::PickResults results;
    // The plane is z = 2. From z = 5 the ray meets it after 3 units; from z = 0 it lies behind the
    // ray and is missed. A ray parallel to the plane counts as a hit at distance 0 when it starts
    // in the plane, and as a miss when it runs one unit above.
    const struct {
        Tessarin::UI::PickRecord3D record;
        bool hit;
        float distance;
    } cases[] = {
        {RayDown(1, 1, 5), true, 3.0f},
        {RayDown(1, 1, 0), false, 0.0f},
        {[] {
             Tessarin::UI::PickRecord3D r;
             r.ray = Ray3D<float>(Point3D<float>(0, 0, 2), Vector3D<float>(1, 0, 0));
             return r;
         }(),
         true, 0.0f},
        {[] {
             Tessarin::UI::PickRecord3D r;
             r.ray = Ray3D<float>(Point3D<float>(0, 0, 3), Vector3D<float>(1, 0, 0));
             return r;
         }(),
         false, 0.0f},
    };
    for (const auto& c : cases) {
        results.Clear();
        scan.Pick_Slice(selection, 0, &avatar, c.record, results, {});
        ASSERT_EQ(results.GetHits().size(), c.hit ? 1u : 0u);
        if (c.hit) {
            EXPECT_EQ(results.GetHits()[0].eventMask, 23);
            EXPECT_FLOAT_EQ(results.GetHits()[0].distance, c.distance);
            EXPECT_FLOAT_EQ(results.GetHits()[0].point.z, 2.0f);
        }
    }

    // View 2 cuts along the frame's x axis.
    results.Clear();
    Tessarin::UI::PickRecord3D sideways;
    // The frame's origin has x = 0, so the ray from x = 4 travels along -x into the plane, whose
    // normal is reported as +x.
    sideways.ray = Ray3D<float>(Point3D<float>(4, 1, 1), Vector3D<float>(-1, 0, 0));
    scan.Pick_Slice(selection, 2, &avatar, sideways, results, {});
    ASSERT_EQ(results.GetHits().size(), 1u);
    EXPECT_FLOAT_EQ(results.GetHits()[0].normal.x, 1.0f);

    // An avatar that can give no frame has no plane to hit, so the same ray that hit before now
    // yields nothing.
    avatar.hasFrame = false;
    results.Clear();
    scan.Pick_Slice(selection, 0, &avatar, RayDown(1, 1, 5), results, {});
    EXPECT_TRUE(results.GetHits().empty());
}

// ---- Bounds, gradient and projection ----

TEST_F(ScanSurfaceWork, BoundsComeFromTheSurfacesAndGrowByTheLandmarks)
{
    Box3D<float> box(-1, -1, -1, 1, 1, 1);
    scan.busy = true;
    // While the scan is busy the call returns false and leaves the caller's box untouched.
    EXPECT_FALSE(scan.GetDataBounds(box));
    EXPECT_EQ(box.GetX(), -1.0f);
    scan.busy = false;

    AddScanLandmark(*scan.GetOrbelleLandmarkManager(), 4.0f);
    EXPECT_TRUE(scan.GetDataBounds(box)) << "only landmarks: the caller's box grows";
    EXPECT_FLOAT_EQ(box.GetX(), -1.0f);
    EXPECT_FLOAT_EQ(box.GetMaxX(), 4.0f);

    scan.SetFlags(false, true);
    scan.AddSurface(SurfaceOf({FlatSquare(0, 2.0f), FlatSquare(1, 3.0f)}, 0));
    box = Box3D<float>(-1, -1, -1, 1, 1, 1);
    EXPECT_TRUE(scan.GetDataBounds(box));
    // The lower x is 0 and not the caller's -1: once surfaces exist, their bounds replace the box
    // passed in. The landmark is added afterwards and moves the upper x from 3 to 4.
    EXPECT_FLOAT_EQ(box.GetX(), 0.0f);
    EXPECT_FLOAT_EQ(box.GetMaxX(), 4.0f);
    EXPECT_FLOAT_EQ(box.GetMaxY(), 3.0f);
    EXPECT_FLOAT_EQ(box.GetMaxZ(), 1.0f);
    // A flat surface (a square of two triangles) has bounds of no depth, which count as any others: a specimen of
    // flat meshes is framed by them.
    scan.AddSurface(SurfaceOf({FlatSquare(5, 10.0f)}, 1));
    EXPECT_TRUE(scan.GetDataBounds(box));
    EXPECT_FLOAT_EQ(box.GetMaxX(), 10.0f);
    EXPECT_FLOAT_EQ(box.GetMaxZ(), 5.0f);

    Box3D<float> surfaceBox;
    EXPECT_FALSE(Scan::GetSurfaceBounds(SurfaceOf({}, 4), surfaceBox));
    Scan::Surface flat = SurfaceOf({FlatSquare(2, 10.0f)}, 5);
    // The result is stored so that the meshes can be freed before the assertion. This surface is
    // not given to the scan, and a failed ASSERT returns from the test at once, which would leak
    // them.
    const bool flatBounds = Scan::GetSurfaceBounds(flat, surfaceBox);
    flat.FreeMeshes();
    ASSERT_TRUE(flatBounds);
    EXPECT_FLOAT_EQ(surfaceBox.GetWidth(), 10.0f);
    EXPECT_FLOAT_EQ(surfaceBox.GetDepth(), 0.0f);
}

TEST_F(ScanSurfaceWork, TheGradientOfARampIsItsSlopeInsideAndNothingOnTheUpperFace)
{
    scan.AddSection(Box3D<float>(0, 0, 0, 9, 9, 9), Point3D<int>(10, 10, 10),
                    [](int i, int j, int) { return short(3 * i + 2 * j); });
    // The field is 3x + 2y, about 23.1 at this point. Its slope is the same between voxels as on
    // them, so a position off the grid still gives 3, 2 and 0 within float rounding.
    const Vector3D<float> inside = scan.ComputeGradient(Point3D<float>(4.3f, 5.1f, 4.0f));
    EXPECT_NEAR(inside.x, 3.0f, 1e-3f);
    EXPECT_NEAR(inside.y, 2.0f, 1e-3f);
    EXPECT_NEAR(inside.z, 0.0f, 1e-3f);
    const Vector3D<float> upper = scan.ComputeGradient(Point3D<float>(9.0f, 4.0f, 4.0f));
    EXPECT_EQ(upper.x, 0.0f);
    EXPECT_EQ(upper.y, 0.0f);
    // Beside the lower face the samples beyond it count as 0.
    EXPECT_GT(scan.ComputeGradient(Point3D<float>(0.1f, 4.0f, 4.0f)).x, 3.0f);
}

TEST_F(ScanSurfaceWork, ProjectionTakesTheNearestHitOrOnlyFacesSeenFromBehind)
{
    scan.AddSurface(SurfaceOf({FlatSquare(0), FlatSquare(1)}, 0));
    Ray3D<float> result;
    const Ray3D<float> down(Point3D<float>(0.5f, 0.25f, 3), Vector3D<float>(0, 0, -1));
    // Every normal is +z: a ray going down meets them against their direction.
    EXPECT_FALSE(scan.ProjectToSurface(0, down, result, true));
    ASSERT_TRUE(scan.ProjectToSurface(0, down, result, false));
    // The ray from z = 3 reaches z = 1 after 2 units and z = 0 after 3, so the upper square wins.
    // The direction returned is +z although the ray points down.
    EXPECT_FLOAT_EQ(result.origin.z, 1.0f);
    EXPECT_FLOAT_EQ(result.direction.z, 1.0f);

    const Ray3D<float> up(Point3D<float>(0.5f, 0.25f, -3), Vector3D<float>(0, 0, 1));
    ASSERT_TRUE(scan.ProjectToSurface(0, up, result, true));
    EXPECT_FLOAT_EQ(result.origin.z, 0.0f);
    // With a reference ray, nearness is judged from its origin and not from the projecting ray's:
    // z = 1 is 4 units from z = 5, while z = 0 is 5 units away. Without it the same upward ray
    // takes z = 0.
    const Ray3D<float> reference(Point3D<float>(0, 0, 5), Vector3D<float>(0, 0, 1));
    ASSERT_TRUE(scan.ProjectToSurface(0, up, result, true, &reference));
    EXPECT_FLOAT_EQ(result.origin.z, 1.0f) << "nearer along the reference ray";

    EXPECT_FALSE(scan.ProjectToSurface(9, up, result, false));
    selection.SelectSurface(0);
    EXPECT_TRUE(scan.ProjectToSelectedSurface(selection, up, result, false));
}

namespace {

// An avatar that keeps the point it was given.
class MovableAvatar : public LumivaneTest::FixedSliceAvatar {
public:
    // Just the origin is taken over; the other points are ignored. The return value reports
    // OriginChanged for a real move and 0 when no origin is given or it equals the current one.
    int32_t OnSetInternal(const Point3D<float>* origin, const Point3D<float>*, const Point3D<float>*,
                          const Point3D<float>*, const Point3D<float>*) override
    {
        if (origin == nullptr || *origin == frame.origin)
            return 0;
        frame.origin = *origin;
        return OriginChanged;
    }
};

}  // namespace

TEST_F(ScanSurfaceWork, SlicesMoveOnlyToALandmarkThatExists)
{
    MovableAvatar avatar;
    // The start lies away from the landmark on every axis, so a wrong move would show.
    avatar.frame.origin = Point3D<float>(9, 9, 9);
    EXPECT_FALSE(scan.CenterSlicesOnSelectedLandmark(selection, &avatar)) << "nothing selected";
    const int32_t id = AddScanLandmark(*scan.GetOrbelleLandmarkManager(), 2.0f);
    // The id is valid as a selection but belongs to no landmark; the slices must stay where they
    // are, just as with no selection.
    selection.Select(SelectionSet_LandmarkManager::Landmark(), id + 100, false).IsTrue();
    EXPECT_FALSE(scan.CenterSlicesOnSelectedLandmark(selection, &avatar));
    EXPECT_EQ(avatar.frame.origin.x, 9.0f);

    selection.Select(SelectionSet_LandmarkManager::Landmark(), id, false).IsTrue();
    EXPECT_TRUE(scan.CenterSlicesOnSelectedLandmark(selection, &avatar));
    EXPECT_EQ(avatar.frame.origin, Point3D<float>(2, 0, 0));
}
