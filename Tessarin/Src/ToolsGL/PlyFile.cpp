/*
 * Reads and writes triangle meshes in the PLY format, ASCII or binary in either byte order, with
 * vertex colours. Loading runs through ReadPly: ReadHeader turns the header into two Property
 * lists, CountsFitData checks the counts against the bytes left, then a vertex reader feeds
 * VertexSink and a face reader feeds FaceSink through AddPolygon. Vertices have to be read before
 * faces, because AddPolygon checks corners against the mesh that VertexSink has filled. A refusal
 * travels up as a text, with empty meaning success; ReadData reduces it to a bool. Writing
 * produces binary data with a fixed record layout.
 */
#include "ToolsGL/PlyFile.h"

#include "Tools/FileBuffering.h"
#include "Tools/NullProgressManager.h"
#include "Tools/StringUtilities.h"
#include "ToolsGL/TriangleMesh.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Tessarin::Tools {

namespace {

// Given to the vertices of a file that does not declare red, green and blue together.
const ColorRgba<float> kPlyGrey(0.75f, 0.75f, 0.75f, 1.0f);
// Matches the GetSubProgressManager calls in ReadPly: one before the data is opened, one for the
// vertices and one for the faces. A stage added there needs this number raised too.
constexpr int kStages = 3;
// The progress steps that SubSteps spreads over one element, however many records it has.
constexpr int kSubSteps = 100;

enum class PlyType { Int8, UInt8, Int16, UInt16, Int32, UInt32, Float32, Float64 };

// One declared property of an element. The readers walk these in declaration order, because that
// order is the layout of a record; a property of no interest must stay in the list so that its
// bytes or words are stepped over.
struct Property {
    int code = PlyFile::kOther;
    // For a list this is the type of its items, not of its count.
    PlyType type = PlyType::Float32;
    bool list = false;
    // Has a meaning for lists only.
    PlyType countType = PlyType::UInt8;
    // Set for a list named as the corners of a face; the face readers prefer it to other lists.
    bool indices = false;
};

// What ReadHeader learns and the data readers rely on. Both counts lie in 0..INT32_MAX once the
// header is accepted, and face stays empty for a point cloud.
struct Header {
    bool ascii = false;
    // Stays little endian for an ASCII file, where ParseFormat sets ascii alone; ReadPly hands it
    // to the file in both cases.
    int32_t byteOrder = IFile::kLittleEndian;
    int64_t vertexCount = 0;
    int64_t faceCount = 0;
    std::vector<Property> vertex;
    std::vector<Property> face;
};

// Bytes that one value takes in a binary file. The default covers Int32, UInt32 and Float32, and 8
// is the largest result, which Decode's buffer depends on.
int TypeSize(PlyType type)
{
    switch (type) {
    case PlyType::Int8:
    case PlyType::UInt8: return 1;
    case PlyType::Int16:
    case PlyType::UInt16: return 2;
    case PlyType::Float64: return 8;
    default: return 4;
    }
}

// Type words as PLY writers spell them; an unknown word counts as a 4-byte value.
PlyType TypeFromWord(const std::string& word)
{
    struct Entry {
        const char* word;
        PlyType type;
    };
    // The entries with a blank in them are met through TakeType, which joins "unsigned" and the
    // word after it before looking here.
    static const Entry kTypes[] = {
        {"char", PlyType::Int8},       {"int8", PlyType::Int8},         {"uchar", PlyType::UInt8},     {"uint8", PlyType::UInt8},
        {"short", PlyType::Int16},     {"int16", PlyType::Int16},       {"ushort", PlyType::UInt16},   {"uint16", PlyType::UInt16},
        {"int", PlyType::Int32},       {"int32", PlyType::Int32},       {"uint", PlyType::UInt32},     {"uint32", PlyType::UInt32},
        {"float", PlyType::Float32},   {"float32", PlyType::Float32},   {"double", PlyType::Float64},  {"float64", PlyType::Float64},
        {"unsigned char", PlyType::UInt8}, {"unsigned short", PlyType::UInt16}, {"unsigned int", PlyType::UInt32},
    };
    for (const Entry& entry : kTypes)
        if (EqualsIgnoreCase(word, entry.word))
            return entry.type;
    return PlyType::Float32;
}

// The diffuse_ names share the codes of the plain ones, so VertexSink handles one set of colours.
// A name not in the table gives kOther, and its value is read past.
int CodeFromName(const std::string& name)
{
    struct Entry {
        const char* name;
        int code;
    };
    static const Entry kNames[] = {
        {"x", PlyFile::kX},           {"y", PlyFile::kY},
        {"z", PlyFile::kZ},           {"confidence", PlyFile::kConfidence},
        {"red", PlyFile::kRed},       {"green", PlyFile::kGreen},
        {"blue", PlyFile::kBlue},     {"diffuse_red", PlyFile::kRed},
        {"diffuse_green", PlyFile::kGreen}, {"diffuse_blue", PlyFile::kBlue},
    };
    for (const Entry& entry : kNames)
        if (EqualsIgnoreCase(name, entry.name))
            return entry.code;
    return PlyFile::kOther;
}

// The words of a type that may be spelled in two ("unsigned char").
PlyType TakeType(const std::vector<std::string>& words, size_t& i)
{
    // Needs a second word after "unsigned"; as the last word of a line it is looked up alone, is
    // not found, and counts as Float32.
    if (i + 1 < words.size() && EqualsIgnoreCase(words[i], "unsigned")) {
        i += 2;
        // i has already moved past both words, so i - 1 is the second of them: from i = 1 it
        // becomes 3, and words[2] completes the type.
        return TypeFromWord("unsigned " + words[i - 1]);
    }
    // When the words run out, i stays put, and the name that the caller looks for next comes out
    // empty.
    return i < words.size() ? TypeFromWord(words[i++]) : PlyType::Float32;
}

// A "property" line; false for any other line.
bool ParseProperty(const std::vector<std::string>& words, Property& property)
{
    if (words.empty() || !EqualsIgnoreCase(words[0], "property"))
        return false;
    size_t i = 1;
    // Callers reuse one Property for successive lines, so the flags of an earlier list must not
    // leak into this one.
    property = Property();
    if (i < words.size() && EqualsIgnoreCase(words[i], "list")) {
        ++i;
        property.list = true;
        // A list has its count type before its item type: "property list uchar int vertex_indices"
        // gives countType UInt8, type Int32 and indices true.
        property.countType = TakeType(words, i);
    }
    property.type = TakeType(words, i);
    const std::string name = i < words.size() ? words[i] : std::string();
    // A list gets kOther even when it is named like a coordinate or colour, since it has no single
    // value to store.
    property.code = property.list ? PlyFile::kOther : CodeFromName(name);
    property.indices = property.list && (EqualsIgnoreCase(name, "vertex_indices") ||
                                         EqualsIgnoreCase(name, "vertex_index"));
    return true;
}

// An "element <name> <count>" line; count is what the line gives, which the caller checks against what a mesh
// holds.
bool IsElement(const std::vector<std::string>& words, const char* name, int64_t& count)
{
    if (words.size() < 3 || !EqualsIgnoreCase(words[0], "element") || !EqualsIgnoreCase(words[1], name))
        return false;
    char* end = nullptr;
    count = std::strtoll(words[2].c_str(), &end, 10);
    // strtoll leaves end at the start when it finds no number, so "abc" is refused while "12abc"
    // counts as 12. A number too long for 64 bits becomes the largest one and is then caught by
    // CountRefusal.
    return end != words[2].c_str();
}

// Why an element's count is refused: a negative one, or more than a mesh holds; empty when it is taken.
std::string CountRefusal(const char* name, int64_t count)
{
    if (count < 0)
        return FormatToString("its %s count %lld is negative", name, static_cast<long long>(count));
    // Vertex numbers are int32_t in the mesh, and ReadPly casts the count to that type; this bound
    // keeps the cast exact.
    if (count > INT32_MAX)
        return FormatToString("its %s count %lld is more than the %d that a mesh can hold", name,
                              static_cast<long long>(count), INT32_MAX);
    return std::string();
}

// "format", one encoding word after one blank, and exactly "1.0" after the next blank.
bool ParseFormat(const std::string& line, Header& header)
{
    // For "format ascii 1.0" first is 6 and second is 12, so the encoding is the 5 characters from
    // 7 on, "ascii".
    const size_t first = line.find(' ');
    if (first == std::string::npos || !EqualsIgnoreCase(line.substr(0, first), "format"))
        return false;
    const size_t second = line.find(' ', first + 1);
    // The comparison is exact, which works because ReadHeaderLine has already cut blanks and a
    // carriage return from the end of the line.
    if (second == std::string::npos || line.substr(second + 1) != "1.0")
        return false;
    const std::string encoding = line.substr(first + 1, second - first - 1);
    if (EqualsIgnoreCase(encoding, "ascii"))
        header.ascii = true;
    else if (EqualsIgnoreCase(encoding, "binary_little_endian"))
        header.byteOrder = IFile::kLittleEndian;
    else if (EqualsIgnoreCase(encoding, "binary_big_endian"))
        header.byteOrder = IFile::kBigEndian;
    else
        return false;
    return true;
}

bool IsWord(const std::vector<std::string>& words, const char* word)
{
    return !words.empty() && EqualsIgnoreCase(words[0], word);
}

// Why a file is refused, as the user is told.
constexpr char kNotPly[] = "its first line is not \"ply\"";
constexpr char kBadFormat[] =
    "its second line is not \"format ascii 1.0\", \"format binary_little_endian 1.0\" or \"format binary_big_endian 1.0\"";
constexpr char kNoVertexElement[] = "its first element is not \"element vertex\" with a count";
constexpr char kNoVertexProperty[] = "its \"element vertex\" line is not followed by a \"property\" line";
constexpr char kFacesAfterOther[] = "its faces follow an element that is not read";
constexpr char kNoFaceCount[] = "its \"element face\" line has no count";
constexpr char kNoHeaderEnd[] = "its header has no \"end_header\" line";
constexpr char kTooShort[] = "it ends before all the vertices and faces its header counts";
constexpr char kNoMemory[] = "there is not enough memory for its vertices";

// A header line without the blanks that writers leave at its end.
bool ReadHeaderLine(ByteCursor& cursor, std::string& line)
{
    if (!cursor.ReadLine(line))
        return false;
    // On a line of nothing but blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole line is erased.
    line.erase(line.find_last_not_of(" \t\r") + 1);
    return true;
}

bool IsCommentLine(const std::vector<std::string>& words)
{
    // These lines may stand between header lines without ending the list of vertex properties.
    return IsWord(words, "comment") || IsWord(words, "obj_info");
}

// The header lines after the vertex properties, from words (the first of them) up to "end_header": the face
// element with its properties, or none (a point cloud). Elements that are not faces are not read; faces after
// one would need its records skipped, so they are refused. The reason they are refused, empty when taken.
std::string ReadAfterVertices(ByteCursor& cursor, std::vector<std::string>& words, Header& header)
{
    std::string line;
    Property property;
    bool inFace = false, sawOther = false;
    // The words passed in are examined before another line is read, since ReadHeader has already
    // consumed that line while looking for the end of the vertex properties.
    while (!IsWord(words, "end_header")) {
        const bool faceLine = IsWord(words, "element") && words.size() >= 2 && EqualsIgnoreCase(words[1], "face");
        if (faceLine) {
            // Records lie in the file in the order of their elements, so faces can be read only
            // when they follow the vertices directly. An element after the faces does no harm, as
            // reading stops before it.
            if (sawOther)
                return kFacesAfterOther;
            if (!IsElement(words, "face", header.faceCount))
                return kNoFaceCount;
            if (std::string refused = CountRefusal("face", header.faceCount); !refused.empty())
                return refused;
            inFace = true;
        } else if (IsWord(words, "element")) {
            // Properties of this element must not be added to the face record, or the face readers
            // would step by the wrong layout.
            inFace = false;
            sawOther = true;
        } else if (inFace && ParseProperty(words, property)) {
            // A line that is no property, such as a comment among the face properties, falls
            // through and is passed over.
            header.face.push_back(property);
        }
        if (!ReadHeaderLine(cursor, line))
            return kNoHeaderEnd;
        SplitWords(line, words);
    }
    return std::string();
}

// The reason the header is refused, empty when it is taken.
std::string ReadHeader(ByteCursor& cursor, Header& header)
{
    std::string line;
    std::vector<std::string> words;
    if (!ReadHeaderLine(cursor, line) || !EqualsIgnoreCase(line, "ply"))
        return kNotPly;
    if (!ReadHeaderLine(cursor, line) || !ParseFormat(line, header))
        return kBadFormat;
    // Blank lines and comments may come before the vertex element; another element may not,
    // because the data would then not begin with the vertices.
    do {
        if (!ReadHeaderLine(cursor, line))
            return kNoVertexElement;
        SplitWords(line, words);
    } while (words.empty() || IsCommentLine(words));
    if (!IsElement(words, "vertex", header.vertexCount))
        return kNoVertexElement;
    if (std::string refused = CountRefusal("vertex", header.vertexCount); !refused.empty())
        return refused;
    Property property;
    for (;;) {
        if (!ReadHeaderLine(cursor, line))
            return kNoHeaderEnd;
        SplitWords(line, words);
        if (IsCommentLine(words))
            continue;
        // The first line that is neither comment nor property ends the vertex record. Its words
        // are kept and handed to ReadAfterVertices, which must not lose an "element face" or
        // "end_header" found here.
        if (!ParseProperty(words, property))
            break;
        header.vertex.push_back(property);
    }
    // Without properties a vertex record would have no bytes and no words to read.
    if (header.vertex.empty())
        return kNoVertexProperty;
    if (std::string refused = ReadAfterVertices(cursor, words, header); !refused.empty())
        return refused;
    // Asked last, so that a header that parsed but came from a cursor reporting failure is still
    // refused.
    return cursor.Failed() ? kSurfaceUnreadable : std::string();
}

// Gives one binary value as a double, which holds all of these types without loss, so the callers
// need a single path for coordinates, colours, counts and indices.
double Decode(const uint8_t* p, PlyType type, bool swap)
{
    uint8_t b[8];
    const int n = TypeSize(type);
    // Reversing the bytes turns the other byte order into the machine's own: the int 00 00 00 03
    // from a big-endian file becomes 03 00 00 00 on a little-endian machine and reads as 3.
    for (int i = 0; i < n; ++i)
        b[i] = swap ? p[n - 1 - i] : p[i];
    switch (type) {
    case PlyType::Int8: return static_cast<int8_t>(b[0]);
    case PlyType::UInt8: return b[0];
    // Copied rather than read through a cast pointer, because a value can start at any byte of a
    // record and the machine may demand alignment.
    case PlyType::Int16: { int16_t v; std::memcpy(&v, b, 2); return v; }
    case PlyType::UInt16: { uint16_t v; std::memcpy(&v, b, 2); return v; }
    case PlyType::Int32: { int32_t v; std::memcpy(&v, b, 4); return v; }
    case PlyType::UInt32: { uint32_t v; std::memcpy(&v, b, 4); return v; }
    case PlyType::Float32: { float v; std::memcpy(&v, b, 4); return v; }
    case PlyType::Float64: { double v; std::memcpy(&v, b, 8); return v; }
    }
    return 0;
}

// A colour channel on 0..1 from a value of its declared type: bytes and integers run to 255, 16-bit values to
// 65535, floating-point values are taken as they stand.
float Channel(double value, PlyType type)
{
    switch (type) {
    case PlyType::Float32:
    case PlyType::Float64: return static_cast<float>(value);
    case PlyType::Int16:
    case PlyType::UInt16: return static_cast<float>(value / 65535.0);
    // An uchar of 51 gives 0.2 here, the same as a ushort of 13107 gives in the case above.
    default: return static_cast<float>(value / 255.0);
    }
}

// Turns a decoded number into an index or count, with -1 for anything outside 32 bits. A NaN fails
// both comparisons and gives -1 as well. Fractions are cut off, so 2.7 becomes 2. Callers treat -1
// as an outside corner, a failed read or an empty list, so it must stay negative.
int64_t ToIndex(double value)
{
    return value >= INT32_MIN && value <= INT32_MAX ? static_cast<int64_t>(value) : -1;
}

// Collects the values of one vertex record and stores them in the mesh. For each record the order
// is Begin, then Take for its properties, then End; the mesh must already be allocated to hold the
// vertex that End names.
class VertexSink {
public:
    VertexSink(TriangleMesh& mesh, const std::vector<Property>& properties) : m_mesh(mesh)
    {
        // One bit for each channel: red 1, green 2, blue 4. Only the sum 7 counts as coloured, so
        // a file with red and green alone (3) is shown in grey.
        int colours = 0;
        for (const Property& p : properties)
            colours |= p.code == PlyFile::kRed ? 1 : p.code == PlyFile::kGreen ? 2 : p.code == PlyFile::kBlue ? 4 : 0;
        m_coloured = colours == 7;
    }
    bool IsColoured() const { return m_coloured; }
    // Resets what the last record left behind, so a coordinate that the file does not declare is 0
    // rather than the value from another vertex.
    void Begin()
    {
        m_value[0] = m_value[1] = m_value[2] = 0;
        m_colour = kPlyGrey;
    }
    void Take(const Property& p, double value)
    {
        switch (p.code) {
        case PlyFile::kX: m_value[0] = static_cast<float>(value); break;
        case PlyFile::kY: m_value[1] = static_cast<float>(value); break;
        case PlyFile::kZ: m_value[2] = static_cast<float>(value); break;
        // The declared type goes along because the same number means different brightness in a
        // byte and in a 16-bit channel.
        case PlyFile::kRed: m_colour.red = Channel(value, p.type); break;
        case PlyFile::kGreen: m_colour.green = Channel(value, p.type); break;
        case PlyFile::kBlue: m_colour.blue = Channel(value, p.type); break;
        default: break;
        }
    }
    void End(int32_t v)
    {
        m_mesh.SetVertexPosition(v, Point3D<float>(m_value[0], m_value[1], m_value[2]));
        // Values of an incomplete colour were still collected in m_colour, so the choice has to be
        // made again here.
        m_mesh.SetVertexColor(v, m_coloured ? m_colour : kPlyGrey);
    }

private:
    // The caller's mesh, which must outlive the sink.
    TriangleMesh& m_mesh;
    bool m_coloured = false;
    float m_value[3] = {0, 0, 0};
    ColorRgba<float> m_colour = kPlyGrey;
};

// The triangles of the faces read (over the vertices read before them), and how many faces lost triangles.
struct FaceSink {
    explicit FaceSink(const TriangleMesh& read) : mesh(read) {}
    // A reference, not a copy: ReadPly makes the sink before the vertices are read, and AddPolygon
    // has to see them as they are when the faces arrive.
    const TriangleMesh& mesh;
    std::vector<TriangleMesh::Triangle> triangles;
    SurfaceFaceCounts counts;
};

// Polygons are fanned from their first corner; triangles with a corner outside the vertices, or on a vertex that
// is not a finite point, are left out, and their face is counted once, by the first reason met.
void AddPolygon(const std::vector<int64_t>& corners, FaceSink& sink)
{
    const int64_t vertexCount = sink.mesh.GetNumberOfVertices();
    bool outside = false, nonFinite = false;
    // The corners 5, 6, 7, 8 give the triangles 5 6 7 and 5 7 8. Comparing k + 1 with the size,
    // rather than k with the size less 2, keeps an empty list from wrapping around; fewer than
    // three corners give no triangle.
    for (size_t k = 1; k + 1 < corners.size(); ++k) {
        const int64_t c[3] = {corners[0], corners[k], corners[k + 1]};
        // The range test must come first, as the finiteness test below narrows the index to
        // int32_t and looks that vertex up in the mesh.
        if (std::any_of(c, c + 3, [&](int64_t i) { return i < 0 || i >= vertexCount; })) {
            // Set only while the other reason is not, so at most one of the two flags is true for
            // a face.
            outside = outside || !nonFinite;
            continue;
        }
        if (std::any_of(c, c + 3, [&](int64_t i) { return !sink.mesh.IsFiniteVertex(int32_t(i)); })) {
            nonFinite = nonFinite || !outside;
            continue;
        }
        TriangleMesh::Triangle t;
        for (int j = 0; j < 3; ++j)
            t.corner[j] = static_cast<int32_t>(c[j]);
        sink.triangles.push_back(t);
    }
    // A face adds one at most, however many of its triangles were dropped; the other triangles of
    // that face are kept.
    sink.counts.outside += outside ? 1 : 0;
    sink.counts.nonFinite += nonFinite ? 1 : 0;
}

// Maps a run of count records to kSubSteps progress increments. A null manager is allowed and
// makes the methods do nothing.
class SubSteps {
public:
    SubSteps(ProgressManager* manager, int64_t count) : m_manager(manager), m_count(count)
    {
        if (m_manager != nullptr)
            m_manager->Reset(kSubSteps);
    }
    void At(int64_t i)
    {
        if (m_manager == nullptr || m_count <= 0)
            return;
        // Catches up to the share of records done. With 50 records, record 1 brings two increments
        // (50 and 100 are within 100 * 1); with 200 records, the first comes at record 2. The
        // products are 64-bit, so large counts do not overflow.
        while (m_done < kSubSteps && (m_done + 1) * m_count <= int64_t(kSubSteps) * i) {
            m_manager->Increment();
            ++m_done;
        }
    }
    // Gives the increments still owed, because At is last called with count - 1 and stops short of
    // the full number. An element without records gets all its increments here.
    void Complete()
    {
        for (; m_manager != nullptr && m_done < kSubSteps; ++m_done)
            m_manager->Increment();
    }

private:
    ProgressManager* m_manager;
    int64_t m_count;
    int64_t m_done = 0;
};

// Reads vertexCount records and is false as soon as the data runs out or a list count is unusable.
// Vertices stored before that stay in the mesh.
bool ReadBinaryVertices(ByteCursor& cursor, const Header& header, VertexSink& sink, ProgressManager* sub)
{
    const bool swap = header.byteOrder != IFile::GetMachineByteOrder();
    // Without lists the records have one size and can be taken whole; with a list the size changes
    // from record to record, and the properties have to be taken one at a time.
    const bool fixed = std::none_of(header.vertex.begin(), header.vertex.end(), [](const Property& p) { return p.list; });
    size_t recordSize = 0;
    // Used for the fixed layout alone. Three floats and three uchar colours, for example, make 15
    // bytes.
    for (const Property& p : header.vertex)
        recordSize += static_cast<size_t>(TypeSize(p.type));
    SubSteps steps(sub, header.vertexCount);
    for (int64_t v = 0; v < header.vertexCount; ++v) {
        steps.At(v);
        sink.Begin();
        if (fixed) {
            const uint8_t* record = cursor.Take(recordSize);
            if (record == nullptr)
                return false;
            for (const Property& p : header.vertex) {
                // Spares the decoding of values that the sink would ignore; the step below still
                // moves past their bytes.
                if (p.code != PlyFile::kOther && p.code != PlyFile::kConfidence)
                    sink.Take(p, Decode(record, p.type, swap));
                record += TypeSize(p.type);
            }
        } else {
            for (const Property& p : header.vertex) {
                // For a list this takes just the count, which tells how many bytes of items
                // follow.
                const uint8_t* bytes = cursor.Take(static_cast<size_t>(TypeSize(p.list ? p.countType : p.type)));
                if (bytes == nullptr)
                    return false;
                if (!p.list) {
                    sink.Take(p, Decode(bytes, p.type, swap));
                    continue;
                }
                const int64_t n = ToIndex(Decode(bytes, p.countType, swap));
                // A vertex list is never stored, but its items must be passed to reach the next
                // property. The product is 64-bit, as a count near INT32_MAX times 8 exceeds 32
                // bits.
                if (n < 0 || !cursor.Skip(uint64_t(n) * uint64_t(TypeSize(p.type))))
                    return false;
            }
        }
        sink.End(static_cast<int32_t>(v));
    }
    steps.Complete();
    return true;
}

// Reads faceCount records, taking the corners from one list and stepping over everything else.
// Faces handed to out before a failure remain there.
bool ReadBinaryFaces(ByteCursor& cursor, const Header& header, FaceSink& out, ProgressManager* sub)
{
    const bool swap = header.byteOrder != IFile::GetMachineByteOrder();
    const auto chosen = std::find_if(header.face.begin(), header.face.end(), [](const Property& p) { return p.indices; });
    // The list named for vertex indices wins wherever it stands; otherwise the first list is
    // taken. With no list at all this is end(), and the faces have no corners and add no
    // triangles.
    const auto indexList = chosen != header.face.end()
                               ? chosen
                               : std::find_if(header.face.begin(), header.face.end(), [](const Property& p) { return p.list; });
    std::vector<int64_t> corners;
    SubSteps steps(sub, header.faceCount);
    for (int64_t f = 0; f < header.faceCount; ++f) {
        steps.At(f);
        corners.clear();
        for (auto p = header.face.begin(); p != header.face.end(); ++p) {
            if (!p->list) {
                if (!cursor.Skip(static_cast<uint64_t>(TypeSize(p->type))))
                    return false;
                continue;
            }
            const uint8_t* countBytes = cursor.Take(static_cast<size_t>(TypeSize(p->countType)));
            if (countBytes == nullptr)
                return false;
            const int64_t n = ToIndex(Decode(countBytes, p->countType, swap));
            const uint64_t bytes = n < 0 ? 0 : uint64_t(n) * uint64_t(TypeSize(p->type));
            // Checked before the items are read, so that a count the file cannot satisfy fails at
            // once instead of filling corners item by item. A uchar count of 3 with int items
            // needs 12 more bytes.
            if (n < 0 || bytes > cursor.BytesLeft())
                return false;
            if (p != indexList) {
                if (!cursor.Skip(bytes))
                    return false;
                continue;
            }
            const int size = TypeSize(p->type);
            for (int64_t k = 0; k < n; ++k) {
                const uint8_t* item = cursor.Take(static_cast<size_t>(size));
                if (item == nullptr)
                    return false;
                // An index that does not fit becomes -1, which AddPolygon counts as outside, so
                // one bad corner does not fail the whole read.
                corners.push_back(ToIndex(Decode(item, p->type, swap)));
            }
        }
        AddPolygon(corners, out);
    }
    steps.Complete();
    return true;
}

// One record per line; the words of a line are taken in declaration order, lists by their count word.
bool ReadAsciiVertices(ByteCursor& cursor, const Header& header, VertexSink& sink, ProgressManager* sub)
{
    std::string line;
    std::vector<std::string> words;
    SubSteps steps(sub, header.vertexCount);
    for (int64_t v = 0; v < header.vertexCount; ++v) {
        steps.At(v);
        if (!cursor.ReadLine(line))
            return false;
        SplitWords(line, words);
        sink.Begin();
        size_t w = 0;
        for (const Property& p : header.vertex) {
            // A line with too few words gives 0 for the missing ones: "1 2" for x, y and z is the
            // point 1, 2, 0.
            const double value = w < words.size() ? LeadingNumber(words[w]) : 0.0;
            ++w;
            // The items of a list are jumped over by its count. With x, a list and y, the line
            // "0.5 2 7 8 1.5" takes 0.5, moves w from 2 to 4, and reads 1.5 as y. A count of -1
            // moves nothing.
            if (p.list)
                w += static_cast<size_t>(std::max<int64_t>(0, ToIndex(value)));
            else
                sink.Take(p, value);
        }
        sink.End(static_cast<int32_t>(v));
    }
    steps.Complete();
    return true;
}

// One line for each face, with the words walked by w in declaration order. The end of the file is
// a failure, while a line that is too short just gives fewer corners.
bool ReadAsciiFaces(ByteCursor& cursor, const Header& header, FaceSink& out, ProgressManager* sub)
{
    std::string line;
    std::vector<std::string> words;
    std::vector<int64_t> corners;
    // Together with taken this picks the same list as ReadBinaryFaces does: the first one named
    // for vertex indices, or the first list when none has such a name.
    const bool named = std::any_of(header.face.begin(), header.face.end(), [](const Property& p) { return p.indices; });
    SubSteps steps(sub, header.faceCount);
    for (int64_t f = 0; f < header.faceCount; ++f) {
        steps.At(f);
        if (!cursor.ReadLine(line))
            return false;
        SplitWords(line, words);
        corners.clear();
        size_t w = 0;
        bool taken = false;
        for (const Property& p : header.face) {
            if (!p.list) {
                ++w;
                continue;
            }
            const int64_t n = w < words.size() ? std::max<int64_t>(0, ToIndex(LeadingNumber(words[w]))) : 0;
            ++w;
            const bool wanted = !taken && (named ? p.indices : true);
            // w moves for unwanted lists too, so the next property starts on the right word. The
            // end of the line stops the loop whatever the count says: "4 0 1 2" yields three
            // corners and one triangle.
            for (int64_t k = 0; k < n && w < words.size(); ++k, ++w)
                if (wanted)
                    corners.push_back(ToIndex(LeadingNumber(words[w])));
            taken = taken || wanted;
        }
        AddPolygon(corners, out);
    }
    steps.Complete();
    return true;
}

// The smallest number of bytes one record of the element can take in the file.
uint64_t SmallestRecord(const std::vector<Property>& properties, bool ascii)
{
    // One character and a line end.
    if (ascii)
        return 2;
    uint64_t size = 0;
    // A list may be empty, so only its count is sure to be there. A face with a single uchar list
    // thus needs at least 1 byte, and a vertex with three floats needs 12.
    for (const Property& p : properties)
        size += static_cast<uint64_t>(TypeSize(p.list ? p.countType : p.type));
    // An element declared without properties would otherwise have size 0, and any count of it
    // would seem to fit.
    return std::max<uint64_t>(size, 1);
}

// Compares the least space that the counts can need with what is left, before memory is set aside
// for them. It is a lower bound, so passing it does not mean that the data is complete; the
// readers still check as they go.
bool CountsFitData(const Header& header, uint64_t left)
{
    const uint64_t vertexBytes = uint64_t(header.vertexCount) * SmallestRecord(header.vertex, header.ascii);
    const uint64_t faceBytes = uint64_t(header.faceCount) * SmallestRecord(header.face, header.ascii);
    // The last line of an ascii file may lack its line end.
    const uint64_t slack = header.ascii ? 1 : 0;
    // Three ASCII vertices need 6 bytes by this count, but "1\n1\n1" has 5, which the slack lets
    // through.
    return vertexBytes + faceBytes <= left + slack;
}

}  // namespace

