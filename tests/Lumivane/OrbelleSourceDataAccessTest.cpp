// The main screen's data access on the specimen data source: the landmark fields (coordinates in the display
// units, the unit label, the export preview, the name), what a typed coordinate does, the refusals, the lists of
// scans, fusion partners, primitives, surfaces and fixed choices, and a bound edit box handing its text over.
#include "MessagePump.h"
#include "RecordingListener.h"
#include "StandInPrimitives.h"
#include "Support/SourceTestWorkflow.h"
#include "WindowFixture.h"

#include "Landmark/SinglePoint.h"
#include "OrbelleSource/OrbelleSource.h"
#include "Scan/Scan.h"
#include "OrbelleSource/ShortenText.h"

#include "Corlune/Landmark/LengthPrimitive.h"
#include "Platform/Testing.h"
#include "Tools/NullProgressManager.h"
#include "UI/Edit.h"
#include "UI/Window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using LumivaneTest::SourceTestWorkflow;
using LumivaneTest::SpecimenFiles;
using Tessarin::Tools::Point3D;
using Tessarin::Tools::Ray3D;
using Tessarin::Tools::Vector3D;
using Tessarin::Type::BaseID;
using Tessarin::Type::SelectionSet;

namespace {

using Items = std::vector<std::pair<int, std::string>>;

// These numbers are item ids of the unit sets, not factors or list positions; the list of fixed
// choices further down pairs 2 with "Millimeters" and 3 with "Centimeters".
constexpr int kMillimeters = 2;
constexpr int kCentimeters = 3;

class DataAccessFixture : public ::testing::Test {
public:
    // Writes a fresh series of three slices, opens it and returns the new scan's index, counted
    // from 0 in the order of opening. Tests compare that index, because the scan sets use it as
    // the item id.
    int OpenCt(const Scan::Patient& patient = Scan::Patient(), const Scan::Study& study = Scan::Study(),
               const std::string& seriesNumber = "1")
    {
        // Each call gets its own file names, ct0_, ct1_ and so on, so a second series does not
        // overwrite the slices of the first in the shared folder.
        const std::string prefix = "ct" + std::to_string(m_series++) + "_";
        files.DicomSeries(3, prefix);
        return workflow.OpenSpecimen(source,
                                     files.SeriesOf({prefix + "0.dcm", prefix + "1.dcm", prefix + "2.dcm"},
                                                    seriesNumber),
                                     false, patient, study);
    }
    // Needs a selected scan, which is why the tests call OpenCt first. The check is an EXPECT
    // because googletest's ASSERT macros work only in functions that return void.
    OrbelleLandmarkManager& Manager()
    {
        OrbelleLandmarkManager* manager = source.GetLandmarkManager(workflow);
        EXPECT_NE(manager, nullptr);
        return *manager;
    }
    Scan& SelectedScan()
    {
        Tessarin::Tools::ReaderLock lock(source.GetScansLock(), "DataAccessFixture::SelectedScan");
        Scan* scan = source.GetSelectedScan(workflow);
        EXPECT_NE(scan, nullptr);
        return *scan;
    }
    // An item of -1 clears the set instead of selecting something. The outcome is read but not
    // checked, so a test that depends on the choice has to notice it through what follows.
    void Choose(const SelectionSet& set, int item)
    {
        (item == -1 ? workflow.UnSelectAll(set, true, true) : workflow.Select(set, item, false)).IsTrue();
    }
    // The specimen unit says what the stored coordinates mean, the display unit what the fields
    // show and accept. With millimetres and centimetres a stored 10 is shown as 1.000.
    void SetUnits(int specimen, int display)
    {
        Choose(SelectionSet_Scan::LengthUnits(), specimen);
        Choose(SelectionSet_ViewOptions::PreferredLengthUnits(), display);
    }
    void SelectLandmark(int32_t id) { Choose(SelectionSet_LandmarkManager::Landmark(), id); }
    void SelectPrimitive(int32_t id) { Choose(SelectionSet_LandmarkManager::LandmarkPrimitive(), id); }
    // Keeps a refusal apart from an empty answer: nullopt means that Get returned false, an empty
    // string that the field was answered and has no text.
    std::optional<std::string> Field(const BaseID& id)
    {
        std::string text;
        if (!source.Get(workflow, id, text))
            return std::nullopt;
        return text;
    }
    // As with fields, nullopt is a refusal while an empty vector is a valid list without items.
    // Several tests depend on that difference.
    std::optional<Items> List(const SelectionSet& set)
    {
        Items items;
        if (!source.GetSelectionItems(workflow, set, items))
            return std::nullopt;
        return items;
    }
    // Gives the stored position in the specimen's unit, not the display unit, so tests can see
    // what a typed text really did.
    Point3D<float> Position(int32_t landmark)
    {
        Point3D<float> position;
        EXPECT_TRUE(Manager().GetPosition3D(landmark, position));
        return position;
    }
    int32_t AddSinglePoint(int32_t landmark)
    {
        SinglePoint point;
        point.SetMark(0, landmark);
        return Manager().AddPrimitive(point);
    }

