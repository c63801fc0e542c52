/*
 * Holds the top-level tags of a DICOM file as text and derives the slice geometry, bit depths and
 * rescale values from them. Reading by path runs through HeadOfFile, IsDicomStream, ReadHeader and
 * FinishRead, whose ComputeGeometry works from the tag texts alone. The table m_tags must stay
 * sorted by tag, because lookups are binary searches; AssignTag keeps that order. A header read
 * without pixels remembers where the pixel data lies, and the ReadKnown methods later open
 * m_fileName again and go straight there. Write and Read on an IFile store the tag table in a
 * format of their own, not as DICOM.
 */
#include "Medical/Dicom/DicomFile.h"

#include "Medical/DataSet/DicomDataSet.h"
#include "Medical/DataSet/DicomPixelCodecs.h"
#include "Medical/DataSet/DicomTransferSyntax.h"
#include "Tools/File.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <climits>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string_view>

namespace Tessarin::Medical {

namespace {

const char* const kClassName = "Medical::DicomFile";
// Group, element and the length of the text: the least one stored tag takes.
constexpr uint64_t kSmallestStoredTag = 2 + 2 + 4;

// Gives GetValue something that outlives the call to refer to when a tag is absent.
const std::string& EmptyText()
{
    static const std::string empty;
    return empty;
}

// The pieces of a multi-valued text, read with atof.
std::vector<float> ParseFloats(const std::string& text)
{
    std::vector<float> values;
    // atof gives 0 for a piece that is no number, so such a piece still counts as a value; callers
    // that test for six or three values test the number of pieces only.
    for (const std::string& piece : DicomFile::SplitValues(text))
        values.push_back(static_cast<float>(std::atof(piece.c_str())));
    return values;
}

// The order of the arguments sets the sign: row (1, 0, 0) and column (0, 1, 0) give (0, 0, 1),
// swapped they give (0, 0, -1).
Tools::Vector3D<float> Cross(const Tools::Point3D<float>& r, const Tools::Point3D<float>& c)
{
    return {r.y * c.z - r.z * c.y, r.z * c.x - r.x * c.z, r.x * c.y - r.y * c.x};
}

// Stream extraction from the start of the text; the fallback stays when nothing can be read.
template <typename T>
T ReadNumber(const std::string& text, T fallback)
{
    std::istringstream in(text);
    T value = fallback;
    // A failed extraction may store 0 in value, so the fallback is returned explicitly. Text after
    // the number is ignored.
    if (!(in >> value))
        return fallback;
    return value;
}

// rfind limited to position 0 tests the start alone and does not search the rest of the text.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The lower-cased extensions that are never DICOM, sorted when compiled: the first read in a process builds no
// set of them, which cost it a third of a millisecond of fresh memory.
constexpr std::string_view kExcludedExtensionList[] = {
    ".inf", ".ini", ".bin", ".exe", ".com", ".bat", ".dll", ".sys", ".manifest", ".htm", ".html", ".php",
    ".chm", ".xml", ".dts", ".wl", ".ocx", ".asp", ".class", ".ico", ".scc", ".tif", ".tiff", ".jpg", ".jpeg",
    ".gif", ".png", ".txt", ".nlp", ".config", ".cch", ".registry", ".rsm", ".vxd", ".reg", ".plist", ".pdf",
    ".aif", ".aiff", ".db", ".jar", ".icns", ".dic", ".mxlo", ".qlmr", ".dylib", ".applescript", ".cfg",
    ".strings", ".rtf", ".pro", ".dct", ".app", ".srv", ".msg", ".dat", ".ivr", ".prop", ".spr", ".sdt",
    ".doc", ".xls", ".docx", ".csv", ".ppt", ".docm", ".dot", ".dotx", ".xps", ".ps", ".wps", ".mht", ".mhtml",
    ".pptx", ".pps", ".ppsx", ".pot", ".emf", ".wmf", ".xlsx", ".xlsm", ".xlsb", ".xltx", ".prn", ".cab",
    ".isn", ".msi", ".hdr", ".ibt", ".inx", ".ex_", ".lut", ".wav", ".avi", ".mpg", ".mpeg", ".mov", ".tpl",
    ".sim", ".website", ".ply", ".stl", ".obj", ".3ds", ".wrl", ".vrml", ".map", ".md5", ".gets", ".ortho",
    ".oct", ".sdat", ".idx", ".css", ".h", ".c", ".hxx", ".cxx", ".cpp", ".data", ".bundle", ".md", ".pem",
    ".mp4", ".sql", ".phpt", ".lib", ".pdb", ".idb", ".vcproj", ".url", ".xfdl", ".dvi", ".eps", ".bib",
    ".log", ".sav", ".aux", ".bbl", ".blg", ".tex", ".xfd", ".fdf", ".pts", ".lvp", ".land", ".yml", ".js",
    ".rpt", ".mst", ".cat", ".dl_", ".da_", ".vp", ".sy_", ".cpa", ".otmias", ".orbelle", ".osource", ".gz",
    ".raws", ".raw", ".nhdr", ".nii", ".pbm"};

// Provides the order that binary_search needs, so entries can be added to the list anywhere. They
// must be in lower case, because HasExcludedExtension lowers only the extension of the path.
template <size_t N>
constexpr std::array<std::string_view, N> Sorted(const std::string_view (&list)[N])
{
    std::array<std::string_view, N> sorted{};
    std::copy(std::begin(list), std::end(list), sorted.begin());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

constexpr auto kExcludedExtensions = Sorted(kExcludedExtensionList);

// A DICOM file opened to read its header: its first bytes come in one read, and the parse's many small reads,
// seeks and length checks at the start of the file are answered from them instead of each asking the system;
// reads past them go to the file where they lie. Reads, seeks and the end flag behave as Tools::File's; the
// length is the file's at the open.
class HeadOfFile : public Tools::IFile {
public:
    static constexpr uint64_t kHeadBytes = 16 * 1024;

    HeadOfFile() = default;
    HeadOfFile(const HeadOfFile&) = delete;
    HeadOfFile& operator=(const HeadOfFile&) = delete;
    ~HeadOfFile() override { HeadOfFile::Close(); }

    // m_open is set last: until the head has been read, the read and seek methods refuse to work.
    // A failed read of the head closes everything again.
    bool OpenForRead(const Tools::FilePath& path)
    {
        if (!IFile::Open(path, int32_t(kRead)) || !m_file.OpenForRead(path))
            return false;
        m_length = m_file.GetLength();
        // A file shorter than the head is held completely: 5000 bytes give a head of 5000, and
        // reads within it need no further access to the file.
        m_head.resize(size_t(std::min(m_length, kHeadBytes)));
        if (!m_file.ReadRawAt(0, m_head.data(), m_head.size())) {
            Close();
            return false;
        }
        m_open = true;
        return true;
    }
    // Puts the fields back to their initial values, so that nothing of the earlier file shows if
    // the object is opened again.
    bool Close() override
    {
        m_open = false;
        m_file.Close();
        m_head.clear();
        m_length = 0;
        m_position = 0;
        m_atEnd = false;
        return IFile::Close();
    }
    bool Seek(int64_t offset, int32_t origin) override
    {
        if (!m_open)
            return false;
        m_atEnd = false;
        // An unknown origin gives -1, which the test below refuses.
        const int64_t base = origin == kFromBeginning ? 0
                             : origin == kFromEnd     ? int64_t(m_length)
                             : origin == kFromCurrent ? m_position
                                                      : -1;
        // A target before the start is refused, one past the end is allowed and shows at the next
        // ReadRaw. From base 100 an offset of -100 leads to 0 and -101 fails. The last condition
        // keeps the sum from overflowing.
        if (base < 0 || (offset < 0 && -offset > base) || (offset > 0 && offset > INT64_MAX - base))
            return false;
        m_position = base + offset;
        return true;
    }
    int64_t Tell() override { return m_open ? m_position : 0; }
    bool IsEOF() override { return !m_open || m_atEnd; }
    uint64_t GetLength() override { return m_length; }
    bool SetLength(uint64_t) override { return false; }
    bool IsMemoryFile() const override { return false; }
    // A read the file cannot satisfy reads nothing; one at or past the end sets the end flag.
    bool ReadRaw(void* buffer, uint64_t n) override
    {
        if (!m_open)
            return false;
        const uint64_t position = uint64_t(m_position);
        if (position >= m_length) {
            m_atEnd = true;
            return false;
        }
        // The subtraction cannot wrap, as position is below m_length here. At position 90 of 100
        // bytes a read of 10 succeeds, while one of 11 fails without moving the position or
        // setting the end flag.
        if (n > m_length - position || !ReadRawAt(position, buffer, n))
            return false;
        m_position += int64_t(n);
        return true;
    }
    bool CanReadAt() const override { return m_open; }
    bool ReadRawAt(uint64_t offset, void* buffer, uint64_t n) override
    {
        // Compared by subtraction, since offset + n could overflow for large values.
        if (!m_open || offset > m_length || n > m_length - offset)
            return false;
        // A read across the border is split: 10 bytes at offset 16380 take 4 from the head and the
        // other 6 from the file at offset 16384.
        const uint64_t fromHead = offset < m_head.size() ? std::min<uint64_t>(n, m_head.size() - offset) : 0;
        if (fromHead > 0)
            std::memcpy(buffer, m_head.data() + offset, fromHead);
        return fromHead == n || m_file.ReadRawAt(offset + fromHead, static_cast<uint8_t*>(buffer) + fromHead,
                                                 n - fromHead);
    }
    // The object only reads, so writing, changing the length and locking report failure.
    bool WriteRaw(const void*, uint64_t) override { return false; }
    void Flush() override {}
    bool LockBytes(uint64_t, uint64_t, uint32_t) override { return false; }
    bool UnlockBytes(uint64_t, uint64_t, uint32_t) override { return false; }

private:
    Tools::File m_file;
    std::vector<uint8_t> m_head;
    uint64_t m_length = 0;
    // The position that Tell and Seek work with is kept here; m_file is read by absolute offset.
    int64_t m_position = 0;
    bool m_atEnd = false;
    bool m_open = false;
};

using TagTable = std::vector<std::pair<DicomTag, std::string>>;

// The first entry whose tag is not below the given one.
template <typename Table>
auto PlaceOf(Table& tags, DicomTag tag)
{
    // Requires a table sorted by tag. As a template it gives a const iterator for a const table
    // and a mutable one for AssignTag.
    return std::lower_bound(tags.begin(), tags.end(), tag,
                            [](const auto& entry, DicomTag t) { return entry.first < t; });
}

// Returns end() both when the search runs off the table and when it stops at a larger tag.
TagTable::const_iterator FindTag(const TagTable& tags, DicomTag tag)
{
    auto found = PlaceOf(tags, tag);
    return found != tags.end() && found->first == tag ? found : tags.end();
}

// Sets the text of a tag, in its place among the others; a tag that follows every other one is appended.
void AssignTag(TagTable& tags, DicomTag tag, std::string text)
{
    // Elements that arrive in ascending order take this branch and need no search. Others are
    // inserted in their place, which moves the entries behind them; a tag already present gets the
    // new text, so the last one wins.
    if (tags.empty() || tags.back().first < tag) {
        tags.emplace_back(tag, std::move(text));
        return;
    }
    auto place = PlaceOf(tags, tag);
    if (place != tags.end() && place->first == tag)
        place->second = std::move(text);
    else
        tags.emplace(place, tag, std::move(text));
}

bool HasExcludedExtension(const Tools::FilePath& path)
{
    std::string extension = path.GetExtension();
    // Lowers ASCII letters only, independent of the locale: ".JPG" becomes ".jpg" and is found.
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return std::binary_search(kExcludedExtensions.begin(), kExcludedExtensions.end(), std::string_view(extension));
}

// An enhanced multi-frame image gives the size of its pixels in the Pixel Measures of its functional groups
// rather than at top level: the values of the frame that is shown, its first.
constexpr DicomTag kSharedFunctionalGroups{0x5200, 0x9229};
constexpr DicomTag kPerFrameFunctionalGroups{0x5200, 0x9230};
constexpr DicomTag kPixelMeasures{0x0028, 0x9110};
// Pixel Spacing, Slice Thickness and Spacing Between Slices, in DICOM's terms. ReadHeader copies
// each to the top level only where that tag is missing there and does not lie beyond the stop tag.
constexpr DicomTag kPixelMeasuresValues[] = {{0x0028, 0x0030}, {0x0018, 0x0050}, {0x0018, 0x0088}};

// The element of the macro in the first item of the top-level functional groups sequence; -1 for none.
int FindInFirstGroupItem(const DicomDataSet& set, DicomTag groups, DicomTag macro, DicomTag tag)
{
    // The data set is a flat list in which each element names its parent by index, 0 being the top
    // level. The items of a sequence and the elements inside them have the same parent, the
    // sequence, so only the item markers tell one item from the next.
    int sequence = -1;
    for (int i = 0; i < set.GetElementCount() && sequence < 0; ++i)
        if (set.GetElement(i)->parent == 0 && set.GetElement(i)->tag == groups)
            sequence = i;
    if (sequence < 0)
        return -1;
    // items rises only at markers of this sequence: the first makes it 1 and the scan goes on, the
    // second makes it 2 and ends it. found stays -1 until the macro has been met.
    int items = 0, found = -1;
    for (int i = sequence + 1; i < set.GetElementCount(); ++i) {
        const DicomElement& element = *set.GetElement(i);
        // Back at top level, or at the second frame's item: the first item has ended.
        if (element.parent == 0 || (element.parent == sequence && element.tag == kItemTag && ++items > 1))
            return -1;
        if (element.parent == sequence && element.tag == macro)
            found = i;
        else if (found >= 0 && element.parent == found && element.tag == tag)
            return i;
    }
    return -1;
}

// The first frame's value of tag in the macro: the shared groups' first, then the frame's own; empty for none.
std::string FirstFrameValue(const DicomDataSet& set, DicomTag macro, DicomTag tag)
{
    // The shared groups apply to all frames, so a value found there ends the search; the groups
    // per frame are tried only if it is absent or gives no text.
    for (DicomTag groups : {kSharedFunctionalGroups, kPerFrameFunctionalGroups}) {
        DicomTag ignored;
        std::string text;
        if (const int at = FindInFirstGroupItem(set, groups, macro, tag); at >= 0 && set.GetElement(at, ignored, text))
            return text;
    }
    return std::string();
}

}  // namespace

DicomFile::DicomFile() = default;
DicomFile::~DicomFile() = default;

// Goes back to the state of an empty header: slope 1 and intercept 0 leave stored values
// unchanged, and -1 marks an unknown start or length. The error text is cleared as well, so a
// failing read must save it first.
void DicomFile::FreeMemory()
{
    m_normal = {};
    m_position = {};
    m_pixelSpacing = {};
    m_sliceLocation = 0;
    m_bitsAllocated = m_bitsStored = m_highBit = 0;
    m_rescaleSlope = 1;
    m_rescaleIntercept = 0;
    m_columns = m_rows = m_planes = 0;
    m_read = m_geometryValid = m_modified = false;
    m_pixelData.FreeMemory();
    m_tags.clear();
    m_fileName = Tools::FilePath();
    m_pixelDataStart = -1;
    m_pixelSyntax.clear();
    m_pixelDescription = DicomPixelDescription();
    m_readError.clear();
    m_pixelDataCutShort = false;
    m_storedPixelDataLength = -1;
}

// Keeps the tags of b that a lacks or holds with another text; tags found only in a leave no
// trace. From a {1: X, 2: Y} and b {2: Z, 3: W} it makes {2: Z, 3: W}. Going through b in order
// keeps the result sorted, and the local table lets a or b be this object.
DicomFile& DicomFile::SetToDifference(const DicomFile& a, const DicomFile& b)
{
    TagTable tags;
    for (const auto& [tag, text] : b.m_tags) {
        auto found = FindTag(a.m_tags, tag);
        if (found == a.m_tags.end() || found->second != text)
            tags.emplace_back(tag, text);
    }
    m_fileName = b.m_fileName;
    m_tags = std::move(tags);
    m_modified = true;
    return *this;
}

// Where both have a tag, the text of b wins, and the file name is b's too. The merge is built in a
// local table, so either argument may be this object. Geometry is derived again from the merged
// tags.
DicomFile& DicomFile::SetToUnion(const DicomFile& a, const DicomFile& b)
{
    TagTable tags = a.m_tags;
    for (const auto& [tag, text] : b.m_tags)
        AssignTag(tags, tag, text);
    bool read = a.m_read || b.m_read;
    m_fileName = b.m_fileName;
    m_tags = std::move(tags);
    m_read = read;
    m_geometryValid = ComputeGeometry();
    m_modified = true;
    return *this;
}

// Texts of group 0x0010 are emptied but their tags stay in the table, so HasTag still finds them.
// Texts of other groups are copied unchanged, the file name is dropped, and the pixel data of this
// object is not touched.
DicomFile& DicomFile::CopyDeIdentified(const DicomFile& source)
{
    TagTable tags = source.m_tags;
    for (auto& [tag, text] : tags)
        if (tag.group == 0x0010)
            text.clear();
    bool read = source.m_read;
    m_fileName = Tools::FilePath();
    m_tags = std::move(tags);
    m_read = read;
    m_geometryValid = ComputeGeometry();
    m_modified = true;
    return *this;
}

// Adds to m_tags without clearing it, so callers free the old header first. Pixels, if asked for,
// are decoded by the parse directly into m_pixelData.
bool DicomFile::ReadHeader(Tools::IFile& stream, const Tools::FilePath&, bool readPixels, DicomTag stopTag)
{
    if (!stream.Rewind())
        return false;
    DicomDataSet set;
    if (!set.Parse(stream, readPixels, m_pixelData, stopTag)) {
        m_readError = set.GetError();
        return false;
    }
    m_pixelDataCutShort = set.IsPixelDataCutShort();
    m_storedPixelDataLength = set.GetStoredPixelDataLength();
    // A header read alone keeps where its pixel data lies, so that decoding the file later parses nothing twice;
    // only a read from the named file itself (Read) keeps it.
    m_pixelDataStart = -1;
    // After a read with pixels the start stays -1, and the ReadKnown methods then refuse.
    if (!readPixels && set.GetPixelDataStart() >= 0) {
        m_pixelDataStart = set.GetPixelDataStart();
        m_pixelSyntax = set.GetTransferSyntax();
        set.GetPixelDescription(m_pixelDescription);
    }
    DicomTag tag;
    std::string text;
    // Written with operator< alone: an element equal to stopTag is kept, one above it is not.
    // Pixel data never enters the table as text.
    const auto kept = [&](const DicomElement& element) {
        return element.parent == 0 && element.tag != kPixelDataTag && !(stopTag < element.tag);
    };
    // Counted first so that the table is allocated once instead of growing step by step.
    size_t count = 0;
    for (int i = 0; i < set.GetElementCount(); ++i)
        count += kept(*set.GetElement(i)) ? 1 : 0;
    m_tags.reserve(m_tags.size() + count);
    for (int i = 0; i < set.GetElementCount(); ++i)
        if (kept(*set.GetElement(i)) && set.GetElement(i, tag, text))
            AssignTag(m_tags, tag, std::move(text));
    // The first frame's pixel measures stand where the top level lacks them, so that every reader of the
    // header's spacing and thickness finds them there.
    for (DicomTag measure : kPixelMeasuresValues)
        if (!HasTag(measure) && !(stopTag < measure))
            if (std::string value = FirstFrameValue(set, kPixelMeasures, measure); !value.empty())
                AssignTag(m_tags, measure, std::move(value));
    return true;
}

// Rebuilds the derived fields from the tag texts and returns whether both Columns and Rows are
// present. It must run after the table has been filled or changed.
bool DicomFile::ComputeGeometry()
{
    m_rescaleSlope = 1;
    m_rescaleIntercept = 0;
    if (!GetRescaleSlopeText().empty())
        m_rescaleSlope = static_cast<float>(std::atof(GetRescaleSlopeText().c_str()));
    if (!GetRescaleInterceptText().empty())
        m_rescaleIntercept = static_cast<float>(std::atof(GetRescaleInterceptText().c_str()));

    // Without six values the row direction is (1, 0, 1): the normal becomes (-1, 0, 1), which no real slice
    // has, so such headers never join a series of proper slices.
    std::vector<float> orientation = ParseFloats(GetImageOrientationText());
    Tools::Point3D<float> row(1, 0, 1), column(0, 1, 0);
    if (orientation.size() == 6) {
        row = {orientation[0], orientation[1], orientation[2]};
        column = {orientation[3], orientation[4], orientation[5]};
    }
    // Anything but three values counts as no position, and the default point is used.
    std::vector<float> position = ParseFloats(GetImagePositionText());
    m_position = position.size() == 3 ? Tools::Point3D<float>(position[0], position[1], position[2])
                                      : Tools::Point3D<float>();
    m_normal = Cross(row, column);
    // The position projected on the normal: normal (0, 0, 1) and position (-120, -80, 35) give 35.
    // This is separate from the Slice Location tag, which GetSliceLocationValue reads.
    m_sliceLocation = m_normal.x * m_position.x + m_normal.y * m_position.y + m_normal.z * m_position.z;

    // A header without Columns or Rows describes no image: it has no size rather than an invented one.
    bool valid = !GetColumnsText().empty() && !GetRowsText().empty();
    m_columns = GetColumnsText().empty() ? 0 : std::atoi(GetColumnsText().c_str());
    m_rows = GetRowsText().empty() ? 0 : std::atoi(GetRowsText().c_str());
    // Columns and rows fall back to 0, planes to 1, since a header without a plane count still
    // describes one image.
    m_planes = GetPlanesText().empty() ? 1 : std::atoi(GetPlanesText().c_str());

    m_bitsStored = std::atoi(GetBitsStoredText().c_str());
    m_highBit = std::atoi(GetHighBitText().c_str());
    if (HasTag({0x0028, 0x0100}))
        m_bitsAllocated = std::atoi(GetBitsAllocatedText().c_str());
    else if (HasTag({0x0028, 0x0002}))
        m_bitsAllocated = std::atoi(GetSamplesPerPixelText().c_str());
    else
        m_bitsAllocated = m_bitsStored;
    // Gaps are filled in this order because each step uses the one before: with only 16 bits
    // allocated given, bits stored becomes 16 and the high bit 15. A stated high bit of 0 is
    // treated as missing.
    if (m_bitsStored == 0)
        m_bitsStored = m_bitsAllocated;
    if (m_highBit == 0 && m_bitsStored > 0)
        m_highBit = m_bitsStored - 1;

    // Pixel Spacing gives the distance between rows (down a column, y) first and between columns (x) second.
    std::vector<float> spacing = ParseFloats(GetPixelSpacingText());
    // "0.7\0.5" gives y = 0.7 and x = 0.5; a single value serves both directions, and without any
    // both are 1.
    m_pixelSpacing.y = spacing.empty() ? 1.0f : spacing[0];
    m_pixelSpacing.x = spacing.size() < 2 ? m_pixelSpacing.y : spacing[1];

    m_modified = true;
    return valid;
}

bool DicomFile::ValidateGeometry()
{
    return true;
}

// Whatever the header held before is dropped at the start, even if the new file is then refused.
// The extension is tested before the file is opened.
bool DicomFile::Read(const Tools::FilePath& path, bool readPixels, DicomTag stopTag)
{
    KeepPixelBlockWhileFreeing(readPixels);
    if (HasExcludedExtension(path))
        return false;
    // One open serves both the content test and the parse.
    HeadOfFile file;
    if (!file.OpenForRead(path) || !IsDicomStream(file) || !ReadHeader(file, path, readPixels, stopTag)) {
        // FreeMemory clears m_readError, so the reason is moved out and put back for the caller to
        // see.
        std::string error = std::move(m_readError);
        FreeMemory();
        m_readError = std::move(error);
        return false;
    }
    return FinishRead(path);
}

// Works only after a successful Read of a named file without pixels. The remembered syntax and
// description stand in for the header, which is not parsed again. Without a known start, or if the
// file cannot be opened, the buffer is freed.
bool DicomFile::ReadKnownPixelData(Tools::MemoryBuffer& pixels, bool& cutShort) const
{
    cutShort = false;
    Tools::File file;
    if (m_pixelDataStart < 0 || !file.OpenForRead(m_fileName)) {
        pixels.FreeMemory();
        return false;
    }
    DicomDataSet set;
    const bool read = set.ParsePixelData(file, m_pixelDataStart, m_pixelSyntax, m_pixelDescription, pixels);
    cutShort = set.IsPixelDataCutShort();
    return read;
}

// Succeeds only if the samples in the file can be used byte for byte: a little-endian machine, an
// uncompressed little-endian syntax, 16 bits allocated and a layout that needs no rearranging. On
// success the file is open and start is the offset of the first sample; after false, start must
// not be used.
bool DicomFile::OpenKnownSamples(Tools::File& file, uint64_t bytes, uint64_t& start) const
{
    if constexpr (std::endian::native != std::endian::little)
        return false;
    const DicomPixelDescription& d = m_pixelDescription;
    const bool explicitVR = m_pixelSyntax == kExplicitLittleEndianUID;
    if (m_pixelDataStart < 0 || (!explicitVR && m_pixelSyntax != kImplicitLittleEndianUID) ||
        d.bitsAllocated != 16 || !IsPixelLayoutAsStored(d))
        return false;
    if (!file.OpenForRead(m_fileName))
        return false;
    // Tag, then VR, two reserved bytes and a 32-bit length (explicit), or the 32-bit length alone (implicit).
    uint8_t element[12];
    const uint64_t elementBytes = explicitVR ? 12 : 8;
    if (!file.ReadRawAt(uint64_t(m_pixelDataStart), element, elementBytes))
        return false;
    const auto little16 = [&](int at) { return uint16_t(element[at] | element[at + 1] << 8); };
    const auto little32 = [&](int at) { return uint32_t(little16(at)) | uint32_t(little16(at + 2)) << 16; };
    // The file is opened anew and may have changed since the header was read, so the element at
    // the remembered offset must still be the pixel data.
    if (little16(0) != kPixelDataTag.group || little16(2) != kPixelDataTag.element)
        return false;
    const bool wordsOrBytes = element[4] == 'O' && (element[5] == 'W' || element[5] == 'B');
    if (explicitVR && !wordsOrBytes)
        return false;
    // An undefined length (encapsulated fragments) is far beyond any file read here.
    const uint64_t length = little32(explicitVR ? 8 : 4);
    start = uint64_t(m_pixelDataStart) + elementBytes;
    // The element must hold at least the bytes asked for and lie completely within the file. An
    // undefined length, 0xFFFFFFFF, is odd and already fails the first test.
    return length % 2 == 0 && length >= bytes && start + length <= file.GetLength();
}

// The target must have room for the given number of bytes; nothing is decoded on the way.
bool DicomFile::ReadKnownSamplesInto(void* target, uint64_t bytes) const
{
    Tools::File file;
    uint64_t start = 0;
    return OpenKnownSamples(file, bytes, start) && file.ReadRawAt(start, target, bytes);
}

// Calls take with ascending offsets. The samples lie in the one piece buffer, which the next read
// overwrites, so take must finish with them before it returns. If a later read fails, earlier
// pieces have already been handed out, and the caller must discard what it made of them.
bool DicomFile::ReadKnownSamplesInPieces(
    uint64_t bytes, Tools::MemoryBuffer& piece,
    const std::function<void(const uint8_t* samples, uint64_t offset, uint64_t count)>& take) const
{
    // An eighth of a core's second-level cache: the piece is still there when it is taken, and each reading
    // thread touches few fresh pages for it.
    constexpr uint64_t kPieceBytes = 64 * 1024;
    Tools::File file;
    uint64_t start = 0;
    if (!OpenKnownSamples(file, bytes, start))
        return false;
    // A buffer that is large enough is used again, so a caller can pass the same one for file
    // after file.
    if (piece.GetSize() < kPieceBytes && !piece.Allocate(kPieceBytes))
        return false;
    for (uint64_t offset = 0; offset < bytes; offset += kPieceBytes) {
        // The last piece may be short: 150000 bytes come as 65536, 65536 and 18928. For 0 bytes
        // take is not called and the result is true.
        const uint64_t count = std::min(kPieceBytes, bytes - offset);
        if (!file.ReadRawAt(start + offset, piece.GetData(), count))
            return false;
        take(piece.GetData(), offset, count);
    }
    return true;
}

// The path serves as a name only: it is not opened, and its extension is not tested.
bool DicomFile::ReadFromStream(Tools::IFile& stream, const Tools::FilePath& path, bool readPixels, DicomTag stopTag)
{
    KeepPixelBlockWhileFreeing(readPixels);
    if (!IsDicomStream(stream) || !ReadHeader(stream, path, readPixels, stopTag)) {
        std::string error = std::move(m_readError);
        FreeMemory();
        m_readError = std::move(error);
        return false;
    }
    // The stream need not be the named file.
    m_pixelDataStart = -1;
    return FinishRead(path);
}

// The parser decodes into a block of the right size again, so a header that reads slice after slice of a
// series keeps its block instead of taking fresh memory for each; a failed read frees it all the same.
void DicomFile::KeepPixelBlockWhileFreeing(bool readPixels)
{
    Tools::MemoryBuffer block;
    // Without pixels to read nothing is set aside, so the old block is freed with the rest.
    if (readPixels)
        block.Swap(m_pixelData);
    FreeMemory();
    m_pixelData.Swap(block);
}

// Returns true even if the geometry is invalid: a header without Rows counts as read, and
// m_geometryValid tells the difference. The path is kept because the ReadKnown methods open it
// again.
bool DicomFile::FinishRead(const Tools::FilePath& path)
{
    m_fileName = path;
    m_read = true;
    m_geometryValid = ComputeGeometry() && ValidateGeometry();
    m_modified = true;
    return true;
}

// SetValue and RemoveTag change only the table, so this must follow them before the derived fields
// are used.
void DicomFile::RecomputeGeometry()
{
    m_geometryValid = ComputeGeometry();
}

// The order of version, file name, count and then group, element and text for each tag is what
// Read on an IFile expects. Derived fields and pixels are not stored.
bool DicomFile::Write(Tools::IFile& file)
{
    int32_t id = 0;
    file.BeginObject(kClassName, &id);
    file.SetClassVersion(kClassName, kStoredVersion);
    bool ok = file.WriteInt(kStoredVersion, "Medical::DicomFile::VERSION") &&
              file.WriteString(m_fileName.GetFullPath(), "Filename") &&
              file.WriteInt(static_cast<int32_t>(m_tags.size()), "Number of Tags");
    for (auto entry = m_tags.begin(); ok && entry != m_tags.end(); ++entry)
        ok = file.WriteUShort(entry->first.group, "Group") && file.WriteUShort(entry->first.element, "Element") &&
             file.WriteString(entry->second, "Tag String");
    file.EndObject(id);
    m_modified = false;
    return ok;
}

bool DicomFile::Read(Tools::IFile& file)
{
    int32_t version = 0;
    if (!file.ReadInt(version))
        return false;
    file.SetClassVersion(kClassName, version);
    // Refused before a member is changed, so the header keeps its earlier content.
    if (version > kStoredVersion)
        return false;
    std::string name;
    int32_t count = 0;
    bool ok = file.ReadString(name);
    if (ok)
        m_fileName.Set(name);
    ok = ok && file.ReadInt(count);
    if (ok)
        m_tags.clear();
    // The count is held against the bytes left before any entry is read.
    ok = ok && count >= 0 && uint64_t(count) <= file.GetBytesLeft() / kSmallestStoredTag;
    // The test above allows 8 bytes as the least per tag: with 80 bytes left a count of 10 passes
    // and 11 does not. AssignTag restores the order if the stored tags are not sorted.
    for (int32_t i = 0; ok && i < count; ++i) {
        DicomTag tag;
        std::string text;
        ok = file.ReadUShort(tag.group) && file.ReadUShort(tag.element) && file.ReadString(text);
        if (ok)
            AssignTag(m_tags, tag, std::move(text));
    }
    m_read = true;
    m_geometryValid = ComputeGeometry();
    // Must come after ComputeGeometry, which sets the flag.
    m_modified = false;
    return ok;
}

// A missing tag and one with empty text look the same here; HasTag tells them apart. The reference
// points into the table and must not be used after the table has changed.
const std::string& DicomFile::GetValue(DicomTag tag) const
{
    auto found = FindTag(m_tags, tag);
    return found == m_tags.end() ? EmptyText() : found->second;
}

bool DicomFile::HasTag(DicomTag tag) const
{
    return FindTag(m_tags, tag) != m_tags.end();
}

void DicomFile::SetValue(DicomTag tag, const std::string& text)
{
    // The text may be one of this header's own, which the table's growth would move.
    AssignTag(m_tags, tag, std::string(text));
    m_modified = true;
}

// Removing a tag that is absent changes nothing and leaves m_modified alone.
void DicomFile::RemoveTag(DicomTag tag)
{
    auto found = FindTag(m_tags, tag);
    if (found == m_tags.end())
        return;
    m_tags.erase(found);
    m_modified = true;
}

void DicomFile::GetTags(std::vector<DicomTag>& tags) const
{
    tags.clear();
    tags.reserve(m_tags.size());
    // The tags come out in ascending order, as the table is sorted.
    for (const auto& entry : m_tags)
        tags.push_back(entry.first);
}

float DicomFile::GetSliceLocationValue() const
{
    return static_cast<float>(std::atof(GetSliceLocationText().c_str()));
}

int32_t DicomFile::GetInstanceNumber() const
{
    return std::atoi(GetInstanceNumberText().c_str());
}

// The key points to texts of this header, so it must not outlive the header or a change to its
// tags. The numbers are parsed once here instead of at each comparison of a sort.
DicomFile::SortKey DicomFile::GetSortKey() const
{
    return {&GetPatientID(), &GetSeriesDescription(), GetInstanceNumber(), m_normal, GetSliceLocationValue()};
}

// The first difference decides, so files of one patient and description lie together. Instance
// numbers compare as numbers, 2 before 10, and the slice location matters only when all else is
// equal.
bool DicomFile::SortKey::operator<(const SortKey& other) const
{
    if (int order = patientID->compare(*other.patientID); order != 0)
        return order < 0;
    if (int order = seriesDescription->compare(*other.seriesDescription); order != 0)
        return order < 0;
    if (instanceNumber != other.instanceNumber)
        return instanceNumber < other.instanceNumber;
    if (normal.x != other.normal.x)
        return normal.x < other.normal.x;
    if (normal.y != other.normal.y)
        return normal.y < other.normal.y;
    if (normal.z != other.normal.z)
        return normal.z < other.normal.z;
    return sliceLocationValue < other.sliceLocationValue;
}

bool DicomFile::IsLessThan(const DicomFile& other) const
{
    return GetSortKey() < other.GetSortKey();
}

// The value comes from a tag that depends on the manufacturer; a manufacturer not handled here, or
// text that is no number, gives 0.
float DicomFile::GetDiffusionBValue() const
{
    const std::string& maker = GetManufacturer();
    if (StartsWith(maker, "GE")) {
        // The text may be a list of hexadecimal character codes: "31\30\30\30\5C\38" becomes
        // "1000\8", of which the part before the backslash gives 1000. Decoding must come first,
        // because the separator searched for may itself be encoded.
        std::string text = DecodeHexBytes(GetValue({0x0043, 0x1039}));
        return ReadNumber<float>(text.substr(0, text.find('\\')), 0.0f);
    }
    if (StartsWith(maker, "Phi"))
        return ReadNumber<float>(GetValue({0x2001, 0x1003}), 0.0f);
    return 0;
}

// The direction is read only for a patient position that begins with "HFS" and for the two
// manufacturers handled; other headers get (0, 0, 1). A component that cannot be read is 0.
Tools::Point3D<double> DicomFile::GetDiffusionGradientDirection() const
{
    const Tools::Point3D<double> fallback(0, 0, 1);
    if (!StartsWith(GetValue({0x0018, 0x5100}), "HFS"))
        return fallback;
    const std::string& maker = GetManufacturer();
    auto component = [this](DicomTag tag, bool hex) {
        const std::string& text = GetValue(tag);
        return ReadNumber<double>(hex ? DecodeHexBytes(text) : text, 0.0);
    };
    if (StartsWith(maker, "GE"))
        return {component({0x0019, 0x10BB}, true), component({0x0019, 0x10BC}, true),
                component({0x0019, 0x10BD}, true)};
    if (StartsWith(maker, "Phi"))
        return {-component({0x2005, 0x10B0}, false), component({0x2005, 0x10B1}, false),
                -component({0x2005, 0x10B2}, false)};
    return fallback;
}

std::string DicomFile::ToString() const
{
    // The first call only measures. Both calls must keep the same format and arguments, or the
    // length would not fit the text.
    int length = std::snprintf(nullptr, 0, "[%s][%s][%d][%f][%f][%f][%f][%s]", GetPatientID().c_str(),
                               GetSeriesDescription().c_str(), GetInstanceNumber(), double(m_normal.x),
                               double(m_normal.y), double(m_normal.z), double(GetSliceLocationValue()),
                               m_fileName.GetName().c_str());
    std::string text(static_cast<size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, "[%s][%s][%d][%f][%f][%f][%f][%s]", GetPatientID().c_str(),
                  GetSeriesDescription().c_str(), GetInstanceNumber(), double(m_normal.x), double(m_normal.y),
                  double(m_normal.z), double(GetSliceLocationValue()), m_fileName.GetName().c_str());
    return text;
}

// Lists what b adds or changes compared with a, as SetToDifference finds it; swapping the
// arguments gives a different list.
void DicomFile::Diff(const DicomFile& a, const DicomFile& b)
{
    DicomFile difference;
    difference.SetToDifference(a, b);
    std::cout << "Diff: " << a.m_fileName.GetName() << " <-> " << b.m_fileName.GetName() << ":" << std::endl;
    int i = 0;
    for (const auto& [tag, text] : difference.m_tags)
        std::cout << std::dec << i++ << " TAG(" << std::hex << tag.group << ", " << tag.element << std::dec
                  << "):" << text << std::endl;
}

// Prints the location twice, first the one from the tag in brackets, then the one computed from
// position and normal.
void DicomFile::Print() const
{
    std::cout << m_fileName.GetName() << ": " << GetModality() << " "
              << "(" << m_normal.x << ", " << m_normal.y << ", " << m_normal.z << ") "
              << "(" << m_pixelSpacing.x << ", " << m_pixelSpacing.y << ") "
              << "(" << m_position.x << ", " << m_position.y << ", " << m_position.z << ") "
              << "(" << m_columns << ", " << m_rows << ") "
              << "[" << GetStudyID() << " " << GetSeriesNumber() << " " << GetAcquisitionNumber() << " "
              << GetInstanceNumber() << "] "
              << "[" << GetPositionReferenceIndicator() << " " << GetSliceLocationValue() << "] " << m_sliceLocation
              << std::endl;
}

// Empty pieces inside the text are kept, one at the end is dropped: "1\\2" gives "1", "" and "2",
// while "1\2\" gives "1" and "2". Empty text gives no pieces.
std::vector<std::string> DicomFile::SplitValues(const std::string& text)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t slash = text.find('\\'); slash != std::string::npos; slash = text.find('\\', start)) {
        pieces.push_back(text.substr(start, slash - start));
        start = slash + 1;
    }
    if (start < text.size())
        pieces.push_back(text.substr(start));
    return pieces;
}

