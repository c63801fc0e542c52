// The project file: a whole project written and read back, the exact lines the writer makes, hand-made files of
// the layout (headers, reading rules, damaged and hostile counts), the three queries, and saves that are killed
// part-way.
#include "ProjectFile/OrbelleFile.h"

#include "Landmark/Curve.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/Patch.h"
#include "Landmark/ScanLandmark.h"
#include "Landmark/SinglePoint.h"
#include "Landmark/TypedLandmarkQueries.h"

#include "Corlune/Landmark/AnglePrimitive.h"
#include "Corlune/Landmark/LengthPrimitive.h"
#include "Corlune/Landmark/PlanePrimitive.h"
#include "Medical/Viewing/WindowWidthLevel.h"
#include "Tools/MemoryFile.h"
#include "Tools/UnitsOfMeasure.h"
#include "Workflow/SelectionContext.h"

#include "MemoryStream.h"
#include "TempFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>

using Tessarin::Corlune::AnglePrimitive;
using Tessarin::Corlune::LengthPrimitive;
using Tessarin::Corlune::PlanePrimitive;
using Tessarin::Tellarion::PatientRecord;
using Tessarin::Tools::FilePath;
using Tessarin::Tools::Point3D;
using Tessarin::Tools::Ray3D;
using Tessarin::Tools::Vector3D;
namespace Window = SelectionSet_DicomWindowWidthLevelBehavior;

namespace {

// A landmark manager without deferred updates or a scan.
class ProjectManager : public OrbelleLandmarkManager {
public:
    ProjectManager() { DisableProcessing(); }
    // Stop is called here, while the object is still a ProjectManager; in the base destructor this
    // part would already be gone.
    ~ProjectManager() override { Stop(); }
    // Returns the identifier the manager gave. A fresh manager counts landmarks from 0, and the
    // tests rely on that when they name landmarks by number. The direction is (0, 0, 1), which is
    // why the landmark lines expected further down have 0 0 1 as their last three values.
    int32_t Add(float x, float y, float z, int32_t surface = 0, const std::string& name = "")
    {
        ScanLandmark landmark;
        landmark.AssignRay(Ray3D<float>(Point3D<float>(x, y, z), Vector3D<float>(0, 0, 1)));
        landmark.SetSurfaceID(surface);
        landmark.SetName(name);
        return AddLandmark(landmark);
    }
    // The pointers refer to landmarks of the manager, so they must not be used after it is gone or
    // has been read into again. After a read the order is that of the file, which the tests rely
    // on.
    std::vector<const ScanLandmark*> Landmarks() const
    {
        std::vector<const ScanLandmark*> landmarks;
        TypedLandmarkQueries::GetLandmarks(*this, landmarks, 0);
        return landmarks;
    }
    // Kind sets the type of the pointers and classId says which primitives are asked for. The two
    // are given separately, so a caller has to name the same class in both.
    template <typename Kind>
    std::vector<const Kind*> Primitives(const Tessarin::Type::ClassID& classId) const
    {
        std::vector<const Kind*> primitives;
        TypedLandmarkQueries::GetPrimitives(*this, primitives, classId);
        return primitives;
    }
};

// The workflow's selection context, with the window sets made.
class WindowContext : public Tessarin::Workflow::SelectionContext {
public:
    WindowContext()
    {
        // The sets must exist with a range before anything is selected in them. The range takes in
        // negative numbers, since a width of -1 has to be selected as it stands.
        for (const auto& set : {Window::WindowWidth(), Window::WindowLevel()}) {
            CreateSelectionSet(set, true, -1, true, true);
            SetSelectionSetRange(set, -100000, 100000);
        }
    }
    void SetWindow(int width, int level)
    {
        Select(Window::WindowWidth(), width, true);
        Select(Window::WindowLevel(), level, true);
    }
    std::pair<int, int> GetWindow() { return {GetSelection(Window::WindowWidth()), GetSelection(Window::WindowLevel())}; }
};

// Returns the bytes as written, carriage returns included. A null context is allowed and gives -1
// for width and level. The write is checked with EXPECT_TRUE because a fatal ASSERT needs a
// function that returns void.
std::string Written(Tessarin::Workflow::SelectionContextState* context, const OrbelleLandmarkManager& manager,
                    const PatientRecord& record)
{
    auto file = LumivaneTest::Stream();
    EXPECT_TRUE(OrbelleFile::Write(context, *file, manager, record));
    return LumivaneTest::Contents(*file);
}

// A file of the layout: the header, then the given lines.
std::string ProjectText(const std::string& body)
{
    // The header is three lines: version, marker and a blank one. The body follows unchanged, so
    // each test decides about its line ends and about where the data break off.
    return "Version 1\r\nQuorvalen Quillomere (TM)\r\n\r\n" + body;
}

struct ReadResult {
    bool ok = false;
    std::string error;
};

// The error is handed back with the flag and not checked here, so failing cases can use this as
// well. The folder is the one that image names are placed in; without a workflow no window is
// selected.
ReadResult ReadText(const std::string& text, OrbelleLandmarkManager& manager, PatientRecord& record,
                    Tessarin::Workflow::SelectionContext* workflow = nullptr, const std::string& folder = "/stack/")
{
    auto file = LumivaneTest::Stream(text);
    ReadResult result;
    result.ok = OrbelleFile::Read(workflow, *file, Tessarin::Tools::Folder(folder), &manager, record, result.error);
    return result;
}

Tessarin::Tellarion::PersonName PersonNamed(const std::string& last, const std::string& first, const std::string& middle,
                                     const std::string& prefix)
{
    Tessarin::Tellarion::PersonName name;
    name.Set(last, first, middle, prefix, "");
    return name;
}

void AddSeriesFiles(PatientRecord& record, const std::vector<std::string>& paths)
{
    Tessarin::Tellarion::LocalDatabase::FileMap files;
    // The keys come from the position, so each path of one call has a key of its own and none
    // replaces another in the map. A second call would begin at key0 again.
    for (size_t i = 0; i < paths.size(); ++i)
        files["key" + std::to_string(i)] = FilePath(paths[i]);
    record.series.MergeFiles(files);
}

// The whole project of the round trip.
struct FullProject {
    ProjectManager manager;
    PatientRecord record;
    WindowContext context;
    std::vector<int32_t> curveMarks;
    std::vector<int32_t> patchMarks;