// Reads one line and gives the code of its property, with size set to the bytes of its type. For
// any other line the answer is kNotProperty and word gets the line's first word, so a caller can
// tell which line ended the properties.
int PlyFile::ReadProperty(IFile& file, std::string& word, int& size)
{
    std::string line;
    std::vector<std::string> words;
    file.ReadLine(line);
    SplitWords(line, words);
    Property property;
    size = 4;
    if (!ParseProperty(words, property)) {
        word = words.empty() ? std::string() : words[0];
        return kNotProperty;
    }
    // For a list this is the size of one item, not of the list.
    size = TypeSize(property.type);
    return property.code;
}

bool PlyFile::WriteProperty(IFile& file, int code)
{
    // Indexed by code - kX, so the lines must stand in the order of the codes from kX to kBlue,
    // confidence included.
    static const char* const kLines[] = {"property float x",        "property float y",   "property float z",
                                         "property float confidence", "property uchar red", "property uchar green",
                                         "property uchar blue"};
    if (code < kX || code > kBlue)
        return false;
    return file.WriteLine(kLines[code - kX], "Property", nullptr, true);
}

bool PlyFile::SkipLineEnds(IFile& file)
{
    return SkipCharacters(file, "\r\n");
}

namespace {

// ReadData's work; the reason the file is refused, empty when it was read. counts gets the faces of the file and
// those left out.
std::string ReadPly(IFile& file, TriangleMesh& mesh, bool buffer, ProgressManager* progress, bool* hasColours,
                    SurfaceFaceCounts& counts)
{
    bool localFlag = false;
    // Lets the code below set the flag without asking each time whether the caller wants it.
    bool& coloured = hasColours != nullptr ? *hasColours : localFlag;
    coloured = false;
    counts = SurfaceFaceCounts();
    Header header;
    {
        // The cursor may read past the end of the header, so the file is moved back to the place
        // the cursor has reached; the data is then read from the file itself, from its first byte
        // on.
        ByteCursor cursor(file, 4096);
        if (std::string refused = ReadHeader(cursor, header); !refused.empty())
            return refused;
        if (!file.SeekTo(cursor.FilePosition()))
            return kSurfaceUnreadable;
    }
    file.SetByteOrder(header.byteOrder);
    if (!CountsFitData(header, file.GetBytesLeft()))
        return kTooShort;
    // A file refused above this line leaves the caller's mesh as it was; from here on its old
    // content is gone.
    mesh.FreeMemory();
    // No triangles are allocated, because their number is unknown until the polygons are fanned;
    // AdoptTriangles brings them in later.
    if (!mesh.Allocate(static_cast<int32_t>(header.vertexCount), 0))
        return kNoMemory;
    VertexSink sink(mesh, header.vertex);
    coloured = sink.IsColoured();

    ProgressManager& manager = progress != nullptr ? *progress : NullProgressManager::GetInstance();
    manager.Reset(kStages);
    bool go = manager.SetStatusText("%s", header.ascii ? "Reading ASCII data" : "Reading binary data");
    manager.GetSubProgressManager();
    InputBuffer input;
    bool ok = buffer ? input.Open(file, "PlyFile::ReadData") : true;
    if (!ok)
        return kSurfaceUnreadable;
    IFile& source = buffer ? input.Get() : file;
    FaceSink triangles(mesh);
    // A false answer from SetStatusText skips a stage but leaves ok true, so it is not reported as
    // a refusal of the file.
    if (go) {
        ByteCursor cursor(source);
        go = manager.SetStatusText("%s", "Processing vertices");
        ProgressManager* sub = manager.GetSubProgressManager();
        ok = header.ascii ? ReadAsciiVertices(cursor, header, sink, sub) : ReadBinaryVertices(cursor, header, sink, sub);
        if (ok && go) {
            go = manager.SetStatusText("%s", "Processing faces");
            sub = manager.GetSubProgressManager();
            // Bounded by the data left as well as by the count: a million faces with 400 bytes
            // left reserve room for 101. This is only a first size, and the vector grows if
            // polygons yield more triangles than faces.
            triangles.triangles.reserve(static_cast<size_t>(std::min<uint64_t>(uint64_t(header.faceCount), cursor.BytesLeft() / 4 + 1)));
            ok = header.ascii ? ReadAsciiFaces(cursor, header, triangles, sub)
                              : ReadBinaryFaces(cursor, header, triangles, sub);
            if (go)
                manager.SetStatusText("Done.");
        }
    }
    // Faces read before a failure stay, as the vertices do.
    mesh.AdoptTriangles(std::move(triangles.triangles));
    // Must follow the triangles, whose corners are numbered as in the file, before any vertex is
    // removed. AddPolygon has already left out the triangles that use such vertices.
    mesh.RemoveNonFiniteVertices();
    counts = triangles.counts;
    counts.faces = header.faceCount;
    // In a file without faces the vertices themselves are the content, so the vertices removed
    // just above are counted as lost points.
    if (counts.faces == 0) {
        counts.points = header.vertexCount;
        counts.nonFinitePoints = header.vertexCount - mesh.GetNumberOfVertices();
    }
    return ok ? std::string() : kTooShort;
}

}  // namespace

