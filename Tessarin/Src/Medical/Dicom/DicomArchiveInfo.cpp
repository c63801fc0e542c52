/*
 * Writes the description of an archive (study, patient, series and sections with their file names)
 * as lines of text and reads such a text back into the same members. WriteInfo sends its lines
 * through InfoWriter, while ReadInfo loads the whole entry into memory and takes it apart with
 * InfoReader. The two must stay in step: values are found by line order and by the number of words
 * in the key, and apart from the magic key line no key is compared. Counts in the text are held
 * against the lines that remain before memory is reserved for them. ReadInfo reports a refusal
 * through Fail, which keeps the reason in m_error.
 */
#include "Medical/Dicom/DicomArchive.h"

#include "Tools/ZipArchive.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace Tessarin::Medical {

namespace {

// The attribute lets the compiler check the arguments against the format string: parameter 1 is
// the format, the values start at parameter 2.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The measuring call below uses up args, so the call that writes needs a copy taken
    // beforehand.
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // A negative length means that formatting failed; the result is then an empty string.
    std::string text(length > 0 ? size_t(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

// The lines written in order; each is written only while the earlier ones were.
class InfoWriter {
public:
    explicit InfoWriter(Tools::IFile& file) : m_file(file) {}
    void Line(const std::string& text, const char* label)
    {
        // After the first failure m_ok stays false and the short circuit skips further writes, so
        // a caller need only ask Ok() once at the end.
        m_ok = m_ok && m_file.WriteLine(text, label, nullptr, true);
    }
    void Value(const char* key, const std::string& value, const char* label)
    {
        // The blank after the colon is written for an empty value too. The reader's Word consumes
        // it as the end of the key; without it Word would consume the line feed and the following
        // line would be taken as the value.
        Line(std::string(key) + ": " + value, label);
    }
    void Name(const char* who, const Tellarion::PersonName& name, const char* labelWho)
    {
        const std::string prefix(labelWho);
        // With who "Patient" the key is "Patient Last", two words. InfoReader::Name skips two
        // words on each of its five lines and expects this order: last, first, middle, prefix,
        // suffix.
        Value((std::string(who) + " Last").c_str(), name.GetLast(), (prefix + " Family Name").c_str());
        Value((std::string(who) + " First").c_str(), name.GetFirst(), (prefix + " Given Name").c_str());
        Value((std::string(who) + " Middle").c_str(), name.GetMiddle(), (prefix + " Middle Name").c_str());
        Value((std::string(who) + " Prefix").c_str(), name.GetPrefix(), (prefix + " Prefix").c_str());
        Value((std::string(who) + " Suffix").c_str(), name.GetSuffix(), (prefix + " Suffix").c_str());
    }
    bool Ok() const { return m_ok; }

private:
    Tools::IFile& m_file;
    bool m_ok = true;
};

// The text of the information entry, read word by word and line by line as the stream text operations do: a
// word skips leading white space and ends at (and consumes) a blank, tab or line feed; a line ends at a line
// feed, which it must find. Carriage returns are dropped. The line number counts the line feeds consumed.
class InfoReader {
public:
    explicit InfoReader(std::string text) : m_text(std::move(text)) {}

    // From "Files: 12" and a line feed, the first call gives "Files:" and consumes the blank, the
    // second gives "12" and consumes the line feed. A word that ends with the text still counts;
    // only an empty one fails.
    bool Word(std::string& word)
    {
        word.clear();
        while (m_at < m_text.size()) {
            char c = m_text[m_at++];
            // Counted before the white space test, so that empty lines skipped ahead of a word are
            // included in the line number.
            if (c == '\n')
                ++m_line;
            if (word.empty() && (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'))
                continue;
            if (c == '\n' || c == ' ' || c == '\t')
                break;
            if (c != '\r')
                word += c;
        }
        return !word.empty();
    }
    bool Words(int n)
    {
        std::string ignored;
        for (int i = 0; i < n; ++i)
            if (!Word(ignored))
                return false;
        return true;
    }
    bool Line(std::string& line)
    {
        line.clear();
        while (m_at < m_text.size()) {
            char c = m_text[m_at++];
            if (c == '\n') {
                ++m_line;
                return true;
            }
            if (c != '\r')
                line += c;
        }
        // Text after the last line feed is no complete line: it is left in the argument, but the
        // call fails.
        return false;
    }
    // A key of n words and the rest of its line.
    bool Value(int keyWords, std::string& value) { return Words(keyWords) && Line(value); }
    bool Name(Tellarion::PersonName& name)
    {
        std::string parts[5];
        for (std::string& part : parts)
            if (!Value(2, part))
                return false;
        name.Set(parts[0], parts[1], parts[2], parts[3], parts[4]);
        return true;
    }
    // The line number of the next line to be read, from 1.
    int LineNumber() const { return m_line + 1; }
    // Line feeds not yet consumed: no count may ask for more lines than these.
    uint64_t LinesLeft() const
    {
        // Scans the rest of the text at each call, which is why ReadInfo asks once per count and
        // not once per line.
        uint64_t n = 0;
        for (size_t i = m_at; i < m_text.size(); ++i)
            n += m_text[i] == '\n';
        return n;
    }

private:
    std::string m_text;
    size_t m_at = 0;
    int m_line = 0;
};

// Leading white space is skipped and reading stops at the first character that is no digit: " 12"
// gives 12, "12 x" gives 12, and text without a number gives 0. Values out of range end at the
// limits of the type.
int64_t LeadingInteger(const std::string& text)
{
    return std::strtoll(text.c_str(), nullptr, 10);
}

}  // namespace

bool DicomArchive::WriteInfo(Tools::IFile& file)
{
    ComputeRootFolder();
    InfoWriter out(file);
    out.Line(Format("Version %i", kInfoVersion), "Version");
    out.Line(kMagicKey, "Magic Key");
    out.Value("Study InstanceUID", Study.GetInstanceUID(), "Study InstanceUID");
    out.Value("Study ID", Study.GetID(), "Study ID");
    out.Value("Study Date", Study.GetDate(), "Study Date");
    out.Value("Study Time", Study.GetTime(), "Study Time");
    out.Value("Study Description", Study.GetDescription(), "Study Description");
    out.Name("Patient", Patient.GetName(), "Patient");
    // The patient's labels differ from the pattern of the physicians': they are the format's own.
    out.Value("Patient ID", Patient.GetID(), "Patient ID");
    out.Value("Patient Birthdate", Patient.GetBirthDate(), "Patient Birthdate");
    out.Value("Patient Sex", Patient.GetSex(), "Patient Sex");
    out.Value("Series InstanceUID", Series.InstanceUID, "Series InstanceUID");
    out.Value("Series Number", Series.Number, "Series Number");
    out.Value("Series Date", Series.Date, "Series Date");
    out.Value("Series Time", Series.Time, "Series Time");
    out.Value("Series Modality", Series.Modality, "Series Modality");
    // The key has two words although the label has three; ReadInfo skips words of the key, so
    // "Series Protocol" must not grow.
    out.Value("Series Protocol", Series.ProtocolName, "Series Protocol Name");
    out.Value("Series Body Part", Series.BodyPart, "Series Body Part");
    out.Value("Series Description", Series.Description, "Series Description");
    out.Name("Physician", Series.PerformingPhysician, "Performing Physician");
    out.Name("Operator", Series.Operator, "Operator");
    out.Line(Format("Sections: %i", int(Sections.size())), "Number of Sections");
    for (size_t i = 0; i < Sections.size() && i < SectionFiles.size(); ++i) {
        const SectionInfo& section = Sections[i];
        const Tools::Box3D<float>& box = section.Bounds;
        // ReadInfo takes a section only if the third dimension on the next line equals this
        // number.
        out.Line(Format("Files: %i", int(SectionFiles[i].size())), "Number of Files");
        out.Line(Format("Dimensions: %i %i %i", section.Dimensions.x, section.Dimensions.y, section.Dimensions.z),
                 "Section Dimensions");
        // Six decimals are kept, so a coordinate of 0.0000004 is read back as 0. The key has three
        // words, which the reader skips before the numbers.
        out.Line(Format("Bounding Box Position: %f %f %f", double(box.position.x), double(box.position.y),
                        double(box.position.z)),
                 "Section Bounding Box Position");
        out.Line(Format("Bounding Box Dimensions: %f %f %f", double(box.size.x), double(box.size.y),
                        double(box.size.z)),
                 "Section Bounding Box Dimensions");
        for (const Tools::FilePath& name : SectionFiles[i])
            out.Line(GetEntryName(name), "Series Filenames");
    }
    return out.Ok();
}

// Clears the earlier study, patient and sections first. After a failure SectionFiles and Sections
// are empty, while Study, Patient and Series may already hold values from the lines before the
// failure.
bool DicomArchive::ReadInfo(Tools::IFile& file)
{
    Study.Clear();
    Patient.Clear();
    SectionFiles.clear();
    Sections.clear();
    m_error.clear();

    const uint64_t size = file.GetBytesLeft();
    // Tested before the string is allocated, so an oversized entry costs no memory.
    if (size > kLargestInfo)
        return Fail(kInfoEntryName + std::string(" is larger than 64 MiB"));
    std::string text(size, '\0');
    if (size > 0 && !file.ReadCharArray(text.data(), size))
        return Fail("the information text cannot be read");
    InfoReader in(std::move(text));
    // Evaluated when called, so the message names the line at which the text ran out.
    auto cut = [this, &in]() { return Fail(Format("line %i: the text ends early", in.LineNumber())); };

    std::string line;
    if (!in.Line(line))
        return cut();
    const size_t blank = line.find_first_of(" \t");
    // From "Version 3" the part " 3" is read as 3; a line without a blank or tab counts as version
    // 0. Only newer versions are refused, older ones are read with the same layout.
    const int64_t version = blank == std::string::npos ? 0 : LeadingInteger(line.substr(blank));
    if (version > kInfoVersion)
        return Fail(Format("version %lld is newer than %i", static_cast<long long>(version), kInfoVersion));
    if (!in.Line(line))
        return cut();
    if (line != kMagicKey)
        return Fail("line 2: not an archive information text");

    std::string studyValues[5];
    for (std::string& value : studyValues)
        if (!in.Value(2, value))
            return cut();
    // The text gives the instance UID before the ID, but Set is handed the ID first, hence index 1
    // before index 0.
    Study.Set(studyValues[1], studyValues[0], studyValues[2], studyValues[3], studyValues[4], {}, {});

    Tellarion::PersonName patientName;
    std::string patientValues[3];
    if (!in.Name(patientName))
        return cut();
    for (std::string& value : patientValues)
        if (!in.Value(2, value))
            return cut();
    Patient.Set(patientName, patientValues[0], patientValues[1], patientValues[2]);

    // The order must be that of the series lines in WriteInfo, because the values are stored by
    // position.
    std::string* seriesTexts[] = {&Series.InstanceUID, &Series.Number,  &Series.Date,     &Series.Time,
                                  &Series.Modality,    &Series.ProtocolName, &Series.BodyPart, &Series.Description};
    // "Series Body Part" is the one key here with three words; skipping only two would leave
    // "Part: CHEST" as the value.
    for (std::string* value : seriesTexts)
        if (!in.Value(value == &Series.BodyPart ? 3 : 2, *value))
            return cut();
    if (!in.Name(Series.PerformingPhysician) || !in.Name(Series.Operator))
        return cut();

    std::string value;
    if (!in.Value(1, value))
        return cut();
    // Every section takes at least four lines: a count the rest of the text cannot hold is refused before
    // anything is reserved for it.
    const int64_t sectionCount = LeadingInteger(value);
    // With 11 line feeds left at most 2 sections are accepted. The line of the count is already
    // consumed, so the message subtracts 1 to name it.
    if (sectionCount < 0 || uint64_t(sectionCount) > in.LinesLeft() / 4)
        return Fail(Format("line %i: %lld sections do not fit the text", in.LineNumber() - 1,
                           static_cast<long long>(sectionCount)));
    std::vector<std::vector<Tools::FilePath>> files(static_cast<size_t>(sectionCount));
    std::vector<SectionInfo> sections(static_cast<size_t>(sectionCount));
    size_t total = 0;
    for (int64_t s = 0; s < sectionCount; ++s) {
        if (!in.Value(1, value))
            return cut();
        const int64_t fileCount = LeadingInteger(value);
        // Each file name takes a line of its own, so the count cannot exceed the lines left.
        if (fileCount < 0 || uint64_t(fileCount) > in.LinesLeft())
            return Fail(Format("line %i: %lld files do not fit the text", in.LineNumber() - 1,
                               static_cast<long long>(fileCount)));
        SectionInfo& section = sections[size_t(s)];
        std::string words[6];
        // Noted before reading, since the last word on the line also consumes its line feed.
        const int dimensionsLine = in.LineNumber();
        if (!in.Words(1) || !in.Word(words[0]) || !in.Word(words[1]) || !in.Word(words[2]))
            return cut();
        section.Dimensions = {int(LeadingInteger(words[0])), int(LeadingInteger(words[1])),
                              int(LeadingInteger(words[2]))};
        // One file stands for one slice: "512 512 120" is accepted only under "Files: 120". A
        // section of 0 files with a third dimension of 0 passes here.
        if (section.Dimensions.x < 1 || section.Dimensions.x > 65535 || section.Dimensions.y < 1 ||
            section.Dimensions.y > 65535 || section.Dimensions.z != fileCount)
            return Fail(Format("line %i: the dimensions do not fit the section's %lld files", dimensionsLine,
                               static_cast<long long>(fileCount)));
        const int boundsLine = in.LineNumber();
        if (!in.Words(3) || !in.Word(words[0]) || !in.Word(words[1]) || !in.Word(words[2]) || !in.Words(3) ||
            !in.Word(words[3]) || !in.Word(words[4]) || !in.Word(words[5]))
            return cut();
        float bounds[6];
        for (int i = 0; i < 6; ++i) {
            bounds[i] = std::strtof(words[i].c_str(), nullptr);
            // strtof accepts "nan" and "inf" and turns an overflow into infinity, so the result
            // itself is tested. Values 0 to 2 are on the position line and 3 to 5 on the next: i =
            // 4 adds 4 / 3 = 1 to the line number.
            if (!std::isfinite(bounds[i]))
                return Fail(Format("line %i: the bounding box is not finite", boundsLine + i / 3));
        }
        section.Bounds = Tools::Box3D<float>(bounds[0], bounds[1], bounds[2], bounds[3], bounds[4], bounds[5]);
        files[size_t(s)].resize(size_t(fileCount));
        for (Tools::FilePath& name : files[size_t(s)]) {
            const int nameLine = in.LineNumber();
            if (!in.Line(line))
                return cut();
            // The names come from outside: only relative names that stay inside the archive are taken.
            if (!Tools::ZipArchive::IsSafeEntryName(line) || !name.Set(line))
                return Fail(Format("line %i: unsafe entry name \"%s\"", nameLine, line.c_str()));
        }
        total += size_t(fileCount);
    }
    // Single sections may be empty, but an archive in which all of them are is refused.
    if (total == 0)
        return Fail("the information lists no file");
    // Handed over only now that the whole text has been accepted, so no half-read list of sections
    // becomes visible.
    SectionFiles = std::move(files);
    Sections = std::move(sections);
    return true;
}

// Returns false in every case, so that a caller can record the reason and leave in one statement.
bool DicomArchive::Fail(const std::string& reason)
{
    m_error = reason;
    return false;
}

}  // namespace Tessarin::Medical