    FullProject()
    {
        record.patient.Set(PersonNamed("Doe", "John", "", "Dr"), "P-1", "19800101", "M");
        record.study.Set("S7", "1.2.840.1", "20260101", "101500", "knee  scan", PersonNamed("", "", "", ""),
                         PersonNamed("", "", "", ""));
        record.series.SetTexts("1.2.840.2", "3", "20260102", "111500", "CT", "bone protocol", "KNEE", "axial");
        AddSeriesFiles(record, {"/data/a/IM1.dcm", "/data/b/IM2.dcm"});
        // The ids 7, 9 and 12 are not in turn. The file refers to surfaces by their place in the
        // list, so they come back as 0, 1 and 2, and a landmark on surface 9 comes back on surface
        // 1.
        record.surfaces = {{7, 300, "bone", 200, 10, 20}, {9, 120, "soft tissue", 1, 2, 3}, {12, 50, "", 0, 0, 0}};
        manager.SetLengthUnits(int32_t(Tessarin::Tools::LengthUnit::Millimeters));
        // Landmarks 5, 8 and 9: the rest of the first ten are deleted again.
        for (int id = manager.Add(0, 0, 0); id < 9; id = manager.Add(float(id), 0, 0))
            ;
        // Adding stopped when identifier 9 was given, so there are ten landmarks, 0 to 9. After
        // the deletion 5, 8 and 9 have places 0, 1 and 2 in the file, which shows up any reference
        // written as an identifier instead of a place.
        for (int id = 0; id < 8; ++id)
            if (id != 5)
                manager.DeleteLandmark(id);
        auto* five = dynamic_cast<ScanLandmark*>(manager.GetLandmark(5));
        auto* eight = dynamic_cast<ScanLandmark*>(manager.GetLandmark(8));
        auto* nine = dynamic_cast<ScanLandmark*>(manager.GetLandmark(9));
        // 1.23456789 has more digits than six decimals can hold. Rounded to 1.234568 it would read
        // back as another float, and the exact comparison after the read would fail.
        five->AssignRay(Ray3D<float>(Point3D<float>(1.23456789f, -2.5f, 1000.0f), Vector3D<float>(0, 1, 0)));
        five->SetSurfaceID(9);
        five->SetName("tip, \"left\" one");
        eight->SetMissing(true);
        // No surface record has id 99, so there is no place in the list to write for it. The three
        // names try the quoting: quotes inside a name must come back, while quotes round the whole
        // name are lost.
        eight->SetSurfaceID(99);
        eight->SetName("a b");
        nine->SetSurfaceID(7);
        nine->SetCharacteristics(ScanLandmark::Pinned | ScanLandmark::Unpinned);
        nine->SetName("\"quoted\"");
        // These marks take places 3 to 152 of the file, after the three landmarks above.
        for (int i = 0; i < 150; ++i)
            curveMarks.push_back(manager.Add(float(i), 1, 0));
        // Three marks per side and three per centre line need 4 * 2 + 1 = 9 landmarks, which take
        // places 153 to 161.
        for (int i = 0; i < 9; ++i)
            patchMarks.push_back(manager.Add(float(i), 2, 0));

        SinglePoint point;
        point.SetMark(0, 5);
        manager.AddPrimitive(point);
        Curve curve;
        curve.SetDensityPerSegment(4);
        for (int32_t mark : curveMarks)
            curve.AppendMark(mark);
        curve.UpdateAnnotation("spine curve");
        manager.AddPrimitive(curve);
        Patch patch;
        patch.SetMarkInfo(3, 3, patchMarks, manager);
        patch.SetDensity(4, 5);
        patch.UpdateAnnotation("patch one");
        manager.AddPrimitive(patch);
        // One length has a calibration of 12.5 mm and the next has none, as the file marks the two
        // cases differently.
        LengthPrimitive calibrated;
        calibrated.SetMarks(5, 8);
        calibrated.SetCalibrationLength(Tessarin::Tools::Measurement(12.5, 2));
        manager.AddPrimitive(calibrated);
        LengthPrimitive plain;
        plain.SetMarks(8, 9);
        manager.AddPrimitive(plain);
        AnglePrimitive angle;
        angle.SetMarks(5, 8, 9, curveMarks[0]);
        manager.AddPrimitive(angle);
        PlanePrimitive plane;
        for (int id : {5, 8, 9})
            plane.AppendMark(id);
        manager.AddPrimitive(plane);
        context.SetWindow(400, 40);
    }
};

// The new ids of the landmarks in file order.
std::vector<int32_t> IdsOf(const std::vector<const ScanLandmark*>& landmarks)
{
    // Place i of the file belongs to ids[i] in the manager that read it, so a reference to place i
    // can be checked against this list.
    std::vector<int32_t> ids;
    for (const ScanLandmark* landmark : landmarks)
        ids.push_back(landmark->GetIdentifier());
    return ids;
}

}  // namespace

