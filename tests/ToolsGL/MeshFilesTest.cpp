/*
 * Checks how triangle meshes are written to and read from STL, PLY and OBJ, and how VRML, like the
 * others, leaves out points that are not finite. Small helpers build the bytes of a file, a
 * MemoryFile or a TempFolder holds them, the reader fills a TriangleMesh, and the test compares
 * triangles, positions, colours and the message for the user. Loads that are refused must say why
 * through GetLoadFailure; loads that leave something out must count it through GetLoadNotice.
 * Where python3-vtk9 is installed, VTK reads files written here and writes files that are read
 * here.
 */
#include "PythonPeer.h"
#include "TempFolder.h"

#include "Tools/MemoryFile.h"
#include "Tools/StringUtilities.h"
#include "ToolsGL/ObjFile.h"
#include "ToolsGL/PlyFile.h"
#include "ToolsGL/StlFile.h"
#include "ToolsGL/TriangleMesh.h"
#include "ToolsGL/VRMLFile.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using namespace Tessarin::Tools;

namespace {

// Returns nothing because ASSERT macros need a void function; a failure in here ends Fill but not
// its caller. The rewind matters, as the readers start at the file's current position.
void Fill(MemoryFile& file, const std::string& bytes)
{
    ASSERT_TRUE(file.OpenForReadWrite("fixture"));
    // An empty text leaves an open file of length zero, which lets a test load a file with nothing
    // in it.
    if (!bytes.empty()) {
        ASSERT_TRUE(file.WriteRaw(bytes.data(), bytes.size()));
    }
    ASSERT_TRUE(file.Rewind());
}

std::string Content(MemoryFile& file)
{
    // Takes the whole buffer whatever the file's position is, so it can be called right after
    // writing. The length is passed on, since binary content holds zero bytes.
    return std::string(reinterpret_cast<const char*>(file.GetData()), static_cast<size_t>(file.GetLength()));
}

void Append(std::string& bytes, const void* data, size_t n)
{
    bytes.append(static_cast<const char*>(data), n);
}

void AppendFloat(std::string& bytes, float value)
{
    // Copies the float in the machine's byte order, so the little-endian files built with it rely
    // on a little-endian machine.
    Append(bytes, &value, 4);
}

// A binary STL of the given facets (three corners each) with one colour word for all of them.
std::string BinaryStl(const std::string& header, const std::vector<std::vector<float>>& facets, uint16_t word,
                      uint32_t count)
{
    std::string bytes = header;
    // Pads a shorter header with zeros and would cut a longer one, so the facet count always
    // starts at byte 80.
    bytes.resize(80, '\0');
    // The count is a parameter of its own and need not match the facets, so a test can promise
    // more than the file holds.
    Append(bytes, &count, 4);
    for (const std::vector<float>& corners : facets) {
        // The stored normal is left at zero. A facet is 12 bytes of normal, 36 of corners and 2 of
        // colour, 50 in all.
        for (int k = 0; k < 3; ++k)
            AppendFloat(bytes, 0);
        for (float value : corners)
            AppendFloat(bytes, value);
        Append(bytes, &word, 2);
    }
    return bytes;
}

// The two facets share the edge from (1, 0, 0) to (0, 1, 0): six corners in the file, four
// different positions once they are merged.
const std::vector<float> kFacetA = {0, 0, 0, 1, 0, 0, 0, 1, 0};
const std::vector<float> kFacetB = {1, 0, 0, 1, 1, 0, 0, 1, 0};

void OneTriangle(TriangleMesh& mesh, Point3D<float> a, Point3D<float> b, Point3D<float> c)
{
    // The vertices are added without merging. The first two are stored before the third is added
    // inside the last call, so the order in which arguments are evaluated does not matter.
    const int first = mesh.AddVertex(a, false);
    const int second = mesh.AddVertex(b, false);
    mesh.AddTriangle(first, second, mesh.AddVertex(c, false), true);
}

ColorRgba<float> VertexColour(const TriangleMesh& mesh, int v)
{
    ColorRgba<float> c;
    mesh.GetVertexColor(v, c);
    return c;
}

Point3D<float> Position(const TriangleMesh& mesh, int v)
{
    Point3D<float> p;
    mesh.GetVertexPosition(v, p);
    return p;
}

std::vector<std::array<int, 3>> Triangles(const TriangleMesh& mesh)
{
    // Copies the triangles into plain arrays, so that a whole list can be compared at once, in
    // order and with the winding.
    std::vector<std::array<int, 3>> out;
    for (int t = 0; t < mesh.GetNumberOfTriangles(); ++t) {
        TriangleMesh::Triangle triangle;
        mesh.GetTriangle(t, triangle);
        out.push_back({triangle[0], triangle[1], triangle[2]});
    }
    return out;
}

bool LoadStl(const std::string& bytes, TriangleMesh& mesh, bool merge, bool* colours = nullptr)
{
    MemoryFile file;
    // If Fill fails, the test is already marked as failed and the load below runs on whatever the
    // file holds.
    Fill(file, bytes);
    file.SetByteOrder(IFile::kLittleEndian);
    return StlFile::Load(file, mesh, merge, nullptr, colours);
}

bool LoadPly(const std::string& bytes, TriangleMesh& mesh, bool* colours = nullptr)
{
    MemoryFile file;
    Fill(file, bytes);
    // Sets no byte order, unlike LoadStl: a PLY header names its own.
    return PlyFile::ReadData(file, mesh, true, nullptr, colours);
}

bool LoadObj(const std::string& bytes, TriangleMesh& mesh, bool* colours = nullptr)
{
    MemoryFile file;
    Fill(file, bytes);
    return ObjFile::Load(file, mesh, nullptr, colours);
}

// A refused file's message names the file and holds the reason.
void ExpectRefusal(const Tessarin::Type::Result& failure, const std::string& path, const char* reason)
{
    const std::string message = failure.GetMessages();
    // A search backwards from position 0 can match at the start only, so this checks that the
    // message begins with the sentence.
    EXPECT_EQ(message.rfind("The surface file " + path + " could not be loaded: ", 0), 0u) << message;
    EXPECT_NE(message.find(reason), std::string::npos) << message;
}

}  // namespace

// ---- What the path wrappers of the three formats share ----