    // Members are destroyed in reverse order: the source goes first, then the workflow it was used
    // with, and the files last.
    SpecimenFiles files;
    SourceTestWorkflow workflow;
    OrbelleSource source;

private:
    int m_series = 0;
};

// Takes an axis from 0 to 2 and does not check the range. The array is static, so the returned
// reference stays valid after the call.
const BaseID& Coordinate(int axis)
{
    static const BaseID ids[] = {Datum_OrbelleSource::LandmarkX(), Datum_OrbelleSource::LandmarkY(),
                                 Datum_OrbelleSource::LandmarkZ()};
    return ids[axis];
}

}  // namespace

// ---- Coordinates ----

TEST_F(DataAccessFixture, CoordinatesAreShownAndTypedInTheDisplayUnits)
{
    ASSERT_EQ(OpenCt(), 0);
    const int32_t landmark = LumivaneTest::AddLandmarkAt(Manager(), 10, 20, 30);
    SelectLandmark(landmark);
    SetUnits(kMillimeters, kCentimeters);
    EXPECT_EQ(Field(Datum_OrbelleSource::LandmarkX()), "1.000");
    EXPECT_EQ(Field(Datum_OrbelleSource::LandmarkY()), "2.000");
    EXPECT_EQ(Field(Datum_OrbelleSource::LandmarkZ()), "3.000");
    EXPECT_EQ(Field(Datum_Scan::LengthUnits()), "cm");

    LumivaneTest::RecordingListener listener;
    ASSERT_TRUE(source.AttachListener(Datum_OrbelleSource::LandmarkY(), &listener, false).IsTrue());
    // Adding the landmark may already have marked the manager as changed, so the mark is cleared
    // to tie the next check to the typed coordinate alone.
    Manager().SetModified(false);
    // The text is in centimetres: 2.5 becomes 25 in the stored millimetres, and x and z keep their
    // 10 and 30.
    ASSERT_TRUE(source.Set(workflow, Datum_OrbelleSource::LandmarkY(), "2.5"));
    EXPECT_TRUE(Manager().IsModified()) << "the move is saved";
    EXPECT_EQ(Position(landmark), Point3D<float>(10, 25, 30));
    const auto* moved = dynamic_cast<const ScanLandmark*>(Manager().GetLandmark(landmark));
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(moved->IsPinned());
    EXPECT_EQ(moved->direction, Vector3D<float>(0, 0, 0)) << "outside every section the volume has no gradient";
    EXPECT_EQ(listener.Ids(), std::vector<std::string>{"Datum_OrbelleSource::LandmarkY"});
    // The listener is a local that dies before the source does, so it has to be detached before
    // the test ends.
    source.DetachListener(Datum_OrbelleSource::LandmarkY(), &listener).IsTrue();
}

TEST_F(DataAccessFixture, AMovedLandmarkLooksAgainstTheVolumeGradient)
{
    ASSERT_EQ(OpenCt(), 0);
    // Inside the small CT, between the empty first slice and the bright second one.
    const int32_t landmark = LumivaneTest::AddLandmarkAt(Manager(), -9.25f, -19.25f, 0.0f);
    SelectLandmark(landmark);
    SetUnits(kMillimeters, kMillimeters);
    // Only z is typed, yet the direction is worked out again for the whole new position, so the
    // gradient below is taken at the moved point and not at the old one.
    ASSERT_TRUE(source.Set(workflow, Datum_OrbelleSource::LandmarkZ(), "0.5"));
    const Point3D<float> origin(-9.25f, -19.25f, 0.5f);
    EXPECT_EQ(Position(landmark), origin);
    const Vector3D<float> gradient = SelectedScan().ComputeGradient(origin);
    // Stops here if the gradient is not positive. With a zero gradient the direction check below
    // would hold even if the move had set no direction.
    ASSERT_GT(gradient.z, 0.0f) << "the fixture's volume rises towards the second slice";
    Ray3D<float> ray;
    ASSERT_TRUE(Manager().GetRay3D(landmark, ray));
    // The direction is the gradient reversed and otherwise unchanged, with its length kept.
    EXPECT_EQ(ray.direction, Vector3D<float>(gradient * -1.0f));
}

