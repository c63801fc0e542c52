#include "ToolsGL/StlFile.h"

#include "Tools/FileBuffering.h"
#include "Tools/NullProgressManager.h"
#include "Tools/StringUtilities.h"
#include "ToolsGL/TriangleMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace Tessarin::Tools {

namespace {

constexpr int kHeaderSize = 80;
constexpr int kFacetSize = 50;
constexpr int kProbeSize = 1000;
// The facets handed to the mesh at once: a file of up to this many merges all its corners in one call, which
// takes a few threads for a large one; a larger file goes on in batches of this size.
constexpr int32_t kBatchFacets = int32_t(1) << 21;
constexpr int kLastTagStart = 70;
constexpr uint16_t kOwnColourBit = 0x8000;
// The fewest vertices TriangleMesh::Reserve makes room for.
constexpr int64_t kLeastMeshReservation = 10000;
// The shortest ASCII facet: "facet", three "vertex" lines of three numbers and "endfacet", with their blanks.
constexpr uint64_t kShortestAsciiFacet = 40;
const ColorRgba<float> kStlGrey(0.75f, 0.75f, 0.75f, 1.0f);

// Why a file is refused, as the user is told.
constexpr char kTooShortForHeader[] = "it is shorter than the 84-byte header and facet count of a binary STL file";
constexpr char kNoFacetCounted[] = "its header counts no facet";
constexpr char kNoAsciiFacet[] = "it starts with \"solid \" but holds no complete facet";

bool IsFinitePoint(const Point3D<float>& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

ProgressManager& StlManager(ProgressManager* progress)
{
    return progress != nullptr ? *progress : NullProgressManager::GetInstance();
}

float DecodeFloat(const uint8_t* bytes, bool swap)
{
    uint8_t b[4] = {bytes[0], bytes[1], bytes[2], bytes[3]};
    if (swap)
        std::swap(b[0], b[3]), std::swap(b[1], b[2]);
    float value = 0;
    std::memcpy(&value, b, 4);
    return value;
}

uint16_t DecodeWord(const uint8_t* bytes, bool swap)
{
    return swap ? uint16_t(bytes[0] << 8 | bytes[1]) : uint16_t(bytes[1] << 8 | bytes[0]);
}

bool IsSolidWord(const char* first)
{
    const std::string word(first, 5);
    return EqualsIgnoreCase(word, "solid") && (first[5] == ' ' || first[5] == '\t');
}

// Steps once per thousand bytes consumed, as far as the cursor has come.
class ByteSteps {
public:
    ByteSteps(ProgressManager& manager, ByteCursor& cursor) : m_manager(manager), m_cursor(cursor)
    {
        m_total = static_cast<int32_t>(std::min<uint64_t>(cursor.BytesLeft() / 1000, INT32_MAX - 1));
        m_manager.Reset(m_total);
        m_manager.Increment();
    }
    void Advance()
    {
        const int64_t reached = static_cast<int64_t>(m_cursor.Consumed() / 1000);
        while (m_done < reached && m_done < m_total) {
            m_manager.Increment();
            ++m_done;
        }
    }
    void Complete()
    {
        for (; m_done < m_total; ++m_done)
            m_manager.Increment();
    }

private:
    ProgressManager& m_manager;
    ByteCursor& m_cursor;
    int32_t m_total = 0;
    int64_t m_done = 0;
};

// Facets of one or more solids: each facet's first three "vertex" triples make its triangle; the facets end at the
// first word in facet position other than "facet", unless an "endsolid" line is followed by another solid. A facet
// with a corner that is not a finite point is left out and counted.
std::string ReadAsciiFacets(ByteCursor& cursor, TriangleMesh& mesh, bool merge, ProgressManager& manager,
                            SurfaceFaceCounts& counts)
{
    // One bucket per facet the text can hold, never more than the mesh would have taken by itself.
    if (merge)
        mesh.SetWantedBuckets(static_cast<int32_t>(
            std::min<uint64_t>(uint64_t(mesh.GetNumberOfBuckets()), cursor.BytesLeft() / kShortestAsciiFacet)));
    std::string word;
    cursor.ReadLine(word);
    ByteSteps steps(manager, cursor);
    while (cursor.ReadWord(word)) {
        if (EqualsIgnoreCase(word, "endsolid")) {
            if (!cursor.WordEndedLine())
                cursor.ReadLine(word);
            if (!cursor.ReadWord(word) || !EqualsIgnoreCase(word, "solid"))
                break;
            if (!cursor.WordEndedLine())
                cursor.ReadLine(word);
            continue;
        }
        if (!EqualsIgnoreCase(word, "facet"))
            break;
        steps.Advance();
        std::array<Point3D<float>, 3> corners;
        int found = 0;
        while (cursor.ReadWord(word) && !EqualsIgnoreCase(word, "endfacet")) {
            if (!EqualsIgnoreCase(word, "vertex"))
                continue;
            float xyz[3] = {0, 0, 0};
            for (float& value : xyz) {
                if (!cursor.ReadWord(word))
                    break;
                value = static_cast<float>(LeadingNumber(word));
            }
            if (found < 3)
                corners[size_t(found)].Set(xyz[0], xyz[1], xyz[2]);
            ++found;
        }
        if (found < 3)
            continue;
        ++counts.faces;
        if (!std::all_of(corners.begin(), corners.end(), IsFinitePoint)) {
            ++counts.nonFinite;
            continue;
        }
        std::array<int32_t, 3> indices;
        for (size_t k = 0; k < 3; ++k)
            indices[k] = mesh.AddVertex(corners[k], merge);
        mesh.AddTriangle(indices[0], indices[1], indices[2], true);
    }
    steps.Complete();
    const int32_t n = mesh.GetNumberOfVertices();
    for (int32_t v = 0; v < n; ++v)
        mesh.SetVertexColor(v, kStlGrey);
    if (cursor.Failed())
        return kSurfaceUnreadable;
    return mesh.GetNumberOfTriangles() > 0 ? std::string() : kNoAsciiFacet;
}

ColorRgba<float> FacetColour(uint16_t word, bool tagged)
{
    const float low = float(word & 31) / 31.0f, green = float((word >> 5) & 31) / 31.0f,
                high = float((word >> 10) & 31) / 31.0f;
    return tagged ? ColorRgba<float>(low, green, high, 1.0f) : ColorRgba<float>(high, green, low, 1.0f);
}

// Each vertex takes the mean colour of the coloured facets around it.
void PaintFacetColours(TriangleMesh& mesh, const std::vector<uint16_t>& words, bool tagged,
                       const ColorRgba<float>& fallback)
{
    const int32_t nv = mesh.GetNumberOfVertices();
    std::vector<std::array<float, 3>> sums(static_cast<size_t>(nv), {0, 0, 0});
    std::vector<int32_t> counts(static_cast<size_t>(nv), 0);
    const int32_t nt = std::min<int32_t>(mesh.GetNumberOfTriangles(), static_cast<int32_t>(words.size()));
    for (int32_t f = 0; f < nt; ++f) {
        TriangleMesh::Triangle t;
        mesh.GetTriangle(f, t);
        if (std::any_of(t.corner, t.corner + 3, [&](int32_t c) { return c < 0 || c >= nv; }))
            continue;
        const ColorRgba<float> c = (words[f] & kOwnColourBit) ? FacetColour(words[f], tagged) : fallback;
        for (int32_t v : t.corner) {
            sums[v][0] += c.red;
            sums[v][1] += c.green;
            sums[v][2] += c.blue;
            ++counts[v];
        }
    }
    for (int32_t v = 0; v < nv; ++v) {
        const float n = counts[v] > 1 ? float(counts[v]) : 1.0f;
        mesh.SetVertexColor(v, ColorRgba<float>(sums[v][0] / n, sums[v][1] / n, sums[v][2] / n, 1.0f));
    }
}

struct DefaultColour {
    bool tagged = false;
    ColorRgba<float> colour = kStlGrey;
};

// The "COLOR=" tag, in any case, starting at one of the header positions 0 to 70.
DefaultColour FindColourTag(const uint8_t* header)
{
    DefaultColour found;
    for (int p = 0; p <= kLastTagStart; ++p) {
        const std::string candidate(reinterpret_cast<const char*>(header) + p, 6);
        if (EqualsIgnoreCase(candidate, "COLOR=")) {
            found.tagged = true;
            found.colour = ColorRgba<float>(header[p + 6] / 255.0f, header[p + 7] / 255.0f, header[p + 8] / 255.0f,
                                            header[p + 9] / 255.0f);
            break;
        }
    }
    return found;
}

// The reason the facets are refused, empty when all the header counts were read. A facet with a corner that is not
// a finite point is left out and counted.
std::string ReadBinaryFacets(IFile& file, const uint8_t* first, ByteCursor& cursor, TriangleMesh& mesh, bool merge,
                             ProgressManager& manager, bool& hasColours, SurfaceFaceCounts& counts)
{
    std::array<uint8_t, kHeaderSize + 4> header{};
    std::memcpy(header.data(), first, 6);
    const uint8_t* rest = cursor.Take(kHeaderSize - 6 + 4);
    if (rest == nullptr)
        return kTooShortForHeader;
    std::memcpy(header.data() + 6, rest, kHeaderSize - 6 + 4);
    const DefaultColour tag = FindColourTag(header.data());
    const bool swap = file.GetByteOrder() != IFile::GetMachineByteOrder();
    uint32_t count = 0;
    std::memcpy(&count, header.data() + kHeaderSize, 4);
    if (swap)
        count = __builtin_bswap32(count);
    if (count == 0)
        return kNoFacetCounted;
    // A count larger than the data holds reserves only what the data can fill.
    const uint64_t room = std::min<uint64_t>(count, cursor.BytesLeft() / kFacetSize);
    const int32_t reserved = static_cast<int32_t>(std::min<uint64_t>(room, INT32_MAX / 3));
    // The mesh's reservation never makes room for fewer than its own least count of vertices: a smaller mesh
    // grows as it is read instead.
    if (3 * int64_t(reserved) > kLeastMeshReservation)
        mesh.Reserve(3 * reserved, reserved);
    // A closed surface has about half as many corners as facets once merged: a table of one bucket per facet
    // stays below its growth load without the cost of one per corner.
    if (merge)
        mesh.SetWantedBuckets(reserved);
    std::vector<uint16_t> words;
    words.reserve(static_cast<size_t>(reserved));
    manager.Reset(static_cast<int32_t>(std::min<uint32_t>(count, INT32_MAX - 1)));
    bool ok = true, coloured = false;
    const int32_t batchFacets = static_cast<int32_t>(std::clamp<uint64_t>(room, 1, kBatchFacets));
    std::vector<Point3D<float>> positions(3 * size_t(batchFacets));
    std::vector<int32_t> corners(positions.size());
    uint32_t f = 0;
    while (f < count && ok) {
        int32_t batch = 0;
        while (batch < batchFacets && f < count) {
            manager.Increment();
            const uint8_t* facet = cursor.Take(kFacetSize);
            if (facet == nullptr) {
                ok = false;
                break;
            }
            ++f;
            Point3D<float>* corner = &positions[size_t(3 * batch)];
            for (int k = 0; k < 3; ++k) {
                const uint8_t* p = facet + 12 + 12 * k;
                corner[k].Set(DecodeFloat(p, swap), DecodeFloat(p + 4, swap), DecodeFloat(p + 8, swap));
            }
            if (!std::all_of(corner, corner + 3, IsFinitePoint)) {
                ++counts.nonFinite;
                continue;
            }
            ++batch;
            const uint16_t word = DecodeWord(facet + 48, swap);
            coloured = coloured || (word & kOwnColourBit) != 0;
            words.push_back(word);
        }
        mesh.AddVertices(positions.data(), 3 * batch, merge, corners.data());
        for (int32_t t = 0; t < batch; ++t)
            mesh.AddTriangle(corners[size_t(3 * t)], corners[size_t(3 * t + 1)], corners[size_t(3 * t + 2)], true);
    }
    manager.Increment();
    counts.faces = f;
    if (coloured) {
        hasColours = true;
        PaintFacetColours(mesh, words, tag.tagged, tag.colour);
    } else {
        mesh.SetColor(tag.colour);
    }
    if (ok)
        return std::string();
    return FormatToString("it ends after %u of the %u facets its header counts", f, count);
}

// A binary file whose header starts with "solid " and whose facets hold no byte of 0x80 or more: its length is
// exactly what its facet count needs, which no ASCII file's text makes of the bytes in count position.
bool LengthFitsFacetCount(IFile& file)
{
    const int64_t position = file.Tell();
    const uint64_t length = file.GetLength();
    if (position < 0 || length < uint64_t(position) + kHeaderSize + 4)
        return false;
    uint32_t count = 0;
    const bool read = file.SeekRelative(kHeaderSize) && file.ReadULong(count);
    file.SeekTo(position);
    return read && length - uint64_t(position) == kHeaderSize + 4 + uint64_t(kFacetSize) * count;
}

// Load's work: the reason the file is refused, empty when it was read; counts gets the facets and those left out.
std::string ReadStl(IFile& file, TriangleMesh& mesh, bool merge, ProgressManager* progress, bool* hasColours,
                    SurfaceFaceCounts& counts)
{
    counts = SurfaceFaceCounts();
    bool localFlag = false;
    bool& coloured = hasColours != nullptr ? *hasColours : localFlag;
    coloured = false;
    mesh.FreeMemory();
    // The cursor reads the file in pieces of its own, which it uses again: no copy of the whole file is made first.
    const bool binary = StlFile::IsBinary(file) || LengthFitsFacetCount(file);
    ByteCursor cursor(file);
    const uint8_t* taken = cursor.Take(6);
    if (taken == nullptr)
        return kTooShortForHeader;
    uint8_t first[6];
    std::memcpy(first, taken, 6);
    ProgressManager& manager = StlManager(progress);
    const std::string refused = !binary && IsSolidWord(reinterpret_cast<const char*>(first))
                                    ? ReadAsciiFacets(cursor, mesh, merge, manager, counts)
                                    : ReadBinaryFacets(file, first, cursor, mesh, merge, manager, coloured, counts);
    mesh.PerformWork(TriangleMesh::kDisplayWork, &NullProgressManager::GetInstance());
    return refused;
}

}  // namespace

bool StlFile::IsBinary(IFile& file)
{
    const int64_t position = file.Tell();
    std::array<uint8_t, kProbeSize> probe{};
    if (file.SeekRelative(kHeaderSize)) {
        const int64_t at = file.Tell();
        const uint64_t length = file.GetLength();
        const uint64_t available = at >= 0 && uint64_t(at) < length ? length - uint64_t(at) : 0;
        file.ReadUCharArray(probe.data(), std::min<uint64_t>(available, kProbeSize));
    }
    file.SeekTo(position);
    return std::any_of(probe.begin(), probe.end(), [](uint8_t b) { return b >= 0x80; });
}

bool StlFile::SkipBlanks(IFile& file)
{
    return SkipCharacters(file, " \r\n");
}

bool StlFile::Load(IFile& file, TriangleMesh& mesh, bool merge, ProgressManager* progress, bool* hasColours)
{
    SurfaceFaceCounts counts;
    return ReadStl(file, mesh, merge, progress, hasColours, counts).empty();
}

bool StlFile::Save(IFile& file, TriangleMesh& mesh, ProgressManager* progress)
{
    const int32_t n = mesh.GetNumberOfTriangles();
    OutputBuffer output;
    bool ok = output.Open(file, "StlFile::Save", kHeaderSize + 4 + uint64_t(kFacetSize) * uint64_t(n));
    IFile& out = output.Get();
    const char header[kHeaderSize] = {};
    ok = ok && out.WriteCharArray(header, kHeaderSize, "Header");
    ok = ok && out.WriteInt(n, "Number of Triangles");
    ProgressManager& manager = StlManager(progress);
    manager.Reset(n);
    for (int32_t t = 0; t < n && ok; ++t) {
        manager.Increment();
        TriangleMesh::Triangle triangle;
        mesh.GetTriangle(t, triangle);
        Point3D<float> p[3];
        float mean[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            ColorRgba<float> colour;
            mesh.GetVertexPosition(triangle[k], p[k]);
            mesh.GetVertexColor(triangle[k], colour);
            mean[0] += colour.red;
            mean[1] += colour.green;
            mean[2] += colour.blue;
        }
        uint16_t channel[3];
        for (int c = 0; c < 3; ++c)
            channel[c] = static_cast<uint16_t>(std::clamp(mean[c] / 3.0f * 31.0f + 0.5f, 0.0f, 31.0f));
        const uint16_t word = uint16_t(kOwnColourBit | channel[2] | channel[1] << 5 | channel[0] << 10);
        const Point3D<float> normal = Point3D<float>::Cross(p[1] - p[0], p[2] - p[0]);
        ok = out.WriteDirection3D(normal, "Normal") && out.WritePoint3D(p[0], "Vertex 1") &&
             out.WritePoint3D(p[1], "Vertex 2") && out.WritePoint3D(p[2], "Vertex 3") &&
             out.WriteUShort(word, "Attribute");
    }
    ok = output.Finish(ok);
    manager.SetStatusText("Done.");
    return ok;
}

bool StlFile::LoadFromFile(const FilePath& path, TriangleMesh& mesh, bool merge, ProgressManager* progress,
                           bool* hasColours)
{
    m_path = FilePath();
    m_notice = Type::Result();
    SurfaceFaceCounts counts;
    const bool ok = ReadSurfacePath("StlFile", path, IFile::kLittleEndian, [&](IFile& file) {
        return ReadStl(file, mesh, merge, progress, hasColours, counts);
    }, m_failure);
    if (!ok)
        return false;
    m_path = path;
    m_notice = SurfaceFacesLeftOut("StlFile", path, counts, "the facets");
    return true;
}

bool StlFile::SaveToFile(const FilePath& path, TriangleMesh& mesh, ProgressManager* progress)
{
    return WritePath(path, IFile::kLittleEndian, [&](IFile& file) { return Save(file, mesh, progress); });
}

}  // namespace Tessarin::Tools
