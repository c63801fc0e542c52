/*
 * Turns the scan's landmarks into text in one of four formats and sends it to a file or into a
 * preview string. An export first reads the settings from the selection and walks the landmark
 * manager into a leased table, so a walk that fails ends the export before the path is touched.
 * WriteLandmarks picks the writer by format, and a preview pointer that is not null diverts the
 * output from the path. The comma-separated writer streams the table in chunks, while the other
 * writers build their whole text and pass it to DeliverLandmarkText.
 */
#include "Scan/Scan.h"

#include "Landmark/OrbelleLandmarkManager.h"
#include "Scan/LandmarkExportWalk.h"
#include "Tools/CsvFile.h"
#include "Tools/FileBuffering.h"
#include "Tools/StringUtilities.h"
#include "Workflow/SelectionContext.h"

#include <charconv>
#include <functional>
#include <string_view>

using Tessarin::Tools::FilePath;
using Tessarin::Tools::ProgressManager;
using Tessarin::Workflow::SelectionContext;

namespace {

constexpr const char* kExportLineEnd = "\r\n";
// Only a reservation: a table with more rows than this still grows as needed.
constexpr size_t kReservedTableRows = 100;

// The settings and the points of one export, read and walked before anything is written.
bool WalkScanLandmarks(Scan& scan, SelectionContext& selection, LandmarkExport::Settings& settings,
                       LandmarkExport::Table& table)
{
    // The settings must be read before the walk, which takes its handling of duplicates from them.
    // A scan without a landmark manager gives false, just as a failed walk does.
    settings = LandmarkExport::Settings::Read(selection);
    const OrbelleLandmarkManager* manager = scan.GetOrbelleLandmarkManager();
    return manager != nullptr && LandmarkExport::Walk(*manager, settings.suppressDuplicates, table);
}

// Puts one blank between the coordinates and nothing after the last, so each caller adds its own
// separator or line end.
std::string PositionText(const Tessarin::Tools::Point3D<float>& position, const LandmarkExport::Settings& settings)
{
    return LandmarkExport::FormatNumber(position.x, settings) + " " + LandmarkExport::FormatNumber(position.y, settings) +
           " " + LandmarkExport::FormatNumber(position.z, settings);
}

// The two heading rows of the comma-separated table: the count, version and unit, then the column names.
std::vector<std::vector<std::string>> TableHeadings(size_t points, const LandmarkExport::Settings& settings)
{
    // The first row has four cells and the second nine. The order of the column names must match
    // the cells that WriteCsvTable and BuildLandmarkTable put in each point's row, and the count
    // must stay the second cell, since WriteLandmarksIdav takes it from there.
    return {{"Landmarks", Tessarin::Tools::FormatToString("%i", int(points)), "v1.0",
             "(" + LandmarkExport::TargetAbbreviation(settings) + ")"},
            {"#", "Name", "Type", "X", "Y", "Z", "NX", "NY", "NZ"}};
}

// A threshold of 65536 bytes, not a limit: the size is tested after a whole row, so a chunk can
// run past it by part of a row. The extra 1024 bytes reserved leave room for that.
constexpr size_t kCsvChunk = 1 << 16;

// Writes the comma-separated text of the table, rows apart by line ends and none after the last, row by row into
// one reused buffer handed to the sink whenever it fills, rather than through a table of cells.
bool WriteCsvTable(const LandmarkExport::Table& table, const LandmarkExport::Settings& settings, const char* missing,
                   const char* normal, const std::function<bool(const std::string&)>& sink)
{
    std::string text;
    text.reserve(kCsvChunk + 1024);
    const std::vector<std::vector<std::string>> headings = TableHeadings(table.points.size(), settings);
    for (size_t r = 0; r < headings.size(); ++r) {
        if (r > 0)
            text += kExportLineEnd;
        for (size_t c = 0; c < headings[r].size(); ++c) {
            if (c > 0)
                text += ',';
            Tessarin::Tools::CsvFile::AppendCell(text, headings[r][c]);
        }
    }
    const std::string_view missingText(missing), normalText(normal);
    for (const LandmarkExport::Point& point : table.points) {
        // The line end goes before the row, which works because the headings are already written.
        // A chunk that follows a flush therefore starts with a line end, and the chunks join
        // without a seam.
        text += kExportLineEnd;
        // An int of 32 bits takes at most 11 characters, sign included. to_chars writes no
        // terminating zero, so the end of the text is the pointer it returns.
        char number[16];
        text.append(number, std::to_chars(number, number + sizeof(number), point.number).ptr);
        text += ',';
        Tessarin::Tools::CsvFile::AppendCell(text, table.Name(point));
        text += ',';
        Tessarin::Tools::CsvFile::AppendCell(text, point.missing ? missingText : normalText);
        const auto& o = point.ray.origin;
        const auto& d = point.ray.direction;
        for (const float value : {o.x, o.y, o.z, d.x, d.y, d.z}) {
            text += ',';
            LandmarkExport::AppendNumber(text, value, settings);
        }
        if (text.size() >= kCsvChunk) {
            if (!sink(text))
                return false;
            text.clear();
        }
    }
    // The buffer is empty here only when the last row has just triggered a flush. With no points
    // it still holds the headings, so they reach the sink.
    return text.empty() || sink(text);
}

}  // namespace