TEST(ProjectFileRoundTrip, AFullProjectComesBackAsItWasStored)
{
    LumivaneTest::TempFolder folder;
    FullProject project;
    const FilePath path(folder.File("knee.qlmr"));
    // The error starts with a text, to show that a successful save clears it.
    std::string error = "stale";
    ASSERT_TRUE(OrbelleFile::Write(&project.context, path, &project.manager, project.record, error));
    EXPECT_EQ(error, "");

    ProjectManager manager;
    // The manager holds a landmark before the read. It has to be gone afterwards, or the count
    // below would be one too high and the places would be shifted.
    manager.Add(0, 0, 0);
    PatientRecord record;
    WindowContext workflow;
    ASSERT_TRUE(OrbelleFile::Read(&workflow, path, &manager, record, error)) << error;
    EXPECT_EQ(error, "");

    // An empty middle name keeps its place between the commas.
    EXPECT_EQ(record.patient.GetName().GetDisplayForm(), "Doe, John, , Dr");
    EXPECT_EQ(record.patient.GetName().GetPrefix(), "Dr");
    EXPECT_EQ(record.patient.GetID(), "P-1");
    EXPECT_EQ(record.patient.GetSex(), "M");
    EXPECT_EQ(record.study.GetInstanceUID(), "1.2.840.1");
    EXPECT_EQ(record.study.GetID(), "S7");
    EXPECT_EQ(record.study.GetDescription(), "knee  scan");
    EXPECT_EQ(record.series.GetProtocolName(), "bone protocol");
    EXPECT_EQ(record.series.GetDescription(), "axial");
    // A copy of the series works out its key anew from the values read, and the series must
    // already have the same one. The copy is needed because UpdateKey changes the object it is
    // called on.
    EXPECT_EQ(record.series.GetKey(), [&] {
        auto series = record.series;
        series.UpdateKey();
        return series.GetKey();
    }());
    EXPECT_TRUE(record.series.GetSortedFiles().empty()) << "the file list is not read back";
    ASSERT_EQ(record.surfaces.size(), 3u);
    // Record 1 was surface 9. Its name had a space, which comes back as an underscore.
    EXPECT_EQ(record.surfaces[1].id, 1);
    EXPECT_EQ(record.surfaces[1].isoValue, 120);
    EXPECT_EQ(record.surfaces[1].name, "soft_tissue");
    EXPECT_EQ(record.surfaces[2].id, 2);
    EXPECT_EQ(record.surfaces[2].name, "");
    EXPECT_EQ(record.surfaces[0].red, 200);
    EXPECT_EQ(workflow.GetWindow(), std::make_pair(400, 40));

    EXPECT_EQ(manager.GetLengthUnits(), 2);
    const std::vector<const ScanLandmark*> landmarks = manager.Landmarks();
    ASSERT_EQ(landmarks.size(), 3u + 150u + 9u);
    const std::vector<int32_t> ids = IdsOf(landmarks);
    EXPECT_EQ(landmarks[0]->GetName(), "tip, \"left\" one");
    EXPECT_EQ(landmarks[0]->GetSurfaceID(), 1);
    EXPECT_EQ(landmarks[0]->origin.x, 1.23456789f) << "coordinates come back as they were stored";
    EXPECT_FLOAT_EQ(landmarks[0]->origin.z, 1000.0f);
    EXPECT_FLOAT_EQ(landmarks[0]->direction.y, 1.0f);
    EXPECT_TRUE(landmarks[1]->IsMissing());
    EXPECT_EQ(landmarks[1]->GetSurfaceID(), 0) << "a surface that was not written reads as surface 0";
    EXPECT_EQ(landmarks[1]->GetName(), "a b");
    EXPECT_FALSE(landmarks[2]->IsMissing());
    EXPECT_EQ(landmarks[2]->GetCharacteristics(), ScanLandmark::Pinned | ScanLandmark::Unpinned);
    EXPECT_EQ(landmarks[2]->GetName(), "quoted");

    auto points = manager.Primitives<SinglePoint>(ClassID_SinglePoint());
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0]->GetLandmarkIdentifier(), ids[0]);
    auto curves = manager.Primitives<Curve>(ClassID_Curve());
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0]->GetDensityPerSegment(), 4);
    EXPECT_EQ(curves[0]->GetAnnotationString(), "spine curve");
    // Marks are stored as places too, so the curve's are ids[3] to ids[152]; the end iterator,
    // begin + 153, is one past the last.
    EXPECT_EQ(curves[0]->GetMarks(), std::vector<int32_t>(ids.begin() + 3, ids.begin() + 153));
    auto patches = manager.Primitives<Patch>(ClassID_Patch());
    ASSERT_EQ(patches.size(), 1u);
    int perSide = 0, perCentre = 0;
    std::vector<int32_t> patchMarks;
    patches[0]->GetMarkInfo(perSide, perCentre, patchMarks);
    EXPECT_EQ(perSide, 3);
    EXPECT_EQ(perCentre, 3);
    std::vector<int32_t> written;
    int writtenSide = 0, writtenCentre = 0;
    project.manager.Primitives<Patch>(ClassID_Patch())[0]->GetMarkInfo(writtenSide, writtenCentre, written);
    std::vector<int32_t> expected;
    // The patch's landmarks were added one after the other, so mark - patchMarks[0] is a
    // landmark's place among the nine, and 3 + 150 = 153 landmarks come before them. The order is
    // that of the written patch's own ordered list.
    for (int32_t mark : written)
        expected.push_back(ids[size_t(mark - project.patchMarks[0]) + 153]);
    EXPECT_EQ(patchMarks, expected);
    EXPECT_EQ(patches[0]->GetDensityX(), 4);
    EXPECT_EQ(patches[0]->GetDensityY(), 5);
    EXPECT_EQ(patches[0]->GetAnnotationString(), "patch one");

    auto lengths = manager.Primitives<LengthPrimitive>(Tessarin::Corlune::ClassID_LengthPrimitive());
    ASSERT_EQ(lengths.size(), 2u);
    EXPECT_TRUE(lengths[0]->HasCalibrationLength());
    EXPECT_EQ(lengths[0]->GetCalibrationLength(), Tessarin::Tools::Measurement(12.5, 2));
    EXPECT_EQ(std::make_pair(lengths[0]->GetMarkA(), lengths[0]->GetMarkB()), std::make_pair(ids[0], ids[1]));
    EXPECT_FALSE(lengths[1]->HasCalibrationLength());
    auto angles = manager.Primitives<AnglePrimitive>(Tessarin::Corlune::ClassID_AnglePrimitive());
    ASSERT_EQ(angles.size(), 1u);
    // The fourth mark was the first landmark of the curve, which has place 3.
    EXPECT_EQ(angles[0]->GetMarkD(), ids[3]);
    auto planes = manager.Primitives<PlanePrimitive>(Tessarin::Corlune::ClassID_PlanePrimitive());
    ASSERT_EQ(planes.size(), 1u);
    EXPECT_EQ(planes[0]->GetMarks(), std::vector<int32_t>(ids.begin(), ids.begin() + 3));

}

TEST(ProjectFileRoundTrip, LineFeedsAloneReadLikeCarriageReturnLineFeeds)
{
    FullProject project;
    std::string text = Written(&project.context, project.manager, project.record);
    std::string lineFeeds;
    // No name in the project holds a carriage return, so taking them all out changes the line ends
    // and nothing else.
    std::copy_if(text.begin(), text.end(), std::back_inserter(lineFeeds), [](char c) { return c != '\r'; });
    ProjectManager first, second;
    PatientRecord a, b;
    ASSERT_TRUE(ReadText(text, first, a).ok);
    ASSERT_TRUE(ReadText(lineFeeds, second, b).ok);
    // Writing both managers again and comparing the texts covers at once all that the writer puts
    // out. With a null context the window values are the same on both sides.
    EXPECT_EQ(Written(nullptr, first, a), Written(nullptr, second, b));
}