std::string DicomFile::DecodeHexBytes(const std::string& text)
{
    // Without a separator the text is taken as plain, so "750" is returned as it is.
    if (text.find('\\') == std::string::npos)
        return text;
    std::string decoded;
    size_t i = 0;
    while (i < text.size()) {
        size_t start = i;
        unsigned value = 0;
        // Stopping once the value is above 127 also keeps long digit runs from overflowing.
        while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])) && value <= 127) {
            char c = text[i++];
            // Setting bit 0x20 turns an upper-case letter into lower case: "4B" gives 4 * 16 + 11
            // = 75, the character K.
            value = value * 16 + unsigned(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        // One piece that is no code up to 127 shows that the text is not encoded: "1000\8" reaches
        // 256 after three digits and is returned unchanged.
        if (i == start || value > 127)
            return text;
        decoded += static_cast<char>(value);
        if (i < text.size())
            ++i;  // the separator
    }
    return decoded;
}

// Judges by extension first, which avoids opening the file, and then by content. Whether the VR is
// explicit is found on the way but not needed here.
bool IsDicomFile(const Tools::FilePath& path)
{
    if (HasExcludedExtension(path))
        return false;
    Tools::File file;
    if (!file.OpenForRead(path))
        return false;
    bool explicitVR = true;
    return DetectDicomStream(file, explicitVR);
}

// Leaves the stream as it was found: detection starts at the beginning and may change the byte
// order, so both position and order are saved and put back, whatever the result.
bool IsDicomStream(Tools::IFile& stream)
{
    int64_t position = stream.Tell();
    int32_t order = stream.GetByteOrder();
    bool explicitVR = true;
    bool dicom = stream.Rewind() && DetectDicomStream(stream, explicitVR);
    stream.SetByteOrder(order);
    stream.SeekTo(position);
    return dicom;
}

}  // namespace Tessarin::Medical