bool Scan::ExportLandmarks(SelectionContext& selection, FilePath path, int format, ProgressManager* progress)
{
    return WriteLandmarks(selection, path, format, progress, nullptr);
}

// Makes the same walk as an export under the same settings, so the answer takes the duplicates
// setting into account.
bool Scan::HasLandmarksToExport(SelectionContext& selection)
{
    LandmarkExport::Settings settings;
    LandmarkExport::TableLease lease;
    LandmarkExport::Table& table = lease.Get();
    return WalkScanLandmarks(*this, selection, settings, table) && !table.points.empty();
}

bool Scan::GetLandmarkExportPreview(SelectionContext& selection, FilePath path, int format, ProgressManager* progress,
                                    std::string* text)
{
    if (text == nullptr)
        return false;
    // WriteLandmarksCsv appends to the preview, so old text must go first. It also leaves the
    // preview empty when the format is unknown or the walk fails.
    text->clear();
    return WriteLandmarks(selection, path, format, progress, text);
}

bool Scan::WriteLandmarks(SelectionContext& selection, const FilePath& path, int format, ProgressManager* progress,
                          std::string* preview)
{
    switch (format) {
    case kLandmarkCsv:
        return WriteLandmarksCsv(selection, path, progress, preview);
    case kLandmarkMorphologika:
        return WriteLandmarksMorphologika(selection, path, progress, preview);
    case kLandmarkNtsys:
        return WriteLandmarksNtsys(selection, path, progress, preview);
    case kLandmarkIdav:
        return WriteLandmarksIdav(selection, path, progress, preview);
    default:
        return false;
    }
}

bool Scan::MoveSortedPrimitiveUp(int32_t identifier, const Tessarin::Type::ClassID& classId)
{
    OrbelleLandmarkManager* manager = GetOrbelleLandmarkManager();
    return manager != nullptr && manager->MoveSortedPrimitiveUp(identifier, classId);
}

bool Scan::MoveSortedPrimitiveDown(int32_t identifier, const Tessarin::Type::ClassID& classId)
{
    OrbelleLandmarkManager* manager = GetOrbelleLandmarkManager();
    return manager != nullptr && manager->MoveSortedPrimitiveDown(identifier, classId);
}

// Rows 0 and 1 are the headings and the points start at row 2. In a point's row, cell 0 is the
// number, 1 the name, 2 the type, 3 to 5 the position and 6 to 8 the direction. When the walk
// fails, the table is left empty.
bool Scan::BuildLandmarkTable(SelectionContext& selection, LandmarkTable& table, ProgressManager*)
{
    table.clear();
    table.reserve(kReservedTableRows);
    LandmarkExport::Settings settings;
    LandmarkExport::TableLease lease;
    LandmarkExport::Table& walked = lease.Get();
    if (!WalkScanLandmarks(*this, selection, settings, walked))
        return false;
    for (std::vector<std::string>& row : TableHeadings(walked.points.size(), settings))
        table.push_back(std::move(row));
    for (const LandmarkExport::Point& point : walked.points) {
        const auto& o = point.ray.origin;
        const auto& d = point.ray.direction;
        // The name is made a string of its own because the table outlives the lease on the walked
        // points.
        table.push_back({Tessarin::Tools::FormatToString("%i", point.number), std::string(walked.Name(point)),
                         point.missing ? kLandmarkMissing : kLandmarkNormal, LandmarkExport::FormatNumber(o.x, settings),
                         LandmarkExport::FormatNumber(o.y, settings), LandmarkExport::FormatNumber(o.z, settings),
                         LandmarkExport::FormatNumber(d.x, settings), LandmarkExport::FormatNumber(d.y, settings),
                         LandmarkExport::FormatNumber(d.z, settings)});
    }
    return true;
}

bool Scan::DeliverLandmarkText(const std::string& text, const FilePath& path, std::string* preview)
{
    if (preview != nullptr) {
        *preview = text;
        return true;
    }
    return Tessarin::Tools::WritePath(path, -1, [&](Tessarin::Tools::IFile& file) {
        return file.WriteCharArray(text.data(), text.size(), "");
    });
}