TEST_F(DataAccessFixture, ATypedCoordinateIsReadFromItsLeadingNumber)
{
    ASSERT_EQ(OpenCt(), 0);
    const int32_t landmark = LumivaneTest::AddLandmarkAt(Manager(), 1, 2, 3);
    SelectLandmark(landmark);
    SetUnits(kMillimeters, kMillimeters);
    struct Case {
        const char* typed;
        std::optional<float> x;
    };
    // The longest number at the start counts, after leading blanks, and the rest is ignored: "4e+"
    // gives 4 because the exponent has no digits, and "0x10" gives 0 because reading stops at the
    // x. Text without a leading digit, values too large for a float and the words inf and nan are
    // refused.
    const Case cases[] = {
        {"12.5mm", 12.5f}, {"  -3e1", -30.0f}, {"+.5", 0.5f},  {"7.", 7.0f},   {"4e+", 4.0f}, {"2E-1x", 0.2f},
        {"", std::nullopt}, {"-", std::nullopt}, {".", std::nullopt}, {"abc", std::nullopt}, {"e5", std::nullopt},
        {"1e999", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"0x10", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        // Each case starts again from 5, so a refused text must leave 5 and not the value of the
        // case before.
        ASSERT_TRUE(source.Set(workflow, Datum_OrbelleSource::LandmarkX(), "5"));
        EXPECT_EQ(source.Set(workflow, Datum_OrbelleSource::LandmarkX(), c.typed), c.x.has_value());
        EXPECT_EQ(Position(landmark), Point3D<float>(c.x.value_or(5.0f), 2, 3)) << "a refused text moves nothing";
    }
}

// Rounding happens when the value is shown: 1.23456 appears as 1.235. A small negative value keeps
// its sign, so -0.0004 is shown as -0.000 and not as 0.000.
TEST_F(DataAccessFixture, TheStoredValueIsShownToThreeDecimals)
{
    ASSERT_EQ(OpenCt(), 0);
    const int32_t landmark = LumivaneTest::AddLandmarkAt(Manager(), 0.0004f, -0.0004f, 0.0f);
    SelectLandmark(landmark);
    SetUnits(kMillimeters, kMillimeters);
    EXPECT_EQ(Field(Datum_OrbelleSource::LandmarkX()), "0.000");
    EXPECT_EQ(Field(Datum_OrbelleSource::LandmarkY()), "-0.000");
    ASSERT_TRUE(source.Set(workflow, Datum_OrbelleSource::LandmarkZ(), "1.23456"));
    EXPECT_EQ(Field(Datum_OrbelleSource::LandmarkZ()), "1.235");
}

TEST_F(DataAccessFixture, WithoutUnitsCoordinatesPassUnconverted)
{
    ASSERT_EQ(OpenCt(), 0);
    const int32_t landmark = LumivaneTest::AddLandmarkAt(Manager(), 1500, 2, 3);
    // A screen without either unit set: nothing is selected in them.
    Tessarin::Workflow::SelectionContext screen;
    // Creates just the scan and landmark sets. With the unit sets missing, a stored 1500 is shown
    // as 1500.000, a typed 0.25 is stored as 0.25 and the unit label falls back to a question
    // mark.
    for (const SelectionSet& set :
         {SelectionSet_OrbelleSource::SelectedScan(), SelectionSet_LandmarkManager::Landmark()})
        ASSERT_TRUE(screen.CreateSelectionSet(set, true, -1, true, true).IsTrue());
    ASSERT_TRUE(screen.Select(SelectionSet_OrbelleSource::SelectedScan(), 0, false).IsTrue());
    ASSERT_TRUE(screen.Select(SelectionSet_LandmarkManager::Landmark(), landmark, false).IsTrue());
    std::string text;
    ASSERT_TRUE(source.Get(screen, Datum_OrbelleSource::LandmarkX(), text));
    EXPECT_EQ(text, "1500.000");
    ASSERT_TRUE(source.Get(screen, Datum_Scan::LengthUnits(), text));
    EXPECT_EQ(text, "?");
    ASSERT_TRUE(source.Set(screen, Datum_OrbelleSource::LandmarkY(), "0.25"));
    EXPECT_EQ(Position(landmark), Point3D<float>(1500, 0.25f, 3));
    // A preview needs a format.
    text = "stale";
    // A refused preview also empties the caller's text, so an old preview cannot stay on screen.
    EXPECT_FALSE(source.Get(screen, Datum_OrbelleSource::ExportLandmarkPreview(), text));
    EXPECT_EQ(text, "");
}

// A point chosen in the list leaves the landmark placed last selected: the fields show the chosen point.
TEST_F(DataAccessFixture, TheEditedLandmarkIsTheSelectedSinglePointsElseTheSelectedOne)
{
    ASSERT_EQ(OpenCt(), 0);
    SetUnits(kMillimeters, kMillimeters);
    const int32_t selected = LumivaneTest::AddLandmarkAt(Manager(), 1, 1, 1);
    const int32_t marked = LumivaneTest::AddLandmarkAt(Manager(), 7, 7, 7);
    const int32_t other = LumivaneTest::AddLandmarkAt(Manager(), 9, 9, 9);
    // The point sits on one landmark and the curve on the two others, so every expected value
    // tells which landmark a field has used: 7 for the point's, 1 or 9 for the curve's.
    const int32_t point = AddSinglePoint(marked);
    const int32_t curve = Manager().AddPrimitive(StandIns::StandInCurve({selected, other}));
    ASSERT_NE(point, -1);
    ASSERT_NE(curve, -1);

    SelectPrimitive(point);
    SelectLandmark(selected);
    EXPECT_EQ(Field(Coordinate(0)), "7.000") << "the selected point wins";
    // Writing follows the same choice as reading: the y of the point's landmark changes, although
    // another landmark is the selected one.
    ASSERT_TRUE(source.Set(workflow, Coordinate(1), "8"));
    EXPECT_EQ(Position(marked), Point3D<float>(7, 8, 7));
    EXPECT_EQ(Position(selected), Point3D<float>(1, 1, 1));

    SelectPrimitive(curve);
    EXPECT_EQ(Field(Coordinate(0)), "1.000") << "a curve's selected landmark";
    // A curve has several landmarks, so it cannot stand in for a missing landmark selection the
    // way a single point can. All three fields then refuse both reading and writing.
    SelectLandmark(-1);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(Field(Coordinate(axis)), std::nullopt);
        EXPECT_FALSE(source.Set(workflow, Coordinate(axis), "3"));
    }
    SelectPrimitive(-1);
    EXPECT_EQ(Field(Coordinate(2)), std::nullopt);
    EXPECT_EQ(Position(selected), Point3D<float>(1, 1, 1));
    EXPECT_EQ(Position(other), Point3D<float>(9, 9, 9));
}

