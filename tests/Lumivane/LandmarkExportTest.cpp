// The landmark tables of a scan: the walk over single points, curves and patches (names, numbers, units, missing
// points and duplicate suppression) and the four formats, written to files that outside readers take back (the
// comma-separated table through Python's csv module) and as previews.
#include "StandInPrimitives.h"
#include "Support/ExportChecks.h"
#include "TempFolder.h"

#include "Landmark/ISemiLandmarkProducer.h"
#include "Landmark/SinglePoint.h"
#include "Scan/LandmarkExportWalk.h"
#include "Scan/Scan.h"
#include "Identifiers/ViewOptionsIdentifiers.h"
#include "Workflow/SelectionContext.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace StandIns;
using Tessarin::Tools::FilePath;
using Tessarin::Tools::Ray3D;

extern char** environ;

namespace {

// A curve or patch stand-in that hands out the semi-landmarks it was given, named "<base>.<n>", appended as
// curves do.
class ExportProducer : public Tessarin::Corlune::LandmarkPrimitiveWithNMarks, public ISemiLandmarkProducer {
public:
    ExportProducer(Tessarin::Type::ClassID classId, std::vector<int> marks, std::vector<Ray3D<float>> rays)
        : m_classId(std::move(classId)), m_rays(std::move(rays))
    {
        // The marks are the ids of the landmarks the primitive depends on. They are kept in the
        // base class, apart from the rays, so a mark's own position does not show up among the
        // semi-landmarks.
        for (int mark : marks)
            AppendMark(mark);
    }
    // The copy constructor carries both the marks and the rays over, so a clone hands out the same
    // semi-landmarks.
    std::unique_ptr<LandmarkPrimitive> Clone() const override { return std::make_unique<ExportProducer>(*this); }
    Tessarin::Type::ClassID GetClassID() const override { return m_classId; }
    bool GetSemiLandmarks(const Tessarin::Corlune::LandmarkMap&, const std::string& baseName,
                          std::vector<SemiLandmark>& list) const override
    {
        // Numbering starts at 1 and follows the order of the rays. Suppression in a table leaves
        // gaps but does not renumber: a curve whose first point is dropped starts at ".2".
        for (size_t i = 0; i < m_rays.size(); ++i)
            list.push_back({m_rays[i], baseName + "." + std::to_string(i + 1)});
        // A producer without rays reports failure and leaves the list as it was.
        return !m_rays.empty();
    }

private:
    Tessarin::Type::ClassID m_classId;
    std::vector<Ray3D<float>> m_rays;
};

// The direction is a unit vector along z, which is why rows in millimetres end in 0, 0, 1 and rows
// in centimetres in 0, 0, 0.1.
Ray3D<float> At(float x, float y, float z)
{
    return Ray3D<float>({x, y, z}, {0, 0, 1});
}

// Splits at any run of white space, so the checks built on it do not depend on how columns are
// padded or on trailing blanks.
std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The rows Python's csv module reads from the file, one line per row with the cells joined by '|'.
std::string PythonCsvRows(const std::string& path)
{
    // newline='' passes the line ends to the csv module untouched, so its own handling of "\r\n"
    // is what gets tested.
    const char* script = "import csv, sys\n"
                         "with open(sys.argv[1], newline='') as f:\n"
                         "    for row in csv.reader(f):\n"
                         "        print('|'.join(row))\n";
    // This vector owns the characters that argv points into. It must stay alive and unchanged
    // until the spawn call has returned.
    std::vector<std::string> arguments{"python3", "-c", script, path};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    // The argument array of a spawned program has to end in a null pointer.
    argv.push_back(nullptr);
    int pipes[2];
    if (pipe(pipes) != 0)
        return "no pipe";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, standard output becomes the write end of the pipe. The read end is closed
    // there, since only the parent reads.
    posix_spawn_file_actions_adddup2(&actions, pipes[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipes[0]);
    pid_t child = 0;
    // posix_spawnp looks python3 up through PATH and returns an error number instead of setting
    // errno. Passing environ gives the child the environment of the test.
    const int spawned = posix_spawnp(&child, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end before it reads. Otherwise the pipe would still have a
    // writer after the child exits, and read would block instead of returning 0.
    close(pipes[1]);
    std::string output;
    char buffer[4096];
    // One read may deliver only part of the output, so pieces are appended until read returns 0 at
    // the end or a negative value on error.
    for (ssize_t got; (got = read(pipes[0], buffer, sizeof(buffer))) > 0;)
        output.append(buffer, size_t(got));
    close(pipes[0]);
    // Without a child there is nothing to wait for, so this return comes before waitpid. The loop
    // above has already ended, because no writer was left on the pipe.
    if (spawned != 0)
        return "no python";
    int status = 0;
    // Waits again when a signal interrupts the call, so that the child is reaped.
    while (waitpid(child, &status, 0) < 0) {
    }
    return output;
}

class LandmarkTables : public testing::Test {
protected:
    LandmarkTables()
    {
        Scan::CreateSelectionSets(selection, Tessarin::Type::CallerID());
        // Item 2 is the default of the new set and stands for millimetres, so a test that never
        // calls Target gets "(mm)" tables.
        selection.CreateSelectionSet(SelectionSet_ViewOptions::PreferredLengthUnits(), true, 2, true, true).IsTrue();
        manager = scan.GetOrbelleLandmarkManager();
        manager->DisableProcessing();
    }

    // Takes the item number of the unit set: 2 gives "(mm)" and 3 gives "(cm)" in the headers.
    void Target(int unit) { selection.Select(SelectionSet_ViewOptions::PreferredLengthUnits(), unit, false).IsTrue(); }
    // A set without a default item, so that it can hold nothing.
    void NoTarget()
    {
        selection.DeleteSelectionSet(SelectionSet_ViewOptions::PreferredLengthUnits()).IsTrue();
        selection.CreateSelectionSet(SelectionSet_ViewOptions::PreferredLengthUnits(), true, -1, true, true).IsTrue();
    }

    // Returns the id of the primitive, not of the landmark. With an empty name the tables build
    // one from this id, such as "S.7" for primitive 7.
    int32_t AddPoint(const Ray3D<float>& ray, const std::string& name = "", bool missing = false)
    {
        ScanLandmark landmark;
        landmark.AssignRay(ray);
        landmark.SetName(name);
        landmark.SetMissing(missing);
        // The landmark is added first because the point refers to it by the id that this call
        // returns.
        const int32_t id = manager->AddLandmark(landmark);
        SinglePoint point;
        point.SetMark(0, id);
        return manager->AddPrimitive(point);
    }
    int32_t AddProducer(const Tessarin::Type::ClassID& classId, std::vector<Ray3D<float>> rays, bool missing = false)
    {
        ScanLandmark landmark;
        // Each producer's mark gets its own place far from the test data: x is -1001 for the first
        // and -1002 for the second. A mark therefore cannot coincide with a point under test. Its
        // missing flag decides whether the whole primitive counts as missing.
        landmark.AssignRay(At(-1000.0f - float(++m_marks), 0, 0));
        landmark.SetMissing(missing);
        const int32_t mark = manager->AddLandmark(landmark);
        return manager->AddPrimitive(ExportProducer(classId, {mark}, std::move(rays)));
    }

    std::string Preview(int format)
    {
        // The starting value shows that a preview replaces the text: anything left of it would
        // break the comparisons.
        std::string text = "stale";
        EXPECT_TRUE(scan.GetLandmarkExportPreview(selection, FilePath(folder.File("preview")), format, nullptr, &text));
        return text;
    }
    std::string Exported(int format)
    {
        // The file name carries the format number, so a test can open the same file again after
        // this returns.
        const std::string path = folder.File("table" + std::to_string(format));
        EXPECT_TRUE(scan.ExportLandmarks(selection, FilePath(path), format, nullptr));
        return folder.Read("table" + std::to_string(format));
    }
    // Row 0 holds the title, count and unit, row 1 the column names, and the landmarks start at
    // row 2.
    std::vector<std::string> CsvRows() { return LumivaneTest::SplitCrLf(Preview(Scan::kLandmarkCsv)); }

    Scan scan;
    OrbelleLandmarkManager* manager = nullptr;
    Tessarin::Workflow::SelectionContext selection;
    LumivaneTest::TempFolder folder;

private:
    // Counts the producers added so far, to give each mark a different position.
    int m_marks = 0;
};

}  // namespace

TEST_F(LandmarkTables, AnEmptyScanWritesTheHeadersOfEveryFormatWithACountOfNone)
{
    // The index is the format number, in the order comma-separated, Morphologika, NTSYS, IDAV.
    const std::string previews[4] = {
        "Landmarks,0,v1.0,(mm)\r\n#,Name,Type,X,Y,Z,NX,NY,NZ\r\n",
        "[individuals]\r\n1\r\n[dimensions]\r\n3\r\n[landmarks]\r\n0\r\n[rawpoints]\r\n'#1\r\n",
        "\" Raw Points [mm]\r\n1 1 0 1 9999 Dim=3\r\n",
        "Version 1.0\r\n0\r\n",
    };
    for (int format = 0; format < 4; ++format) {
        SCOPED_TRACE(format);
        EXPECT_EQ(Preview(format), previews[format]);
        // The comma-separated file has no line end after its last row; the others are their previews.
        const std::string& file = previews[format];
        // For format 0 the last two characters, "\r\n", are cut from the expected text.
        EXPECT_EQ(Exported(format), format == 0 ? file.substr(0, file.size() - 2) : file);
    }
    // Reads the file that the loop wrote for format 0.
    EXPECT_EQ(PythonCsvRows(folder.File("table0")), "Landmarks|0|v1.0|(mm)\n#|Name|Type|X|Y|Z|NX|NY|NZ\n");
}

TEST_F(LandmarkTables, NumbersAreConvertedToThePreferredUnitDirectionsIncluded)
{
    const int32_t point = AddPoint(At(12.5f, 0, -3));
    Target(3);
    const std::string id = std::to_string(point);
    const std::vector<std::string> rows = CsvRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "Landmarks,1,v1.0,(cm)");
    // 12.5 mm becomes 1.25 cm and -3 mm becomes -0.3 cm. The direction is divided by ten as well,
    // so its z of 1 is written as 0.1.
    EXPECT_EQ(rows[2], "1,S." + id +
                           ",normal,1.250000e+00,0.000000e+00,-3.000000e-01,0.000000e+00,0.000000e+00,1.000000e-01");
    Exported(Scan::kLandmarkCsv);
    EXPECT_EQ(PythonCsvRows(folder.File("table0")),
              "Landmarks|1|v1.0|(cm)\n#|Name|Type|X|Y|Z|NX|NY|NZ\n1|S." + id +
                  "|normal|1.250000e+00|0.000000e+00|-3.000000e-01|0.000000e+00|0.000000e+00|1.000000e-01\n");

    const std::vector<std::string> ntsys = LumivaneTest::SplitCrLf(Exported(Scan::kLandmarkNtsys));
    ASSERT_EQ(ntsys.size(), 3u);
    EXPECT_EQ(ntsys[0], "\" Raw Points [cm]");
    // The third number counts coordinates, not points: one point with three coordinates gives 3.
    EXPECT_EQ(ntsys[1], "1 1 3 1 9999 Dim=3");
    EXPECT_EQ(ntsys[2], "1.250000e+00 0.000000e+00 -3.000000e-01 ");
    const std::vector<std::string> idav = LumivaneTest::SplitCrLf(Exported(Scan::kLandmarkIdav));
    ASSERT_EQ(idav.size(), 3u);
    EXPECT_EQ(Words(idav[2]), (std::vector<std::string>{"S." + id, "1.250000e+00", "0.000000e+00", "-3.000000e-01"}));
    const std::vector<std::string> morphologika = LumivaneTest::SplitCrLf(Exported(Scan::kLandmarkMorphologika));
    // Eight lines of headings and counts come before the first point, with the landmark count at
    // index 5 and the point at index 8.
    ASSERT_EQ(morphologika.size(), 9u);
    EXPECT_EQ(morphologika[5], "1");
    EXPECT_EQ(morphologika[8], "1.250000e+00 0.000000e+00 -3.000000e-01");

    // Without a preferred unit the numbers are metres under "?".
    NoTarget();
    const std::vector<std::string> metres = CsvRows();
    EXPECT_EQ(metres[0], "Landmarks,1,v1.0,(?)");
    EXPECT_EQ(Words(LumivaneTest::SplitCrLf(Preview(Scan::kLandmarkNtsys))[0]).back(), "[?]");
    // 12.5 mm is 0.0125 m, written as 1.250000e-02.
    EXPECT_NE(metres[2].find(",1.250000e-02,"), std::string::npos);
}

TEST_F(LandmarkTables, AMissingPointIsMarkedInTheTableAndCodedInNtsysOnly)
{
    AddPoint(At(12.5f, 0, -3), "tip", true);
    Target(2);
    EXPECT_EQ(CsvRows()[2].substr(0, 18), "1,tip,missing,1.25");
    const std::vector<std::string> ntsys = LumivaneTest::SplitCrLf(Exported(Scan::kLandmarkNtsys));
    EXPECT_EQ(ntsys[1], "1 1 3 1 9999 Dim=3");
    // The code 9999 announced in the header line replaces all three coordinates, while the two
    // formats checked below keep the real position.
    EXPECT_EQ(ntsys[2], "9999 9999 9999 ");
    EXPECT_EQ(LumivaneTest::SplitCrLf(Exported(Scan::kLandmarkMorphologika))[8], "1.250000e+01 0.000000e+00 -3.000000e+00");
    EXPECT_EQ(LumivaneTest::SplitCrLf(Exported(Scan::kLandmarkIdav))[2], "tip 1.250000e+01 0.000000e+00 -3.000000e+00");
}

TEST_F(LandmarkTables, NamesAreDataQuotedInTheTableAndJoinedByUnderscoresInIdav)
{
    // The comma and the quotes force quoting in the table, where inner quotes are doubled. The
    // "%s" would come out changed if a name were ever used as a format string.
    AddPoint(At(1, 2, 3), "left, tip %s \"x\"");
    AddPoint(At(1, 2, 3), "left tip\t2");
    // Single points are never left out, also when they coincide.
    const std::vector<std::string> rows = CsvRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2].substr(0, 26), "1,\"left, tip %s \"\"x\"\"\",nor");
    EXPECT_EQ(rows[3].substr(0, 15), "2,left tip\t2,no");
    Exported(Scan::kLandmarkCsv);
    const std::string python = PythonCsvRows(folder.File("table0"));
    // Python has to give back the name exactly as it was entered. The leading line end pins the
    // match to the start of a row.
    EXPECT_NE(python.find("\n1|left, tip %s \"x\"|normal|1.000000e+00|"), std::string::npos) << python;
    const std::vector<std::string> idav = LumivaneTest::SplitCrLf(Exported(Scan::kLandmarkIdav));
    ASSERT_EQ(idav.size(), 4u);
    // An IDAV row is split at blanks, so a name with blanks in it would add columns. Four words
    // mean one name and three coordinates.
    EXPECT_EQ(Words(idav[2]).size(), 4u);
    EXPECT_EQ(Words(idav[2])[0], "left,_tip_%s_\"x\"");
    EXPECT_EQ(Words(idav[3])[0], "left_tip_2");
    // Each blank character is replaced by itself, so "\r\n" turns into two underscores.
    EXPECT_EQ(Scan::ReplaceBlanks("a b\tc\r\nd", '_'), "a_b_c__d");
}

