/*
 * Writes the node tree as VRML text, each node printing itself and calling the writers of the
 * nodes it holds. Text goes out through Pieces, which remembers the first failure and then ignores
 * further calls, so a writer can chain its fields and return one result. Many fields are left out
 * when they equal a fixed default. The Save functions put the header line and comments before the
 * root Transform, with an OutputBuffer between the nodes and the file. SaveToFile adds the path
 * handling around them.
 */
#include "ToolsGL/VRMLFile.h"

#include "Tools/FileBuffering.h"
#include "Tools/NullProgressManager.h"
#include "Tools/StringUtilities.h"
#include "Tools/Tolerance.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace Tessarin::Tools {

namespace {

// A VRML 2.0 reader recognises the format by this text at the very start of the file, so nothing
// may be written before it.
constexpr const char* kHeader = "#VRML V2.0 utf8";

// The text pieces of a node: each is written with one blank after it, and once one fails nothing more is
// written.
class Pieces {
public:
    explicit Pieces(IFile& file) : m_file(file) {}

    // The format is argument 3 for the attribute because the hidden this pointer counts as the
    // first. The label goes to WriteWord beside the text and is not part of the formatted output.
    Pieces& Put(const std::string& label, const char* format, ...) __attribute__((format(printf, 3, 4)))
    {
        if (!m_ok)
            return *this;
        va_list values;
        va_start(values, format);
        const std::string text = FormatToStringV(format, values);
        va_end(values);
        m_ok = m_file.WriteWord(text, label);
        return *this;
    }
    // A false condition skips the piece without counting as a failure. The values are still
    // evaluated by the caller, so they must be valid even when nothing is written.
    Pieces& PutIf(bool condition, const std::string& label, const char* format, ...)
        __attribute__((format(printf, 4, 5)))
    {
        if (!m_ok || !condition)
            return *this;
        va_list values;
        va_start(values, format);
        const std::string text = FormatToStringV(format, values);
        va_end(values);
        m_ok = m_file.WriteWord(text, label);
        return *this;
    }
    // An inner writer.
    Pieces& Then(bool written)
    {
        m_ok = m_ok && written;
        return *this;
    }
    bool Ok() const { return m_ok; }
    IFile& File() { return m_file; }

private:
    IFile& m_file;
    bool m_ok = true;
};

// Exact comparisons: a NaN differs from everything.
bool Differs(float value, float from)
{
    return !(value == from);
}

bool Differs(const Point3D<float>& p, float x, float y, float z)
{
    return Differs(p.x, x) || Differs(p.y, y) || Differs(p.z, z);
}

bool Differs(const Point3D<float>& p, float all)
{
    return Differs(p, all, all, all);
}

// Compares within the tolerance, unlike Differs, so a value that is off its default by rounding
// alone is treated as the default and left out.
bool Away(float value, float from)
{
    return Math::IsNotEqual<float>(value, from, Math::ToleranceScale<float>());
}

// Makes explicit the widening that a float gets anyway when passed through "...", where %f expects
// a double.
double D(float value)
{
    return static_cast<double>(value);
}

// Whole groups of the list: the first as "%f ...", each further one on a line of its own after a comma.
void PutGroups(Pieces& out, const std::string& label, const std::vector<float>& values, size_t group)
{
    // Written as i + group <= size because size - group would wrap around for a list shorter than
    // one group. An incomplete tail is dropped: 7 values in groups of 3 give two groups. Ok() ends
    // a long list early after a failure.
    for (size_t i = 0; i + group <= values.size() && out.Ok(); i += group) {
        const char* separator = i == 0 ? "" : ",\n";
        // Any size other than 3 is printed as a pair, so the callers pass only 3 or 2.
        if (group == 3)
            out.Put(label, "%s%f %f %f", separator, D(values[i]), D(values[i + 1]), D(values[i + 2]));
        else
            out.Put(label, "%s%f %f", separator, D(values[i]), D(values[i + 1]));
    }
}

void PutFloatList(Pieces& out, const char* name, const char* open, const char* close,
                  const std::vector<float>& values, size_t group)
{
    // An empty list leaves out the whole field, brackets included. The open and close texts must
    // match each other, as nothing here checks them.
    if (values.empty())
        return;
    out.Put(std::string(name) + " array", "%s", open);
    PutGroups(out, std::string(name) + " data", values, group);
    out.Put(std::string("End ") + name + " array", "%s", close);
}

// Prints the field name, the bracket and the entries, with a line break after each later -1 so
// that every face has its own line. The list 0 1 2 -1 3 4 5 -1 takes two lines. The closing
// bracket has to come with close.
void PutIndexList(Pieces& out, const char* name, const char* close, const std::vector<int32_t>& values)
{
    if (values.empty())
        return;
    out.Put(name, "%s [\n", name);
    for (size_t i = 0; i < values.size() && out.Ok(); ++i) {
        if (i == 0)
            out.Put(name, "%i", values[i]);
        else
            out.Put(name, values[i] == -1 ? ", %i\n" : ", %i", values[i]);
    }
    out.Put(std::string("End ") + name, "%s", close);
}

// Gives the x, y, z order that PutGroups expects for groups of 3.
std::vector<float> Flatten(const std::vector<Point3D<float>>& points)
{
    std::vector<float> values;
    values.reserve(3 * points.size());
    for (const Point3D<float>& p : points)
        values.insert(values.end(), {p.x, p.y, p.z});
    return values;
}

// A url as one quoted string; quotes and backslashes inside are escaped so that it reads back as itself.
std::string Quoted(const std::string& url)
{
    std::string text;
    for (char c : url) {
        if (c == '"' || c == '\\')
            text += '\\';
        text += c;
    }
    return text;
}

}  // namespace