// ---- Refusals ----

TEST_F(DataAccessFixture, WhileBusyEveryFieldAndTheScanBoundListsAreRefused)
{
    ASSERT_EQ(OpenCt(), 0);
    const int32_t landmark = LumivaneTest::AddLandmarkAt(Manager(), 1, 2, 3);
    SelectLandmark(landmark);
    // The name needs a selected primitive, and the lists of open and fused scans need an atlas.
    // All of it is set up first, so that a refusal below can come only from the busy state.
    SelectPrimitive(AddSinglePoint(landmark));
    Choose(SelectionSet_OrbelleSource::FusionAtlas(), 0);
    const BaseID fields[] = {Datum_OrbelleSource::LandmarkName(), Datum_OrbelleSource::ExportLandmarkPreview(),
                             Datum_OrbelleSource::LandmarkX(), Datum_Scan::LengthUnits()};
    for (const BaseID& id : fields)
        ASSERT_NE(Field(id), std::nullopt) << id.GetName();

    // The source stays busy until this object goes out of scope at the end of the test.
    OrbelleSource::BusyScope busy(source);
    for (const BaseID& id : fields) {
        EXPECT_EQ(Field(id), std::nullopt) << id.GetName();
        EXPECT_FALSE(source.Set(workflow, id, "4")) << id.GetName();
    }
    EXPECT_EQ(Position(landmark), Point3D<float>(1, 2, 3));
    for (const SelectionSet& set :
         {SelectionSet_OrbelleSource::SelectedScan(), SelectionSet_OrbelleSource::FusionAtlas(),
          SelectionSet_OrbelleSource::FusionOpen(), SelectionSet_OrbelleSource::FusionFused(),
          SelectionSet_OrbelleSource::FusionType()})
        EXPECT_NE(List(set), std::nullopt) << set.GetName();
    // Being busy also refuses the list of length units, which otherwise answers even without a
    // scan.
    for (const SelectionSet& set :
         {SelectionSet_LandmarkManager::LandmarkPrimitive(), SelectionSet_OrbelleLandmarkManager::PrimitiveClass(),
          SelectionSet_Scan::SelectedSurface(), SelectionSet_ViewOptions::PreferredLengthUnits()})
        EXPECT_EQ(List(set), std::nullopt) << set.GetName();
}

TEST_F(DataAccessFixture, ReadOnlyAndForeignIdsAreRefused)
{
    ASSERT_EQ(OpenCt(), 0);
    SetUnits(kMillimeters, kCentimeters);
    // The first two of these can be read but not written; the other two give no text either, as
    // the next loop shows.
    for (const BaseID& id : {Datum_OrbelleSource::ExportLandmarkPreview(), Datum_Scan::LengthUnits(),
                             Datum_OrbelleSource::DataBounds(), Datum_OrbelleSource::FusionState()})
        EXPECT_FALSE(source.Set(workflow, id, "1")) << id.GetName();
    for (const BaseID& id : {Datum_OrbelleSource::DataBounds(), Datum_OrbelleSource::Volume(),
                             Datum_OrbelleSource::Surface(), Datum_OrbelleSource::FusionState()}) {
        std::string text = "kept";
        EXPECT_FALSE(source.Get(workflow, id, text)) << id.GetName();
    }
    EXPECT_EQ(Field(Datum_Scan::LengthUnits()), "cm");
}