TEST_F(LandmarkTables, SemiLandmarksRepeatingAWrittenPointAreLeftOutWhileDuplicatesAreNotAllowed)
{
    AddPoint(At(0, 0, 0), "start");
    // The first point lies within 0.00001 of "start" on each axis and counts as a repeat; the
    // other two are new.
    const int32_t curve = AddProducer(ClassID_Curve(), {At(0.000005f, -0.000009f, 0), At(1, 0, 0), At(2, 0, 0)});
    // The first point repeats the curve's point at x = 2, so suppression works across primitives
    // and not only against single points.
    const int32_t patch = AddProducer(ClassID_Patch(), {At(2.000004f, 0, 0), At(3, 0, 0)}, true);
    const std::string c = "C." + std::to_string(curve), p = "P." + std::to_string(patch);
    const std::vector<std::string> suppressed = CsvRows();
    ASSERT_EQ(suppressed.size(), 6u);
    // Six points are offered and two are dropped. The count in the header is that of the rows
    // written, so it is known only after the walk.
    EXPECT_EQ(suppressed[0], "Landmarks,4,v1.0,(mm)");
    EXPECT_EQ(suppressed[2].substr(0, 14), "1,start,normal");
    EXPECT_EQ(suppressed[3].substr(0, c.size() + 11), "2," + c + ".2,normal");
    EXPECT_EQ(suppressed[4].substr(0, c.size() + 11), "3," + c + ".3,normal");
    // Every point of a primitive with a missing landmark is missing.
    EXPECT_EQ(suppressed[5].substr(0, p.size() + 12), "4," + p + ".2,missing");
    // Four points with three coordinates each give 12.
    EXPECT_EQ(LumivaneTest::SplitCrLf(Preview(Scan::kLandmarkNtsys))[1], "1 1 12 1 9999 Dim=3");

    // Item 0 lets duplicates through. All six points then appear below the two header rows, which
    // makes eight.
    selection.Select(SelectionSet_Scan::AllowDuplicates(), 0, false).IsTrue();
    const std::vector<std::string> all = CsvRows();
    ASSERT_EQ(all.size(), 8u);
    EXPECT_EQ(all[3].substr(0, c.size() + 4), "2," + c + ".1");
    EXPECT_EQ(all[6].substr(0, p.size() + 12), "5," + p + ".1,missing");
}