TEST(ProjectFileWriting, TheLinesAreThoseOfTheLayout)
{
    ProjectManager manager;
    PatientRecord record;
    record.surfaces = {{3, 300, "bone", 200, 10, 20}};
    // Surface 3 is the first surface record, so the lines of these landmarks name surface 0. The
    // Pinned flag set below appears as 0x8, in hexadecimal.
    const int tip = manager.Add(1, 2, 3, 3, "tip");
    dynamic_cast<ScanLandmark*>(manager.GetLandmark(tip))->SetCharacteristic(ScanLandmark::Pinned);
    // A line break in a name would split the entry over two lines. Carriage return and line feed
    // each become a space, hence the two spaces expected below.
    const int other = manager.Add(4, 5, 6, 3, "line\r\nbreak");
    LengthPrimitive calibrated;
    calibrated.SetMarks(tip, other);
    calibrated.SetCalibrationLength(Tessarin::Tools::Measurement(12.5, 2));
    manager.AddPrimitive(calibrated);
    // A length without calibration is still written with a number and a unit, 0.000000 and ?, so
    // both kinds of entry have the same number of words.
    LengthPrimitive fresh;
    fresh.SetMarks(other, manager.Add(7, 8, 9));
    manager.AddPrimitive(fresh);
    WindowContext context;
    context.SetWindow(400, 40);

    const std::string text = Written(&context, manager, record);
    // Searching backwards from position 0 can match only at the very start, so this says that the
    // text begins with the header.
    EXPECT_EQ(text.rfind("Version 1\r\nQuorvalen Quillomere (TM)\r\n\r\n[Specimen Information]\r\n", 0), 0u);
    // The pieces begin and end with a line break, so whole lines have to match and not a part of a
    // longer one.
    for (const std::string line :
         {"\r\n0: 0 N 0x8 1.000000 2.000000 3.000000 0.000000 0.000000 1.000000 \"tip\"\r\n",
          "\r\n1: 0 N 0x0 4.000000 5.000000 6.000000 0.000000 0.000000 1.000000 \"line  break\"\r\n",
          "\r\nNumberOfLengths: 2\r\n1: Y 12.500000 mm 0 1\r\n2: N 0.000000 ? 1 2\r\n",
          "\r\nNumberOfSurfaces: 1\r\n0: 300 \"bone\" 200 10 20\r\n", "\r\nWidth: 400\r\nLevel: 40\r\n\r\n",
          "\r\nNumberOfFolders: 0\r\n\r\n\r\n[Surface Information]\r\n", "\r\nUnits: mm\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.find("[Image Stack]"), std::string::npos);
    // The distance from the last heading to the end of the text must be the length of the section,
    // so nothing may follow it.
    EXPECT_EQ(text.size() - text.rfind("[Contrast and Brightness]"), std::string("[Contrast and Brightness]\r\nWidth: 400\r\nLevel: 40\r\n\r\n").size());

    // The paths are out of order and spread over two folders. They have to come out grouped by
    // folder, with folders and names sorted.
    AddSeriesFiles(record, {"/b/3.dcm", "/a/1.dcm", "/a/2.dcm"});
    record.imageStack.SetUnits("mm");
    record.imageStack.SetSpacing(Point3D<float>(0.5f, 0.25f, 2));
    // Of these paths only the names are written, without /old/, since a reader places them in the
    // folder it is given.
    record.imageStack.SetFiles({FilePath("/old/a.tif"), FilePath("/old/b c.tif")});
    const std::string withFiles = Written(nullptr, manager, record);
    EXPECT_NE(withFiles.find("\r\nNumberOfFolders: 2\r\nFolder: /a/\r\nFiles: \"1.dcm\" \"2.dcm\" \r\n"
                             "Folder: /b/\r\nFiles: \"3.dcm\" \r\n\r\n[Surface Information]"),
              std::string::npos);
    EXPECT_NE(withFiles.find("\r\n[Image Stack]\r\nUnits: mm\r\nSpacing: 0.500000 0.250000 2.000000\r\n"
                             "NumberOfFiles: 2\r\nFiles: \"a.tif\" \"b c.tif\" \r\n[Stack Values]\r\nValues: 2\r\n"
                             "[Contrast and Brightness]\r\n"
                             "Width: -1\r\nLevel: -1\r\n\r\n"),
              std::string::npos);
}

TEST(ProjectFileWriting, OnlyValidPrimitivesAreCountedAndWrittenInTheUsersOrder)
{
    ProjectManager manager;
    const int a = manager.Add(0, 0, 0), b = manager.Add(1, 0, 0);
    // The third point gets no mark and is not valid. Were it counted but not written, a reader
    // would expect a third entry.
    SinglePoint first, second, invalid;
    first.SetMark(0, a);
    second.SetMark(0, b);
    const int firstId = manager.AddPrimitive(first);
    const int secondId = manager.AddPrimitive(second);
    manager.AddPrimitive(invalid);
    // After the swap the point with identifier 2, on landmark place 1, is written first: 2: 1,
    // then 1: 0.
    ASSERT_TRUE(manager.SwapSortedPrimitives(firstId, secondId, ClassID_SinglePoint()));
    const std::string text = Written(nullptr, manager, PatientRecord());
    // Each entry begins with the primitive's own identifier.
    EXPECT_NE(text.find("[SinglePoints]\r\nNumberOfSinglePoints: 2\r\n2: 1\r\n1: 0\r\n\r\n"), std::string::npos);
}

TEST(ProjectFileReading, PrimitivesComeBackUnderTheirIdentifiersAndOldFilesNumberThemInTurn)
{
    const std::string landmarks = "[Landmarks]\r\nNumberOfPoints: 3\r\nUnits: mm\r\n0: 0 N 0x0 1 2 3 0 0 1 \"\"\r\n"
                                  "1: 0 N 0x0 4 5 6 0 0 1 \"\"\r\n2: 0 N 0x0 7 8 9 0 0 1 \"\"\r\n\r\n";
    // In the second case entry 0 becomes 1, the next entry's own 1 is then taken and becomes 2,
    // and the count goes on over the sections to 3 and 4. In the third, the repeated 4 becomes 5,
    // while x and -2 are no identifiers and get 6 and 7.
    const struct {
        const char* what;
        std::string sections;
        std::vector<int32_t> points;
        std::vector<int32_t> curves;
        std::vector<int32_t> lengths;
    } cases[] = {
        {"written identifiers",
         "[SinglePoints]\r\nNumberOfSinglePoints: 2\r\n7: 2\r\n3: 0\r\n\r\n"
         "[Curves]\r\nNumberOfCurves: 1\r\n5: 3 3 0 1 2 \"\"\r\n\r\n"
         "[Lengths]\r\nNumberOfLengths: 1\r\n1: N 0 ? 0 1\r\n",
         {7, 3},
         {5},
         {1}},
        {"entries numbered from 0 in every section",
         "[SinglePoints]\r\nNumberOfSinglePoints: 2\r\n0: 2\r\n1: 0\r\n\r\n"
         "[Curves]\r\nNumberOfCurves: 1\r\n0: 3 3 0 1 2 \"\"\r\n\r\n"
         "[Lengths]\r\nNumberOfLengths: 1\r\n0: N 0 ? 0 1\r\n",
         {1, 2},
         {3},
         {4}},
        {"a repeated identifier takes the next",
         "[SinglePoints]\r\nNumberOfSinglePoints: 2\r\n4: 2\r\n4: 0\r\n\r\n"
         "[Curves]\r\nNumberOfCurves: 1\r\nx: 3 3 0 1 2 \"\"\r\n\r\n"
         "[Lengths]\r\nNumberOfLengths: 1\r\n-2: N 0 ? 0 1\r\n",
         {4, 5},
         {6},
         {7}},
    };
    for (const auto& c : cases) {
        ProjectManager manager;
        PatientRecord record;
        ASSERT_TRUE(ReadText(ProjectText(landmarks + c.sections), manager, record).ok) << c.what;
        std::vector<int32_t> points, curves;
        // The sorted order has to be that of the file, so 7 stays before 3.
        manager.GetSortedPrimitives(points, ClassID_SinglePoint());
        manager.GetSortedPrimitives(curves, ClassID_Curve());
        EXPECT_EQ(points, c.points) << c.what << ": in the file's order";
        EXPECT_EQ(curves, c.curves) << c.what;
        std::vector<int32_t> lengths;
        for (const LengthPrimitive* length :
             manager.Primitives<LengthPrimitive>(Tessarin::Corlune::ClassID_LengthPrimitive()))
            lengths.push_back(length->GetIdentifier());
        EXPECT_EQ(lengths, c.lengths) << c.what;
        SinglePoint added;
        added.SetMark(0, manager.Landmarks()[1]->GetIdentifier());
        // The next identifier is one above the highest in use: 8, 5 and 8 in the three cases.
        // Taken from the number of primitives, the first case would give 5, which the curve has.
        EXPECT_EQ(manager.AddPrimitive(added), std::max({c.points[0], c.points[1], c.curves[0], c.lengths[0]}) + 1)
            << c.what << ": a new primitive takes a number none had";
    }
}

TEST(ProjectFileHeader, OnlyAVersionOneFileWithItsMarkerIsRead)
{
    const std::string newer = "Unable to open file. The file was created by a newer version of the software.";
    const std::string notOurs = "This file is not a Quorvalen Quillomere file.";
    const std::string noVersion = "Error reading file version.";
    // An empty error marks a text that is read. Blank lines before the version, leading spaces and
    // letter case do not matter, but a blank line between version and marker does. Any version
    // here other than 1, be it 0 or a word, gives the message about a newer one.
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"Version 1\r\nQuorvalen Quillomere (TM)\r\n", ""},
        {" \r\n\r\n  vERSION 1\nquorvalen quillomere (tm)\n", ""},
        {"Version 0\r\nQuorvalen Quillomere (TM)\r\n", newer},
        {"Version 2\r\nQuorvalen Quillomere (TM)\r\n", newer},
        {"Version one\r\nQuorvalen Quillomere (TM)\r\n", newer},
        {"Version 1\r\n\r\nQuorvalen Quillomere (TM)\r\n", notOurs},
        {"Version 1\r\nQuorvalen Quillomere\r\n", notOurs},
        {"", noVersion},
        {"   \r\n", noVersion},
        {"Versions 1\r\n", noVersion},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        ProjectManager manager;
        // Manager and record both start filled, because they are treated differently: the manager
        // is emptied even when the header is refused, while the record keeps its values.
        manager.Add(1, 1, 1);
        PatientRecord record;
        record.patient.Set(PersonNamed("Kept", "", "", ""), "kept", "", "");
        const ReadResult result = ReadText(test.text, manager, record);
        EXPECT_EQ(result.ok, test.error.empty());
        EXPECT_EQ(result.error, test.error);
        EXPECT_TRUE(manager.Landmarks().empty());
        EXPECT_EQ(record.patient.GetID(), "kept");
    }
}