TEST(MeshFilePaths, MissingPathFailsAndLeavesMeshAndPathAlone)
{
    LumivaneTest::TempFolder folder;
    TriangleMesh mesh;
    OneTriangle(mesh, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const FilePath missing(folder.File("none.stl"));
    // Fresh objects have an empty path, and a failed load must leave it so. The triangle put into
    // the mesh beforehand shows that the mesh is not cleared for a file that cannot be opened.
    StlFile stl;
    PlyFile ply;
    ObjFile obj;
    EXPECT_FALSE(stl.LoadFromFile(missing, mesh, false, nullptr, nullptr));
    EXPECT_FALSE(ply.LoadFromFile(missing, mesh, nullptr, nullptr));
    EXPECT_FALSE(obj.LoadFromFile(missing, mesh, nullptr, nullptr));
    EXPECT_TRUE(stl.GetFilePath().IsEmpty());
    EXPECT_TRUE(ply.GetFilePath().IsEmpty());
    EXPECT_TRUE(obj.GetFilePath().IsEmpty());
    EXPECT_EQ(mesh.GetNumberOfTriangles(), 1);
}

TEST(MeshFilePaths, SuccessThenFailureEmptiesTheStoredPath)
{
    LumivaneTest::TempFolder folder;
    TriangleMesh mesh;
    OneTriangle(mesh, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const FilePath path(folder.File("a.ply"));
    PlyFile ply;
    ASSERT_TRUE(ply.SaveToFile(path, mesh, nullptr));
    // Saving does not store the path; only a load that succeeds does.
    EXPECT_TRUE(ply.GetFilePath().IsEmpty());
    TriangleMesh read;
    ASSERT_TRUE(ply.LoadFromFile(path, read, nullptr, nullptr));
    EXPECT_EQ(ply.GetFilePath(), path);
    // The file exists but its version is refused, so the stored path has to go for a failure of
    // the content too, not only for a missing file.
    folder.Write("bad.ply", "ply\r\nformat ascii 2.0\r\n");
    EXPECT_FALSE(ply.LoadFromFile(FilePath(folder.File("bad.ply")), read, nullptr, nullptr));
    EXPECT_TRUE(ply.GetFilePath().IsEmpty());
}

TEST(MeshFilePaths, SaveReplacesTheFileThroughATemporaryAndAFailedSaveKeepsIt)
{
    LumivaneTest::TempFolder folder;
    TriangleMesh mesh;
    OneTriangle(mesh, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    folder.Write("m.obj", "old");
    ObjFile obj;
    ASSERT_TRUE(obj.SaveToFile(FilePath(folder.File("m.obj")), mesh, nullptr));
    // The eleven characters are "g default" and its line end, the start of each OBJ that is saved;
    // the old content "old" must be gone.
    EXPECT_EQ(folder.Read("m.obj").substr(0, 11), "g default\r\n");
    // A directory in the way cannot be replaced: the save fails, the directory stays, no temporary is left.
    std::filesystem::create_directory(folder.File("d.stl"));
    StlFile stl;
    EXPECT_FALSE(stl.SaveToFile(FilePath(folder.File("d.stl")), mesh, nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("d.stl")));
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        entries += entry.is_regular_file() || entry.is_directory() ? 1 : 0;
    // Only m.obj and d.stl may be there. A temporary file left by the failed save would make it
    // three.
    EXPECT_EQ(entries, 2);
}

TEST(MeshFilePaths, AMemoryFileIsParsedFromItsPosition)
{
    const std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    MemoryFile file;
    Fill(file, "JUNK" + obj);
    // Skips the four bytes of "JUNK". A reader that went back to the start would not see the first
    // vertex line as one, and the face would miss a vertex.
    ASSERT_TRUE(file.SeekTo(4));
    TriangleMesh mesh;
    ASSERT_TRUE(ObjFile::Load(file, mesh, nullptr, nullptr));
    EXPECT_EQ(mesh.GetNumberOfVertices(), 3);
    EXPECT_EQ(mesh.GetNumberOfTriangles(), 1);
}

// ---- STL ----

TEST(StlFile, WrittenFacetHasTheUnnormalisedNormalAndTheColourWord)
{
    TriangleMesh mesh;
    // The edges (2, 0, 0) and (0, 2, 0) have the cross product (0, 0, 4). The file is expected to
    // hold this vector as it is, with the length 4 and not 1.
    OneTriangle(mesh, {0, 0, 0}, {2, 0, 0}, {0, 2, 0});
    mesh.SetColor(ColorRgba<float>(1, 0, 0.5f, 1));
    MemoryFile file;
    ASSERT_TRUE(file.OpenForReadWrite("out"));
    file.SetByteOrder(IFile::kLittleEndian);
    ASSERT_TRUE(StlFile::Save(file, mesh, nullptr));
    const std::string bytes = Content(file);
    // 80 bytes of header, 4 of facet count and one record of 50 bytes.
    ASSERT_EQ(bytes.size(), 84u + 50u);
    EXPECT_EQ(bytes.substr(0, 80), std::string(80, '\0'));
    uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, 4);
    EXPECT_EQ(count, 1u);
    float normal[3];
    std::memcpy(normal, bytes.data() + 84, 12);
    EXPECT_EQ(normal[0], 0.0f);
    EXPECT_EQ(normal[1], 0.0f);
    EXPECT_EQ(normal[2], 4.0f);
    uint16_t word = 0;
    // The colour word follows the normal (12 bytes) and the three corners (36 bytes). It is copied
    // out because its place in the text need not suit a uint16_t.
    std::memcpy(&word, bytes.data() + 84 + 48, 2);
    // trunc(0.5 * 31 + 0.5) = 16 for blue in bits 0-4, red 31 in bits 10-14.
    EXPECT_EQ(word, 0x8000 | 16 | 0 << 5 | 31 << 10);
}

TEST(StlFile, ColoursSurviveAtFiveBits)
{
    struct Case {
        ColorRgba<float> written;
        float expected;
    };
    // Five bits hold 0 to 31: a channel of 0.5 is stored as 16 and comes back as 16 / 31, about
    // 0.516, while 0 and 1 come back exactly.
    for (const Case& c : {Case{{1, 0, 0, 1}, 1.0f}, Case{{0.5f, 0.5f, 0.5f, 1}, 16.0f / 31.0f}}) {
        TriangleMesh mesh;
        OneTriangle(mesh, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
        mesh.SetColor(c.written);
        MemoryFile file;
        ASSERT_TRUE(file.OpenForReadWrite("out"));
        ASSERT_TRUE(StlFile::Save(file, mesh, nullptr));
        ASSERT_TRUE(file.Rewind());
        TriangleMesh read;
        // Starts as false, so the load must set it for the check below to pass.
        bool colours = false;
        ASSERT_TRUE(StlFile::Load(file, read, false, nullptr, &colours));
        EXPECT_TRUE(colours);
        const ColorRgba<float> back = VertexColour(read, 0);
        EXPECT_FLOAT_EQ(back.red, c.expected);
        EXPECT_FLOAT_EQ(back.green, c.written.green == 0 ? 0.0f : c.expected);
        EXPECT_FLOAT_EQ(back.blue, c.written.blue == 0 ? 0.0f : c.expected);
    }
}

TEST(StlFile, ColourTagSwapsRedAndBlueOnlyWhereItMayStart)
{
    struct Case {
        const char* tag;
        size_t position;
        bool found;
    };
    // Bit 15 marks the word as holding a colour. Its lowest five bits are blue in the plain form
    // and red when the header has the colour tag, so the same word shows which reading was used.
    const uint16_t word = 0x8000 | 31;  // full channel in bits 0-4
    const uint16_t plain = 0;           // takes the default colour
    // The tag takes six bytes and its colour four, so position 70 is the last that fits into the
    // 80 bytes; at 71 it must be ignored. The spelling of the letters may vary.
    for (const Case& c : {Case{"COLOR=", 0, true}, Case{"color=", 10, true}, Case{"CoLoR=", 70, true},
                          Case{"COLOR=", 71, false}}) {
        std::string header(80, ' ');
        header.replace(c.position, 6, c.tag);
        const char rgba[4] = {char(255), 0, char(51), char(255)};
        // The length 4 is given because the colour holds a zero byte, at which a plain C string
        // would end.
        if (c.position + 10 <= 80)
            header.replace(c.position + 6, 4, rgba, 4);
        TriangleMesh coloured, defaulted;
        // The same header is loaded with two words: one with a colour of its own, and one without,
        // which falls back to the header's colour or to grey.
        ASSERT_TRUE(LoadStl(BinaryStl(header, {kFacetA}, word, 1), coloured, false));
        ASSERT_TRUE(LoadStl(BinaryStl(header, {kFacetA}, plain, 1), defaulted, false));
        const ColorRgba<float> facet = VertexColour(coloured, 0);
        const ColorRgba<float> fallback = VertexColour(defaulted, 0);
        SCOPED_TRACE(c.position);
        EXPECT_FLOAT_EQ(c.found ? facet.red : facet.blue, 1.0f);
        EXPECT_FLOAT_EQ(c.found ? facet.blue : facet.red, 0.0f);
        EXPECT_FLOAT_EQ(fallback.red, c.found ? 1.0f : 0.75f);
        // The tag's blue byte 51 is 51 / 255 = 0.2. Without a tag a facet that has no colour gets
        // the grey 0.75.
        EXPECT_FLOAT_EQ(fallback.blue, c.found ? 0.2f : 0.75f);
    }
}

TEST(StlFile, TheFirstWordAndTheHighBytesDecideTheForm)
{
    const std::string ascii = "solid cube\nfacet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1 0 0\n"
                              "  vertex 0 1 0\n endloop\nendfacet\nendsolid cube\n";
    TriangleMesh mesh;
    // Starts as true, so the load must write false for a file without colours.
    bool colours = true;
    ASSERT_TRUE(LoadStl(ascii, mesh, false, &colours));
    EXPECT_EQ(mesh.GetNumberOfTriangles(), 1);
    EXPECT_FALSE(colours);
    EXPECT_FLOAT_EQ(VertexColour(mesh, 2).green, 0.75f);
    EXPECT_FLOAT_EQ(Position(mesh, 1).x, 1.0f);

    // "solid" and a tab is ASCII; "solid" and a line end is binary (here: a header of a binary file).
    std::string tabbed = ascii;
    // Character 5 is the blank right after "solid".
    tabbed[5] = '\t';
    ASSERT_TRUE(LoadStl(tabbed, mesh, false));
    EXPECT_EQ(mesh.GetNumberOfTriangles(), 1);
    ASSERT_TRUE(LoadStl(BinaryStl("solid\n", {kFacetA, kFacetB}, 0, 2), mesh, false));
    // Two triangles show that the binary records were read; the text form has no facet to find in
    // these bytes.
    EXPECT_EQ(mesh.GetNumberOfTriangles(), 2);

    // A binary file whose header starts "solid ": binary when a byte of 0x80 or more follows the header, or when
    // its length is just what its facet count needs.
    ASSERT_TRUE(LoadStl(BinaryStl("solid x", {{0, 0, 0, 0, 0, 0, 0, 0, 0}}, 0, 1), mesh, false));
    // The corners are all zero, so there is no byte of 0x80 or more. The length 84 + 50 = 134
    // alone shows that the file is binary.
    EXPECT_EQ(mesh.GetNumberOfTriangles(), 1);
    // Here the corners hold 1.0f, whose bytes are 00 00 80 3F, so a high byte follows the header.
    ASSERT_TRUE(LoadStl(BinaryStl("solid x", {kFacetA}, 0, 1), mesh, false));
    EXPECT_EQ(mesh.GetNumberOfTriangles(), 1);
}

TEST(StlFile, AsciiSolidsAreReadWholeWithCrLf)
{
    std::string text = "SOLID a\r\n";
    for (int solid = 0; solid < 2; ++solid) {
        // The first solid's opening line is already in the text, in capitals, which must be
        // accepted as well.
        if (solid == 1)
            text += "solid b\r\n";
        text += "  facet normal 0 0 1\r\n    outer loop\r\n      vertex 0 0 " + std::to_string(solid) +
                "\r\n      vertex 1 0 0\r\n      vertex 0 1 0\r\n    endloop\r\n  endfacet\r\nendsolid\r\n";
    }
    TriangleMesh mesh;
    ASSERT_TRUE(LoadStl(text, mesh, true));
    // One triangle from each solid shows that reading goes on after the first "endsolid".
    EXPECT_EQ(mesh.GetNumberOfTriangles(), 2);
    // Six corners, of which (1, 0, 0) and (0, 1, 0) occur in both solids; the two corners with z 0
    // and 1 differ, which leaves four.
    EXPECT_EQ(mesh.GetNumberOfVertices(), 4);
}

TEST(StlFile, MergingAndCounts)
{
    TriangleMesh mesh;
    ASSERT_TRUE(LoadStl(BinaryStl("", {kFacetA, kFacetB}, 0, 2), mesh, false));
    EXPECT_EQ(mesh.GetNumberOfVertices(), 6);
    ASSERT_TRUE(LoadStl(BinaryStl("", {kFacetA, kFacetB}, 0, 2), mesh, true));
    EXPECT_EQ(mesh.GetNumberOfVertices(), 4);
    // New positions are numbered as they are first met: the second facet finds its first and last
    // corner as 1 and 2 and adds only (1, 1, 0) as 3.
    EXPECT_EQ(Triangles(mesh), (std::vector<std::array<int, 3>>{{0, 1, 2}, {1, 3, 2}}));
}

// A wavy open sheet of n x n quads as STL facets, with a second, separate sheet above it.
std::vector<std::vector<float>> WavySheets(int n)
{
    std::vector<std::vector<float>> facets;
    // A corner shared by several quads is worked out from the same whole numbers each time, so its
    // floats have equal bits and merging finds it again.
    auto at = [](int x, int y, float lift) {
        return std::array<float, 3>{0.1f * float(x), 0.1f * float(y),
                                    lift + 0.05f * std::sin(0.7f * float(x)) * std::cos(0.9f * float(y))};
    };
    // Each sheet has n x n quads of two facets, split along the diagonal from a to c. That makes 4
    // * n * n facets and, after merging, 2 * (n + 1) * (n + 1) vertices.
    for (float lift : {0.0f, 2.0f})
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const auto a = at(x, y, lift), b = at(x + 1, y, lift), c = at(x + 1, y + 1, lift),
                           d = at(x, y + 1, lift);
                facets.push_back({a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]});
                facets.push_back({a[0], a[1], a[2], c[0], c[1], c[2], d[0], d[1], d[2]});
            }
    return facets;
}

// The same vertices and triangles with every piece of derived data built at once, as loads used to leave it.
void BuiltAtOnce(const TriangleMesh& from, TriangleMesh& to)
{
    // The positions are already merged, so they are added without merging; this keeps the vertex
    // numbers equal to those of the source.
    for (int v = 0; v < from.GetNumberOfVertices(); ++v)
        to.AddVertex(Position(from, v), false);
    for (const std::array<int, 3>& t : Triangles(from))
        to.AddTriangle(t[0], t[1], t[2], true);
    to.PerformWork(TriangleMesh::kAllWork, nullptr);
}

std::vector<Vector3D<float>> Normals(TriangleMesh& mesh)
{
    // Sized before the loop, since each normal is written straight into its place.
    std::vector<Vector3D<float>> out(size_t(mesh.GetNumberOfVertices()));
    for (int v = 0; v < mesh.GetNumberOfVertices(); ++v)
        mesh.GetVertexNormal(v, out[size_t(v)]);
    return out;
}

bool SameBits(const std::vector<Vector3D<float>>& a, const std::vector<Vector3D<float>>& b)
{
    // Compares bits and not values, so that 0 differs from -0 and a difference in the last bit
    // counts. The sizes are compared first, as memcmp reads the same length from both.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Vector3D<float>)) == 0;
}

TEST(StlFile, LoadedMeshBuildsItsIndexesOnFirstUseWithTheSameAnswers)
{
    TriangleMesh loaded, reference;
    ASSERT_TRUE(LoadStl(BinaryStl("", WavySheets(12), 0, 2 * 2 * 12 * 12), loaded, true));
    // A flag that is set stands for work still to be done: right after the load the display work
    // is finished, while the octree and the components wait for their first use.
    EXPECT_EQ(loaded.GetFlags() & TriangleMesh::kDisplayWork, 0u) << "box and normals are ready to draw";
    EXPECT_NE(loaded.GetFlags() & TriangleMesh::kOctree, 0u);
    EXPECT_NE(loaded.GetFlags() & TriangleMesh::kComponents, 0u);
    BuiltAtOnce(loaded, reference);
    EXPECT_TRUE(SameBits(Normals(loaded), Normals(reference)));

    // Two threads ask at once; the first query builds the octree under the mesh's lock.
    const Ray3D<float> ray(Point3D<float>(0.53f, 0.61f, 5), Vector3D<float>(0, 0, -1));
    int hits[2] = {-1, -1};
    Point3D<float> points[2];
    // Each thread writes only its own hit and point, so the mesh is the one thing they share.
    std::thread other([&] { loaded.Pick(ray, hits[1], points[1], 0); });
    loaded.Pick(ray, hits[0], points[0], 0);
    // The join comes before the first ASSERT after the start: returning with a thread still
    // joinable would end the program, and the other thread's results may not be read earlier.
    other.join();
    int expected = -1;
    Point3D<float> point;
    ASSERT_TRUE(reference.Pick(ray, expected, point, 0));
    EXPECT_EQ(hits[0], expected);
    EXPECT_EQ(hits[1], expected);
    EXPECT_EQ(points[0], point);

    std::vector<std::vector<int>> components, expectedComponents;
    loaded.GetComponents(components);
    reference.GetComponents(expectedComponents);
    EXPECT_EQ(components, expectedComponents);
    // The two sheets are 2 apart in z and share no vertex, so there is one component for each.
    EXPECT_EQ(components.size(), 2u);
    std::vector<int> around, expectedAround;
    // Takes the first vertex, two further ones and the last, which is 2 * 13 * 13 - 1 = 337.
    for (int v : {0, 7, 100, loaded.GetNumberOfVertices() - 1}) {
        loaded.GetVertexTriangles(v, around);
        reference.GetVertexTriangles(v, expectedAround);
        EXPECT_EQ(around, expectedAround) << v;
    }
    // Asked a second time, because the components and vertex lists have been built since the first
    // comparison.
    EXPECT_TRUE(SameBits(Normals(loaded), Normals(reference))) << "building the lists keeps the normals";
}

// A large file's corners are merged by a few threads at once, a small one's one after another: either way the mesh
// is the one that one AddVertex per corner makes, and a pick right after the load finds the triangle and point that
// a pick on that mesh finds.
TEST(StlFile, MergedLoadIsTheMeshOfOneCornerAtATime)
{
    const Ray3D<float> ray(Point3D<float>(0.53f, 0.61f, 5), Vector3D<float>(0, 0, -1));
    // Compares bits, so the merged load may not even round differently from one corner at a time.
    auto same = [](const Point3D<float>& a, const Point3D<float>& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    // 12 gives 576 facets with 1728 corners, 110 gives 48400 facets with 145200 corners, one on
    // each side of the choice between the two ways of merging.
    for (const int n : {12, 110}) {
        const std::vector<std::vector<float>> facets = WavySheets(n);
        TriangleMesh loaded, reference;
        ASSERT_TRUE(LoadStl(BinaryStl("", facets, 0, uint32_t(facets.size())), loaded, true));
        // Set before the first vertex is added, with the number of facets.
        reference.SetWantedBuckets(int32_t(facets.size()));
        for (const std::vector<float>& f : facets) {
            int32_t corner[3];
            for (int k = 0; k < 3; ++k)
                corner[k] = reference.AddVertex(f[size_t(3 * k)], f[size_t(3 * k + 1)], f[size_t(3 * k + 2)], true);
            reference.AddTriangle(corner[0], corner[1], corner[2], true);
        }
        // Every inner corner is shared, so 12 leaves 2 * 13 * 13 = 338 vertices and 110 leaves 2 *
        // 111 * 111 = 24642.
        EXPECT_EQ(loaded.GetNumberOfVertices(), (n + 1) * (n + 1) * 2) << n;
        EXPECT_EQ(Triangles(loaded), Triangles(reference)) << n;
        bool samePositions = loaded.GetNumberOfVertices() == reference.GetNumberOfVertices();
        // Runs only if the counts agree, so no index goes past the end of the reference, and it
        // stops at the first difference.
        for (int v = 0; samePositions && v < loaded.GetNumberOfVertices(); ++v)
            samePositions = same(Position(loaded, v), Position(reference, v));
        EXPECT_TRUE(samePositions) << n;
        int hit = -1, expected = -1;
        Point3D<float> point, expectedPoint;
        ASSERT_TRUE(loaded.Pick(ray, hit, point, 1)) << n;
        ASSERT_TRUE(reference.Pick(ray, expected, expectedPoint, 1)) << n;
        EXPECT_EQ(hit, expected) << n;
        EXPECT_TRUE(same(point, expectedPoint)) << n;
        // The merge table goes on as the reference's: a corner of the file is met, a new position is added.
        const std::vector<float>& last = facets.back();
        // Values 6 to 8 are the last facet's third corner. It is in the table already, so both
        // meshes must answer its existing number; the position after it is new and must get the
        // same next number.
        EXPECT_EQ(loaded.AddVertex(last[6], last[7], last[8], true), reference.AddVertex(last[6], last[7], last[8], true));
        EXPECT_EQ(loaded.AddVertex(-1, -1, -1, true), reference.AddVertex(-1, -1, -1, true));
    }
}

TEST(StlFile, EditsOfALoadedMeshMarkSingleVerticesAsBefore)
{
    // A normal set by hand stays while another vertex moves and a vertex is added, as in a mesh whose lists
    // were built with it.
    TriangleMesh loaded, reference;
    ASSERT_TRUE(LoadStl(BinaryStl("", WavySheets(6), 0, 2 * 2 * 6 * 6), loaded, true));
    // The reference is made before any edit, so both meshes start from equal data and differ only
    // in when the derived data was built.
    BuiltAtOnce(loaded, reference);
    for (TriangleMesh* mesh : {&loaded, &reference}) {
        mesh->SetVertexNormal(3, Vector3D<float>(0, 1, 0));
        // Vertex 3 is at grid point (0, 1) and vertex 20 at (6, 2) of the lower sheet. They share
        // no triangle, so moving one gives no reason to work out the other's normal again.
        mesh->SetVertexPosition(20, Point3D<float>(0.3f, 0.3f, 0.4f));
        mesh->AddVertex(9, 9, 9, false);
    }
    EXPECT_TRUE(SameBits(Normals(loaded), Normals(reference)));
    Vector3D<float> kept;
    loaded.GetVertexNormal(3, kept);
    // Comparing the two meshes would not notice if both had lost the normal set by hand, so it is
    // checked by itself.
    EXPECT_EQ(kept, Vector3D<float>(0, 1, 0));
}

TEST(StlFile, ShortAndHostileFilesFailWithWhatWasRead)
{
    TriangleMesh mesh;
    // Four bytes are shorter than the word "solid" and than a binary header, so neither form can
    // be read.
    EXPECT_FALSE(LoadStl("soli", mesh, false));
    EXPECT_EQ(mesh.GetNumberOfVertices(), 0);
    // Three facets promised, two there; then a count no file of this size can hold.
    EXPECT_FALSE(LoadStl(BinaryStl("", {kFacetA, kFacetB}, 0, 3), mesh, false));
    // The load fails, but the two facets that were there stay in the mesh.
    EXPECT_EQ(mesh.GetNumberOfTriangles(), 2);
    // A count near the top of uint32_t would need far more than the 184 bytes there are. The
    // reader must take what is present and may not trust the count.
    EXPECT_FALSE(LoadStl(BinaryStl("", {kFacetA, kFacetB}, 0, 0xFFFFFFFFu), mesh, false));
    EXPECT_EQ(mesh.GetNumberOfTriangles(), 2);
    // An ASCII solid cut short before its first facet is complete holds nothing to show.
    EXPECT_FALSE(LoadStl("solid\tx\nfacet normal 0 0 1 outer loop vertex 0 0 0 vertex 1", mesh, false));
    // The mesh held two triangles from the load before, so zero also shows that the old content
    // was cleared.
    EXPECT_EQ(mesh.GetNumberOfTriangles(), 0);
}

TEST(StlFile, AFileThatIsRefusedSaysWhy)
{
    // The fifth case starts with "solid " and its length does not fit its count; the 0x80 byte in
    // 1.0f makes it binary. Its count is above the int32_t maximum 2147483647 and must still be
    // printed as the positive 4000000000.
    const struct {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"soli", "shorter than the 84-byte header and facet count"},
        {BinaryStl("", {}, 0, 0).substr(0, 60), "shorter than the 84-byte header and facet count"},
        {BinaryStl("", {}, 0, 0), "its header counts no facet"},
        {BinaryStl("", {kFacetA, kFacetB}, 0, 3), "it ends after 2 of the 3 facets its header counts"},
        {BinaryStl("solid x", {kFacetA}, 0, 4000000000u), "it ends after 1 of the 4000000000 facets"},
        {"solid cut\n  facet normal 0 0 1\n", "it starts with \"solid \" but holds no complete facet"},
        {"solid empty\nendsolid empty\n", "it starts with \"solid \" but holds no complete facet"},
    };
    LumivaneTest::TempFolder folder;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.reason);
        folder.Write("refused.stl", test.bytes);
        TriangleMesh mesh;
        StlFile reader;
        // The path wrapper is used here because the failure belongs to the reader object; the
        // static Load has no place to keep it.
        ASSERT_FALSE(reader.LoadFromFile(FilePath(folder.File("refused.stl")), mesh, false, nullptr, nullptr));
        ExpectRefusal(reader.GetLoadFailure(), folder.File("refused.stl"), test.reason);
    }
    StlFile reader;
    TriangleMesh mesh;
    EXPECT_FALSE(reader.LoadFromFile(FilePath(folder.File("none.stl")), mesh, false, nullptr, nullptr));
    // A file that is not there gets another reason than one whose content is refused.
    EXPECT_NE(reader.GetLoadFailure().GetMessages().find("could not be opened"), std::string::npos);
    folder.Write("good.stl", BinaryStl("", {kFacetA}, 0, 1));
    ASSERT_TRUE(reader.LoadFromFile(FilePath(folder.File("good.stl")), mesh, false, nullptr, nullptr));
    // The same reader has just failed, so an empty text shows that the new load cleared the old
    // reason.
    EXPECT_TRUE(reader.GetLoadFailure().GetMessages().empty()) << "a load that succeeds leaves no reason behind";
}

