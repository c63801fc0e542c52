// The sections that carry records: patient, study, series, the series' files, surfaces, image stack and window.
#include "ProjectFile/OrbelleFile.h"
#include "ProjectFile/ProjectFileText.h"

#include "Medical/Viewing/WindowWidthLevel.h"
#include "Tools/IFile.h"
#include "Workflow/SelectionContext.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string_view>

using namespace ProjectFileText;
using Tessarin::Tellarion::PersonName;
using Tessarin::Tools::FilePath;
namespace Window = SelectionSet_DicomWindowWidthLevelBehavior;

namespace {

// The count in the file sizes the list of surfaces before a single one has been read, so it is
// bounded here: a count of 2000000000 makes room for 10000 entries.
constexpr int32_t kLargestSurfaceCount = 10000;

// Writes "<label>: <value>" for each pair while the writes succeed.
template <size_t N>
bool WriteKeyLines(Tessarin::Tools::IFile& file, const std::array<std::pair<const char*, std::string>, N>& lines)
{
    // The first failed write turns ok false and the remaining pairs are passed over. OneLine keeps
    // a value with a line break on its own line; otherwise its second half would be read as the
    // next key.
    bool ok = true;
    for (const auto& [label, value] : lines)
        ok = ok && WriteLine(file, std::string(label) + ": " + OneLine(value));
    return ok;
}

// Reads key lines into the values in order; false at the first that ends the data. The values not reached keep
// what they held.
template <size_t N>
bool ReadKeyLines(Tessarin::Tools::IFile& file, std::array<std::string, N>& values)
{
    // The labels are not compared with anything. A value belongs to its field by position alone,
    // so a section's writer and reader must list the fields in the same order.
    for (std::string& value : values)
        if (!ReadKeyLine(file, value))
            return false;
    return true;
}

// A project file names images only in its own folder.
bool IsPlainFileName(const std::string& name)
{
    // Both kinds of slash are refused on every platform, so "scans/a.tif" fails while "a.tif"
    // passes. An empty name passes too; ReadImageStack skips those before it asks.
    return name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
}

std::string QuotedNames(const std::vector<std::string>& names)
{
    // Two names give Files: "a.tif" "b.tif" with a blank after the last quote as well. The quotes
    // let a name hold blanks, since ReadImageStack splits the list at them.
    std::string line = "Files: ";
    for (const std::string& name : names)
        line += "\"" + OneLine(name) + "\" ";
    return line;
}

}  // namespace

// A caret parts the components of a DICOM person name, so "Family,Given" becomes "Family^Given"
// before it is parsed.
std::string OrbelleFile::CommasToCarets(const std::string& text)
{
    std::string converted = text;
    std::replace(converted.begin(), converted.end(), ',', '^');
    return converted;
}

bool OrbelleFile::WriteSpecimenInformation(IFile& file, const Manager&, const Record& record)
{
    const auto& patient = record.patient;
    return WriteLine(file, "[Specimen Information]") &&
           WriteKeyLines<4>(file, {{{"Name", patient.GetName().GetDisplayForm()},
                                    {"ID", patient.GetID()},
                                    {"Birthdate", patient.GetBirthDate()},
                                    {"Sex", patient.GetSex()}}});
}

bool OrbelleFile::ReadSpecimenInformation(IFile& file, int32_t, Manager&, Record& record)
{
    const auto& patient = record.patient;
    // The values start as what the record holds now. When the data ends after the ID line, the
    // birthdate and sex are therefore set again to what they were.
    std::array<std::string, 4> values{patient.GetName().GetDisplayForm(), patient.GetID(), patient.GetBirthDate(),
                                      patient.GetSex()};
    const bool ok = ReadKeyLines(file, values);
    PersonName name;
    name.Parse(CommasToCarets(values[0]));
    // The record is set even after a failed read, with the fields that were reached; ok tells the
    // caller that the section was cut short.
    record.patient.Set(name, values[1], values[2], values[3]);
    return ok;
}

bool OrbelleFile::WriteSpecimenStudy(IFile& file, const Manager&, const Record& record)
{
    const auto& study = record.study;
    return WriteLine(file, "[Specimen Study]") &&
           WriteKeyLines<5>(file, {{{"StudyInstanceUID", study.GetInstanceUID()},
                                    {"StudyID", study.GetID()},
                                    {"StudyDate", study.GetDate()},
                                    {"StudyTime", study.GetTime()},
                                    {"StudyDescription", study.GetDescription()}}});
}

bool OrbelleFile::ReadSpecimenStudy(IFile& file, int32_t, Manager&, Record& record)
{
    const auto& study = record.study;
    std::array<std::string, 5> values{study.GetInstanceUID(), study.GetID(), study.GetDate(), study.GetTime(),
                                      study.GetDescription()};
    const bool ok = ReadKeyLines(file, values);
    // The physicians are not stored.
    PersonName nobody;
    nobody.Clear();
    // The array follows the file, where the instance UID comes first, but Set takes the study ID
    // before it, hence values[1] ahead of values[0]. Both are strings, so the compiler would not
    // notice a swap.
    record.study.Set(values[1], values[0], values[2], values[3], values[4], nobody, nobody);
    return ok;
}