TEST_F(LandmarkTables, WrongFormatsAndWrongKindsWriteNothing)
{
    AddPoint(At(1, 2, 3));
    const std::string path = folder.File("kept.csv");
    std::string text = "stale";
    // 4 and -1 are the nearest numbers outside the valid range of 0 to 3.
    EXPECT_FALSE(scan.ExportLandmarks(selection, FilePath(path), 4, nullptr));
    EXPECT_FALSE(scan.GetLandmarkExportPreview(selection, FilePath(path), 4, nullptr, &text));
    EXPECT_FALSE(scan.ExportLandmarks(selection, FilePath(path), -1, nullptr));
    // The refused preview has emptied the text instead of leaving "stale" in it.
    EXPECT_EQ(text, "");
    EXPECT_FALSE(std::filesystem::exists(path));

    // A preview into a folder that does not exist gives the text and creates nothing.
    const std::string nowhere = folder.File("missing/table.csv");
    EXPECT_TRUE(scan.GetLandmarkExportPreview(selection, FilePath(nowhere), 1, nullptr, &text));
    EXPECT_EQ(LumivaneTest::SplitCrLf(text).size(), 9u);
    EXPECT_FALSE(std::filesystem::exists(folder.File("missing")));
    for (int format = 0; format < 4; ++format)
        EXPECT_FALSE(scan.ExportLandmarks(selection, FilePath(nowhere), format, nullptr)) << format;

    // A listed single point that is not the product's kind fails the walk before any file is touched.
    folder.Write("kept.csv", "old bytes");
    manager->AddPrimitive(StandInSinglePoint(manager->AddLandmark(ScanLandmark())));
    for (int format = 0; format < 4; ++format) {
        EXPECT_FALSE(scan.ExportLandmarks(selection, FilePath(path), format, nullptr)) << format;
        EXPECT_FALSE(scan.GetLandmarkExportPreview(selection, FilePath(path), format, nullptr, &text));
    }
    // The old content survives only if the walk finishes before the file is opened for writing.
    EXPECT_EQ(folder.Read("kept.csv"), "old bytes");
}