// ---- PLY ----

TEST(PlyFile, WritesTheHeaderAndRecordsExactly)
{
    TriangleMesh mesh;
    OneTriangle(mesh, {1, 2, 3}, {4, 5, 6}, {7, 8, 9});
    // 0.999 * 255 is 254.745, which must be stored as 254: the channel is cut off and not rounded.
    mesh.SetColor(ColorRgba<float>(0.999f, 1.0f, 0.0f, 1.0f));
    MemoryFile file;
    ASSERT_TRUE(file.OpenForReadWrite("out"));
    file.SetByteOrder(IFile::kLittleEndian);
    ASSERT_TRUE(PlyFile::WriteData(file, mesh, true, nullptr));
    const std::string header = "ply\r\nformat binary_little_endian 1.0\r\nelement vertex 3\r\n"
                               "property float x\r\nproperty float y\r\nproperty float z\r\n"
                               "property uchar red\r\nproperty uchar green\r\nproperty uchar blue\r\n"
                               "element face 1\r\nproperty list uchar int vertex_indices\r\nend_header\r\n";
    const std::string bytes = Content(file);
    // A vertex is three floats and three colour bytes, 15 in all; the face is one count byte and
    // three indices of four bytes, 13 in all.
    ASSERT_EQ(bytes.size(), header.size() + 3 * 15 + 13);
    EXPECT_EQ(bytes.substr(0, header.size()), header);
    // Skips the first vertex record and takes the second, the one at (4, 5, 6).
    const std::string vertex = bytes.substr(header.size() + 15, 15);
    float xyz[3];
    std::memcpy(xyz, vertex.data(), 12);
    EXPECT_EQ(xyz[0], 4.0f);
    EXPECT_EQ(xyz[2], 6.0f);
    EXPECT_EQ(uint8_t(vertex[12]), 254);
    EXPECT_EQ(uint8_t(vertex[13]), 255);
    EXPECT_EQ(uint8_t(vertex[14]), 0);
    // The face starts after three vertex records of 15 bytes.
    const std::string face = bytes.substr(header.size() + 45);
    int32_t indices[3];
    // The indices begin one byte in, behind the count, so they are copied out rather than read in
    // place.
    std::memcpy(indices, face.data() + 1, 12);
    EXPECT_EQ(face[0], 3);
    EXPECT_EQ(indices[2], 2);

    ASSERT_TRUE(file.Rewind());
    TriangleMesh read;
    bool colours = false;
    ASSERT_TRUE(PlyFile::ReadData(file, read, true, nullptr, &colours));
    EXPECT_TRUE(colours);
    EXPECT_EQ(Triangles(read), Triangles(mesh));
    EXPECT_FLOAT_EQ(VertexColour(read, 1).red, 254.0f / 255.0f);
    EXPECT_FLOAT_EQ(Position(read, 2).y, 8.0f);
}