// Only fields that differ from the VRML default are written, and a reader fills in the rest. The
// numbers must therefore match Material::Reset; a default changed in one place alone would be lost
// in the file.
bool VRMLFile::Material::Write(IFile& file) const
{
    Pieces out(file);
    out.Put("Material Definition", "Material {\n")
        .PutIf(Differs(ambientIntensity, 0.2f), "ambientIntensity", "ambientIntensity %f\n", D(ambientIntensity))
        .PutIf(Differs(diffuseColor, 0.8f), "diffuseColor", "diffuseColor %f %f %f\n", D(diffuseColor.x),
               D(diffuseColor.y), D(diffuseColor.z))
        .PutIf(Differs(emissiveColor, 0), "emissiveColor", "emissiveColor %f %f %f\n", D(emissiveColor.x),
               D(emissiveColor.y), D(emissiveColor.z))
        .PutIf(Differs(specularColor, 0), "specularColor", "specularColor %f %f %f\n", D(specularColor.x),
               D(specularColor.y), D(specularColor.z))
        .PutIf(Differs(shininess, 0.2f), "shininess", "shininess %f\n", D(shininess))
        .PutIf(Differs(transparency, 0), "transparency", "transparency %f\n", D(transparency))
        .Put("End Material Definition", "} #End Material\n");
    return out.Ok();
}

bool VRMLFile::ImageTexture::Write(IFile& file) const
{
    Pieces out(file);
    out.Put("ImageTexture Definition", "ImageTexture {\n")
        .Put("url", "url [ \"%s\" ]\n", Quoted(url).c_str())
        .PutIf(!repeatS, "repeatS", "repeatS")
        .PutIf(!repeatS, "repeatS", "FALSE\n")
        .PutIf(!repeatT, "repeatT", "repeatT")
        .PutIf(!repeatT, "repeatT", "FALSE\n")
        .Put("End ImageTexture Definition", "}\n");
    return out.Ok();
}

// Uses the tolerance test of Away instead of Differs, so a transform that is the identity apart
// from rounding gives an empty node body.
bool VRMLFile::TextureTransform::Write(IFile& file) const
{
    Pieces out(file);
    out.Put("TextureTransform Definition", "TextureTransform {\n")
        .PutIf(Away(center.x, 0) || Away(center.y, 0), "center", "center %f %f\n", D(center.x), D(center.y))
        .PutIf(Away(rotation, 0), "rotation", "rotation %f\n", D(rotation))
        .PutIf(Away(scale.x, 1) || Away(scale.y, 1), "scale", "scale %f %f\n", D(scale.x), D(scale.y))
        .PutIf(Away(translation.x, 0) || Away(translation.y, 0), "translation", "translation %f %f\n",
               D(translation.x), D(translation.y))
        .Put("End TextureTransform Definition", "}\n");
    return out.Ok();
}

// A node without a texture, or with an unsupported type code, reports failure and writes nothing.
bool VRMLFile::TextureNode::Write(IFile& file) const
{
    return type == kImageTexture && texture != nullptr && texture->Write(file);
}