TEST_F(LandmarkTables, TheUserOrderMovesWithinItsListOnly)
{
    const int32_t first = AddPoint(At(1, 0, 0), "first");
    AddPoint(At(2, 0, 0), "second");
    const int32_t patch = AddProducer(ClassID_Patch(), {At(5, 0, 0)});
    // The three refusals are a first entry moved up, a sole entry moved down, and a point looked
    // for in the list of curves.
    EXPECT_FALSE(scan.MoveSortedPrimitiveUp(first, ClassID_SinglePoint()));
    EXPECT_FALSE(scan.MoveSortedPrimitiveDown(patch, ClassID_Patch()));
    EXPECT_FALSE(scan.MoveSortedPrimitiveDown(first, ClassID_Curve()));
    EXPECT_EQ(CsvRows()[2].substr(0, 7), "1,first");
    EXPECT_TRUE(scan.MoveSortedPrimitiveDown(first, ClassID_SinglePoint()));
    // The leading number is the place in the table and does not move with the point, so "second"
    // now carries 1.
    EXPECT_EQ(CsvRows()[2].substr(0, 8), "1,second");
    EXPECT_TRUE(scan.MoveSortedPrimitiveUp(first, ClassID_SinglePoint()));
    EXPECT_EQ(CsvRows()[3].substr(0, 8), "2,second");
}