TEST(PlyFile, BigEndianFilesAreWrittenAndRead)
{
    TriangleMesh mesh;
    OneTriangle(mesh, {1, 2, 3}, {4, 5, 6}, {7, 8, 9});
    MemoryFile file;
    ASSERT_TRUE(file.OpenForReadWrite("out"));
    // The writer takes both the format line and the order of the numbers from the file's byte
    // order.
    file.SetByteOrder(IFile::kBigEndian);
    ASSERT_TRUE(PlyFile::WriteData(file, mesh, false, nullptr));
    EXPECT_NE(Content(file).find("format binary_big_endian 1.0\r\n"), std::string::npos);
    ASSERT_TRUE(file.Rewind());
    // Set wrongly on purpose: the reader has to follow the header's format line and not the order
    // the file happens to have.
    file.SetByteOrder(IFile::kLittleEndian);
    TriangleMesh read;
    ASSERT_TRUE(PlyFile::ReadData(file, read, false, nullptr, nullptr));
    EXPECT_FLOAT_EQ(Position(read, 1).y, 5.0f);
    EXPECT_EQ(Triangles(read), Triangles(mesh));
}

namespace {

// A vertex element "red x y z green blue" with a confidence between z and green, in either encoding.
std::string ShuffledPly(bool binary)
{
    // The vertex record is one byte of red, three coordinates, the confidence, and then green and
    // blue: 19 bytes with the floats starting at an odd offset. A reader that assumes the usual
    // order or aligned floats would fail on it.
    std::string bytes = std::string("ply\nformat ") + (binary ? "binary_little_endian" : "ascii") +
                        " 1.0\ncomment made by hand\nelement vertex 4\nproperty uchar red\nproperty float x\n"
                        "property float y\nproperty float z\nproperty float confidence\nproperty uchar green\n"
                        "property uchar blue\nelement face 2\nproperty list uchar int vertex_indices\nend_header\n";
    const float xyz[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int v = 0; v < 4; ++v) {
        if (binary) {
            bytes += char(10 * v);
            Append(bytes, xyz[v], 12);
            // No mesh value belongs to the confidence, so the reader must step over its four bytes
            // to find green.
            AppendFloat(bytes, 0.5f);
            bytes += char(100);
            bytes += char(200);
        } else {
            char line[100];
            std::snprintf(line, sizeof(line), "%d %g %g %g 0.5 100 200\n", 10 * v, xyz[v][0], xyz[v][1], xyz[v][2]);
            bytes += line;
        }
    }
    if (binary) {
        // A quad and a triangle, so that the length of a face record changes from one to the next.
        const int32_t quad[4] = {0, 1, 2, 3}, triangle[3] = {3, 2, 1};
        bytes += char(4);
        Append(bytes, quad, 16);
        bytes += char(3);
        Append(bytes, triangle, 12);
    } else {
        bytes += "4 0 1 2 3\n3 3 2 1\n";
    }
    return bytes;
}

}  // namespace

TEST(PlyFile, PropertiesInAnyOrderInBothEncodings)
{
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary);
        TriangleMesh mesh;
        bool colours = false;
        ASSERT_TRUE(LoadPly(ShuffledPly(binary), mesh, &colours));
        EXPECT_TRUE(colours);
        ASSERT_EQ(mesh.GetNumberOfVertices(), 4);
        EXPECT_FLOAT_EQ(Position(mesh, 2).x, 1.0f);
        EXPECT_FLOAT_EQ(Position(mesh, 2).y, 1.0f);
        EXPECT_FLOAT_EQ(VertexColour(mesh, 3).red, 30.0f / 255.0f);
        EXPECT_FLOAT_EQ(VertexColour(mesh, 3).green, 100.0f / 255.0f);
        EXPECT_FLOAT_EQ(VertexColour(mesh, 3).blue, 200.0f / 255.0f);
        // The quad becomes two triangles that both start at its first corner, {0, 1, 2} and {0, 2,
        // 3}; the triangle keeps its winding 3, 2, 1.
        EXPECT_EQ(Triangles(mesh), (std::vector<std::array<int, 3>>{{0, 1, 2}, {0, 2, 3}, {3, 2, 1}}));
    }
}

TEST(PlyFile, DeclaredTypesAreRead)
{
    // Double coordinates, 16-bit colours, a uint count and uint indices, an extra face property, big-endian.
    std::string bytes = "ply\r\nformat binary_big_endian 1.0\r\nelement vertex 3\r\nproperty double x\r\n"
                        "property double y\r\nproperty double z\r\nproperty ushort red\r\nproperty ushort green\r\n"
                        "property ushort blue\r\nelement face 1\r\nproperty uchar flags\r\n"
                        "property list uint uint vertex_index\r\nend_header\r\n";
    // Appends the bytes from last to first, which turns the machine's little-endian numbers into
    // big-endian ones.
    auto big = [&](const void* data, size_t n) {
        for (size_t i = n; i-- > 0;)
            bytes += static_cast<const char*>(data)[i];
    };
    for (int v = 0; v < 3; ++v) {
        const double xyz[3] = {0.25 * v, 1e10, -2.0};
        for (double d : xyz)
            big(&d, 8);
        const uint16_t rgb[3] = {65535, 0, 32768};
        for (uint16_t c : rgb)
            big(&c, 2);
    }
    // The flags byte comes before the index list in the face record and has to be skipped, or the
    // count would be read one byte too early.
    bytes += char(7);
    // The count is declared as uint like the indices, so all four numbers can go through the same
    // loop: count 3, then corners 2, 1 and 0.
    const uint32_t face[4] = {3, 2, 1, 0};
    for (uint32_t i : face)
        big(&i, 4);
    TriangleMesh mesh;
    bool colours = false;
    ASSERT_TRUE(LoadPly(bytes, mesh, &colours));
    EXPECT_TRUE(colours);
    EXPECT_FLOAT_EQ(Position(mesh, 2).x, 0.5f);
    EXPECT_FLOAT_EQ(Position(mesh, 2).y, 1e10f);
    EXPECT_FLOAT_EQ(Position(mesh, 2).z, -2.0f);
    EXPECT_FLOAT_EQ(VertexColour(mesh, 0).red, 1.0f);
    // 16-bit channels are divided by 65535: 32768 gives about 0.500008, hence a margin instead of
    // an exact comparison.
    EXPECT_NEAR(VertexColour(mesh, 0).blue, 0.5f, 1e-4);
    EXPECT_EQ(Triangles(mesh), (std::vector<std::array<int, 3>>{{2, 1, 0}}));
}