// Each part is optional, and an Appearance without any is still a complete node. The type is not
// looked at, only the pointers.
bool VRMLFile::AppearanceNode::WriteAppearance(IFile& file) const
{
    Pieces out(file);
    out.Put("Appearance Definition", "Appearance {\n");
    // The keyword has to reach the file before the node. C++17 guarantees this, as it evaluates
    // the Put on the left before the argument of Then; that argument in turn skips the inner
    // writer if the keyword failed.
    if (material != nullptr)
        out.Put("material", "material ").Then(out.Ok() && material->Write(file));
    if (texture != nullptr)
        out.Put("texture", "texture  ").Then(out.Ok() && texture->Write(file));
    if (textureTransform != nullptr)
        out.Put("textureTransform", "textureTransform  ").Then(out.Ok() && textureTransform->Write(file));
    out.Put("End Appearance Definition", "} #End Appearance\n");
    return out.Ok();
}

bool VRMLFile::AppearanceNode::Write(IFile& file) const
{
    // Checked before the keyword goes out, so a refused node leaves no lone "appearance" in the
    // text. It also ensures that the pointers used in the switch are set.
    const bool known = (type == kAppearance) || (type == kMaterial && material != nullptr) ||
                       (type == kImageTexture && texture != nullptr) ||
                       (type == kTextureTransform && textureTransform != nullptr);
    if (!known)
        return false;
    Pieces out(file);
    out.Put("appearance", "appearance ");
    if (!out.Ok())
        return false;
    switch (type) {
    case kAppearance: return WriteAppearance(file);
    case kMaterial: return material->Write(file);
    case kImageTexture: return texture->Write(file);
    // Only kTextureTransform can get here, because the check above has ruled out other codes.
    default: return textureTransform->Write(file);
    }
}

// Lists that are empty and flags that are true are left out, so a set made by FromMesh prints just
// its points, normals and coordIndex. Texture coordinates go in pairs, the other float lists in
// triples.
bool VRMLFile::IndexedFaceSet::Write(IFile& file) const
{
    Pieces out(file);
    out.Put("IndexedFaceSet Definition", "IndexedFaceSet {\n");
    PutFloatList(out, "Color", "color Color { color [\n", "\n] } #End Color\n", color, 3);
    PutFloatList(out, "Coordinate", "coord Coordinate { point [\n", "\n] } #End Coordinate\n", coord, 3);
    PutFloatList(out, "Normal", "normal Normal { vector [\n", "\n] } #End Normal\n", normal, 3);
    PutFloatList(out, "TextureCoordinate", "texCoord TextureCoordinate { point [\n",
                 "\n] } #End TextureCoordinate\n", texCoord, 2);
    PutIndexList(out, "colorIndex", "\n]\n", colorIndex);
    PutIndexList(out, "coordIndex", "\n] #End coordIndex\n", coordIndex);
    PutIndexList(out, "normalIndex", "\n] #End normalIndex\n", normalIndex);
    PutIndexList(out, "texCoordIndex", "\n] #End texCoordIndex\n", texCoordIndex);
    out.PutIf(!colorPerVertex, "colorPerVertex", "colorPerVertex FALSE\n")
        .PutIf(!normalPerVertex, "normalPerVertex", "normalPerVertex FALSE\n")
        .PutIf(!ccw, "ccw", "ccw FALSE\n")
        .PutIf(!convex, "convex", "convex FALSE\n")
        .PutIf(Differs(creaseAngle, 0), "creaseAngle", "creaseAngle %f\n", D(creaseAngle))
        .PutIf(!solid, "solid", "solid FALSE\n")
        .Put("End IndexedFaceSet Definition", "} #End IndexedFaceSet\n");
    return out.Ok();
}

bool VRMLFile::Box::Write(IFile& file) const
{
    Pieces out(file);
    out.Put("Box Definition", "Box {\n")
        .Put("m_size", "size %f %f %f\n", D(size.x), D(size.y), D(size.z))
        .Put("End Box Definition", "} #End Box\n");
    return out.Ok();
}

bool VRMLFile::Sphere::Write(IFile& file) const
{
    return Pieces(file).Put("Sphere Definition", "Sphere {\nradius %f\n}\n", D(radius)).Ok();
}

// The points are flattened so that they can share PutGroups with the face set. Colours and points
// are two independent lists, and either is left out when empty.
bool VRMLFile::PointSet::Write(IFile& file) const
{
    Pieces out(file);
    out.Put("PointSet Definition", "PointSet {\n");
    if (!colors.empty()) {
        out.Put("Color array", "color Color { color [\n");
        PutGroups(out, "Color data", Flatten(colors), 3);
        out.Put("End Color array", "\n] }\n");
    }
    if (!points.empty()) {
        out.Put("Coordinate array", "coord Coordinate { point [\n");
        PutGroups(out, "Coordinate data", Flatten(points), 3);
        out.Put("End Coordinate array", "\n] }\n");
    }
    out.Put("End PointSet Definition", "} #End PointSet\n");
    return out.Ok();
}