// The same reading for callers that need neither the reason for a refusal nor the counts of faces
// left out.
bool PlyFile::ReadData(IFile& file, TriangleMesh& mesh, bool buffer, ProgressManager* progress, bool* hasColours)
{
    SurfaceFaceCounts counts;
    return ReadPly(file, mesh, buffer, progress, hasColours, counts).empty();
}

bool PlyFile::WriteData(IFile& file, TriangleMesh& mesh, bool buffer, ProgressManager* progress)
{
    const int32_t nv = mesh.GetNumberOfVertices();
    const int32_t nt = mesh.GetNumberOfTriangles();
    // The byte order already set on the file decides the format line, so the header agrees with
    // the order that the file is set to write in.
    const bool big = file.GetByteOrder() == IFile::kBigEndian;
    bool ok = file.WriteLine("ply", "File type: ply", nullptr, true) &&
              file.WriteWord(big ? "format binary_big_endian" : "format binary_little_endian", "Endian Type") &&
              file.WriteLine("1.0", "Version", nullptr, true) &&
              file.WriteLine("element vertex " + std::to_string(nv), "Number of vertices", nullptr, true);
    // This order is the record layout and must agree with the data loop below, which writes three
    // floats and then three bytes. Confidence is not written.
    for (int code : {kX, kY, kZ, kRed, kGreen, kBlue})
        ok = ok && WriteProperty(file, code);
    ok = ok && file.WriteLine("element face " + std::to_string(nt), "Number of faces", nullptr, true) &&
         file.WriteLine("property list uchar int vertex_indices", "Property List", nullptr, true) &&
         file.WriteLine("end_header", "End of header", nullptr, true);

    // When buffering, the records gather in memory and go to the file in one piece at the end; the
    // header is already in the file by then.
    std::unique_ptr<MemoryFileLarge> own;
    IFile* out = &file;
    if (ok && buffer) {
        own = std::make_unique<MemoryFileLarge>(IMemoryFile::kDefaultBlockSize);
        ok = own->OpenForReadWrite("PlyFile::WriteData") && file.CopyStateTo(*own) &&
             own->Reserve(15 * uint64_t(nv) + 13 * uint64_t(nt)) && own->Rewind();
        out = own.get();
    }
    ProgressManager& manager = progress != nullptr ? *progress : NullProgressManager::GetInstance();
    manager.Reset(nv + nt);
    for (int32_t v = 0; v < nv && ok; ++v) {
        Point3D<float> p;
        ColorRgba<float> c;
        mesh.GetVertexPosition(v, p);
        mesh.GetVertexColor(v, c);
        const float xyz[3] = {p.x, p.y, p.z};
        // Clamped before the cast, because a float outside the range of uint8_t has no defined
        // conversion. The fraction is cut off: 0.75 gives 191.25 and is stored as 191.
        const uint8_t rgb[3] = {static_cast<uint8_t>(std::clamp(c.red * 255.0f, 0.0f, 255.0f)),
                                static_cast<uint8_t>(std::clamp(c.green * 255.0f, 0.0f, 255.0f)),
                                static_cast<uint8_t>(std::clamp(c.blue * 255.0f, 0.0f, 255.0f))};
        ok = out->WriteFloatArray(xyz, 3, "xyz coorinates") && out->WriteUCharArray(rgb, 3, "rgb color");
        manager.Increment();
    }
    for (int32_t t = 0; t < nt && ok; ++t) {
        TriangleMesh::Triangle triangle;
        mesh.GetTriangle(t, triangle);
        // The leading 3 is the uchar count of the vertex_indices list that the header declares.
        ok = out->WriteUChar(3, "Triangle index") && out->WriteIntArray(triangle.corner, 3, "Triangle vertex indices");
        manager.Increment();
    }
    if (ok && own != nullptr)
        ok = file.WriteFrom(*own);
    manager.SetStatusText("Done.");
    return ok;
}

bool PlyFile::LoadFromFile(const FilePath& path, TriangleMesh& mesh, ProgressManager* progress, bool* hasColours)
{
    // Cleared first, so that after a failed load neither the path nor the notice of an earlier
    // file remains.
    m_path = FilePath();
    m_notice = Type::Result();
    SurfaceFaceCounts counts;
    const bool ok = ReadSurfacePath("PlyFile", path, -1, [&](IFile& file) {
        // ReadPly is used rather than ReadData, because the reason for a refusal and the counts
        // are needed here.
        return ReadPly(file, mesh, true, progress, hasColours, counts);
    }, m_failure);
    if (!ok)
        return false;
    m_path = path;
    // The load succeeded, yet faces or points may have been dropped; counts carries that into the
    // notice.
    m_notice = SurfaceFacesLeftOut("PlyFile", path, counts, "the vertices");
    return true;
}

bool PlyFile::SaveToFile(const FilePath& path, TriangleMesh& mesh, ProgressManager* progress)
{
    return WritePath(path, -1, [&](IFile& file) { return WriteData(file, mesh, true, progress); });
}

}  // namespace Tessarin::Tools