TEST_F(DataAccessFixture, TheNameFieldRenamesTheSelectedPrimitiveAndAlwaysAnnounces)
{
    ASSERT_EQ(OpenCt(), 0);
    const int32_t point = AddSinglePoint(LumivaneTest::AddLandmarkAt(Manager(), 1, 2, 3));
    LumivaneTest::RecordingListener listener;
    ASSERT_TRUE(source.AttachListener(Datum_OrbelleSource::LandmarkName(), &listener, false).IsTrue());
    // The announcements are compared as a whole at the end: one from the accepted name and one
    // from the refused one, with none added by changing the selection.
    SelectPrimitive(point);
    EXPECT_TRUE(source.Set(workflow, Datum_OrbelleSource::LandmarkName(), "Nasion"));
    // This field gives the name alone, while the list of primitives shows the long form with kind
    // and id, such as "Point 5; Nasion" for a point with the id 5.
    EXPECT_EQ(Field(Datum_OrbelleSource::LandmarkName()), "Nasion") << "the short form";
    SelectPrimitive(-1);
    EXPECT_FALSE(source.Set(workflow, Datum_OrbelleSource::LandmarkName(), "Inion"));
    EXPECT_EQ(listener.Ids(), (std::vector<std::string>{"Datum_OrbelleSource::LandmarkName",
                                                        "Datum_OrbelleSource::LandmarkName"}))
        << "a refused rename is announced too, so that the field reads the name back";
    EXPECT_EQ(Field(Datum_OrbelleSource::LandmarkName()), std::nullopt);
    source.DetachListener(Datum_OrbelleSource::LandmarkName(), &listener).IsTrue();
}

// ---- Export preview ----

TEST_F(DataAccessFixture, ThePreviewIsWhatTheChosenFormatWrites)
{
    ASSERT_EQ(OpenCt(), 0);
    AddSinglePoint(LumivaneTest::AddLandmarkAt(Manager(), 1, 2, 3));
    AddSinglePoint(LumivaneTest::AddLandmarkAt(Manager(), -4, 5.5f, 6));
    for (const int format :
         {Scan::kLandmarkCsv, Scan::kLandmarkMorphologika, Scan::kLandmarkNtsys, Scan::kLandmarkIdav}) {
        SCOPED_TRACE("format " + std::to_string(format));
        Choose(SelectionSet_Scan::LandmarkExportFormat(), format);
        const std::string name = "export" + std::to_string(format) + ".txt";
        // The real export serves as the reference, so the test holds no copy of the formats.
        // Preview and file have to agree byte for byte, apart from the line end noted below.
        ASSERT_TRUE(SelectedScan().ExportLandmarks(workflow, Tessarin::Tools::FilePath(files.folder.File(name)),
                                                   format, &Tessarin::Tools::NullProgressManager::GetInstance()));
        std::string written = files.folder.Read(name);
        ASSERT_FALSE(written.empty());
        // The comma-separated preview ends its last row too, where the file stops.
        if (format == Scan::kLandmarkCsv)
            written += "\r\n";
        EXPECT_EQ(Field(Datum_OrbelleSource::ExportLandmarkPreview()), written);
    }
    // The formats are numbered 0 to 3, so 4 is the first number without one. The preview is
    // refused and the old text cleared.
    Choose(SelectionSet_Scan::LandmarkExportFormat(), 4);
    std::string text = "stale";
    EXPECT_FALSE(source.Get(workflow, Datum_OrbelleSource::ExportLandmarkPreview(), text));
    EXPECT_EQ(text, "");
    workflow.SelectScan(-1);
    EXPECT_EQ(Field(Datum_OrbelleSource::ExportLandmarkPreview()), std::nullopt);
}

// ---- Scan lists ----

