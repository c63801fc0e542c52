// The scan object: what a new scan holds, the default surface colour, surfaces and their ids, freeing, the labels,
// the selection sets and the order of teardown.
#include "StandInPrimitives.h"

#include "Scan/Scan.h"
#include "ToolsGL/TriangleMesh.h"
#include "Workflow/SelectionContext.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace StandIns;
using Tessarin::Tellarion::PersonName;
using Tessarin::Tools::FilePath;
using Tessarin::Tools::TriangleMesh;

namespace {

// A scan whose loaded state the tests set by hand.
class LoadedScan : public Scan {
public:
    // Fills the three records directly, so no scan file has to be read. The series starts with
    // b.dcm under the text b, which later sorts between the keys a and c given to AddFile.
    void SetRecords(const std::string& family, const std::string& given, const std::string& studyID,
                    const std::string& seriesNumber)
    {
        PersonName name;
        name.Set(family, given, "", "", "");
        m_patient.Set(name, "P-1", "", "");
        m_study.Set(studyID, "", "", "", "", PersonName(), PersonName());
        m_series.Set(FilePath("/specimens/ct/b.dcm"), "b", "", seriesNumber, "", "", "CT", "", "", "", PersonName(),
                     PersonName());
    }
    void AddFile(const std::string& sortKey, const std::string& path)
    {
        m_series.MergeFiles({{sortKey, FilePath(path)}});
    }
    void SetHasVolume(bool hasVolume) { m_hasVolume = hasVolume; }
    void SetLoadedState()
    {
        // The flags and the project path are what FreeMemory has to clear. The default width and
        // the two export paths are what it has to leave alone, so each gets a value that can be
        // recognised afterwards.
        m_hasVolume = m_hasSurface = m_hasNaturalColor = true;
        m_defaultWidth = 1500;
        m_projectPath = FilePath("/specimens/skull.qlmr");
        m_landmarkExportPath = FilePath("/exports/skull.csv");
        m_surfaceExportPath = FilePath("/exports/skull.ply");
    }
    // Hands out the map itself, so that a test can erase an entry without going through the scan's
    // own methods.
    SurfaceMap& Surfaces() { return m_surfaces; }
    Tessarin::Tools::SafeThreadDestroy<ScanWorkerThread>& Worker() { return m_worker; }
};

// A mesh that notes, when it is deleted, whether the scan's worker was still running.
class WatchingMesh : public TriangleMesh {
public:
    WatchingMesh(Scan::ScanWorkerThread& worker, int& deletedWhileRunning)
        : m_worker(worker), m_deletedWhileRunning(deletedWhileRunning)
    {
    }
    // Reads the worker through a reference into the scan, so the mesh has to be deleted while that
    // member still exists. It writes 1 or 0, which leaves a starting value of -1 as proof that no
    // deletion took place.
    ~WatchingMesh() override { m_deletedWhileRunning = m_worker.IsRunning() ? 1 : 0; }

private:
    Scan::ScanWorkerThread& m_worker;
    int& m_deletedWhileRunning;
};

// The ids come in the map's own iteration order, and the comparison with {0, 1} relies on that
// order being ascending.
std::vector<int32_t> SurfaceIds(const Scan& scan)
{
    std::vector<int32_t> ids;
    for (const auto& [id, surface] : scan.GetSurfaces())
        ids.push_back(id);
    return ids;
}

int Byte(float component)
{
    // Rounds instead of cutting off: a component stored as 235/255 may come back as 234.99998
    // after the multiplication, which a plain cast would turn into 234.
    return int(std::lround(component * 255.0f));
}

}  // namespace

TEST(ScanLifecycle, ANewScanIsEmptyWithItsManagerLinkedBack)
{
    Scan scan;
    EXPECT_TRUE(scan.GetSurfaces().empty());
    EXPECT_FALSE(scan.HasVolume());
    EXPECT_FALSE(scan.HasSurface());
    EXPECT_EQ(scan.GetNumberOfSections(), 0);
    EXPECT_EQ(scan.GetProjectPath().GetFullPath(), "");
    OrbelleLandmarkManager* manager = scan.GetOrbelleLandmarkManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetScan(), &scan);
    EXPECT_EQ(scan.GetClassID().GetName(), "ClassID_Scan");
}