bool VRMLFile::GeometryNode::Write(IFile& file) const
{
    const bool known = (type == kIndexedFaceSet && indexedFaceSet != nullptr) || (type == kBox && box != nullptr) ||
                       (type == kSphere && sphere != nullptr) || (type == kPointSet && pointSet != nullptr);
    // The type test comes first in the condition, so for an unusable node not even the keyword is
    // written. A GeometryNode still at kNone therefore makes its Shape fail; a shape without
    // geometry should hold null instead.
    if (!known || !Pieces(file).Put("geometry", "geometry ").Ok())
        return false;
    switch (type) {
    case kIndexedFaceSet: return indexedFaceSet->Write(file);
    case kBox: return box->Write(file);
    case kSphere: return sphere->Write(file);
    default: return pointSet->Write(file);
    }
}

// Appearance and geometry write their own field keywords, so this adds only the braces. A null
// part is skipped, whereas a part that refuses to write makes the whole shape fail.
bool VRMLFile::Shape::Write(IFile& file) const
{
    Pieces out(file);
    out.Put("Shape Definition", "Shape {\n");
    if (appearance != nullptr)
        out.Then(out.Ok() && appearance->Write(file));
    if (geometry != nullptr)
        out.Then(out.Ok() && geometry->Write(file));
    out.Put("End Shape Definition", "} #End Shape\n");
    return out.Ok();
}

// Writes the separate fields and not the matrix, so a missing ComputeMatrix has no effect on the
// file. The children follow inside the same braces, which makes the output recursive through
// ChildNode::Write.
bool VRMLFile::Transform::Write(IFile& file) const
{
    Pieces out(file);
    out.Put("Transform Definition", "Transform {\n")
        .PutIf(Differs(center, 0), "center", "center %f %f %f\n", D(center.x), D(center.y), D(center.z))
        .PutIf(Differs(rotationAxis, 0), "rotation", "rotation %f %f %f %f\n", D(rotationAxis.x),
               D(rotationAxis.y), D(rotationAxis.z), D(rotationAngle))
        .PutIf(Differs(scale, 1), "scale", "scale %f %f %f\n", D(scale.x), D(scale.y), D(scale.z))
        .PutIf(Differs(scaleOrientationAxis, 0), "scaleOrientation", "scaleOrientation %f %f %f %f\n",
               D(scaleOrientationAxis.x), D(scaleOrientationAxis.y), D(scaleOrientationAxis.z),
               D(scaleOrientationAngle))
        .PutIf(Differs(translation, 0), "translation", "translation %f %f %f\n", D(translation.x),
               D(translation.y), D(translation.z))
        .PutIf(Differs(bboxCenter, 0), "bboxCenter", "bboxCenter %f %f %f\n", D(bboxCenter.x), D(bboxCenter.y),
               D(bboxCenter.z))
        .PutIf(Differs(bboxSize, -1), "bboxSize", "bboxSize %f %f %f\n", D(bboxSize.x), D(bboxSize.y),
               D(bboxSize.z));
    if (!children.empty()) {
        out.Put("children", "children [\n");
        for (const std::unique_ptr<ChildNode>& child : children) {
            // Entries are dereferenced without a test, relying on AddChild and AttachChild to
            // refuse null. After a failure the loop runs on, but neither call writes anything
            // more.
            out.Then(out.Ok() && child->Write(file));
            out.Put("children", "\n");
        }
        out.Put("End children", "] #End children\n");
    }
    out.Put("End Transform Definition", "} #End Transform\n");
    return out.Ok();
}

bool VRMLFile::ChildNode::Write(IFile& file) const
{
    if (type == kTransform && transform != nullptr)
        return transform->Write(file);
    if (type == kShape && shape != nullptr)
        return shape->Write(file);
    // An empty child counts as written, unlike an empty geometry or appearance node, so it does
    // not stop the rest of the tree.
    return true;
}

// The comparison values are those of PointLight::Reset and have to change together with them. The
// attenuation is compared with (1, 0, 0), hence the call with three numbers.
bool VRMLFile::PointLight::Write(IFile& file) const
{
    Pieces out(file);
    out.Put("PointLight Definition", "PointLight {\n")
        .PutIf(Differs(ambientIntensity, 0), "ambientIntensity", "ambientIntensity %f\n", D(ambientIntensity))
        .PutIf(Differs(attenuation, 1, 0, 0), "attenuation", "attenuation %f %f %f\n", D(attenuation.x),
               D(attenuation.y), D(attenuation.z))
        .PutIf(Differs(color, 1), "color", "color %f %f %f\n", D(color.x), D(color.y), D(color.z))
        .PutIf(Differs(intensity, 1), "intensity", "intensity %f\n", D(intensity))
        .PutIf(Differs(location, 0), "location", "location %f %f %f\n", D(location.x), D(location.y),
               D(location.z))
        .PutIf(!on, "on", "on FALSE\n")
        .PutIf(Differs(radius, 100), "radius", "radius %f\n", D(radius))
        .Put("End PointLight Definition", "}\n");
    return out.Ok();
}