TEST(ShortenText, LabelsOfTheMaximumOrMoreLoseTheirEnd)
{
    struct Case {
        std::string text;
        std::string shown;
    };
    // Twenty characters pass unchanged; from twenty-one on, eighteen are kept and three dots
    // added. A blank left at the cut is dropped, so "Seventeen letters " loses its last character.
    // Characters are counted, not bytes: the last label has 20 characters in 21 bytes and stays
    // whole.
    const Case cases[] = {
        {"", ""},
        {"Twentycharacterslong", "Twentycharacterslong"},
        {"Twentyonecharacterslo", "Twentyonecharacter..."},
        {"Twentyfive characters lon", "Twentyfive charact..."},
        {"Seventeen letters  then more", "Seventeen letters..."},
        {"\xC3\x9C" "berl\xC3\xA4nge mit Umlauten", "\xC3\x9C" "berl\xC3\xA4nge mit Umla..."},
        {"\xC3\x9C" "ber zwanzig Zeichen", "\xC3\x9C" "ber zwanzig Zeichen"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortenText(c.text, OrbelleSource::kScanLabelLength), c.shown) << c.text;
}

TEST_F(DataAccessFixture, ScansAreListedUnderTheirLabelsOrAnonymously)
{
    Scan::Patient patient;
    Tessarin::Tellarion::PersonName name;
    // DICOM parts the family name from the given name with a caret; the labels below show the
    // family name followed by the study's id.
    name.Parse("Doe^John");
    patient.Set(name, "P1", "19700101", "M");
    Scan::Study study;
    study.Set("12", "", "20100101", "101500", "HEAD", {}, {});
    ASSERT_EQ(OpenCt(patient, study, ""), 0);
    // The mesh gets the same patient and study as the scan before it, which shows that its label
    // comes from the file name and not from missing patient data.
    ASSERT_EQ(workflow.OpenSpecimen(source, files.MeshFile("mesh.stl", 1, 2, 3), false, patient, study), 1);
    Tessarin::Tellarion::PersonName longName;
    longName.Parse("Featherstonehaugh Smythe^Ann");
    patient.Set(longName, "P2", "19700101", "F");
    ASSERT_EQ(OpenCt(patient, study, "3"), 2);

    // The third label is cut after eighteen characters. The eighteenth is the blank after
    // "Featherstonehaugh", which is dropped before the dots are added.
    EXPECT_EQ(List(SelectionSet_OrbelleSource::SelectedScan()),
              (Items{{0, "Doe:12"}, {1, "mesh.stl"}, {2, "Featherstonehaugh..."}}))
        << "a mesh is listed by its file's name";
    // The items keep their scan index when one is left out: 0 and 2, not 0 and 1. A choice in this
    // list can therefore be used directly as a scan index.
    EXPECT_EQ(List(SelectionSet_OrbelleSource::FusionAtlas()), (Items{{0, "Doe:12"}, {2, "Featherstonehaugh..."}}))
        << "a surface-only scan takes no part in a fusion";

    workflow.Select(SelectionSet_ViewOptions::ViewOptions(), ViewOptions::kAnonymous, false).IsTrue();
    EXPECT_EQ(List(SelectionSet_OrbelleSource::SelectedScan()), (Items{{0, "Anon 0"}, {1, "Anon 1"}, {2, "Anon 2"}}));
}

TEST_F(DataAccessFixture, TheFusionListsSplitTheScansBesideTheAtlas)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(OpenCt(), i);
    ASSERT_EQ(workflow.OpenSpecimen(source, files.MeshFile("mesh.stl", 1, 2, 3)), 3);
    Choose(SelectionSet_OrbelleSource::FusionAtlas(), 0);
    Choose(SelectionSet_OrbelleSource::FusionOpen(), 2);
    // Moves the scan chosen in the open list, number 2, to the fused side. The atlas and that
    // choice must both be set before the call.
    source.GetFusion().FusionMoveRight(&workflow);
    // Both lists are relative to the atlas, so without one they are refused rather than empty.
    Choose(SelectionSet_OrbelleSource::FusionAtlas(), -1);
    EXPECT_EQ(List(SelectionSet_OrbelleSource::FusionOpen()), std::nullopt);
    EXPECT_EQ(List(SelectionSet_OrbelleSource::FusionFused()), std::nullopt);

    workflow.Select(SelectionSet_ViewOptions::ViewOptions(), ViewOptions::kAnonymous, false).IsTrue();
    Choose(SelectionSet_OrbelleSource::FusionAtlas(), 0);
    // Scan 2 is still fused after the atlas was cleared and chosen again. The open list leaves out
    // the atlas itself, the fused scan and the mesh with index 3, so just scan 1 remains.
    EXPECT_EQ(List(SelectionSet_OrbelleSource::FusionOpen()), (Items{{1, "Anon 1"}}));
    EXPECT_EQ(List(SelectionSet_OrbelleSource::FusionFused()), (Items{{2, "Anon 2"}}));
    EXPECT_EQ(List(SelectionSet_OrbelleSource::FusionType()), (Items{{0, "Cumulative"}, {1, "Difference"}}));

    // Answers are appended to what the list holds.
    Items items = {{9, "kept"}};
    ASSERT_TRUE(source.GetSelectionItems(workflow, SelectionSet_OrbelleSource::FusionOpen(), items));
    EXPECT_EQ(items, (Items{{9, "kept"}, {1, "Anon 1"}}));
}

// ---- Fixed lists ----

TEST_F(DataAccessFixture, FixedChoicesListTheirItemsInOrder)
{
    // The unit numbers have gaps, 3 then 5 and 8, so an item's id must not be taken for its
    // position. The export list is the same with 0 put in front for the default.
    const Items units = {{1, "Micrometers"}, {2, "Millimeters"}, {3, "Centimeters"}, {5, "Meters"},
                         {8, "Kilometers"},  {9, "Inches"},      {10, "Feet"},       {12, "Miles"}};
    Items exportUnits = {{0, "(default)"}};
    exportUnits.insert(exportUnits.end(), units.begin(), units.end());
    const std::pair<SelectionSet, Items> lists[] = {
        {SelectionSet_OrbelleLandmarkManager::PrimitiveClass(),
         {{1, "Single Points"}, {2, "Curves"}, {3, "Patches"}, {4, "Lengths"}, {5, "Angles"}, {6, "Planes"}}},
        {SelectionSet_Scan::LandmarkExportFormat(),
         {{0, "CSV"}, {1, "Morphologika"}, {2, "NTSYSpc"}, {3, "IDAV Landmark Editor"}}},
        {SelectionSet_Scan::SurfaceExportFormat(), {{0, "PLY"}, {1, "OBJ"}, {2, "STL"}}},
        {SelectionSet_Scan::SurfaceExportUnits(), exportUnits},
        {SelectionSet_ViewOptions::PreferredLengthUnits(), units},
    };
    // They need no scan.
    for (const auto& [set, items] : lists)
        EXPECT_EQ(List(set), items) << set.GetName();
}