TEST(ScanLifecycle, EveryNewScanSetsTheBoneColourAgain)
{
    Scan first;
    // The colour is shared by all scans, not held in one. It is overwritten after the first scan
    // exists, so the bone values found below can only come from the construction of the second.
    Color_Scan::BoneNormal().Set(Tessarin::Tools::ColorRgba<float>(0, 1, 0, 0.5f));
    Scan second;
    const Tessarin::Tools::ColorRgba<float> bone = Color_Scan::BoneNormal().Get();
    EXPECT_EQ(Byte(bone.red), 235);
    EXPECT_EQ(Byte(bone.green), 213);
    EXPECT_EQ(Byte(bone.blue), 155);
    EXPECT_EQ(Byte(bone.alpha), 255);
}

TEST(ScanLifecycle, FreeingEmptiesTheScanAndKeepsItsRecords)
{
    LoadedScan scan;
    scan.SetRecords("Doe", "Jane", "S7", "3");
    scan.SetLoadedState();
    // The id -1 asks AddSurface to pick a free id. The two meshes give FreeMemory something to
    // release.
    Scan::Surface surface(300, -1);
    surface.ResetMeshes(2);
    scan.AddSurface(surface);
    OrbelleLandmarkManager* before = scan.GetOrbelleLandmarkManager();
    ASSERT_NE(before, nullptr);
    AddScanLandmark(*before, 1.0f);

    scan.FreeMemory();
    EXPECT_TRUE(scan.GetSurfaces().empty());
    EXPECT_FALSE(scan.HasVolume());
    EXPECT_FALSE(scan.HasSurface());
    EXPECT_FALSE(scan.HasNaturalColor());
    EXPECT_EQ(scan.GetProjectPath().GetFullPath(), "");
    // The manager is fetched again because freeing may have replaced it; the pointer taken before
    // the call is not used from here on.
    OrbelleLandmarkManager* after = scan.GetOrbelleLandmarkManager();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetNumberOfLandmarks(), 0u);
    EXPECT_EQ(after->GetScan(), &scan);
    EXPECT_EQ(scan.GetPatient().GetName().GetLast(), "Doe");
    EXPECT_EQ(scan.GetLandmarkExportPath().GetFullPath(), "/exports/skull.csv");
    EXPECT_EQ(scan.GetSurfaceExportPath().GetFullPath(), "/exports/skull.ply");
    EXPECT_EQ(scan.GetDefaultWidth(), 1500);
}

TEST(ScanLifecycle, TheWorkerHasStoppedBeforeTheMeshesAreFreed)
{
    // Stays -1 if the mesh is never deleted, so the final check for 0 fails both for a leak and
    // for a deletion while the worker runs.
    int deletedWhileRunning = -1;
    {
        LoadedScan scan;
        ASSERT_TRUE(scan.Worker().IsRunning());
        Scan::Surface surface(200, -1);
        // The local surface and the one stored in the scan hold the same mesh pointer. The local
        // one goes out of scope first, with the worker still running, so the expected 0 also
        // requires that a Surface does not delete its meshes in its destructor.
        surface.meshes.push_back(new WatchingMesh(scan.Worker(), deletedWhileRunning));
        scan.AddSurface(surface);
    }
    EXPECT_EQ(deletedWhileRunning, 0);
}