bool VRMLFile::DirectionalLight::Write(IFile& file) const
{
    Pieces out(file);
    out.Put("DirectionalLight Definition", "DirectionalLight {\n")
        .PutIf(Differs(ambientIntensity, 0), "ambientIntensity", "ambientIntensity %f\n", D(ambientIntensity))
        .PutIf(Differs(direction, 0, 0, -1), "direction", "direction %f %f %f\n", D(direction.x), D(direction.y),
               D(direction.z))
        .PutIf(Differs(color, 1), "color", "color %f %f %f\n", D(color.x), D(color.y), D(color.z))
        .PutIf(Differs(intensity, 1), "intensity", "intensity %f\n", D(intensity))
        .PutIf(!on, "on", "on FALSE\n")
        .Put("End DirectionalLight Definition", "}\n");
    return out.Ok();
}

// Adds the meshes to this transform for good before writing it, so a second call on the same
// object would write the first ones again.
bool VRMLFile::Transform::WriteMeshes(const PlacedMeshes& shapes, IFile& file, ProgressManager* progress)
{
    // The null object lets the code below report progress without testing the pointer each time.
    ProgressManager& manager = progress != nullptr ? *progress : NullProgressManager::GetInstance();
    manager.Reset(1);
    manager.SetStatusText("%s", "");
    const bool added = AddMeshes(shapes);
    // If a mesh could not be added nothing is written, not even the opening of the node. The
    // progress is finished in either case, so the caller's display does not stay open.
    const bool ok = added && Write(file);
    manager.SetStatusText("Done.");
    manager.Finish();
    return ok;
}

namespace {

// The header line, then an empty line, then the comments.
bool WriteHeader(IFile& file, const std::vector<std::string>& comments)
{
    bool ok = file.WriteLine(kHeader, "Header", nullptr, true) && file.WriteLine("", "Header", nullptr, true);
    // The leading # makes each line a comment in VRML. After a failed line the remaining ones are
    // skipped by the && while the loop runs out.
    for (const std::string& comment : comments)
        ok = ok && file.WriteLine("# " + comment, "Header", nullptr, true);
    return ok;
}

}  // namespace

bool VRMLFile::Save(IFile& file, const PlacedMeshes& shapes, const std::vector<std::string>& comments,
                    ProgressManager* progress)
{
    OutputBuffer output;
    bool ok = output.Open(file, "VRMLFile::Save");
    ok = ok && WriteHeader(output.Get(), comments);
    // A fresh Transform serves as root for each call, so nothing from an earlier save can end up
    // in the file.
    ok = ok && Transform().WriteMeshes(shapes, output.Get(), progress);
    // Finish is reached on every path and gets the result so far; what it returns is the result of
    // the save.
    return output.Finish(ok);
}

// Writes an existing tree as the root node, with the header but no comments. The tree is const and
// stays unchanged, unlike with WriteMeshes.
bool VRMLFile::Save(IFile& file, const Transform& transform)
{
    OutputBuffer output;
    bool ok = output.Open(file, "VRMLFile::Save");
    ok = ok && WriteHeader(output.Get(), {});
    ok = ok && transform.Write(output.Get());
    return output.Finish(ok);
}

bool VRMLFile::SaveToFile(const FilePath& path, const PlacedMeshes& shapes, const std::vector<std::string>& comments,
                          ProgressManager* progress)
{
    // The path is forgotten before writing starts and set again only after success, so m_path
    // never names a file whose last save through here failed.
    m_path = FilePath();
    const bool ok = WritePath(path, -1, [&](IFile& file) { return Save(file, shapes, comments, progress); });
    if (ok)
        m_path = path;
    return ok;
}

bool VRMLFile::SaveToFile(const FilePath& path, const Transform& transform)
{
    m_path = FilePath();
    // The callback picks the Save overload for a Transform, and its result tells WritePath whether
    // the content was written.
    const bool ok = WritePath(path, -1, [&](IFile& file) { return Save(file, transform); });
    if (ok)
        m_path = path;
    return ok;
}

}  // namespace Tessarin::Tools
