#include "ToolsGL/ObjFile.h"

#include "Tools/File.h"
#include "Tools/FileBuffering.h"
#include "Tools/NullProgressManager.h"
#include "ToolsGL/StlFile.h"
#include "Tools/StringUtilities.h"
#include "Tools/Templates.h"
#include "ToolsGL/TriangleMesh.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace Tessarin::Tools {

namespace {

const ColorRgba<float> kGrey(0.75f, 0.75f, 0.75f, 1.0f);

// Why a file is refused, as the user is told.
constexpr char kNoVertex[] = "it holds no \"v\" line with a vertex";

bool IsWholeNumber(const std::string& word)
{
    return word.find_first_of(".eE") == std::string::npos;
}

// The writers of vertex colours differ: most write floats from 0 to 1, some whole bytes to 255. Three whole
// numbers of which one is above 1 are bytes; anything else is on the 0 to 1 scale, so "1 0 0" is red either way.
ColorRgba<float> VertexColour(const std::string& red, const std::string& green, const std::string& blue)
{
    const double channels[3] = {LeadingNumber(red), LeadingNumber(green), LeadingNumber(blue)};
    const bool bytes = IsWholeNumber(red) && IsWholeNumber(green) && IsWholeNumber(blue) &&
                       (channels[0] > 1.0 || channels[1] > 1.0 || channels[2] > 1.0);
    const double scale = bytes ? 255.0 : 1.0;
    const auto channel = [scale](double value) { return Clamp(static_cast<float>(value / scale), 0.0f, 1.0f); };
    return ColorRgba<float>(channel(channels[0]), channel(channels[1]), channel(channels[2]), 1.0f);
}

// "v x y [z [red green blue]]": missing coordinates read as 0; a colour counts only when all three channels
// are there (a fourth number alone is the optional weight of the format).
void ReadVertex(const std::vector<std::string>& words, TriangleMesh& mesh, ColorRgba<float>& colour, bool& coloured)
{
    float xyz[3] = {0, 0, 0};
    for (size_t k = 0; k < 3 && k + 1 < words.size(); ++k)
        xyz[k] = static_cast<float>(LeadingNumber(words[k + 1]));
    if (words.size() >= 7) {
        coloured = true;
        colour = VertexColour(words[4], words[5], words[6]);
    }
    const int32_t v = mesh.AddVertex(xyz[0], xyz[1], xyz[2], false);
    if (v >= 0)
        mesh.SetVertexColor(v, colour);
}

// Entries are 1-based vertex indices (the leading integer of "7/3/2"); negative ones count back from the last
// vertex read. Faces of more than three entries are fanned from the first; a face with an index outside the
// vertices read, or on a vertex that is not a finite point, is dropped and counted.
void ReadFace(const std::vector<std::string>& words, TriangleMesh& mesh, std::vector<int32_t>& corners,
              SurfaceFaceCounts& counts, const ColorRgba<float>* material)
{
    if (words.size() < 4)
        return;
    ++counts.faces;
    corners.clear();
    const int64_t count = mesh.GetNumberOfVertices();
    for (size_t k = 1; k < words.size(); ++k) {
        const int64_t entry = LeadingInteger(words[k]);
        const int64_t index = entry < 0 ? count + entry : entry - 1;
        if (index < 0 || index >= count) {
            ++counts.outside;
            return;
        }
        corners.push_back(static_cast<int32_t>(index));
    }
    if (!std::all_of(corners.begin(), corners.end(), [&](int32_t v) { return mesh.IsFiniteVertex(v); })) {
        ++counts.nonFinite;
        return;
    }
    for (size_t k = 1; k + 1 < corners.size(); ++k)
        mesh.AddTriangle(corners[0], corners[k], corners[k + 1], true);
    // Colour is kept per vertex: a vertex that faces of two materials share takes the later face's.
    if (material != nullptr)
        for (int32_t corner : corners)
            mesh.SetVertexColor(corner, *material);
}

// The diffuse colours ("Kd") of the materials of a ".mtl" file by name; a file that cannot be read gives none.
void ReadMaterials(const FilePath& path, std::map<std::string, ColorRgba<float>>& materials)
{
    File file;
    if (!file.OpenForRead(path))
        return;
    InputBuffer input;
    if (!input.Open(file, "ObjFile::ReadMaterials"))
        return;
    ByteCursor cursor(input.Get());
    std::string line, name;
    std::vector<std::string> words;
    while (cursor.ReadLine(line)) {
        SplitWords(line, words);
        if (words.size() >= 2 && EqualsIgnoreCase(words[0], "newmtl"))
            name = words[1];
        else if (words.size() >= 4 && EqualsIgnoreCase(words[0], "Kd") && !name.empty())
            materials[name] = VertexColour(words[1], words[2], words[3]);
    }
}

// "mtllib" names material files beside the OBJ file; "usemtl" chooses the colour of the faces that follow.
struct ObjMaterials {
    Folder folder;
    bool readable = false;
    std::map<std::string, ColorRgba<float>> colours;
    const ColorRgba<float>* current = nullptr;

    void Library(const std::vector<std::string>& words)
    {
        if (!readable)
            return;
        for (size_t k = 1; k < words.size(); ++k) {
            FilePath path(folder, words[k]);
            ReadMaterials(path, colours);
        }
    }
    void Use(const std::vector<std::string>& words)
    {
        const auto found = words.size() >= 2 ? colours.find(words[1]) : colours.end();
        current = found == colours.end() ? nullptr : &found->second;
    }
};

}  // namespace