bool OrbelleFile::WriteSpecimenSeries(IFile& file, const Manager&, const Record& record)
{
    const auto& series = record.series;
    return WriteLine(file, "[Specimen Series]") &&
           WriteKeyLines<8>(file, {{{"SeriesInstanceUID", series.GetInstanceUID()},
                                    {"SeriesNumber", series.GetNumber()},
                                    {"SeriesDate", series.GetDate()},
                                    {"SeriesTime", series.GetTime()},
                                    {"SeriesModality", series.GetModality()},
                                    {"SeriesProtocol", series.GetProtocolName()},
                                    {"SeriesPart", series.GetBodyPart()},
                                    {"SeriesDescription", series.GetDescription()}}});
}

bool OrbelleFile::ReadSpecimenSeries(IFile& file, int32_t, Manager&, Record& record)
{
    const auto& series = record.series;
    std::array<std::string, 8> values{series.GetInstanceUID(), series.GetNumber(),       series.GetDate(),
                                      series.GetTime(),        series.GetModality(),     series.GetProtocolName(),
                                      series.GetBodyPart(),    series.GetDescription()};
    const bool ok = ReadKeyLines(file, values);
    // Here the order of the lines in the file is also the order of the arguments, unlike in the
    // study. A new field has to go into the writer, the array and this call at the same place.
    record.series.SetTexts(values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7]);
    return ok;
}

bool OrbelleFile::WriteSpecimenFiles(IFile& file, const Manager&, const Record& record)
{
    // Folders in byte order of their text; the files of each in the series' order.
    std::map<std::string, std::vector<std::string>> folders;
    // Grouping writes a folder once however many of its files the series has. Three files in two
    // folders give a count of 2 and two pairs of Folder and Files lines.
    for (const FilePath& path : record.series.GetSortedFiles())
        folders[path.GetFolder().GetFullPath()].push_back(path.GetNameAndExtension());
    bool ok = WriteLine(file, "[Specimen File(s)]") &&
              WriteLine(file, "NumberOfFolders: " + std::to_string(folders.size()));
    // Without files the section still gets its header, a count of 0 and one blank line.
    if (folders.empty())
        return ok && WriteLine(file, "");
    for (const auto& [folder, names] : folders)
        ok = ok && WriteLine(file, "Folder: " + OneLine(folder)) && WriteLine(file, QuotedNames(names));
    return ok;
}

bool OrbelleFile::WriteSurfaceInformation(IFile& file, const Manager&, const Record& record, IndexMap& surfaceMap)
{
    bool ok = WriteLine(file, "[Surface Information]") &&
              WriteLine(file, "NumberOfSurfaces: " + std::to_string(record.surfaces.size()));
    // The loop ends at the first failed write; the map then holds the surfaces up to and including
    // that one.
    for (size_t i = 0; ok && i < record.surfaces.size(); ++i) {
        const Record::SurfaceEntry& surface = record.surfaces[i];
        // In the file a surface goes by its position, not its id, and the map lets the caller
        // translate. Ids 7 and 12 are mapped to 0 and 1, which are the ids ReadSurfaceInformation
        // gives them later.
        surfaceMap[surface.id] = int32_t(i);
        // The reader takes exactly six words for a surface, so a blank in the name would shift the
        // colours. OneWord turns "left side" into "left_side".
        ok = WriteLine(file, std::to_string(i) + ": " + std::to_string(surface.isoValue) + " \"" +
                                 OneWord(surface.name) + "\" " + std::to_string(surface.red) + " " +
                                 std::to_string(surface.green) + " " + std::to_string(surface.blue));
    }
    return ok;
}

bool OrbelleFile::ReadSurfaceInformation(IFile& file, int32_t, Manager&, Record& record)
{
    std::string value;
    if (!ReadKeyLine(file, value))
        return false;
    // A negative count, or a text without a number, empties the list. The loop below fills the
    // entries in place, so a read that fails midway leaves the list at its full length.
    record.surfaces.resize(size_t(std::clamp(Integer(value), 0, kLargestSurfaceCount)));
    // Clamped before the cast, because a uint8_t would wrap: 300 becomes 255 and not 44, and -5
    // becomes 0.
    auto component = [](const std::string& word) { return uint8_t(std::clamp(Integer(word), 0, 255)); };
    std::array<std::string, 6> words;
    for (Record::SurfaceEntry& surface : record.surfaces) {
        // All six words are read before one is stored, so a surface cut off by the end of the data
        // is not half filled.
        for (std::string& word : words)
            if (!file.ReadWord(word))
                return false;
        // The first word is the position with its colon, where Integer stops: "3:" gives 3.
        surface.id = Integer(words[0]);
        surface.isoValue = Integer(words[1]);
        surface.name = WithoutEndQuotes(words[2]);
        surface.red = component(words[3]);
        surface.green = component(words[4]);
        surface.blue = component(words[5]);
    }
    return true;
}