TEST(ScanSurfaces, ANewSurfaceTakesTheSmallestFreeId)
{
    // The smallest free id fills gaps before it extends the range: {0, 1, 3} gives 2, {1, 2} gives
    // 0, and only the unbroken {0, 1, 2} moves on to 3.
    const struct {
        std::vector<int32_t> held;
        int32_t expected;
    } cases[] = {{{0, 1, 3}, 2}, {{}, 0}, {{1, 2}, 0}, {{0, 1, 2}, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.held));
        LoadedScan scan;
        for (int32_t id : c.held)
            scan.AddSurface(Scan::Surface(100, id));
        Scan::Surface added(400, -1);
        // Cleared first, so that the flag found set on the stored surface must have been set by
        // AddSurface when it assigned the id.
        added.SetModified(false);
        const Scan::Surface& stored = scan.AddSurface(added);
        EXPECT_EQ(stored.GetId(), c.expected);
        EXPECT_TRUE(stored.IsModified());
        EXPECT_EQ(scan.GetSurfaces().at(c.expected).GetIsoValue(), 400);
    }
}

TEST(ScanSurfaces, DeletedIdsAreReusedAndGivenIdsReplace)
{
    LoadedScan scan;
    scan.AddSurface(Scan::Surface(100, -1));
    scan.AddSurface(Scan::Surface(200, -1));
    // Leaves only id 1, so the next surface must get 0 and not 2.
    scan.Surfaces().erase(0);
    EXPECT_EQ(scan.AddSurface(Scan::Surface(300, -1)).GetId(), 0);
    Scan::Surface replacement(500, 1);
    // With a given id AddSurface assigns nothing, so the cleared flag must survive. This is the
    // counterpart of the -1 case, where the flag is raised.
    replacement.SetModified(false);
    const Scan::Surface& stored = scan.AddSurface(replacement);
    EXPECT_FALSE(stored.IsModified());
    EXPECT_EQ(SurfaceIds(scan), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(scan.GetSurfaces().at(1).GetIsoValue(), 500);
}

TEST(ScanSurfaces, TheRecordMarksItsChangesAndOwnsFreshMeshes)
{
    Scan::Surface surface(-40, 3);
    EXPECT_EQ(surface.name, "-40");
    EXPECT_EQ(surface.color.red, 200);
    EXPECT_EQ(surface.color.blue, 200);
    EXPECT_TRUE(surface.IsModified());
    using Setter = void (*)(Scan::Surface&);
    // Lambdas without captures convert to plain function pointers, so one array can hold all the
    // setters. Each is tried from a cleared flag, since one setter's mark would otherwise hide
    // that the next sets none.
    const Setter setters[] = {
        [](Scan::Surface& s) { s.SetId(8); },
        [](Scan::Surface& s) { s.SetIsoValue(9); },
        [](Scan::Surface& s) { s.SetName("Bone"); },
        [](Scan::Surface& s) { s.SetColor(Scan::MakeColor(1, 2, 3)); },
    };
    for (Setter set : setters) {
        surface.SetModified(false);
        set(surface);
        EXPECT_TRUE(surface.IsModified());
    }
    EXPECT_EQ(surface.GetId(), 8);
    EXPECT_EQ(surface.GetIsoValue(), 9);
    surface.ResetMeshes(3);
    ASSERT_EQ(surface.meshes.size(), 3u);
    // Mesh 1 gets one triangle, mesh 2 gets two and mesh 0 none, which makes the total of 3. Using
    // the current triangle count as z puts the second triangle of mesh 2 at z = 1, apart from the
    // first.
    for (size_t mesh : {size_t(1), size_t(2), size_t(2)}) {
        TriangleMesh& m = *surface.meshes[mesh];
        const float z = float(m.GetNumberOfTriangles());
        // C++ does not fix the order in which the three AddVertex calls run, so the vertex
        // numbering may differ between builds. Only the counts are checked below.
        m.AddTriangle(m.AddVertex(0, 0, z, false), m.AddVertex(1, 0, z, false), m.AddVertex(0, 1, z, false), false);
    }
    EXPECT_EQ(surface.meshes[2]->GetNumberOfTriangles(), 2);
    EXPECT_EQ(surface.GetNumberOfTriangles(), 3);
    surface.ResetMeshes(1);
    ASSERT_EQ(surface.meshes.size(), 1u);
    EXPECT_EQ(surface.GetNumberOfTriangles(), 0);
    surface.FreeMeshes();
    EXPECT_TRUE(surface.meshes.empty());
}

TEST(ScanLabels, ListAndStatusLabelsJoinTheRecordParts)
{
    PersonName jane;
    jane.Set("Doe", "Jane", "", "", "");
    // The record keeps a file's name as family name and its extension as given name.
    PersonName skull;
    skull.Set("skull", ".ply", "", "", "");
    ASSERT_EQ(skull.GetFirst(), ".ply");
    // For a volume, the parts that are not empty are joined by colons, so a lacking study ID or
    // series number leaves no double or trailing colon. For a mesh, name and extension are joined
    // directly, and S7 and 3 do not appear.
    const struct {
        bool volume;
        std::string family, given, studyID, seriesNumber;
        std::string list, status, file;
    } cases[] = {
        {true, "Doe", "Jane", "", "3", "Doe:3", jane.GetDisplayForm() + ":3", ""},
        {true, "Doe", "Jane", "S7", "", "Doe:S7", jane.GetDisplayForm() + ":S7", ""},
        {true, "Doe", "Jane", "S7", "3", "Doe:S7:3", jane.GetDisplayForm() + ":S7:3", ""},
        {true, "Doe", "Jane", "", "", "Doe", jane.GetDisplayForm(), ""},
        // A mesh's file is listed by its name as it stands.
        {false, "skull", ".ply", "S7", "3", "skull.ply", skull.GetLast() + ".ply", "/specimens/skull.ply"},
        {false, "Torus", ".stl", "", "", "Torus.stl", "Torus.stl", "/specimens/Torus.stl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        LoadedScan scan;
        scan.SetRecords(c.family, c.given, c.studyID, c.seriesNumber);
        // The key 1 sorts ahead of b, so the mesh's path comes before the b.dcm that SetRecords
        // has already put into the series.
        if (!c.file.empty())
            scan.AddFile("1", c.file);
        scan.SetHasVolume(c.volume);
        EXPECT_EQ(scan.GetListLabel(), c.list);
        EXPECT_EQ(scan.GetStatusLabel(), c.status);
    }
}

TEST(ScanLabels, TheFirstFileNameIsTheFirstInSortOrderWithoutFolderOrExtension)
{
    LoadedScan scan;
    // A scan without any file gives an empty name instead of failing.
    EXPECT_EQ(scan.GetFirstFileName(), "");
    scan.SetRecords("Doe", "Jane", "", "");
    EXPECT_EQ(scan.GetFirstFileName(), "b");
    scan.AddFile("c", "/specimens/ct/a.dcm");
    // The key decides, not the path: a comes before b and c, although a.dcm would be first by file
    // name. Only the last extension is cut, so z.tar.dcm becomes z.tar.
    scan.AddFile("a", "/specimens/other/z.tar.dcm");
    EXPECT_EQ(scan.GetFirstFileName(), "z.tar");
}

TEST(ScanSelectionSets, TheScansSetsStartAtTheirDefaults)
{
    Tessarin::Workflow::SelectionContext selection;
    Scan::CreateSelectionSets(selection, Tessarin::Type::CallerID());
    const struct {
        Tessarin::Type::SelectionSet set;
        int item;
    } defaults[] = {
        {SelectionSet_Scan::SelectedSection(), -1},      {SelectionSet_Scan::LandmarkExportFormat(), 0},
        {SelectionSet_Scan::SurfaceExportFormat(), 0},   {SelectionSet_Scan::SurfaceExportUnits(), 0},
        {SelectionSet_Scan::SelectedSurface(), 0},       {SelectionSet_Scan::LengthUnits(), 2},
        {SelectionSet_Scan::AllowDuplicates(), -1},
    };
    for (const auto& d : defaults) {
        SCOPED_TRACE(d.set.GetName());
        // Whether the set exists is checked apart from its value, so that a set that was not
        // created is reported as such and not only as a wrong item.
        EXPECT_TRUE(selection.HasSelectionSet(d.set));
        EXPECT_EQ(selection.GetSelection(d.set), d.item);
    }
}