TEST(PlyFile, HeaderRules)
{
    const std::string body = "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
                             "element face 1\nproperty list uchar int vertex_indices\nend_header\n"
                             "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
    struct Case {
        std::string text;
        bool ok;
        // The triangles read, when the case checks them.
        int triangles = -1;
    };
    // Keywords may be in capitals and lines may end in blanks, but the format line takes a single
    // blank between its words and the version 1.0 only. The "vertex" element must come first.
    const Case cases[] = {
        {"ply\nformat ascii 1.0\n" + body, true, 1},
        {"PLY\r\nFORMAT ASCII 1.0\r\nobj_info x\r\n" + body, true},
        {"ply\nformat ascii  1.0\n" + body, false},
        // Blanks at the ends of header lines, as some writers leave them.
        {"ply \nformat ascii 1.0 \n" + std::regex_replace(body, std::regex("\n"), " \t\n"), true, 1},
        // Comments may stand between any header lines.
        {"ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\ncomment a\nproperty float y\nproperty float z\n"
         "obj_info b\nelement face 1\ncomment c\nproperty list uchar int vertex_indices\nend_header\n"
         "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n",
         true, 1},
        {"ply\nformat ascii 1.1\n" + body, false},
        {"ply\nformat binary 1.0\n" + body, false},
        {"plyx\nformat ascii 1.0\n" + body, false},
        {"ply\nformat ascii 1.0\nelement face 1\n" + body, false},
        {"ply\nformat ascii 1.0\nelement vertex 3\ncomment here\nproperty float x\nelement face 0\nend_header\n",
         false},
        // Vertices alone are a point cloud; elements after them that are not faces are not read.
        {"ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nend_header\n0\n", true, 0},
        {"ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nelement edge 0\nend_header\n0\n", true, 0},
        {"ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nelement face\nend_header\n0\n", false},
        {"ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nelement face 0\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        TriangleMesh mesh;
        // The mesh starts with a triangle whose first vertex has x = 5, a value that no case
        // contains, so a refused file that had touched the mesh would be seen.
        OneTriangle(mesh, {5, 5, 5}, {1, 0, 0}, {0, 1, 0});
        EXPECT_EQ(LoadPly(c.text, mesh), c.ok);
        if (!c.ok) {
            EXPECT_FLOAT_EQ(Position(mesh, 0).x, 5.0f);
        }
        if (c.triangles >= 0) {
            EXPECT_EQ(mesh.GetNumberOfTriangles(), c.triangles);
        }
    }
}

TEST(PlyFile, ColoursNeedAllThreeChannelsAndBadFacesAreLeftOut)
{
    const std::string text = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                             "property float z\nproperty uchar red\nproperty uchar green\nelement face 4\n"
                             "property list uchar int vertex_indices\nend_header\n"
                             "0 0 0 255 255\n1 0 0 255 255\n0 1 0 255 255\n3 0 1\n3 0 1 7\n5 0 1 2 1 0\n3 2 1 0\n";
    TriangleMesh mesh;
    // Starts as true, so the load must clear it: red and green without blue are no colour.
    bool colours = true;
    // With three vertices the faces go as follows: "3 0 1" lacks a corner and "3 0 1 7" points
    // outside, so both are dropped; the five corners 0, 1, 2, 1, 0 make three triangles from the
    // first corner; "3 2 1 0" stays whole.
    ASSERT_TRUE(LoadPly(text, mesh, &colours));
    EXPECT_FALSE(colours);
    EXPECT_FLOAT_EQ(VertexColour(mesh, 0).red, 0.75f);
    // The short face takes nothing from the next line, the face with index 7 is dropped, the pentagon is fanned.
    EXPECT_EQ(Triangles(mesh), (std::vector<std::array<int, 3>>{{0, 1, 2}, {0, 2, 1}, {0, 1, 0}, {2, 1, 0}}));
}

TEST(PlyFile, HostileCountsFailBeforeAllocating)
{
    const std::string header = "ply\nformat binary_little_endian 1.0\nelement vertex 2000000000\nproperty float x\n"
                               "property float y\nproperty float z\nelement face 2000000000\n"
                               "property list uchar int vertex_indices\nend_header\n";
    TriangleMesh mesh;
    // Two billion vertices of 12 bytes need 24 billion bytes and only 100 follow the header. The
    // counts must be held against the file's length before memory is asked for.
    EXPECT_FALSE(LoadPly(header + std::string(100, '\0'), mesh));
    EXPECT_FALSE(LoadPly("ply\nformat ascii 1.0\nelement vertex -1\nproperty float x\nelement face 0\nend_header\n",
                         mesh));
    // A file shorter than its counts: what was read stays, and no unset triangle reaches the caller.
    std::string cut = "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                      "property float z\nelement face 2\nproperty list uchar int vertex_indices\nend_header\n";
    // Three vertices of three floats, all zero.
    cut += std::string(36, '\0');
    const int32_t face[3] = {0, 1, 2};
    cut += char(3);
    Append(cut, face, 12);
    // The second face ends right after its count byte, without any index.
    cut += char(3);
    EXPECT_FALSE(LoadPly(cut, mesh));
    // Only the first face is left: the second one, whose indices are missing, may not appear as a
    // triangle with values that nobody set.
    EXPECT_EQ(Triangles(mesh), (std::vector<std::array<int, 3>>{{0, 1, 2}}));
}

// ---- OBJ ----

TEST(ObjFile, WritesFixedPointLinesWithCrLf)
{
    TriangleMesh mesh;
    mesh.AddVertex(0, 0, 0, false);
    mesh.AddVertex(1.5f, -0.25f, 2, false);
    mesh.AddVertex(0, 1, 0, false);
    mesh.AddTriangle(0, 1, 2, true);
    MemoryFile file;
    ASSERT_TRUE(file.OpenForReadWrite("out"));
    ASSERT_TRUE(ObjFile::Save(file, mesh, nullptr));
    // Seven decimals for each coordinate, and face indices that count from 1 where the mesh counts
    // from 0.
    EXPECT_EQ(Content(file), "g default\r\nv 0.0000000 0.0000000 0.0000000\r\nv 1.5000000 -0.2500000 2.0000000\r\n"
                             "v 0.0000000 1.0000000 0.0000000\r\nf 1 2 3\r\n");
    ASSERT_TRUE(file.Rewind());
    TriangleMesh read;
    bool colours = true;
    ASSERT_TRUE(ObjFile::Load(file, read, nullptr, &colours));
    EXPECT_FALSE(colours);
    EXPECT_EQ(Triangles(read), Triangles(mesh));
    EXPECT_FLOAT_EQ(Position(read, 1).y, -0.25f);
}

TEST(ObjFile, FacesInEveryForm)
{
    const std::string text = "# made by hand\r\nmtllib x.mtl\r\nv 0 0 0\r\nv 1 0 0\r\nv 1 1 0\r\nV 0 1 0\r\n"
                             "vt 0 0\r\nvn 0 0 1\r\nusemtl m\r\ns off\r\n"
                             "f 1/1/1 2/2/2 3/3/3 4/4/4\r\nF -4//1 -3//1 -1//1\r\nf 1 2 3 4 1\r\nf 1 2 9\r\nf 0 1 2\r\n"
                             "f 1 2\r\nf\r\nv 2 2 2\r\n";
    TriangleMesh mesh;
    // The vertex line after the faces makes the fifth vertex; material, texture and normal lines
    // must be passed over without ending the load.
    ASSERT_TRUE(LoadObj(text, mesh));
    EXPECT_EQ(mesh.GetNumberOfVertices(), 5);
    // With four vertices read, -4, -3 and -1 mean 0, 1 and 3. The five corners 1 2 3 4 1 give
    // three triangles, the last being {0, 3, 0}. Index 9, index 0, two corners and no corner at
    // all give nothing.
    EXPECT_EQ(Triangles(mesh), (std::vector<std::array<int, 3>>{
                                   {0, 1, 2}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}, {0, 2, 3}, {0, 3, 0}}));
}