namespace {

// The values of JPEG stacks as 0 to 255 and of another program's unsigned TIFF as stored; the line end that
// follows every section ends the line.
constexpr std::string_view kStackValuesLine = "Values: 2";

}  // namespace

bool OrbelleFile::WriteImageStack(IFile& file, int32_t, const Record& record)
{
    const auto& stack = record.imageStack;
    // An empty stack leaves nothing in the file, not even the header, and that counts as success.
    if (stack.GetFiles().empty())
        return true;
    std::vector<std::string> names;
    // The folder is dropped here; ReadImageStack puts the names into the project's own folder.
    for (const FilePath& path : stack.GetFiles())
        names.push_back(path.GetNameAndExtension());
    const auto& spacing = stack.GetSpacing();
    // The list of names is ended by the line end that follows every section.
    const std::string list = QuotedNames(names);
    return WriteLine(file, "[Image Stack]") && WriteLine(file, "Units: " + OneWord(stack.GetUnits())) &&
           WriteLine(file, "Spacing: " + Real(spacing.x) + " " + Real(spacing.y) + " " + Real(spacing.z)) &&
           WriteLine(file, "NumberOfFiles: " + std::to_string(names.size())) &&
           file.WriteCharArray(list.data(), list.size(), "Files", 0, nullptr) && WriteLine(file, "") &&
           WriteLine(file, kStackValuesHeader) &&
           file.WriteCharArray(kStackValuesLine.data(), kStackValuesLine.size(), "", 0, nullptr);
}

bool OrbelleFile::ReadImageStack(IFile& file, const Tessarin::Tools::Folder& projectFolder, int32_t, Record& record,
                                 std::vector<std::string>* leftOut)
{
    auto& stack = record.imageStack;
    // Nine words come before the first quoted name: Units: and its value, Spacing: and three
    // numbers, NumberOfFiles: and the count, then Files:. So the units are words[1], the spacing
    // words[3] to words[5] and the count words[7].
    std::array<std::string, 9> words;
    for (std::string& word : words)
        if (!file.ReadWord(word))
            return false;
    stack.SetUnits(words[1]);
    // A spacing nowhere would leave every view blank.
    float spacing[3];
    bool finite = true;
    for (size_t k = 0; k < 3; ++k) {
        spacing[k] = float(RealNumber(words[3 + k]));
        // RealNumber gives infinity for a text such as "1e999". Only the axis concerned is
        // replaced by 1; the others keep their values, and the caller is told once however many
        // were replaced.
        if (!std::isfinite(spacing[k])) {
            spacing[k] = 1.0f;
            finite = false;
        }
    }
    if (!finite && leftOut != nullptr)
        leftOut->push_back("the spacing of its image stack (1 is taken)");
    stack.SetSpacing(Tessarin::Tools::Point3D<float>(spacing[0], spacing[1], spacing[2]));
    // words[8] is the label of the names.
    const int32_t count = Integer(words[7]);
    std::vector<FilePath> files;
    std::string name;
    bool ok = true;
    // Splitting at the quotes yields the names and the blanks between them in turn. Only names
    // count towards the number of files, so a blank is passed over without using up the count. A
    // count of 0 or below reads nothing.
    while (ok && int32_t(files.size()) < count) {
        // The test for bytes left ends the loop when the list holds fewer names than its count
        // says; ok is then false.
        ok = file.GetBytesLeft() > 0 && file.ReadToken(name, '"');
        // A single blank stands between two names; an empty token names nothing.
        if (!ok || name == " " || name.empty())
            continue;
        ok = IsPlainFileName(name);
        if (ok)
            files.emplace_back(projectFolder, name);
    }
    // The names accepted before a failure are still handed to the stack, and a list without names
    // empties it.
    stack.SetFiles(files);
    return ok;
}

bool OrbelleFile::WriteContrastAndBrightness(SelectionContextState* context, IFile& file, const Record&)
{
    // Without a context both lines are written with -1, so the section always has its two values.
    int width = -1;
    int level = -1;
    if (context != nullptr) {
        context->GetSelection(Window::WindowWidth(), &width);
        context->GetSelection(Window::WindowLevel(), &level);
    }
    return WriteLine(file, "[Contrast and Brightness]") && WriteLine(file, "Width: " + std::to_string(width)) &&
           WriteLine(file, "Level: " + std::to_string(level));
}

bool OrbelleFile::ReadContrastAndBrightness(SelectionContext* workflow, IFile& file, Record&)
{
    const Tessarin::Type::SelectionSet sets[2] = {Window::WindowWidth(), Window::WindowLevel()};
    std::string label;
    std::string value;
    for (const Tessarin::Type::SelectionSet& set : sets) {
        // The words are taken even without a workflow, so the file moves past the section either
        // way. The width is selected before the level is read; data that ends in between leaves
        // the width changed.
        if (!file.ReadWord(label) || !file.ReadWord(value))
            return false;
        if (workflow != nullptr)
            workflow->Select(set, Integer(value), true);
    }
    return true;
}