TEST(LandmarkTableNumbers, AreWrittenAsPrintfWritesThemAfterRoundingToSinglePrecision)
{
    ::LandmarkExport::Settings settings;
    // Covers the sign of zero, values near the largest and at the smallest normal float, and
    // infinity. 123456789 is not representable as a float and becomes 123456792 before it is
    // written. 9.9999995e-5 lies close to halfway between 9.999999e-05 and 1.000000e-04, where
    // rounding can carry into the exponent.
    const float values[] = {0.0f, -0.0f, 1.0f, -3.0f, 12.5f, 1e-7f, 123456789.0f, 3.4e38f, -1.17549435e-38f,
                            0.1f, 2.0f / 3.0f, 9.9999995e-5f, std::numeric_limits<float>::infinity()};
    for (float value : values) {
        char expected[64];
        std::snprintf(expected, sizeof(expected), "%e", double(value));
        EXPECT_EQ(::LandmarkExport::FormatNumber(value, settings), expected) << value;
    }
    // Millimetres to inches: converted in double, then rounded to single precision before it is written.
    settings.target = Tessarin::Tools::LengthUnit::Inches;
    char expected[64];
    // The division is done in double and narrowed once, giving about 0.492126. Narrowing earlier
    // could change the last digits.
    std::snprintf(expected, sizeof(expected), "%e", double(float(12.5 / 25.4)));
    EXPECT_EQ(::LandmarkExport::FormatNumber(12.5f, settings), expected);
}