TEST(ObjFile, VertexColoursAndShortLines)
{
    TriangleMesh mesh;
    bool colours = false;
    // 510 and -5 lie outside the byte scale and are held to 1 and 0. Missing coordinates are read
    // as 0, so even a bare "v" adds a vertex, which keeps the numbers of the vertices after it
    // right.
    ASSERT_TRUE(LoadObj("#\nv 1 2 3 510 -5 128\nv\nv 4 5\nv 1 2 3 1\n", mesh, &colours));
    EXPECT_TRUE(colours);
    ASSERT_EQ(mesh.GetNumberOfVertices(), 4);
    EXPECT_FLOAT_EQ(VertexColour(mesh, 0).red, 1.0f);
    EXPECT_FLOAT_EQ(VertexColour(mesh, 0).green, 0.0f);
    EXPECT_FLOAT_EQ(VertexColour(mesh, 0).blue, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(Position(mesh, 1).x, 0.0f);
    EXPECT_FLOAT_EQ(Position(mesh, 2).y, 5.0f);
    EXPECT_FLOAT_EQ(Position(mesh, 2).z, 0.0f);
    // A fourth number alone is a weight, not a colour.
    EXPECT_FLOAT_EQ(Position(mesh, 3).z, 3.0f);

    // The flag is still true from the load before, so this load must reset it.
    ASSERT_TRUE(LoadObj("v 1 2 3\nv 4 5 6\n", mesh, &colours));
    EXPECT_FALSE(colours);
    EXPECT_FLOAT_EQ(VertexColour(mesh, 1).blue, 0.75f);
}

TEST(ObjFile, ARefusedFileSaysWhyAndFacesLeftOutAreCounted)
{
    LumivaneTest::TempFolder folder;
    const struct {
        std::string text;
        const char* reason;
    } refused[] = {
        {"", "it holds no \"v\" line with a vertex"},
        {"# only faces\nvt 0 0\nf 1 2 3\n", "it holds no \"v\" line with a vertex"},
    };
    // The whole message is compared here and not only its parts, including the full stop and the
    // two line ends that close it.
    for (const auto& test : refused) {
        SCOPED_TRACE(test.text);
        folder.Write("refused.obj", test.text);
        TriangleMesh mesh;
        ObjFile reader;
        ASSERT_FALSE(reader.LoadFromFile(FilePath(folder.File("refused.obj")), mesh, nullptr, nullptr));
        EXPECT_EQ(reader.GetLoadFailure().GetMessages(),
                  "The surface file " + folder.File("refused.obj") + " could not be loaded: " + test.reason +
                      ".\r\n\r\n");
    }
    ObjFile reader;
    TriangleMesh mesh;
    EXPECT_FALSE(reader.LoadFromFile(FilePath(folder.File("none.obj")), mesh, nullptr, nullptr));
    EXPECT_NE(reader.GetLoadFailure().GetMessages().find("could not be opened"), std::string::npos);

    // Two faces of five point past the vertices (one forward, one back past the first): the rest loads.
    folder.Write("partial.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 2 4\nf -1 -2 -4\nf 3 2 1\nv 1 1 0\n"
                                "f 2 4 3\n");
    // Only three vertices exist when "f 1 2 4" is read, so it is out although a fourth follows
    // later; -4 then points one before the first. "f 2 4 3" comes after the fourth vertex and is
    // good.
    ASSERT_TRUE(reader.LoadFromFile(FilePath(folder.File("partial.obj")), mesh, nullptr, nullptr));
    EXPECT_EQ(mesh.GetNumberOfTriangles(), 3);
    // Leaving faces out is not a failure: the load answers true, the reason stays empty and the
    // count goes into the notice.
    EXPECT_TRUE(reader.GetLoadFailure().GetMessages().empty());
    EXPECT_EQ(reader.GetLoadNotice().GetMessages(),
              "The surface file " + folder.File("partial.obj") +
                  " was loaded without 2 of its 5 faces: their vertex indices point outside the vertices read "
                  "before them.\r\n\r\n");
    folder.Write("whole.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    ASSERT_TRUE(reader.LoadFromFile(FilePath(folder.File("whole.obj")), mesh, nullptr, nullptr));
    // The reader still had the notice of the file before, so the new load must have cleared it.
    EXPECT_TRUE(reader.GetLoadNotice().GetMessages().empty()) << "a whole file leaves no notice behind";
}

// Writers of OBJ colours differ in scale: most write floats from 0 to 1 (MeshLab, Open3D), some whole bytes.
TEST(ObjFile, VertexColoursAreReadOnTheScaleTheyAreWrittenIn)
{
    // "1 0 0" must be full red and not 1 / 255. "1.5 -0.5 0.5" is still on the unit scale, with
    // the values outside it held to 1 and 0, while "255 128 0" is on the byte scale.
    const struct {
        const char* channels;
        float red, green, blue;
    } cases[] = {
        {"1.000000 0.500000 0.000000", 1.0f, 0.5f, 0.0f},
        {"0.2 0.4 0.8", 0.2f, 0.4f, 0.8f},
        {"1 0 0", 1.0f, 0.0f, 0.0f},
        {"1 0.5 0", 1.0f, 0.5f, 0.0f},
        {"255 128 0", 1.0f, 128.0f / 255.0f, 0.0f},
        {"2.5e-1 1 0", 0.25f, 1.0f, 0.0f},
        {"1.5 -0.5 0.5", 1.0f, 0.0f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channels);
        TriangleMesh mesh;
        bool colours = false;
        // The other two vertices are black, which is the same on both scales, so the channels of
        // the first vertex alone show which one the load took.
        ASSERT_TRUE(LoadObj(std::string("v 0 0 0 ") + c.channels + "\nv 1 0 0 0 0 0\nv 0 1 0 0 0 0\nf 1 2 3\n", mesh,
                            &colours));
        EXPECT_TRUE(colours);
        EXPECT_NEAR(VertexColour(mesh, 0).red, c.red, 1e-6);
        EXPECT_NEAR(VertexColour(mesh, 0).green, c.green, 1e-6);
        EXPECT_NEAR(VertexColour(mesh, 0).blue, c.blue, 1e-6);
    }
}

// Float channels are on 0 to 1, byte channels on 0 to 255, in both encodings.
TEST(PlyFile, FloatColoursAreOnTheUnitScaleByteColoursOnTwoHundredFiftyFive)
{
    const std::string head = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                             "property float z\n";
    const std::string tail = "element face 1\nproperty list uchar int vertex_indices\nend_header\n";
    TriangleMesh floats;
    bool colours = false;
    // The face list comes after the colour properties, so the header is put together from a head,
    // the channels under test and a tail.
    ASSERT_TRUE(LoadPly(head + "property float red\nproperty float green\nproperty float blue\n" + tail +
                            "0 0 0 1 0.5 0\n1 0 0 0 0 1\n0 1 0 0.25 0.25 0.25\n3 0 1 2\n",
                        floats, &colours));
    EXPECT_TRUE(colours);
    EXPECT_FLOAT_EQ(VertexColour(floats, 0).red, 1.0f);
    EXPECT_FLOAT_EQ(VertexColour(floats, 0).green, 0.5f);
    EXPECT_FLOAT_EQ(VertexColour(floats, 2).blue, 0.25f);

    std::string binary = "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\n"
                         "property float y\nproperty float z\nproperty float red\nproperty float green\n"
                         "property float blue\n" + tail;
    for (int v = 0; v < 3; ++v) {
        // Six floats of four bytes, so a record has 24 bytes and the colours need no conversion
        // from bytes.
        const float values[6] = {float(v), 0.0f, 0.0f, 0.75f, 0.0f, 1.0f};
        binary.append(reinterpret_cast<const char*>(values), sizeof(values));
    }
    binary += char(3);
    const int32_t face[3] = {0, 1, 2};
    binary.append(reinterpret_cast<const char*>(face), sizeof(face));
    TriangleMesh packed;
    ASSERT_TRUE(LoadPly(binary, packed, &colours));
    EXPECT_TRUE(colours);
    EXPECT_FLOAT_EQ(VertexColour(packed, 1).red, 0.75f);
    EXPECT_FLOAT_EQ(VertexColour(packed, 1).blue, 1.0f);

    TriangleMesh bytes;
    ASSERT_TRUE(LoadPly(head + "property uchar red\nproperty uchar green\nproperty uchar blue\n" + tail +
                            "0 0 0 255 51 0\n1 0 0 0 0 0\n0 1 0 0 0 0\n3 0 1 2\n",
                        bytes, &colours));
    EXPECT_FLOAT_EQ(VertexColour(bytes, 0).red, 1.0f);
    // 51 / 255 = 0.2, whereas the float 0.5 above was taken as it stands.
    EXPECT_FLOAT_EQ(VertexColour(bytes, 0).green, 0.2f);
}

// ---- Cross-checks with VTK's readers and writers (python3-vtk9) ----

namespace {

bool HasVtk()
{
    // Asks for the PLY module; the tests that compare with VTK are skipped when it cannot be
    // found.
    return LumivaneTest::HasPythonModule("vtkmodules.vtkIOPLY");
}

std::string RunPython(const LumivaneTest::TempFolder& folder, const std::string& script)
{
    return LumivaneTest::RunPythonScript(folder, script);
}

}  // namespace

TEST(MeshFilesPeer, VtkReadsOurFilesWithTheSameCounts)
{
    if (!HasVtk())
        GTEST_SKIP() << "python3-vtk9 is not installed";
    LumivaneTest::TempFolder folder;
    TriangleMesh mesh;
    // Six columns and five rows make 30 vertices. The largest values are x = 5, y = 4 * 0.5 = 2
    // and z = 20 * 0.1 = 2, which are the bounds VTK has to report.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            mesh.AddVertex(float(x), float(y) * 0.5f, float(x * y) * 0.1f, false);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            // Vertices lie row by row with six to a row, so a + 1 is the neighbour in x, a + 6 the
            // one in y and a + 7 the one across. 20 cells with two triangles each make 40.
            const int a = y * 6 + x;
            mesh.AddTriangle(a, a + 1, a + 7, true);
            mesh.AddTriangle(a, a + 7, a + 6, true);
        }
    mesh.SetColor(ColorRgba<float>(0.2f, 0.4f, 0.6f, 1));
    ASSERT_TRUE(StlFile().SaveToFile(FilePath(folder.File("ours.stl")), mesh, nullptr));
    ASSERT_TRUE(PlyFile().SaveToFile(FilePath(folder.File("ours.ply")), mesh, nullptr));
    ASSERT_TRUE(ObjFile().SaveToFile(FilePath(folder.File("ours.obj")), mesh, nullptr));
    // The script opens the files by name only, so it has to run with the temporary folder as its
    // working directory.
    const std::string out = RunPython(folder, R"(
from vtkmodules.vtkIOGeometry import vtkSTLReader, vtkOBJReader
from vtkmodules.vtkIOPLY import vtkPLYReader
for name, reader in (('ours.stl', vtkSTLReader()), ('ours.ply', vtkPLYReader()), ('ours.obj', vtkOBJReader())):
    reader.SetFileName(name)
    reader.Update()
    data = reader.GetOutput()
    b = data.GetBounds()
    print(name, data.GetNumberOfPoints(), data.GetNumberOfCells(), '%g %g %g %g %g %g' % b)
)");
    // STL stores 120 separate corners; the 30 points show that equal corners were written with
    // equal coordinates, so VTK could merge them.
    EXPECT_EQ(out, "ours.stl 30 40 0 5 0 2 0 2\nours.ply 30 40 0 5 0 2 0 2\nours.obj 30 40 0 5 0 2 0 2\n");
}

TEST(MeshFilesPeer, OurReadersReadVtksFilesAlike)
{
    if (!HasVtk())
        GTEST_SKIP() << "python3-vtk9 is not installed";
    LumivaneTest::TempFolder folder;
    const std::string out = RunPython(folder, R"(
from vtkmodules.vtkFiltersSources import vtkSphereSource
from vtkmodules.vtkIOGeometry import vtkSTLWriter, vtkOBJWriter
from vtkmodules.vtkIOPLY import vtkPLYWriter
sphere = vtkSphereSource()
sphere.SetThetaResolution(24)
sphere.SetPhiResolution(13)
sphere.SetCenter(1, 2, 3)
sphere.Update()
data = sphere.GetOutput()
for name, ascii in (('binary.stl', False), ('ascii.stl', True)):
    w = vtkSTLWriter()
    w.SetInputData(data)
    w.SetFileName(name)
    w.SetFileTypeToASCII() if ascii else w.SetFileTypeToBinary()
    w.Write()
for name, kind in (('le.ply', 0), ('be.ply', 1), ('ascii.ply', 2)):
    w = vtkPLYWriter()
    w.SetInputData(data)
    w.SetFileName(name)
    if kind == 2:
        w.SetFileTypeToASCII()
    else:
        w.SetFileTypeToBinary()
        w.SetDataByteOrderToBigEndian() if kind == 1 else w.SetDataByteOrderToLittleEndian()
    w.Write()
w = vtkOBJWriter()
w.SetInputData(data)
w.SetFileName('sphere.obj')
w.Write()
b = data.GetBounds()
print(data.GetNumberOfPoints(), data.GetNumberOfCells(), '%.4f %.4f %.4f %.4f %.4f %.4f' % b)
)");
    // Two poles and 11 rings of 24 points make 266 points; 48 triangles at the poles and 10 bands
    // of 48 make 528. The length 7 is that of these two numbers with their blank.
    ASSERT_EQ(out.substr(0, 7), "266 528") << out;
    auto bounds = [](TriangleMesh& mesh) {
        Box3D<float> box;
        mesh.GetBoundingBox(box);
        char text[120];
        // The order, minimum and maximum for each axis, and the four decimals are those of the
        // script's print, so the two texts can be compared directly.
        std::snprintf(text, sizeof(text), "%.4f %.4f %.4f %.4f %.4f %.4f", box.GetMinX(), box.GetMaxX(), box.GetMinY(),
                      box.GetMaxY(), box.GetMinZ(), box.GetMaxZ());
        return std::string(text);
    };
    // Drops the eight characters "266 528 " at the front and the line end at the back: size - 8 -
    // 1 characters remain.
    const std::string expected = out.substr(8, out.size() - 9);
    for (const char* name : {"binary.stl", "ascii.stl"}) {
        TriangleMesh mesh;
        // Loaded with merging, as the 528 facets hold 1584 corners and only the merged mesh has
        // the 266 points of the sphere.
        ASSERT_TRUE(StlFile().LoadFromFile(FilePath(folder.File(name)), mesh, true, nullptr, nullptr)) << name;
        EXPECT_EQ(mesh.GetNumberOfTriangles(), 528) << name;
        EXPECT_EQ(mesh.GetNumberOfVertices(), 266) << name;
        EXPECT_EQ(bounds(mesh), expected) << name;
    }
    for (const char* name : {"le.ply", "be.ply", "ascii.ply"}) {
        TriangleMesh mesh;
        ASSERT_TRUE(PlyFile().LoadFromFile(FilePath(folder.File(name)), mesh, nullptr, nullptr)) << name;
        // Builds all derived data before the box is asked for.
        mesh.PerformWork(TriangleMesh::kAllWork, nullptr);
        EXPECT_EQ(mesh.GetNumberOfTriangles(), 528) << name;
        EXPECT_EQ(mesh.GetNumberOfVertices(), 266) << name;
        EXPECT_EQ(bounds(mesh), expected) << name;
    }
    TriangleMesh mesh;
    ASSERT_TRUE(ObjFile().LoadFromFile(FilePath(folder.File("sphere.obj")), mesh, nullptr, nullptr));
    EXPECT_EQ(mesh.GetNumberOfTriangles(), 528);
    EXPECT_EQ(mesh.GetNumberOfVertices(), 266);
    EXPECT_EQ(bounds(mesh), expected);
}

namespace {

// One mesh in PLY's three encodings: the vertex properties declared (the first three are x, y and z, every value a
// float), the face list's count and index types, the vertex values and the polygons.
struct PlyMesh {
    // Every vertex must have as many values as there are names here, as the header is made from
    // the names and the records from the values.
    std::vector<std::string> properties;
    // Only the header uses these names. Binary writes one byte for the count and four for an index
    // whatever they say, so the types named must have those sizes.
    std::string countType;
    std::string indexType;
    std::vector<std::vector<float>> vertices;
    std::vector<std::vector<int>> faces;
    // Ends the header lines in both encodings and the records of the text form; the binary records
    // follow each other without it.
    const char* lineEnd = "\n";

    std::string Header(const char* format) const
    {
        std::string header = std::string("ply") + lineEnd + "format " + format + " 1.0" + lineEnd +
                             "comment one mesh, two encodings" + lineEnd + "element vertex " +
                             std::to_string(vertices.size()) + lineEnd;
        for (const std::string& name : properties)
            header += "property float32 " + name + lineEnd;
        header += "element face " + std::to_string(faces.size()) + lineEnd + "property list " + countType + " " +
                  indexType + " vertex_indices" + lineEnd + "end_header" + lineEnd;
        return header;
    }
    std::string Ascii() const
    {
        std::string bytes = Header("ascii");
        char value[32];
        for (const std::vector<float>& vertex : vertices) {
            for (size_t k = 0; k < vertex.size(); ++k) {
                // "%g" prints six significant digits, which is enough for the coordinates used
                // here, such as 100.25, so the text form loses nothing against the binary one.
                std::snprintf(value, sizeof(value), k == 0 ? "%g" : " %g", vertex[k]);
                bytes += value;
            }
            bytes += lineEnd;
        }
        for (const std::vector<int>& face : faces) {
            bytes += std::to_string(face.size());
            for (int index : face)
                bytes += " " + std::to_string(index);
            bytes += lineEnd;
        }
        return bytes;
    }
    // Little-endian, as this machine's order; the count is one byte, the indices four.
    std::string Binary() const
    {
        std::string bytes = Header("binary_little_endian");
        for (const std::vector<float>& vertex : vertices)
            for (float value : vertex)
                AppendFloat(bytes, value);
        for (const std::vector<int>& face : faces) {
            // One byte holds the count, so a face may have up to 255 corners.
            bytes += static_cast<char>(face.size());
            for (int index : face) {
                // The copy fixes the size at four bytes. For indices that are not negative the
                // bits are the same whether the header says int or uint.
                const int32_t stored = index;
                Append(bytes, &stored, 4);
            }
        }
        return bytes;
    }
};

const std::vector<std::vector<float>> kCubeCorners = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                                      {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// Seen from outside, the corners of each side run counter-clockwise: 0, 3, 2, 1 of the bottom has
// its normal along -z.
const std::vector<std::vector<int>> kCubeQuads = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                  {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};

// The cube again with normals and texture coordinates on every vertex and each side split into two triangles.
PlyMesh CubeWithNormalsAndTextureCoordinates()
{
    // Declares eight properties, type names other than those of the plain cube and CR LF line
    // ends, so one more mesh covers several differences at once.
    PlyMesh mesh{{"x", "y", "z", "nx", "ny", "nz", "s", "t"}, "uchar", "uint", {}, {}, "\r\n"};
    // Each axis is changed in another way, so that exchanged coordinates would show: corner 6 at
    // (1, 1, 1) becomes (0.5, 2.5, 101.25).
    for (const std::vector<float>& corner : kCubeCorners)
        mesh.vertices.push_back({corner[0] - 0.5f, corner[1] * 2.5f, corner[2] + 100.25f, 0.57735f, -0.57735f,
                                 0.57735f, corner[0], corner[1]});
    for (const std::vector<int>& quad : kCubeQuads) {
        // Split from the first corner, just as the reader splits a quad, so both meshes have 12
        // triangles.
        mesh.faces.push_back({quad[0], quad[1], quad[2]});
        mesh.faces.push_back({quad[0], quad[2], quad[3]});
    }
    return mesh;
}

}  // namespace

TEST(PlyFile, AsciiAndBinaryOfOneMeshLoadToTheSameVerticesAndTriangles)
{
    const PlyMesh meshes[] = {
        {{"x", "y", "z"}, "uint8", "int32", kCubeCorners, kCubeQuads},
        CubeWithNormalsAndTextureCoordinates(),
    };
    LumivaneTest::TempFolder folder;
    for (const PlyMesh& source : meshes) {
        SCOPED_TRACE(source.properties.size());
        folder.Write("ascii.ply", source.Ascii());
        folder.Write("binary.ply", source.Binary());
        TriangleMesh ascii, binary;
        PlyFile reader;
        ASSERT_TRUE(reader.LoadFromFile(FilePath(folder.File("ascii.ply")), ascii, nullptr, nullptr))
            << reader.GetLoadFailure().GetMessages();
        ASSERT_TRUE(reader.LoadFromFile(FilePath(folder.File("binary.ply")), binary, nullptr, nullptr))
            << reader.GetLoadFailure().GetMessages();
        ASSERT_EQ(ascii.GetNumberOfVertices(), 8);
        ASSERT_EQ(binary.GetNumberOfVertices(), 8);
        // Both loads are held against the source values and not just against each other, as an
        // error common to both would otherwise pass.
        for (int v = 0; v < 8; ++v) {
            const std::vector<float>& expected = source.vertices[static_cast<size_t>(v)];
            for (const TriangleMesh* mesh : {&ascii, &binary}) {
                EXPECT_FLOAT_EQ(Position(*mesh, v).x, expected[0]) << v;
                EXPECT_FLOAT_EQ(Position(*mesh, v).y, expected[1]) << v;
                EXPECT_FLOAT_EQ(Position(*mesh, v).z, expected[2]) << v;
            }
        }
        // Six quads give two triangles each, and the second mesh holds 12 triangles from the
        // start.
        EXPECT_EQ(Triangles(ascii).size(), 12u);
        EXPECT_EQ(Triangles(ascii), Triangles(binary));
    }
}

TEST(PlyFile, AFileThatIsRefusedSaysWhy)
{
    // A small header that is accepted when "ply" and a good format line come before it, so in the
    // cases that use it the lines put in front are the cause of the refusal.
    const std::string body = "element vertex 1\nproperty float x\nelement face 0\nend_header\n0\n";
    // Counts above 2147483647 are reported as they were written, not wrapped to a negative int. In
    // the last case three vertices need 12 bytes and only two follow.
    const struct {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"solid cube\n", "first line is not \"ply\""},
        {"ply\nformat ascii 2.0\n" + body, "second line is not \"format ascii 1.0\""},
        {"ply\nformat ascii 1.0\nelement face 1\n" + body, "first element is not \"element vertex\""},
        {"ply\nformat binary_little_endian 1.0\nelement vertex 4000000000\nproperty float x\nelement face 0\n"
         "end_header\n",
         "its vertex count 4000000000 is more than the 2147483647 that a mesh can hold"},
        {"ply\nformat ascii 1.0\nelement vertex -2\nproperty float x\nelement face 0\nend_header\n",
         "its vertex count -2 is negative"},
        {"ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nelement face 3000000000\nend_header\n0\n",
         "its face count 3000000000 is more than"},
        {"ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nelement edge 1\nproperty int vertex1\n"
         "element face 0\nend_header\n0\n0\n",
         "its faces follow an element that is not read"},
        {"ply\nformat ascii 1.0\nelement vertex 1\nelement face 0\nend_header\n0\n",
         "its \"element vertex\" line is not followed by a \"property\" line"},
        {"ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nelement face many\nend_header\n0\n",
         "its \"element face\" line has no count"},
        {"ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nelement face 0\n", "no \"end_header\""},
        {"ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\nelement face 0\nend_header\n"
         "\x01\x02",
         "ends before all the vertices and faces"},
    };
    LumivaneTest::TempFolder folder;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.reason);
        folder.Write("refused.ply", test.bytes);
        TriangleMesh mesh;
        PlyFile reader;
        ASSERT_FALSE(reader.LoadFromFile(FilePath(folder.File("refused.ply")), mesh, nullptr, nullptr));
        ExpectRefusal(reader.GetLoadFailure(), folder.File("refused.ply"), test.reason);
    }
    PlyFile reader;
    TriangleMesh mesh;
    EXPECT_FALSE(reader.LoadFromFile(FilePath(folder.File("none.ply")), mesh, nullptr, nullptr));
    EXPECT_NE(reader.GetLoadFailure().GetMessages().find("could not be opened"), std::string::npos);
    // The cube is a file known to load, and the reader has just failed; both texts must therefore
    // have been cleared by the new load.
    folder.Write("good.ply", PlyMesh{{"x", "y", "z"}, "uint8", "int32", kCubeCorners, kCubeQuads}.Ascii());
    ASSERT_TRUE(reader.LoadFromFile(FilePath(folder.File("good.ply")), mesh, nullptr, nullptr));
    EXPECT_TRUE(reader.GetLoadFailure().GetMessages().empty()) << "a load that succeeds leaves no reason behind";
    EXPECT_TRUE(reader.GetLoadNotice().GetMessages().empty()) << "a whole file leaves no notice behind";
}