TEST(ProjectFileHeader, AFileThatCannotBeReadIsNamedInTheError)
{
    LumivaneTest::TempFolder folder;
    // A pipe is never opened: it would hold the reader until someone wrote to it.
    ASSERT_EQ(mkfifo(folder.File("pipe.qlmr").c_str(), 0600), 0);
    // The first path does not exist and the second is no regular file; both fail with the same
    // message. The manager is emptied here too, and the two queries answer no without reporting an
    // error.
    for (const std::string name : {"absent.qlmr", "pipe.qlmr"}) {
        SCOPED_TRACE(name);
        ProjectManager manager;
        manager.Add(1, 1, 1);
        PatientRecord record;
        std::string error;
        const FilePath path(folder.File(name));
        EXPECT_FALSE(OrbelleFile::Read(nullptr, path, &manager, record, error));
        EXPECT_EQ(error, "Could not open file: " + path.GetFullPath());
        EXPECT_TRUE(manager.Landmarks().empty());
        EXPECT_FALSE(OrbelleFile::HasImageStack(path));
        EXPECT_FALSE(OrbelleFile::HasContrastAndBrightness(path));
    }
}

TEST(ProjectFileReading, TheRulesOfTheSections)
{
    ProjectManager manager;
    PatientRecord record;
    // The record starts with values, so the checks can tell apart a value taken from the file, an
    // empty value in the file and a section the file lacks.
    record.patient.Set(PersonNamed("Old", "", "", ""), "old id", "", "");
    record.series.SetTexts("u", "n", "d", "t", "m", "p", "b", "e");
    AddSeriesFiles(record, {"/x/1.dcm"});
    // A heading counts only at the start of a line: neither the quoted name under Files nor the
    // one after a space opens a section. Letter case is free, as the specimen section shows. One
    // section of curves stands before the landmarks and one after them.
    const std::string text = ProjectText(
        "[Curves]\r\nNumberOfCurves: 1\r\n0: 3 2 0 1 \"early\"\r\n\r\n"
        "[Specimen File(s)]\r\nNumberOfFolders: 1\r\nFolder: /y/\r\nFiles: \"[Landmarks]\" \r\n\r\n"
        "something unknown\r\n [Landmarks]\r\n"
        "[specimen information]\r\nName: smith, ann\r\nID: \r\nBirthdate: 2001\r\nSex: F\r\n\r\n"
        "[Landmarks]\r\nNumberOfPoints: 3\r\nUnits: MM\r\n"
        "0: -4 m 0x10 1 2 3 0 0 1 \"one\"\r\n1: 0 M 8 4 5 6 0 0 1 \"\"two\"\"\r\n"
        "2: 0 N zz 7 8 9 0 0 1 x\r\n\r\n"
        "[Curves]\r\nNumberOfCurves: 1\r\n0: 3 4 0 1 0 2 \"c\"\r\n\r\n"
        "[Lengths]\r\nNumberOfLengths: 2\r\n0: y 3.5 furlong 0 1\r\n1: N 9.0 mm 1 2\r\n\r\n"
        "[Planes]\r\nNumberOfPlanes: 1\r\n0: -3\r\n\r\n"
        "[Surface Information]\r\nNumberOfSurfaces: 2\r\n0: 10 \"s\" 300 -5 7\r\n1: 11 t 1 2 3\r\n");
    const ReadResult result = ReadText(text, manager, record);
    ASSERT_TRUE(result.ok) << result.error;

    EXPECT_EQ(record.patient.GetName().GetLast(), "Smith");
    EXPECT_EQ(record.patient.GetName().GetFirst(), "Ann");
    // The ID line is there without a value, which empties the old one; a section that is absent
    // changes nothing.
    EXPECT_EQ(record.patient.GetID(), "");
    EXPECT_EQ(record.series.GetDescription(), "e") << "a section not in the file keeps the record's values";
    EXPECT_EQ(record.series.GetSortedFiles().size(), 1u);
    EXPECT_EQ(manager.GetLengthUnits(), 2);
    const auto landmarks = manager.Landmarks();
    ASSERT_EQ(landmarks.size(), 3u);
    EXPECT_FALSE(landmarks[0]->IsMissing()) << "only an upper-case M is missing";
    // Surface -4 is brought to 0. The flags are read as hexadecimal with or without 0x, so 0x10 is
    // 16 and 8 is 8, while zz gives 0.
    EXPECT_EQ(landmarks[0]->GetSurfaceID(), 0);
    EXPECT_EQ(landmarks[0]->GetCharacteristics(), 16);
    EXPECT_TRUE(landmarks[1]->IsMissing());
    EXPECT_EQ(landmarks[1]->GetCharacteristics(), 8);
    EXPECT_EQ(landmarks[1]->GetName(), "two");
    EXPECT_EQ(landmarks[2]->GetCharacteristics(), 0);
    EXPECT_EQ(landmarks[2]->GetName(), "x");
    const std::vector<int32_t> ids = IdsOf(landmarks);

    auto curves = manager.Primitives<Curve>(ClassID_Curve());
    ASSERT_EQ(curves.size(), 2u);
    // Both marks of this curve refer to places that do not exist yet and become -1, which is then
    // kept once. In the other curve 0 1 0 2 loses its second 0 and keeps three marks.
    EXPECT_EQ(curves[0]->GetMarks(), std::vector<int32_t>{-1}) << "read before the landmarks";
    EXPECT_EQ(curves[1]->GetMarks(), (std::vector<int32_t>{ids[0], ids[1], ids[2]})) << "a repeat is kept once";
    auto lengths = manager.Primitives<LengthPrimitive>(Tessarin::Corlune::ClassID_LengthPrimitive());
    ASSERT_EQ(lengths.size(), 2u);
    // A lower-case y counts as calibrated, unlike the lower-case m of a landmark. The unit furlong
    // is not known and becomes 0. In the second length the N outweighs the 9.0 mm behind it.
    EXPECT_EQ(lengths[0]->GetCalibrationLength(), Tessarin::Tools::Measurement(3.5, 0));
    EXPECT_EQ(lengths[1]->GetCalibrationLength(), Tessarin::Tools::Measurement(0, 0)) << "N keeps no calibration";
    auto planes = manager.Primitives<PlanePrimitive>(Tessarin::Corlune::ClassID_PlanePrimitive());
    ASSERT_EQ(planes.size(), 1u);
    // A count of -3 marks is taken as none.
    EXPECT_EQ(planes[0]->GetNumberOfMarks(), 0);
    ASSERT_EQ(record.surfaces.size(), 2u);
    // Colours are held to 0 to 255, so 300 becomes 255 and -5 becomes 0.
    EXPECT_EQ(record.surfaces[0].red, 255);
    EXPECT_EQ(record.surfaces[0].green, 0);
    EXPECT_EQ(record.surfaces[1].name, "t");
}