bool Scan::WriteLandmarksCsv(SelectionContext& selection, FilePath path, ProgressManager*, std::string* preview)
{
    LandmarkExport::Settings settings;
    LandmarkExport::TableLease lease;
    LandmarkExport::Table& table = lease.Get();
    if (!WalkScanLandmarks(*this, selection, settings, table))
        return false;
    if (preview != nullptr) {
        // The preview is the file's text with a line end after the last row too.
        if (!WriteCsvTable(table, settings, kLandmarkMissing, kLandmarkNormal, [&](const std::string& text) {
                *preview += text;
                // A false answer would make WriteCsvTable stop after this chunk.
                return true;
            }))
            return false;
        *preview += kExportLineEnd;
        return true;
    }
    return Tessarin::Tools::WritePath(path, -1, [&](Tessarin::Tools::IFile& file) {
        return WriteCsvTable(table, settings, kLandmarkMissing, kLandmarkNormal, [&](const std::string& text) {
            return file.WriteCharArray(text.data(), text.size(), "data row");
        });
    });
}

bool Scan::WriteLandmarksIdav(SelectionContext& selection, FilePath path, ProgressManager* progress,
                              std::string* preview)
{
    LandmarkTable table;
    if (!BuildLandmarkTable(selection, table, progress))
        return false;
    std::string text = std::string("Version 1.0") + kExportLineEnd + table[0][1] + kExportLineEnd;
    // Starts past the two heading rows. Only the name and position are used: a landmark named
    // "left eye" gives "left_eye" and its three coordinates.
    for (size_t row = 2; row < table.size(); ++row) {
        const std::vector<std::string>& cells = table[row];
        // A name with blanks would split its line into more columns than a reader takes.
        text += ReplaceBlanks(cells[1], '_') + " " + cells[3] + " " + cells[4] + " " + cells[5] + kExportLineEnd;
    }
    return DeliverLandmarkText(text, path, preview);
}

bool Scan::WriteLandmarksMorphologika(SelectionContext& selection, FilePath path, ProgressManager*,
                                      std::string* preview)
{
    LandmarkExport::Settings settings;
    LandmarkExport::TableLease lease;
    LandmarkExport::Table& table = lease.Get();
    if (!WalkScanLandmarks(*this, selection, settings, table))
        return false;
    std::string text;
    // The count under [landmarks] and the lines under [rawpoints] come from the same walked
    // points, so they agree.
    for (const std::string& line : {std::string("[individuals]"), std::string("1"), std::string("[dimensions]"),
                                    std::string("3"), std::string("[landmarks]"),
                                    Tessarin::Tools::FormatToString("%i", int(table.points.size())),
                                    std::string("[rawpoints]"), std::string("'#1")})
        text += line + kExportLineEnd;
    for (const LandmarkExport::Point& point : table.points)
        text += PositionText(point.ray.origin, settings) + kExportLineEnd;
    return DeliverLandmarkText(text, path, preview);
}

bool Scan::WriteLandmarksNtsys(SelectionContext& selection, FilePath path, ProgressManager*, std::string* preview)
{
    LandmarkExport::Settings settings;
    LandmarkExport::TableLease lease;
    LandmarkExport::Table& table = lease.Get();
    if (!WalkScanLandmarks(*this, selection, settings, table))
        return false;
    std::string text = "\" Raw Points [" + LandmarkExport::TargetAbbreviation(settings) + "]" + kExportLineEnd;
    // Three columns for each point: 4 points give "1 1 12 1", then the missing value and "Dim=3".
    text += Tessarin::Tools::FormatToString("1 1 %i 1 %s Dim=3", int(3 * table.points.size()), kNtsysMissingValue);
    text += kExportLineEnd;
    for (const LandmarkExport::Point& point : table.points) {
        // A missing point still fills three columns, so the data matches the column count in the
        // header and later points keep their places.
        if (point.missing)
            text += std::string(kNtsysMissingValue) + " " + kNtsysMissingValue + " " + kNtsysMissingValue;
        else
            text += PositionText(point.ray.origin, settings);
        text += " ";
    }
    return DeliverLandmarkText(text, path, preview);
}

// Works on its own copy, so the caller's cell is unchanged. Each blank is replaced one for one:
// two blanks in a row become two of c.
std::string Scan::ReplaceBlanks(std::string text, char c)
{
    for (char& character : text)
        if (character == ' ' || character == '\t' || character == '\r' || character == '\n')
            character = c;
    return text;
}