TEST(LandmarkWrittenPositions, FindsExactlyThePositionsWithinTheToleranceAcrossCellsAndGrowth)
{
    using Tessarin::Tools::Point3D;
    ::LandmarkExport::WrittenPositions written;
    std::vector<Point3D<float>> added;
    // A fixed seed repeats the same numbers on each run, so a failure can be reproduced.
    std::mt19937 random(102);
    std::uniform_real_distribution<float> spread(-50.0f, 50.0f);
    // Positions on the cells' edges (multiples of 1e-3) and anywhere, enough to grow the table several times, and
    // some far beyond the outermost cells.
    for (int i = 0; i < 1500; ++i) {
        // Only even i uses this value, which leaves 20 different positions from 0 to 0.038. Each
        // is added many times, so repeated additions are covered too.
        const float edge = float(i % 40) * 1e-3f;
        added.push_back(i % 2 == 0 ? Point3D<float>(edge, -edge, 0.5f) : Point3D<float>(spread(random), spread(random),
                                                                                         spread(random)));
    }
    // Clusters of distinct positions that share a cell, so that a lookup walks the cell's list.
    for (int i = 0; i < 100; ++i) {
        const Point3D<float> base(float(i) + 0.1f, 2.0f, 3.0f);
        // The offsets are far above the tolerance, so the three positions of a cluster stay
        // distinct from one another.
        for (const float offset : {0.0f, 2e-4f, 4e-4f})
            added.push_back(Point3D<float>(base.x + offset, base.y, base.z + offset));
    }
    // Divided by the cell edge of 1e-3, 3e30 is far outside a 64-bit integer, while 2e12 gives
    // 2e15, which fits 64 bits but not 32.
    added.push_back(Point3D<float>(3e30f, -3e30f, 1.0f));
    added.push_back(Point3D<float>(2e12f, 0.0f, 0.0f));
    for (const Point3D<float>& p : added)
        written.Add(p);
    // Deliberately not put into "added", so the plain search below does not know it and no query
    // is expected to match it.
    written.Add(Point3D<float>(std::nanf(""), 0.0f, 0.0f));

    std::vector<Point3D<float>> queries;
    for (const Point3D<float>& p : added)
        for (const float step : {0.0f, 0.6e-5f, -0.9e-5f, 1.2e-5f, 3e-5f, 0.5e-3f})
            queries.push_back(Point3D<float>(p.x + step, p.y - step, p.z + step));
    for (int i = 0; i < 1000; ++i)
        queries.push_back(Point3D<float>(spread(random), spread(random), spread(random)));
    queries.push_back(Point3D<float>(std::nanf(""), 0.0f, 0.0f));
    // Shares the huge x of an added position but differs by 1 in y, so it must not be found.
    queries.push_back(Point3D<float>(2e12f, 1.0f, 0.0f));
    int wrong = 0;
    for (const Point3D<float>& q : queries) {
        bool expected = false;
        // The reference compares the query with each added position through IsEqual, which makes
        // that function the definition of a repeat.
        for (const Point3D<float>& p : added)
            expected = expected || Point3D<float>::IsEqual(p, q);
        // Each mismatch is counted, but only the first five are reported, so a broken lookup does
        // not flood the output.
        if (written.Contains(q) != expected && ++wrong <= 5)
            ADD_FAILURE() << q.x << " " << q.y << " " << q.z << ": expected " << expected;
    }
    EXPECT_EQ(wrong, 0);
    written.Clear();
    EXPECT_FALSE(written.Contains(added.front()));
}