TEST(ProjectFileReading, ASectionThatEndsEarlyFailsAndKeepsWhatCameBefore)
{
    ProjectManager manager;
    PatientRecord record;
    // The text stops after the first of five marks in the second curve. The landmarks and the
    // first curve were complete and stay in the manager: a failed read does not undo what it has
    // done.
    const ReadResult result =
        ReadText(ProjectText("[Landmarks]\r\nNumberOfPoints: 1\r\nUnits: mm\r\n0: 0 N 0x0 1 2 3 0 0 1 \"a\"\r\n\r\n"
                             "[Curves]\r\nNumberOfCurves: 2\r\n0: 3 1 0 \"c\"\r\n1: 3 5 0"),
                 manager, record);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "Error while reading section: [Curves]");
    EXPECT_EQ(manager.Landmarks().size(), 1u);
    EXPECT_EQ(manager.Primitives<Curve>(ClassID_Curve()).size(), 1u);
}

// Every spelling of a value that is not a finite number, in any of a landmark's six values, leaves that landmark
// out and names it by its place and name; what refers to it refers to no landmark, and the rest reads on.
TEST(ProjectFileReading, ALandmarkOrLengthWithAValueThatIsNotFiniteIsLeftOutAndNamed)
{
    // 1e999 looks like a number but overflows to infinity, so it counts as not finite. 1e30 is
    // large yet fits a float. The x is no number at all, and its landmark is kept all the same.
    const struct {
        const char* values;
        bool kept;
    } cases[] = {
        {"nan 2 3 0 0 1", false},   {"1 NaN 3 0 0 1", false},  {"1 2 -inf 0 0 1", false}, {"1 2 3 infinity 0 1", false},
        {"1 2 3 0 1e999 1", false}, {"1 2 3 0 0 -nan", false}, {"1 2 3 0 0 1e30", true},  {"1 2 x 0 0 1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values);
        ProjectManager manager;
        PatientRecord record;
        // The read succeeds even when entries are left out, so a caller learns of them from this
        // list.
        std::vector<std::string> leftOut;
        auto file = LumivaneTest::Stream(
            ProjectText(std::string("[Landmarks]\r\nNumberOfPoints: 2\r\nUnits: mm\r\n0: 0 N 0x0 ") + c.values +
                        " \"tip\"\r\n1: 0 N 0x0 4 5 6 0 0 1 \"\"\r\n\r\n[SinglePoints]\r\nNumberOfSinglePoints: "
                        "2\r\n1: 0\r\n2: 1\r\n\r\n"
                        "[Lengths]\r\nNumberOfLengths: 2\r\n3: Y inf mm 0 1\r\n4: N nan ? 0 1\r\n\r\n"));
        std::string error;
        ASSERT_TRUE(
            OrbelleFile::Read(nullptr, *file, Tessarin::Tools::Folder("/stack/"), &manager, record, error, &leftOut))
            << error;
        // A landmark is named by its place counted from 1, so entry 0 is landmark 1. Lengths go by
        // their identifier. Length 4 has no calibration, and still its nan leaves it out.
        const std::vector<std::string> named =
            c.kept ? std::vector<std::string>{"length 3", "length 4"}
                   : std::vector<std::string>{"landmark 1 \"tip\"", "length 3", "length 4"};
        EXPECT_EQ(leftOut, named);
        const auto landmarks = manager.Landmarks();
        ASSERT_EQ(landmarks.size(), c.kept ? 2u : 1u);
        EXPECT_EQ(landmarks.back()->origin, Point3D<float>(4, 5, 6));
        const auto points = manager.Primitives<SinglePoint>(ClassID_SinglePoint());
        ASSERT_EQ(points.size(), 2u);
        // The first point refers to place 0 and is left with -1 if that landmark is gone. The
        // second must find place 1 in both cases: leaving out an entry does not move up the places
        // after it.
        EXPECT_EQ(points[0]->GetLandmarkIdentifier(), c.kept ? landmarks[0]->GetIdentifier() : -1);
        EXPECT_EQ(points[1]->GetLandmarkIdentifier(), landmarks.back()->GetIdentifier());
        EXPECT_TRUE(manager.Primitives<LengthPrimitive>(Tessarin::Corlune::ClassID_LengthPrimitive()).empty());
    }
}

TEST(ProjectFileReading, CountsAreBoundedByTheData)
{
    // An empty failingSection marks a read that succeeds. Negative counts are taken as no entries,
    // while 20000 surfaces stop at 10000 and fail the section. The other large counts have little
    // or no data behind them, so the read has to end with the text.
    const struct {
        std::string body;
        std::string failingSection;
        size_t surfaces;
    } cases[] = {
        {"[Surface Information]\r\nNumberOfSurfaces: 20000\r\n", "[Surface Information]", 10000},
        {"[Surface Information]\r\nNumberOfSurfaces: -4\r\n", "", 0},
        {"[Landmarks]\r\nNumberOfPoints: 2000000000\r\nUnits: mm\r\n0: 0 N", "[Landmarks]", 0},
        {"[Landmarks]\r\nNumberOfPoints: -2000000000\r\nUnits: mm\r\n", "", 0},
        {"[Planes]\r\nNumberOfPlanes: 1\r\n0: 2147483647 1 2", "[Planes]", 0},
        {"[Curves]\r\nNumberOfCurves: 1\r\n0: 3 99999999999 1", "[Curves]", 0},
        {"[Image Stack]\r\nUnits: mm\r\nSpacing: 1 1 1\r\nNumberOfFiles: 999999999\r\nFiles: \"a\" ",
         "[Image Stack]", 0},
        {"[Image Stack]\r\nUnits: mm", "[Image Stack]", 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.body);
        ProjectManager manager;
        PatientRecord record;
        const ReadResult result = ReadText(ProjectText(test.body), manager, record);
        EXPECT_EQ(result.ok, test.failingSection.empty());
        EXPECT_EQ(result.error, test.failingSection.empty() ? "" : "Error while reading section: " + test.failingSection);
        EXPECT_EQ(record.surfaces.size(), test.surfaces);
    }
}

TEST(ProjectFileReading, ImageStackNamesLieInTheProjectsFolder)
{
    // The last spacing has a sign and an exponent, +2e0, and must read as 2.
    const std::string head = "[Image Stack]\r\nUnits: um\r\nSpacing: 0.5 0.5 +2e0\r\nNumberOfFiles: 2\r\nFiles: ";
    {
        ProjectManager manager;
        PatientRecord record;
        ASSERT_TRUE(ReadText(ProjectText(head + "\"a b.tif\" \"..c.tif\" \r\n[Contrast and Brightness]\r\n"
                                                "Width: 10\r\nLevel: -3\r\n"),
                             manager, record, nullptr, "/moved/")
                        .ok);
        // The names are joined to the folder given to the read, so a project can be moved together
        // with its images. A name that merely begins with two dots is an ordinary name.
        const auto& files = record.imageStack.GetFiles();
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(files[0].GetFullPath(), "/moved/a b.tif");
        EXPECT_EQ(files[1].GetFullPath(), "/moved/..c.tif");
        EXPECT_EQ(record.imageStack.GetUnits(), "um");
        EXPECT_FLOAT_EQ(record.imageStack.GetSpacing().z, 2.0f);
    }
    // The images have to lie directly in the project's folder, so a name with a folder part, or ..
    // itself, fails the section.
    for (const std::string bad : {"\"../secret.tif\" \"b.tif\" ", "\"a.tif\" \"sub/b.tif\" ", "\"a\\\\b.tif\" ",
                                  "\"..\" \"b.tif\" "}) {
        SCOPED_TRACE(bad);
        ProjectManager manager;
        PatientRecord record;
        const ReadResult result = ReadText(ProjectText(head + bad + "\r\n"), manager, record);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, "Error while reading section: [Image Stack]");
        // Names ahead of the bad one may have been taken already, such as a.tif in the second
        // case. What is there must still lie in the folder of the project.
        for (const FilePath& file : record.imageStack.GetFiles())
            EXPECT_EQ(file.GetFolder().GetFullPath(), "/stack/");
    }
}