// ---- Primitives, surfaces and the manager's sets ----

TEST_F(DataAccessFixture, ThePrimitiveListFollowsTheChosenClassOrder)
{
    EXPECT_EQ(List(SelectionSet_LandmarkManager::LandmarkPrimitive()), std::nullopt) << "no scan";
    ASSERT_EQ(OpenCt(), 0);
    OrbelleLandmarkManager& manager = Manager();
    std::vector<int32_t> landmarks;
    for (int i = 0; i < 6; ++i)
        landmarks.push_back(LumivaneTest::AddLandmarkAt(manager, float(i), 0, 0));
    const int32_t first = AddSinglePoint(landmarks[0]);
    Tessarin::Corlune::LengthPrimitive length;
    length.SetMarks(landmarks[1], landmarks[2]);
    const int32_t lengthId = manager.AddPrimitive(length);
    const int32_t second = AddSinglePoint(landmarks[3]);
    const int32_t third = AddSinglePoint(landmarks[4]);
    length.SetMarks(landmarks[4], landmarks[5]);
    const int32_t secondLength = manager.AddPrimitive(length);
    // Turns the points' own order into third, second, first, the reverse of their ids, so the two
    // kinds of ordering checked below cannot be mistaken for each other.
    ASSERT_TRUE(manager.SwapSortedPrimitives(first, third, ClassID_SinglePoint()));
    // A kind without a display name is left out of every list.
    const Tessarin::Type::ClassID unnamed("ClassID_Unnamed", __FILE__, __LINE__);
    // Registered by the manager like the rest, yet it must not appear even under class 7, which
    // lists several kinds together.
    ASSERT_NE(manager.AddPrimitive(StandIns::StandInMarks(unnamed, {landmarks[0], landmarks[5]})), -1);
    auto* named = dynamic_cast<ScanLandmark*>(manager.GetLandmark(landmarks[3]));
    ASSERT_NE(named, nullptr);
    named->SetName("Nasion");

    // Each under the long display name.
    const auto longNames = [&](const std::vector<int32_t>& ids) {
        Items items;
        for (const int32_t id : ids) {
            std::string name;
            EXPECT_TRUE(source.GetLandmarkEditing().GetPrimitiveName(name, id, false, workflow)) << id;
            items.emplace_back(id, name);
        }
        return items;
    };
    // Class 1 follows the order changed by the swap, class 4 goes by id, and class 2 is answered
    // with an empty list because there are no curves. Class 7 is not among the six offered
    // choices; it lists points and lengths together by id, untouched by the swap.
    const std::pair<int, std::vector<int32_t>> cases[] = {
        {1, {third, second, first}},
        {4, {lengthId, secondLength}},
        {2, {}},
        {7, {first, lengthId, second, third, secondLength}},
    };
    for (const auto& [primitiveClass, ids] : cases) {
        Choose(SelectionSet_OrbelleLandmarkManager::PrimitiveClass(), primitiveClass);
        EXPECT_EQ(List(SelectionSet_LandmarkManager::LandmarkPrimitive()), longNames(ids))
            << "class " << primitiveClass;
    }
    Choose(SelectionSet_OrbelleLandmarkManager::PrimitiveClass(), 1);
    const std::optional<Items> points = List(SelectionSet_LandmarkManager::LandmarkPrimitive());
    ASSERT_TRUE(points.has_value());
    ASSERT_EQ(points->size(), 3u);
    // The middle point carries the named landmark. Its text joins the kind, the primitive's id and
    // the landmark's name, whereas the other names are compared only with what the naming code
    // returns.
    EXPECT_EQ((*points)[1], (std::pair<int, std::string>(second, "Point " + std::to_string(second) + "; Nasion")));
}

TEST_F(DataAccessFixture, SurfacesAreNumberedByTheirPlace)
{
    EXPECT_EQ(List(SelectionSet_Scan::SelectedSurface()), std::nullopt) << "no scan";
    workflow.SelectScan(source.AddNewScan());
    // A new scan without surfaces gives an empty list, unlike the refusal when there is no scan.
    EXPECT_EQ(List(SelectionSet_Scan::SelectedSurface()), Items{});
    // Added as 9, 4, 7 but listed by rising id. The number in the text is the place counted from
    // 1, so surface 7 is "Surface 2: ", with nothing after the colon because its name is empty.
    for (const auto& [id, name] : {std::pair<int32_t, const char*>{9, "Skin"}, {4, "Bone"}, {7, ""}}) {
        Scan::Surface surface(-1, id);
        surface.SetName(name);
        ASSERT_TRUE(workflow.WithSelectedScan(source, [&](Scan& scan) { scan.AddSurface(surface); }));
    }
    EXPECT_EQ(List(SelectionSet_Scan::SelectedSurface()),
              (Items{{4, "Surface 1: Bone"}, {7, "Surface 2: "}, {9, "Surface 3: Skin"}}));
}