TEST_F(LandmarkTables, AnExportRemembersNothingOfTheExportBeforeIt)
{
    // A scan whose single point lies where this scan's curve begins: its export must not suppress the curve's
    // first point here, whichever working memory the exports share.
    Scan other;
    other.GetOrbelleLandmarkManager()->DisableProcessing();
    ScanLandmark landmark;
    landmark.AssignRay(At(4, 5, 6));
    SinglePoint point;
    point.SetMark(0, other.GetOrbelleLandmarkManager()->AddLandmark(landmark));
    other.GetOrbelleLandmarkManager()->AddPrimitive(point);
    std::string otherText;
    // The other scan is exported first, so that its point at (4, 5, 6) would be the one left
    // behind in shared memory.
    ASSERT_TRUE(other.GetLandmarkExportPreview(selection, FilePath(folder.File("other")), Scan::kLandmarkCsv, nullptr,
                                               &otherText));
    EXPECT_EQ(LumivaneTest::SplitCrLf(otherText).size(), 3u);

    AddProducer(ClassID_Curve(), {At(4, 5, 6), At(7, 8, 9)});
    // Two header rows and both curve points. A remembered (4, 5, 6) would leave only three lines.
    EXPECT_EQ(LumivaneTest::SplitCrLf(Exported(Scan::kLandmarkCsv)).size(), 4u);
    EXPECT_EQ(LumivaneTest::SplitCrLf(Preview(Scan::kLandmarkIdav)).size(), 4u);

    // An export while another holds the kept working memory works in its own and gives the same text.
    const std::string alone = Preview(Scan::kLandmarkCsv);
    ::LandmarkExport::TableLease held;
    EXPECT_EQ(Preview(Scan::kLandmarkCsv), alone);
}