TEST(ProjectFileReading, TheWindowIsSelectedInTheWorkflow)
{
    ProjectManager manager;
    PatientRecord record;
    WindowContext workflow;
    // The window starts at other values, so the check shows that both were selected from the file.
    // A width of -1 is passed on as it stands.
    workflow.SetWindow(1, 2);
    ASSERT_TRUE(
        ReadText(ProjectText("[Contrast and Brightness]\r\nWidth: -1\r\nLevel: 55\r\n"), manager, record, &workflow)
            .ok);
    EXPECT_EQ(workflow.GetWindow(), std::make_pair(-1, 55));
}

TEST(ProjectFileQueries, ExtensionsAndSectionLines)
{
    // The extension is compared without regard to case, and it has to be the last one:
    // .x.qlmr.Ab12Cd has .qlmr in its middle and is no project.
    EXPECT_TRUE(OrbelleFile::IsProjectFile(FilePath("/p/HEAD.QLMR")));
    EXPECT_TRUE(OrbelleFile::IsProjectFile(FilePath("/p/x.isi")));
    EXPECT_FALSE(OrbelleFile::IsProjectFile(FilePath("/p/IM0001.dcm")));
    EXPECT_FALSE(OrbelleFile::IsProjectFile(FilePath("/p/.x.qlmr.Ab12Cd")));
    EXPECT_EQ(OrbelleFile::GetProjectFileExtension(), ".qlmr");

    LumivaneTest::TempFolder folder;
    // For .isi the extension is enough, as the answer is yes even for a file that does not exist.
    // A .qlmr file must hold the section.
    EXPECT_TRUE(OrbelleFile::HasImageStack(FilePath(folder.File("missing.isi"))));
    EXPECT_FALSE(OrbelleFile::HasImageStack(FilePath(folder.File("missing.qlmr"))));
    // The headings are found in lower case and before a lone line feed, but not after a leading
    // space as in the next file.
    folder.Write("stack.qlmr", ProjectText("[image stack]\r\nUnits: mm\r\n[Contrast and Brightness]\n"));
    folder.Write("plain.qlmr", ProjectText(" [Image Stack]\r\n"));
    folder.Write("stack.isi", "[Contrast and Brightness]\r\n");
    EXPECT_TRUE(OrbelleFile::HasImageStack(FilePath(folder.File("stack.qlmr"))));
    EXPECT_FALSE(OrbelleFile::HasImageStack(FilePath(folder.File("plain.qlmr"))));
    EXPECT_TRUE(OrbelleFile::HasContrastAndBrightness(FilePath(folder.File("stack.qlmr"))));
    EXPECT_FALSE(OrbelleFile::HasContrastAndBrightness(FilePath(folder.File("plain.qlmr"))));
    // This .isi file does hold the line, and the answer is still no.
    EXPECT_FALSE(OrbelleFile::HasContrastAndBrightness(FilePath(folder.File("stack.isi"))));
}