TEST_F(DataAccessFixture, OtherSetsAreTheLandmarkManagersToAnswer)
{
    const SelectionSet density = SelectionSet_OrbelleLandmarkManager::DensityX();
    EXPECT_EQ(List(density), std::nullopt) << "no scan";
    ASSERT_EQ(OpenCt(), 0);
    std::vector<int> marks;
    for (int i = 0; i < 3; ++i)
        marks.push_back(LumivaneTest::AddLandmarkAt(Manager(), float(i), 0, 0));
    SelectPrimitive(Manager().AddPrimitive(StandIns::StandInCurve(marks)));
    // The manager is asked directly, and the source has to give the same list. An empty answer
    // would make that comparison worthless, so it is ruled out first.
    Items expected;
    ASSERT_TRUE(Manager().GetSelectionItems(workflow, density, expected));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(List(density), expected);
    EXPECT_EQ(List(SelectionSet_LandmarkManager::Landmark()), std::nullopt) << "a set nobody lists";
}

// ---- A bound edit box ----

namespace {

class DataAccessEditBox : public UITest::WindowTest {
protected:
    // The base class sets up first, and TearDown runs the other way round, destroying the parent
    // window before the base cleans up.
    void SetUp() override
    {
        UITest::WindowTest::SetUp();
        ASSERT_TRUE(MakeChild(m_parent, 0, 0, 390, 290));
        m_parent.Show(true);
        // Handles the messages caused by showing the window, so they do not mix with those of the
        // test itself.
        Platform::Testing::RunUntilIdle();
    }
    void TearDown() override
    {
        m_parent.Destroy();
        UITest::WindowTest::TearDown();
    }
    // Reads the text from the window itself, so it shows what the user would see. The buffer is
    // cleared first and holds at most 255 characters; longer text is cut.
    static std::string TextOf(Tessarin::UI::IControl& control)
    {
        char buffer[256] = {};
        GetWindowTextA(control.GetHandle(), buffer, sizeof(buffer));
        return buffer;
    }

    SpecimenFiles files;
    SourceTestWorkflow workflow;
    OrbelleSource source;
    Tessarin::UI::Window m_parent;
};

}  // namespace

TEST_F(DataAccessEditBox, TheTypedCoordinateReachesTheLandmarkAfterThePause)
{
    ASSERT_EQ(workflow.OpenSpecimen(source, files.DicomSeries(3)), 0);
    OrbelleLandmarkManager* manager = source.GetLandmarkManager(workflow);
    ASSERT_NE(manager, nullptr);
    const int32_t landmark = LumivaneTest::AddLandmarkAt(*manager, 10, 20, 30);
    workflow.Select(SelectionSet_LandmarkManager::Landmark(), landmark, false).IsTrue();
    // Only the display unit is chosen here. The 20 appearing as 2.000 shows that the opened series
    // is taken to be in millimetres.
    workflow.Select(SelectionSet_ViewOptions::PreferredLengthUnits(), kCentimeters, false).IsTrue();

    Tessarin::UI::Edit edit;
    ASSERT_TRUE(edit.Create(&workflow, &m_parent, &source, &source, Datum_OrbelleSource::LandmarkY(),
                            SelectionSet_LandmarkManager::Landmark()));
    edit.SetPosition(Tessarin::UI::IWindow::Rectangle(10, 10, 200, 24));
    edit.Show(true);
    // The box gets its text through messages, so the test pumps them until the value appears
    // instead of reading at once.
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return TextOf(edit) == "2.000"; }));

    edit.SetFocus();
    // Selects the whole text so that typing replaces it; otherwise the new characters would be
    // inserted into 2.000.
    SendMessageA(edit.GetHandle(), EM_SETSEL, 0, -1);
    Platform::Testing::InjectText("2.5");
    // Handles the typed keys without waiting for the pause after which the box hands its text
    // over, so the landmark must still be at its old place.
    Platform::Testing::RunUntilIdle();
    Point3D<float> position;
    ASSERT_TRUE(manager->GetPosition3D(landmark, position));
    EXPECT_EQ(position, Point3D<float>(10, 20, 30)) << "not on every key";
    // The position is read afresh on each try, until the pause has run out and 2.5 centimetres
    // have become 25 millimetres.
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
        return manager->GetPosition3D(landmark, position) && position == Point3D<float>(10, 25, 30);
    }));
    // The announcement brings the stored value back into the box.
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return TextOf(edit) == "2.500"; }));
    // The box is destroyed while its parent and the source still exist; the parent itself goes in
    // TearDown.
    edit.Destroy();
}