// Faces that point past the vertices (or below them) are left out and counted, as OBJ counts them; a quad with
// one bad corner loses one of its two triangles and counts once.
TEST(PlyFile, FacesOutsideTheVerticesAreLeftOutAndCounted)
{
    const std::string header = "property float x\nproperty float y\nproperty float z\nelement face 4\n"
                               "property list uchar int vertex_indices\nend_header\n";
    LumivaneTest::TempFolder folder;
    folder.Write("partial.ply", "ply\nformat ascii 1.0\nelement vertex 4\n" + header +
                                    "0 0 0\n1 0 0\n0 1 0\n1 1 0\n3 0 1 2\n3 0 1 9\n3 -1 2 3\n4 0 1 3 7\n");
    TriangleMesh mesh;
    PlyFile reader;
    // "3 0 1 9" and "3 -1 2 3" are lost altogether. Of "4 0 1 3 7" the triangle {0, 1, 3} stays
    // and {0, 3, 7} goes, so with "3 0 1 2" two triangles remain while three faces are counted.
    ASSERT_TRUE(reader.LoadFromFile(FilePath(folder.File("partial.ply")), mesh, nullptr, nullptr));
    EXPECT_EQ(mesh.GetNumberOfTriangles(), 2);
    EXPECT_EQ(reader.GetLoadNotice().GetMessages(),
              "The surface file " + folder.File("partial.ply") +
                  " was loaded without 3 of its 4 faces: their vertex indices point outside the vertices.\r\n\r\n");
}