TEST(ProjectFileSaving, AFailedSaveNamesThePathAndLeavesNothing)
{
    LumivaneTest::TempFolder folder;
    // None of these folders exists. The save must fail without making them, so the test folder is
    // still empty at the end.
    const FilePath path(folder.File("no/such/folder/x.qlmr"));
    ProjectManager manager;
    std::string error;
    EXPECT_FALSE(OrbelleFile::Write(nullptr, path, &manager, PatientRecord(), error));
    EXPECT_EQ(error, "Could not open file: " + path.GetFullPath() + "\r\n\r\nNo such file or directory.");
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST(ProjectFileSaving, AReplacedFileKeepsItsPermissionsAndNoTemporaryFileStays)
{
    LumivaneTest::TempFolder folder;
    const FilePath path(folder.File("p.qlmr"));
    ProjectManager manager;
    std::string error;
    ASSERT_TRUE(OrbelleFile::Write(nullptr, path, &manager, PatientRecord(), error));
    // The mask can be read only by setting it, so it is set to 0 and put back at once.
    const mode_t mask = umask(0);
    umask(mask);
    // The word struct is needed because the function stat hides the type of the same name.
    struct stat info {};
    ASSERT_EQ(stat(path.GetFullPath().c_str(), &info), 0);
    // With a mask of 022, for example, this is 0644.
    EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask);
    // The mode is changed between the saves. The second save has to carry it over to the new
    // content instead of starting again from the mask.
    ASSERT_EQ(chmod(path.GetFullPath().c_str(), 0640), 0);
    manager.Add(1, 2, 3);
    ASSERT_TRUE(OrbelleFile::Write(nullptr, path, &manager, PatientRecord(), error));
    ASSERT_EQ(stat(path.GetFullPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // The one entry is the project itself, so neither save has left a temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
    EXPECT_NE(folder.Read("p.qlmr").find("NumberOfPoints: 1"), std::string::npos);
}

// A child saves two projects in turn until it is killed at some moment of a save; the file is then always one of
// the two, whole.
TEST(ProjectFileCrashSafety, AKilledSaveLeavesOneWholeProject)
{
    LumivaneTest::TempFolder folder;
    const FilePath path(folder.File("crash.qlmr"));
    // Different counts and names make the two texts differ in length and content, and thousands of
    // landmarks make a save last long enough to be hit part-way.
    ProjectManager first, second;
    for (int i = 0; i < 3000; ++i)
        first.Add(float(i), 1, 2, 0, "first " + std::to_string(i));
    for (int i = 0; i < 2000; ++i)
        second.Add(float(i), 3, 4, 0, "second " + std::to_string(i));
    const PatientRecord record;
    const std::string firstText = Written(nullptr, first, record);
    const std::string secondText = Written(nullptr, second, record);
    std::string error;
    // One undisturbed save is timed, since the speed of the machine decides how far the kills are
    // spread. It also puts a whole project at the path, so there is a file to read even if a child
    // is killed in its first save.
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(OrbelleFile::Write(nullptr, path, &first, record, error));
    // Kills fall anywhere in two saves' time after a save ended: making the text, writing it, replacing the file.
    const auto span = 2 * (std::chrono::steady_clock::now() - before);

    // The counter has to lie in shared memory. After a fork, ordinary memory is separate in each
    // process, and the parent would never see the child count.
    auto* saves = static_cast<std::atomic<int>*>(
        mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(saves, MAP_FAILED);
    // A fixed seed gives the same targets and waits in each run; where in a save a kill falls
    // still depends on timing.
    std::mt19937 random(20261218);
    for (int kill = 0; kill < 50; ++kill) {
        // This comes before the fork, or the count of the last child could end the wait at once.
        saves->store(0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child saves in an endless loop and must not return into the test. If a save fails it
        // leaves through _exit, which skips the exit handlers inherited from the parent, and the
        // parent then sees an exit instead of a signal.
        if (child == 0) {
            std::string childError;
            for (int i = 0;; ++i) {
                if (!OrbelleFile::Write(nullptr, path, i % 2 == 0 ? &second : &first, record, childError))
                    _exit(3);
                // The count rises after a save has ended, so the parent knows that at least so
                // many are complete.
                saves->fetch_add(1);
            }
        }
        // The kill comes after 0, 1 or 2 finished saves at the least. With 0 the wait ends at
        // once, and the kill can fall into the child's first save or even before it.
        const int target = int(random() % 3);
        EXPECT_TRUE(LumivaneTest::WaitUntil([&] { return saves->load() >= target; }));
        // A moment somewhere in the next saves, chosen at random: not a wait for anything.
        const auto moment = std::chrono::steady_clock::now() + span * (double(random() % 1000) / 1000.0);
        // The loop spins because a sleep may wake later than asked. A draw of 500 gives half of
        // span, which is the time of the one save measured above.
        while (std::chrono::steady_clock::now() < moment)
            ;
        // The leading :: is needed because the loop variable kill hides the function. SIGKILL
        // cannot be caught, so the child gets no chance to tidy up.
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        // After this the child is gone, so nothing writes to the file while it is read. It also
        // collects the dead child, of which there are 50 in the end.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;

        const std::string now = folder.Read("crash.qlmr");
        // Both whole texts are compared, so a file cut short or mixed from the two projects fails.
        // The read that follows shows that the file opens as a project too.
        ASSERT_TRUE(now == firstText || now == secondText) << "kill " << kill << ": " << now.size() << " bytes";
        ProjectManager read;
        PatientRecord readRecord;
        ASSERT_TRUE(OrbelleFile::Read(nullptr, path, &read, readRecord, error)) << error;
    }
    munmap(saves, sizeof(std::atomic<int>));

    // The temporaries of the killed saves go with the next save, which leaves the project alone in its folder.
    ASSERT_TRUE(OrbelleFile::Write(nullptr, path, &first, record, error));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
    // The last save wrote the first project, whichever of the two the last kill had left.
    EXPECT_EQ(folder.Read("crash.qlmr"), firstText);
}