bool ObjFile::SkipBlanks(IFile& file)
{
    return StlFile::SkipBlanks(file);
}

namespace {

// Load's work: the reason the file is refused, empty when it was read.
// Materials are read from the folder only when the file came from a path; the vertices' own colours, when the
// file gives them, stand over the materials'.
std::string ReadObj(IFile& file, TriangleMesh& mesh, ProgressManager* progress, bool* hasColours, SurfaceFaceCounts& counts,
                    ObjMaterials& materials)
{
    bool localFlag = false;
    bool& coloured = hasColours != nullptr ? *hasColours : localFlag;
    coloured = false;
    InputBuffer input;
    const bool buffered = input.Open(file, "ObjFile::Load");
    mesh.FreeMemory();
    if (!buffered)
        return kSurfaceUnreadable;
    ByteCursor cursor(input.Get());
    ProgressManager& manager = progress != nullptr ? *progress : NullProgressManager::GetInstance();
    const int32_t total = static_cast<int32_t>(std::min<uint64_t>(cursor.BytesLeft() / 1000, INT32_MAX - 1));
    manager.Reset(total);
    manager.Increment();
    int32_t done = 0;
    ColorRgba<float> colour = kGrey;
    bool vertexColours = false;
    bool materialColours = false;
    std::string line;
    std::vector<std::string> words;
    std::vector<int32_t> corners;
    while (cursor.ReadLine(line)) {
        for (const int64_t reached = int64_t(cursor.Consumed() / 1000); done < reached && done < total; ++done)
            manager.Increment();
        SplitWords(line, words);
        if (words.empty())
            continue;
        if (EqualsIgnoreCase(words[0], "v")) {
            ReadVertex(words, mesh, colour, vertexColours);
        } else if (EqualsIgnoreCase(words[0], "f")) {
            const ColorRgba<float>* material = vertexColours ? nullptr : materials.current;
            ReadFace(words, mesh, corners, counts, material);
            materialColours = materialColours || material != nullptr;
        } else if (EqualsIgnoreCase(words[0], "mtllib")) {
            materials.Library(words);
        } else if (EqualsIgnoreCase(words[0], "usemtl")) {
            materials.Use(words);
        }
    }
    coloured = vertexColours || materialColours;
    for (; done < total; ++done)
        manager.Increment();
    const int32_t read = mesh.GetNumberOfVertices();
    mesh.RemoveNonFiniteVertices();
    if (counts.faces == 0) {
        counts.points = read;
        counts.nonFinitePoints = read - mesh.GetNumberOfVertices();
    }
    mesh.PerformWork(TriangleMesh::kDisplayWork, &NullProgressManager::GetInstance());
    if (cursor.Failed())
        return kSurfaceUnreadable;
    return mesh.GetNumberOfVertices() > 0 ? std::string() : kNoVertex;
}

}  // namespace

bool ObjFile::Load(IFile& file, TriangleMesh& mesh, ProgressManager* progress, bool* hasColours)
{
    SurfaceFaceCounts counts;
    ObjMaterials materials;
    return ReadObj(file, mesh, progress, hasColours, counts, materials).empty();
}

bool ObjFile::Save(IFile& file, TriangleMesh& mesh, ProgressManager* progress)
{
    OutputBuffer output;
    bool ok = output.Open(file, "ObjFile::Save");
    IFile& out = output.Get();
    ok = ok && out.WriteLine("g default", "object name", nullptr, true);
    const int32_t nv = mesh.GetNumberOfVertices();
    const int32_t nt = mesh.GetNumberOfTriangles();
    ProgressManager& manager = progress != nullptr ? *progress : NullProgressManager::GetInstance();
    manager.Reset(nv + nt);
    char text[160];
    for (int32_t v = 0; v < nv && ok; ++v) {
        Point3D<float> p;
        mesh.GetVertexPosition(v, p);
        std::snprintf(text, sizeof(text), "v %1.7f %1.7f %1.7f", double(p.x), double(p.y), double(p.z));
        ok = out.WriteLine(text, "vertex", nullptr, true);
        manager.Increment();
    }
    for (int32_t t = 0; t < nt && ok; ++t) {
        TriangleMesh::Triangle triangle;
        mesh.GetTriangle(t, triangle);
        std::snprintf(text, sizeof(text), "f %d %d %d", triangle[0] + 1, triangle[1] + 1, triangle[2] + 1);
        ok = out.WriteLine(text, "face", nullptr, true);
        manager.Increment();
    }
    ok = output.Finish(ok);
    manager.SetStatusText("Done.");
    return ok;
}

bool ObjFile::LoadFromFile(const FilePath& path, TriangleMesh& mesh, ProgressManager* progress, bool* hasColours)
{
    m_path = FilePath();
    m_notice = Type::Result();
    SurfaceFaceCounts counts;
    ObjMaterials materials;
    materials.folder = path.GetFolder();
    materials.readable = true;
    const bool ok = ReadSurfacePath("ObjFile", path, IFile::kLittleEndian, [&](IFile& file) {
        return ReadObj(file, mesh, progress, hasColours, counts, materials);
    }, m_failure);
    if (!ok)
        return false;
    m_path = path;
    m_notice = SurfaceFacesLeftOut("ObjFile", path, counts, "the vertices read before them");
    return true;
}

bool ObjFile::SaveToFile(const FilePath& path, TriangleMesh& mesh, ProgressManager* progress)
{
    return WritePath(path, IFile::kLittleEndian, [&](IFile& file) { return Save(file, mesh, progress); });
}

}  // namespace Tessarin::Tools