// "mtllib" files beside the OBJ give the diffuse colours ("Kd") that "usemtl" puts on the faces after it; the
// vertices' own colours stand over them, and a material that is not found leaves its faces grey.
TEST(ObjFile, MaterialColoursFromTheMtlFileColourTheirFaces)
{
    LumivaneTest::TempFolder folder;
    // The "Ka" line stands before "Kd" with another red, so a reader that took the wrong line
    // would give 0.2 instead of 0.9.
    folder.Write("paint.mtl", "# two colours\nnewmtl red\nKa 0.2 0 0\nKd 0.9 0.1 0.1\nnewmtl blue\nKd 0 0 1\n");
    // 255 is on the byte scale, so the material must come out as green 1.
    folder.Write("more.mtl", "newmtl green\nKd 0 255 0\n");
    // Nine vertices for three faces without a common corner, so that the colour of one face cannot
    // reach the vertices of another.
    const std::string vertices = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 5 0 0\nv 6 0 0\nv 5 1 0\nv 9 9 9\nv 9 8 9\nv 8 9 9\n";
    const struct {
        const char* name;
        std::string text;
        bool coloured;
        std::vector<std::array<float, 3>> colours;  // of vertices 0, 3 and 6
    } cases[] = {
        {"two materials", "mtllib paint.mtl\n" + vertices + "usemtl red\nf 1 2 3\nusemtl blue\nf 4 5 6\nusemtl nothing\nf 7 8 9\n",
         true, {{0.9f, 0.1f, 0.1f}, {0, 0, 1}, {0.75f, 0.75f, 0.75f}}},
        {"two libraries", "mtllib paint.mtl more.mtl\n" + vertices + "usemtl green\nf 1 2 3\n", true,
         {{0, 1, 0}, {0.75f, 0.75f, 0.75f}, {0.75f, 0.75f, 0.75f}}},
        {"missing library", "mtllib gone.mtl\n" + vertices + "usemtl red\nf 1 2 3\n", false,
         {{0.75f, 0.75f, 0.75f}, {0.75f, 0.75f, 0.75f}, {0.75f, 0.75f, 0.75f}}},
        {"vertex colours win", "mtllib paint.mtl\nv 0 0 0 0 1 1\nv 1 0 0 0 1 1\nv 0 1 0 0 1 1\nusemtl red\nf 1 2 3\n",
         true, {{0, 1, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("model.obj", c.text);
        ObjFile reader;
        TriangleMesh mesh;
        // Starts as the opposite of what is expected, so the load has to write it in every case.
        bool colours = !c.coloured;
        ASSERT_TRUE(reader.LoadFromFile(FilePath(folder.File("model.obj")), mesh, nullptr, &colours));
        EXPECT_EQ(colours, c.coloured);
        for (size_t k = 0; k < c.colours.size(); ++k) {
            // The faces use vertices 0 to 2, 3 to 5 and 6 to 8, so 3 * k is the first corner of
            // face k. The last case has a single face and lists one colour only.
            const ColorRgba<float> got = VertexColour(mesh, int(3 * k));
            EXPECT_FLOAT_EQ(got.red, c.colours[k][0]) << "vertex " << 3 * k;
            EXPECT_FLOAT_EQ(got.green, c.colours[k][1]) << "vertex " << 3 * k;
            EXPECT_FLOAT_EQ(got.blue, c.colours[k][2]) << "vertex " << 3 * k;
        }
    }
}

// ---- Vertices that are not finite points ----

namespace {

// What a reader made of a file: its triangles and vertices, whether every vertex left is a finite point, and what
// the user is told.
struct NonFiniteLoad {
    // The counts start at zero and are added to, as one VRML file can hold several meshes. finite
    // starts as true and turns false at the first bad vertex.
    bool loaded = false;
    int triangles = 0;
    int vertices = 0;
    bool finite = true;
    std::string notice;
};

void TakeMesh(TriangleMesh& mesh, NonFiniteLoad& out)
{
    // Adds instead of assigning, so that it can be called once for each shape of a file.
    out.triangles += mesh.GetNumberOfTriangles();
    out.vertices += mesh.GetNumberOfVertices();
    for (int v = 0; v < mesh.GetNumberOfVertices(); ++v)
        out.finite = out.finite && mesh.IsFiniteVertex(v);
}

// Reader is named by the caller and Read is deduced from the lambda, which hides that the three
// LoadFromFile methods take different arguments.
template <typename Reader, typename Read>
NonFiniteLoad LoadNonFinite(Read read)
{
    Reader reader;
    TriangleMesh mesh;
    NonFiniteLoad out;
    out.loaded = read(reader, mesh);
    TakeMesh(mesh, out);
    // Taken from the same reader after the load; the text is copied, as the reader ends with this
    // function.
    out.notice = reader.GetLoadNotice().GetMessages();
    return out;
}

NonFiniteLoad LoadNonFiniteFile(const FilePath& path)
{
    // The extension picks the reader and must be in small letters with its dot; any other one goes
    // to the VRML reader.
    const std::string extension = path.GetExtension();
    if (extension == ".obj")
        return LoadNonFinite<ObjFile>([&](ObjFile& r, TriangleMesh& m) { return r.LoadFromFile(path, m, nullptr, nullptr); });
    if (extension == ".ply")
        return LoadNonFinite<PlyFile>([&](PlyFile& r, TriangleMesh& m) { return r.LoadFromFile(path, m, nullptr, nullptr); });
    // Merges equal corners: the vertex counts expected for the STL cases depend on it.
    if (extension == ".stl")
        return LoadNonFinite<StlFile>(
            [&](StlFile& r, TriangleMesh& m) { return r.LoadFromFile(path, m, true, nullptr, nullptr); });
    VRMLFile reader;
    VRMLFile::PlacedMeshes shapes;
    NonFiniteLoad out;
    out.loaded = reader.LoadFromFile(path, shapes, nullptr);
    // A VRML load gives a list of placed meshes, so their numbers are summed to compare with the
    // one mesh of the other formats.
    for (VRMLFile::PlacedMesh& placed : shapes)
        TakeMesh(*placed.mesh, out);
    out.notice = reader.GetLoadNotice().GetMessages();
    return out;
}

}  // namespace

// A face on a vertex that is a NaN or an infinity is left out, and so is the vertex, whatever the format; the user
// is told how many faces were left out, beside those whose indices point outside the vertices.
TEST(MeshFilesNonFinite, FacesOnAVertexThatIsNotAFinitePointAreLeftOutAndCounted)
{
    const float nan = std::nanf("");
    const std::string plyHeader = "ply\nformat ascii 1.0\nelement vertex 5\nproperty float x\nproperty float y\n"
                                  "property float z\nelement face 4\nproperty list uchar int vertex_indices\n"
                                  "end_header\n";
    const std::string asciiFacet = "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex %s\n"
                                   "endloop\nendfacet\n";
    // Puts the third corner into the text of a facet whose first two corners are fixed, so each
    // facet differs in one point only.
    const auto facet = [&](const char* third) { return FormatToString(asciiFacet.c_str(), third); };
    const std::string wrlHead = "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet {\ncoord Coordinate { point [ "
                                "0 0 0, 1 0 0, 0 1 0, 1 1 0, ";
    // In both.obj "f 4 2 3 1" starts at the infinite vertex, so both of its triangles go, but it
    // counts as one face. In outside.wrl all five points are finite, so they stay although one is
    // in no triangle. Files without faces count points instead.
    const struct {
        const char* name;
        std::string bytes;
        int triangles, vertices;
        std::string reason;
    } cases[] = {
        {"nan.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nv nan nan nan\nf 1 2 3\nf 2 4 3\nf 1 2 5\n", 2, 4,
         "1 of its 3 faces: each has a corner whose coordinates are not finite numbers"},
        {"both.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv inf 0 0\nf 1 2 3\nf 1 2 4\nf 1 2 9\nf 4 2 3 1\n", 1, 3,
         "3 of its 4 faces: the vertex indices of 1 point outside the vertices read before them, and 2 have a "
         "corner whose coordinates are not finite numbers"},
        {"nan.ply", plyHeader + "0 0 0\n1 0 0\n0 1 0\n1 1 0\nnan 0 0\n3 0 1 2\n3 1 3 2\n4 0 1 4 2\n3 0 1 8\n", 2, 4,
         "2 of its 4 faces: the vertex indices of 1 point outside the vertices, and 1 have a corner whose "
         "coordinates are not finite numbers"},
        {"nan.stl", "solid s\n" + facet("0 1 0") + facet("nan 1 0") + facet("0 1 -inf") + "endsolid s\n", 1, 3,
         "2 of its 3 faces: each has a corner whose coordinates are not finite numbers"},
        {"binary.stl", BinaryStl("", {kFacetA, {0, 0, 0, 1, 0, 0, nan, nan, nan}, kFacetB}, 0, 3), 2, 4,
         "1 of its 3 faces: each has a corner whose coordinates are not finite numbers"},
        {"nan.wrl", wrlHead + "nan nan nan ] }\ncoordIndex [ 0 1 2 -1 1 3 2 -1 0 1 4 -1 ] } }\n", 2, 4,
         "1 of its 3 faces: each has a corner whose coordinates are not finite numbers"},
        {"outside.wrl", wrlHead + "2 2 0 ] }\ncoordIndex [ 0 1 2 -1 1 3 2 -1 0 1 9 -1 ] } }\n", 2, 5,
         "1 of its 3 faces: their vertex indices point outside the points of their shape"},
        // Point clouds count the points they leave out.
        {"cloud.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
                      "end_header\n0 0 0\nnan 1 1\n2 2 2\n",
         0, 2, "1 of its 3 points: their coordinates are not finite numbers"},
        {"cloud.obj", "v 0 0 0\nv 1 -inf 0\nv 2 2 2\nv 3 3 nan\n", 0, 2,
         "2 of its 4 points: their coordinates are not finite numbers"},
    };
    LumivaneTest::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write(c.name, c.bytes);
        const NonFiniteLoad load = LoadNonFiniteFile(FilePath(folder.File(c.name)));
        // Points that are not finite do not make a load fail; the rest is kept.
        ASSERT_TRUE(load.loaded);
        EXPECT_EQ(load.triangles, c.triangles);
        EXPECT_EQ(load.vertices, c.vertices);
        // The counts alone would not show that the right vertices were removed.
        EXPECT_TRUE(load.finite);
        EXPECT_EQ(load.notice, "The surface file " + folder.File(c.name) + " was loaded without " + c.reason +
                                   ".\r\n\r\n");
    }
}

// What is written back after such a load holds only finite points: the vertex is gone, not just its faces.
TEST(MeshFilesNonFinite, AnExportAfterTheLoadHoldsNoNanVertex)
{
    LumivaneTest::TempFolder folder;
    // The bad vertex is the second, in the middle of the list, so the vertices after it move down
    // by one: the face "1 3 4" must become {0, 1, 2}.
    folder.Write("nan.obj", "v 0 0 0\nv nan nan nan\nv 1 0 0\nv 0 1 0\nf 1 3 4\nf 1 2 3\n");
    TriangleMesh mesh;
    ObjFile reader;
    ASSERT_TRUE(reader.LoadFromFile(FilePath(folder.File("nan.obj")), mesh, nullptr, nullptr));
    ASSERT_TRUE(PlyFile().SaveToFile(FilePath(folder.File("out.ply")), mesh, nullptr));
    TriangleMesh back;
    ASSERT_TRUE(PlyFile().LoadFromFile(FilePath(folder.File("out.ply")), back, nullptr, nullptr));
    EXPECT_EQ(back.GetNumberOfVertices(), 3);
    EXPECT_EQ(Triangles(back), (std::vector<std::array<int, 3>>{{0, 1, 2}}));
    // Vertex 1 is now the former third one, with x = 1; an index that had not been moved along
    // would show another position.
    EXPECT_FLOAT_EQ(Position(back, 1).x, 1.0f);
}

// Files other programs write that the header rules once refused: blanks at the ends of header lines, and vertices
// without a face element (a point cloud). VTK reads them with the same points.
TEST(MeshFilesPeer, PointCloudsAndHeaderLinesWithTrailingBlanksReadAsVtkReadsThem)
{
    if (!HasVtk())
        GTEST_SKIP() << "python3-vtk9 is not installed";
    LumivaneTest::TempFolder folder;
    std::string cloud = "ply\nformat binary_little_endian 1.0\ncomment cloud\nelement vertex 4\nproperty float x\n"
                        "property float y\nproperty float z\nend_header\n";
    // Four points of three floats. Their bounds are -4 to 7, 0 to 8 and -9 to 6, and each axis has
    // its own range, so exchanged axes would be seen.
    const float points[] = {0, 0, 0, 1, 2, 3, -4, 5.5f, 6, 7, 8, -9};
    Append(cloud, points, sizeof(points));
    folder.Write("cloud.ply", cloud);
    // The second file has the same four points in text with a blank or tab after each header line,
    // and two faces.
    folder.Write("blanks.ply", "ply \nformat ascii 1.0 \nelement vertex 4 \nproperty float x \nproperty float y\t\n"
                               "property float z \nelement face 2 \nproperty list uchar int vertex_indices \n"
                               "end_header \n0 0 0\n1 2 3\n-4 5.5 6\n7 8 -9\n3 0 1 2\n3 0 2 3\n");
    const std::string out = RunPython(folder, R"(
from vtkmodules.vtkIOPLY import vtkPLYReader
for name in ('cloud.ply', 'blanks.ply'):
    reader = vtkPLYReader()
    reader.SetFileName(name)
    reader.Update()
    data = reader.GetOutput()
    print(name, data.GetNumberOfPoints(), data.GetNumberOfPolys(), '%g %g %g %g %g %g' % data.GetBounds())
)");
    std::string ours;
    for (const char* name : {"cloud.ply", "blanks.ply"}) {
        TriangleMesh mesh;
        PlyFile reader;
        ASSERT_TRUE(reader.LoadFromFile(FilePath(folder.File(name)), mesh, nullptr, nullptr)) << name;
        Box3D<float> box;
        mesh.GetBoundingBox(box);
        // Builds each line in the layout of the script's print: name, points, polygons and the six
        // bounds.
        ours += FormatToString("%s %d %d %g %g %g %g %g %g\n", name, mesh.GetNumberOfVertices(),
                               mesh.GetNumberOfTriangles(), double(box.GetMinX()), double(box.GetMaxX()),
                               double(box.GetMinY()), double(box.GetMaxY()), double(box.GetMinZ()),
                               double(box.GetMaxZ()));
    }
    EXPECT_EQ(ours, out);
    // The fixed text is checked as well as VTK's answer, so the test also notices if both readers
    // agree on something else.
    EXPECT_EQ(ours, "cloud.ply 4 0 -4 7 0 8 -9 6\nblanks.ply 4 2 -4 7 0 8 -9 6\n");
}
