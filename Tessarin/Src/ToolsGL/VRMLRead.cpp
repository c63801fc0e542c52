#include "ToolsGL/VRMLFile.h"
#include "ToolsGL/VRMLReader.h"

#include "Tools/File.h"
#include "Tools/FileBuffering.h"
#include "Tools/NullProgressManager.h"
#include "Tools/StringUtilities.h"
#include "Tools/Templates.h"
#include "ToolsGL/TriangleMesh.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

namespace Tessarin::Tools {

namespace {

constexpr const char* kVrmlReadHeader = "#VRML V2.0 utf8";
constexpr size_t kReservedFloats = 30000;
constexpr size_t kReservedInts = 10000;

}  // namespace

namespace {

using Reader = VRMLFile::Reader;
using Token = VRMLFile::Reader::Token;

// Value words of a field; a word that cannot be read leaves 0 and fails.
bool ReadFloats(Reader& reader, float* values, int n)
{
    bool ok = true;
    Token token;
    for (int i = 0; i < n; ++i) {
        const bool read = ok && reader.Next(token) && token.kind == Reader::kWord;
        values[i] = read ? static_cast<float>(std::atof(token.text.c_str())) : 0.0f;
        ok = read;
    }
    return ok;
}

bool ReadPoint(Reader& reader, Point3D<float>& p)
{
    float v[3];
    const bool ok = ReadFloats(reader, v, 3);
    p = Point3D<float>(v[0], v[1], v[2]);
    return ok;
}

// repeatS and repeatT are true only for "TRUE"; the other Boolean fields are false only for "FALSE".
bool ReadBool(Reader& reader, bool& value, bool trueWord)
{
    Token token;
    if (!reader.Next(token) || token.kind != Reader::kWord)
        return false;
    value = trueWord ? EqualsIgnoreCase(token.text, "true") : !EqualsIgnoreCase(token.text, "false");
    return true;
}

// One entry of a node's field table: up to four float components or one Boolean word.
struct Field {
    const char* name;
    std::array<float*, 4> values{};
    int count = 0;
    bool* flag = nullptr;
    bool trueWord = false;
};

Field Of(const char* name, float& v)
{
    return Field{name, {&v}, 1};
}

Field Of(const char* name, Point3D<float>& p)
{
    return Field{name, {&p.x, &p.y, &p.z}, 3};
}

Field Of(const char* name, Vector2D<float>& p)
{
    return Field{name, {&p.x, &p.y}, 2};
}

// An axis and an angle.
Field Of(const char* name, Point3D<float>& axis, float& angle)
{
    return Field{name, {&axis.x, &axis.y, &axis.z, &angle}, 4};
}

Field Flag(const char* name, bool& value, bool trueWord = false)
{
    Field field{name};
    field.flag = &value;
    field.trueWord = trueWord;
    return field;
}

// Reads the value of the named field of the table; false for a failed value or a name not in the table.
bool ReadField(Reader& reader, const Token& name, std::initializer_list<Field> fields)
{
    for (const Field& field : fields) {
        if (!name.Is(field.name))
            continue;
        if (field.flag != nullptr)
            return ReadBool(reader, *field.flag, field.trueWord);
        float read[4] = {0, 0, 0, 0};
        const bool ok = ReadFloats(reader, read, field.count);
        for (int i = 0; i < field.count; ++i)
            *field.values[i] = read[i];
        return ok;
    }
    return false;
}

// The common body loop of a node: field names go to field, which answers false for one it does not know
// (unless unknownFields is set); close runs at the closing brace. The end of the text inside the node
// returns the status as it stands, without close.
bool ReadBody(Reader& reader, const std::function<bool(const Token&)>& field, const std::function<bool()>& close,
              bool* closed = nullptr, bool unknownFields = false)
{
    if (!reader.Enter())
        return false;
    bool ok = true;
    Token token;
    while (ok && reader.Next(token)) {
        if (token.kind == Reader::kOpenBrace)
            continue;
        if (token.kind == Reader::kCloseBrace) {
            if (closed != nullptr)
                *closed = true;
            ok = close ? close() : true;
            reader.Leave();
            return ok;
        }
        if (token.kind != Reader::kWord) {
            ok = unknownFields;
            continue;
        }
        ok = field(token) || unknownFields;
    }
    reader.Leave();
    return ok && !reader.Exhausted();
}

// A node-valued field of a face set: the node name, its brace, a list, the closing brace.
bool ReadListNode(Reader& reader, const char* name, std::vector<float>& values)
{
    return reader.ReadNode([&](const Token& type) {
        Token token;
        if (!type.Is(name) || !reader.Next(token) || token.kind != Reader::kOpenBrace)
            return false;
        if (!VRMLFile::ReadFloatArray(reader, values))
            return false;
        return reader.Next(token) && token.kind == Reader::kCloseBrace;
    });
}

std::vector<Point3D<float>> Triples(const std::vector<float>& values)
{
    std::vector<Point3D<float>> out;
    out.reserve(values.size() / 3);
    for (size_t i = 0; i + 2 < values.size(); i += 3)
        out.emplace_back(values[i], values[i + 1], values[i + 2]);
    return out;
}

}  // namespace

// ---- Support ----

void VRMLFile::RemoveCommas(std::string& word)
{
    word.erase(std::remove(word.begin(), word.end(), ','), word.end());
}

namespace {

// A bracketed list: words before the opening bracket are passed over, the list ends at its closing bracket or
// at the end of the text.
template <typename T, typename Convert>
bool ReadList(Reader& reader, std::vector<T>& values, size_t reserve, Convert convert)
{
    Token token;
    do {
        if (!reader.Next(token))
            return false;
    } while (token.kind != Reader::kOpenBracket);
    // Each value takes a character and a separator of the text that is left, so a short text reserves little.
    values.reserve(values.size() + std::min(reserve, reader.Remaining() / 2 + 1));
    while (reader.Next(token)) {
        if (token.kind == Reader::kCloseBracket)
            return true;
        if (token.kind == Reader::kWord)
            values.push_back(convert(token.text));
    }
    return !reader.Exhausted();
}

}  // namespace

bool VRMLFile::ReadFloatArray(Reader& reader, std::vector<float>& values)
{
    return ReadList(reader, values, kReservedFloats,
                    [](const std::string& word) { return static_cast<float>(std::atof(word.c_str())); });
}

bool VRMLFile::ReadIntArray(Reader& reader, std::vector<int32_t>& values)
{
    return ReadList(reader, values, kReservedInts, [](const std::string& word) { return LeadingInteger(word); });
}

bool VRMLFile::SkipNode(Reader& reader)
{
    int depth = 0;
    Token token;
    while (reader.Next(token)) {
        if (token.kind == Reader::kCloseBrace && depth-- == 1)
            return true;
        if (token.kind == Reader::kOpenBrace)
            ++depth;
    }
    return !reader.Exhausted();
}

namespace {

// Runs a reader over the file's bytes from its position and leaves the file just after what it used.
bool OnFileText(IFile& file, const std::function<bool(VRMLFile::Reader&)>& read)
{
    const int64_t start = file.Tell();
    std::string text;
    ByteCursor cursor(file);
    const uint64_t n = cursor.BytesLeft();
    const uint8_t* bytes = n > 0 ? cursor.Take(static_cast<size_t>(n)) : nullptr;
    if (n > 0 && bytes == nullptr)
        return false;
    if (bytes != nullptr)
        text.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
    VRMLFile::Reader reader(std::move(text));
    const bool ok = read(reader);
    file.SeekTo(start + static_cast<int64_t>(reader.Position()));
    return ok;
}

}  // namespace

bool VRMLFile::ReadFloatArray(IFile& file, std::vector<float>& values)
{
    return OnFileText(file, [&](Reader& reader) { return ReadFloatArray(reader, values); });
}

bool VRMLFile::ReadIntArray(IFile& file, std::vector<int32_t>& values)
{
    return OnFileText(file, [&](Reader& reader) { return ReadIntArray(reader, values); });
}

bool VRMLFile::SkipNode(IFile& file)
{
    return OnFileText(file, [](Reader& reader) { return SkipNode(reader); });
}

bool VRMLFile::SkipWhiteSpace(IFile& file)
{
    return SkipCharacters(file, " \n\r");
}

// ---- Node readers ----

bool VRMLFile::Material::Read(Reader& reader)
{
    Reset();
    return ReadBody(reader, [&](const Token& name) {
        return ReadField(reader, name,
                         {Of("ambientIntensity", ambientIntensity), Of("diffuseColor", diffuseColor),
                          Of("emissiveColor", emissiveColor), Of("specularColor", specularColor),
                          Of("shininess", shininess), Of("transparency", transparency)});
    }, nullptr);
}

bool VRMLFile::ImageTexture::Read(Reader& reader)
{
    Reset();
    return ReadBody(reader, [&](const Token& name) {
        if (!name.Is("url"))
            return ReadField(reader, name, {Flag("repeatS", repeatS, true), Flag("repeatT", repeatT, true)});
        // One string, or a list of them of which the first is kept.
        Token token;
        if (!reader.Next(token))
            return false;
        if (token.kind == Reader::kString) {
            url = token.text;
            return true;
        }
        if (token.kind != Reader::kOpenBracket)
            return false;
        bool found = false;
        while (reader.Next(token) && token.kind != Reader::kCloseBracket) {
            if (token.kind == Reader::kString && !found) {
                url = token.text;
                found = true;
            }
        }
        return found && token.kind == Reader::kCloseBracket;
    }, nullptr);
}

bool VRMLFile::TextureTransform::Read(Reader& reader)
{
    Reset();
    return ReadBody(reader, [&](const Token& name) {
        return ReadField(reader, name,
                         {Of("center", center), Of("rotation", rotation), Of("scale", scale),
                          Of("translation", translation)});
    }, nullptr);
}

bool VRMLFile::TextureNode::Read(Reader& reader)
{
    Clear();
    return ReadBody(reader, [&](const Token& name) {
        if (!name.Is("ImageTexture"))
            return false;
        SetType(kImageTexture);
        return texture->Read(reader);
    }, nullptr);
}

bool VRMLFile::AppearanceNode::ReadAppearance(Reader& reader)
{
    return ReadBody(reader, [&](const Token& name) {
        if (name.Is("material"))
            return reader.ReadNode([&](const Token& type) {
                if (!type.Is("Material"))
                    return false;
                material = std::make_unique<Material>();
                return material->Read(reader);
            });
        if (name.Is("texture"))
            return reader.ReadNode([&](const Token& type) {
                if (!type.Is("ImageTexture"))
                    return false;
                texture = std::make_unique<ImageTexture>();
                return texture->Read(reader);
            });
        if (name.Is("textureTransform"))
            return reader.ReadNode([&](const Token& type) {
                if (!type.Is("TextureTransform"))
                    return false;
                textureTransform = std::make_unique<TextureTransform>();
                return textureTransform->Read(reader);
            });
        return false;
    }, nullptr);
}

bool VRMLFile::AppearanceNode::Read(Reader& reader)
{
    Clear();
    return reader.ReadNode([&](const Token& type) {
        if (type.Is("Appearance")) {
            SetType(kAppearance);
            return ReadAppearance(reader);
        }
        if (type.Is("Material")) {
            SetType(kMaterial);
            return material->Read(reader);
        }
        if (type.Is("ImageTexture")) {
            SetType(kImageTexture);
            return texture->Read(reader);
        }
        if (type.Is("TextureTransform")) {
            SetType(kTextureTransform);
            return textureTransform->Read(reader);
        }
        return false;
    });
}

bool VRMLFile::IndexedFaceSet::Read(TriangleMesh& mesh, Reader& reader)
{
    Clear();
    return ReadBody(reader, [&](const Token& name) {
        if (name.Is("color"))
            return ReadListNode(reader, "Color", color);
        if (name.Is("coord"))
            return ReadListNode(reader, "Coordinate", coord);
        if (name.Is("normal"))
            return ReadListNode(reader, "Normal", normal);
        if (name.Is("texCoord"))
            return ReadListNode(reader, "TextureCoordinate", texCoord);
        struct IndexList {
            const char* name;
            std::vector<int32_t>* list;
        };
        for (const IndexList& list : {IndexList{"colorIndex", &colorIndex}, IndexList{"coordIndex", &coordIndex},
                                      IndexList{"normalIndex", &normalIndex},
                                      IndexList{"texCoordIndex", &texCoordIndex}})
            if (name.Is(list.name))
                return ReadIntArray(reader, *list.list);
        return ReadField(reader, name,
                         {Flag("colorPerVertex", colorPerVertex), Flag("normalPerVertex", normalPerVertex),
                          Flag("ccw", ccw), Flag("convex", convex), Flag("solid", solid),
                          Of("creaseAngle", creaseAngle)});
    }, [&] { return ToMesh(mesh); });
}

bool VRMLFile::Box::Read(TriangleMesh& mesh, Reader& reader)
{
    size = Point3D<float>(2, 2, 2);
    ReadBody(reader, [&](const Token& name) {
        if (name.Is("size"))
            ReadPoint(reader, size);
        return true;
    }, [&] {
        BuildMesh(mesh);
        return true;
    }, nullptr, true);
    return !reader.TooDeep() && !reader.Exhausted();
}

bool VRMLFile::Sphere::Read(Reader& reader)
{
    radius = 1;
    return ReadBody(reader, [&](const Token& name) {
        if (!name.Is("radius"))
            return false;
        ReadFloats(reader, &radius, 1);
        return true;
    }, nullptr);
}

bool VRMLFile::PointSet::Read(Reader& reader)
{
    Clear();
    return ReadBody(reader, [&](const Token& name) {
        const bool isColor = name.Is("color");
        if (!isColor && !name.Is("coord"))
            return false;
        std::vector<float> values;
        if (!ReadListNode(reader, isColor ? "Color" : "Coordinate", values))
            return false;
        (isColor ? colors : points) = Triples(values);
        return true;
    }, nullptr);
}

bool VRMLFile::GeometryNode::Read(TriangleMesh& mesh, Reader& reader)
{
    Clear();
    return reader.ReadNode([&](const Token& type) {
        if (type.Is("IndexedFaceSet")) {
            SetType(kIndexedFaceSet);
            return indexedFaceSet->Read(mesh, reader);
        }
        if (type.Is("Box")) {
            SetType(kBox);
            return box->Read(mesh, reader);
        }
        if (type.Is("Sphere")) {
            SetType(kSphere);
            return sphere->Read(reader);
        }
        if (type.Is("PointSet")) {
            SetType(kPointSet);
            return pointSet->Read(reader);
        }
        return false;
    });
}

namespace {

// A mesh carries colour per vertex: a Material's diffuse colour, when it is not the default grey that every
// shape without one has, becomes the colour of each of the shape's vertices.
void ColourByMaterial(const VRMLFile::AppearanceNode* appearance, VRMLFile::PlacedMesh& placed)
{
    Point3D<float> diffuse;
    if (appearance == nullptr || !appearance->GetDiffuseColor(diffuse))
        return;
    const Point3D<float> standard(0.8f, 0.8f, 0.8f);
    if (diffuse == standard || !std::isfinite(diffuse.x) || !std::isfinite(diffuse.y) || !std::isfinite(diffuse.z))
        return;
    const ColorRgba<float> colour(Clamp(diffuse.x, 0.0f, 1.0f), Clamp(diffuse.y, 0.0f, 1.0f),
                                  Clamp(diffuse.z, 0.0f, 1.0f), 1.0f);
    for (int32_t v = 0; v < placed.mesh->GetNumberOfVertices(); ++v)
        placed.mesh->SetVertexColor(v, colour);
    placed.coloured = true;
}

}  // namespace

bool VRMLFile::Shape::Read(PlacedMeshes& shapes, Reader& reader)
{
    Clear();
    PlacedMesh placed;
    bool closed = false;
    const bool ok = ReadBody(reader, [&](const Token& name) {
        if (name.Is("appearance")) {
            appearance = std::make_unique<AppearanceNode>();
            return appearance->Read(reader);
        }
        if (!name.Is("geometry"))
            return false;
        if (placed.mesh == nullptr) {
            placed.mesh = std::make_unique<TriangleMesh>();
            placed.placement = std::make_unique<Math::Matrix4x4<float>>();
            placed.placement->SetIdentity();
        }
        geometry = std::make_unique<GeometryNode>();
        return geometry->Read(*placed.mesh, reader);
    }, nullptr, &closed);
    if (!ok) {
        Clear();
        return false;
    }
    if (closed && placed.mesh != nullptr) {
        ColourByMaterial(appearance.get(), placed);
        if (geometry != nullptr && geometry->indexedFaceSet != nullptr)
            placed.faces = geometry->indexedFaceSet->CountFaces();
        shapes.push_back(std::move(placed));
    }
    return true;
}

namespace {

bool ReadLight(Reader& reader, const Token& type)
{
    if (type.Is("PointLight"))
        return VRMLFile::PointLight().Read(reader);
    return VRMLFile::DirectionalLight().Read(reader);
}

bool IsLight(const Token& type)
{
    return type.Is("PointLight") || type.Is("DirectionalLight");
}

// Node type names start with a capital; other words in a children list are faults of the file.
bool IsNodeName(const Token& type)
{
    return type.kind == Reader::kWord && !type.text.empty() && std::isupper(static_cast<unsigned char>(type.text[0]));
}

}  // namespace

bool VRMLFile::ChildNode::Read(PlacedMeshes& shapes, Reader& reader, ProgressManager* progress)
{
    if (type == kTransform)
        return transform->Read(shapes, reader, progress);
    if (type == kShape)
        return shape->Read(shapes, reader);
    return true;
}

namespace {

// The nodes of a children or choice field after its name: a bracketed list, or a single node without brackets.
// entry reads one node after its type word; next runs before each node, NULL included.
bool ReadNodeList(Reader& reader, const std::function<bool(const Token& type)>& entry,
                  const std::function<void()>& next)
{
    const size_t at = reader.Position();
    Token token;
    if (!reader.Next(token))
        return false;
    if (token.kind != Reader::kOpenBracket) {
        reader.SetPosition(at);
        next();
        return reader.ReadNode(entry);
    }
    for (;;) {
        const size_t position = reader.Position();
        if (!reader.Next(token))
            return !reader.Exhausted();
        if (token.kind == Reader::kCloseBracket)
            return true;
        reader.SetPosition(position);
        next();
        if (!reader.ReadNode(entry))
            return false;
    }
}

using PlacedMeshes = VRMLFile::PlacedMeshes;
using ChildNode = VRMLFile::ChildNode;

// The value kinds of the fields of the grouping nodes read without a record of their own.
enum class ValueKind { kVector, kBool, kStrings, kFloats, kNode };

struct GroupField {
    const char* name;
    ValueKind kind;
};

// A grouping node without a record: the fields that hold its child nodes, the other fields it may have, and
// which of its children it shows. kShowAll shows every child; otherwise the child numbered by chooseField's value
// (or by shown when the node does not give it), none for a number that names no child.
struct GroupNode {
    static constexpr int32_t kShowAll = -2;
    const char* type;
    std::initializer_list<const char*> listFields;
    std::initializer_list<GroupField> fields;
    const char* chooseField;
    int32_t shown;
};

// A Switch shows the child its whichChoice names (-1 none), an LOD its first level, which is the one of most
// detail; the others show all their children, as a viewer does that neither follows links nor turns a Billboard.
const GroupNode kGroupNodes[] = {
    {"Switch", {"choice", "children"}, {}, "whichChoice", -1},
    {"LOD", {"level", "children"}, {{"center", ValueKind::kVector}, {"range", ValueKind::kFloats}}, nullptr, 0},
    {"Anchor",
     {"children"},
     {{"description", ValueKind::kStrings}, {"parameter", ValueKind::kStrings}, {"url", ValueKind::kStrings}},
     nullptr,
     GroupNode::kShowAll},
    {"Billboard", {"children"}, {{"axisOfRotation", ValueKind::kVector}}, nullptr, GroupNode::kShowAll},
    {"Collision",
     {"children"},
     {{"collide", ValueKind::kBool}, {"proxy", ValueKind::kNode}},
     nullptr,
     GroupNode::kShowAll},
};

const GroupNode* FindGroupNode(const Token& type)
{
    for (const GroupNode& node : kGroupNodes)
        if (type.Is(node.type))
            return &node;
    return nullptr;
}

// A value of the kind, read and dropped; a single value of a list kind may stand without brackets.
bool SkipValue(Reader& reader, ValueKind kind)
{
    float floats[3];
    bool flag = false;
    switch (kind) {
    case ValueKind::kVector: return ReadFloats(reader, floats, 3);
    case ValueKind::kBool: return ReadBool(reader, flag, false);
    case ValueKind::kNode: return reader.ReadNode([&](const Token&) { return VRMLFile::SkipNode(reader); });
    case ValueKind::kStrings:
    case ValueKind::kFloats: break;
    }
    const Reader::Kind single = kind == ValueKind::kStrings ? Reader::kString : Reader::kWord;
    Token token;
    if (!reader.Next(token))
        return false;
    if (token.kind != Reader::kOpenBracket)
        return token.kind == single;
    while (reader.Next(token)) {
        if (token.kind == Reader::kCloseBracket)
            return true;
        if (token.kind != single)
            return false;
    }
    return false;
}

bool ReadGroupNode(PlacedMeshes& shapes, Reader& reader, ProgressManager* progress, const GroupNode& node);

// One node of a grouping node's children, after its type word; Transforms and Shapes are kept in children when
// it is given.
bool ReadGroupingChild(PlacedMeshes& shapes, Reader& reader, const Token& type, ProgressManager* progress,
                       std::vector<std::unique_ptr<ChildNode>>* children)
{
    if (type.Is("Transform") || type.Is("Group") || type.Is("Shape")) {
        auto entry = std::make_unique<ChildNode>();
        entry->SetType(type.Is("Shape") ? ChildNode::kShape : ChildNode::kTransform);
        const bool ok = entry->Read(shapes, reader, progress);
        if (children != nullptr)
            children->push_back(std::move(entry));
        return ok;
    }
    if (const GroupNode* node = FindGroupNode(type))
        return ReadGroupNode(shapes, reader, progress, *node);
    if (IsLight(type))
        return ReadLight(reader, type);
    return IsNodeName(type) && VRMLFile::SkipNode(reader);
}

// The shapes of the children the node shows, where they stand (these nodes place nothing); those of the others are
// counted by the reader.
bool ReadGroupNode(PlacedMeshes& shapes, Reader& reader, ProgressManager* progress, const GroupNode& node)
{
    // Every child is read, so that DEF names inside it serve later USEs.
    std::vector<PlacedMeshes> children;
    int32_t shown = node.shown;
    auto child = [&](const Token& type) { return ReadGroupingChild(children.back(), reader, type, progress, nullptr); };
    bool closed = false;
    const bool ok = ReadBody(reader, [&](const Token& name) {
        for (const char* list : node.listFields)
            if (name.Is(list))
                return ReadNodeList(reader, child, [&] { children.emplace_back(); });
        if (node.chooseField != nullptr && name.Is(node.chooseField)) {
            float value = -1;
            const bool read = ReadFloats(reader, &value, 1);
            shown = std::isfinite(value) && std::fabs(value) < 1e9f ? int32_t(value) : -1;
            return read;
        }
        if (name.Is("bboxCenter") || name.Is("bboxSize"))
            return SkipValue(reader, ValueKind::kVector);
        for (const GroupField& field : node.fields)
            if (name.Is(field.name))
                return SkipValue(reader, field.kind);
        return false;
    }, nullptr, &closed);
    if (!ok || !closed)
        return ok;
    for (size_t i = 0; i < children.size(); ++i) {
        if (shown == GroupNode::kShowAll || int64_t(i) == shown) {
            for (VRMLFile::PlacedMesh& placed : children[i])
                shapes.push_back(std::move(placed));
        } else {
            reader.CountUnchosen(int64_t(children[i].size()));
        }
    }
    return true;
}

}  // namespace

bool VRMLFile::Transform::Read(PlacedMeshes& shapes, Reader& reader, ProgressManager* progress)
{
    Reset();
    PlacedMeshes local;
    auto child = [&](const Token& type) { return ReadGroupingChild(local, reader, type, progress, &children); };
    bool closed = false;
    const bool ok = ReadBody(reader, [&](const Token& name) {
        if (!name.Is("children"))
            return ReadField(reader, name,
                             {Of("center", center), Of("scale", scale), Of("translation", translation),
                              Of("bboxCenter", bboxCenter), Of("bboxSize", bboxSize),
                              Of("rotation", rotationAxis, rotationAngle),
                              Of("scaleOrientation", scaleOrientationAxis, scaleOrientationAngle)});
        return ReadNodeList(reader, child, [] {});
    }, nullptr, &closed);
    if (!ok || !closed)
        return ok;
    ComputeMatrix();
    for (PlacedMesh& placed : local) {
        *placed.placement = matrix * *placed.placement;
        shapes.push_back(std::move(placed));
    }
    return true;
}

bool VRMLFile::PointLight::Read(Reader& reader)
{
    Reset();
    return ReadBody(reader, [&](const Token& name) {
        return ReadField(reader, name,
                         {Of("ambientIntensity", ambientIntensity), Of("attenuation", attenuation),
                          Of("color", color), Of("intensity", intensity), Of("location", location), Flag("on", on),
                          Of("radius", radius)});
    }, nullptr);
}

bool VRMLFile::DirectionalLight::Read(Reader& reader)
{
    Reset();
    return ReadBody(reader, [&](const Token& name) {
        return ReadField(reader, name,
                         {Of("ambientIntensity", ambientIntensity), Of("direction", direction), Of("color", color),
                          Of("intensity", intensity), Flag("on", on)});
    }, nullptr);
}

// ---- Files ----

namespace {

// The first line must be the VRML 2.0 header, alone or followed by more text.
bool HasHeader(const std::string& text, size_t& bodyStart)
{
    const size_t end = text.find('\n');
    std::string line = text.substr(0, end);
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
    bodyStart = end == std::string::npos ? text.size() : end + 1;
    const std::string header = kVrmlReadHeader;
    return line.size() > header.size() ? line.compare(0, header.size(), header) == 0 : line == header;
}

// Why a file is refused, as the user is told.
constexpr char kNoHeader[] = "its first line is not \"#VRML V2.0 utf8\"";

std::string Refusal(const VRMLFile::Reader& reader)
{
    if (reader.TooDeep())
        return FormatToString("its nodes are nested more than %d deep", VRMLFile::Reader::kMaximumDepth);
    if (reader.Exhausted())
        return "its USE names repeat its nodes without end";
    if (reader.Ended())
        return "it ends inside a node";
    return FormatToString("its line %zu breaks the VRML 2.0 syntax", reader.Line());
}

}  // namespace

bool VRMLFile::Load(IFile& file, PlacedMeshes& shapes, ProgressManager* progress)
{
    shapes.clear();
    m_refusal = kSurfaceUnreadable;
    m_unchosenShapes = 0;
    InputBuffer input;
    if (!input.Open(file, "VRMLFile::Load"))
        return false;
    std::string text;
    {
        ByteCursor cursor(input.Get());
        const uint64_t n = cursor.BytesLeft();
        const uint8_t* bytes = n > 0 ? cursor.Take(static_cast<size_t>(n)) : nullptr;
        if (n > 0 && bytes == nullptr)
            return false;
        if (bytes != nullptr)
            text.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
    }
    size_t bodyStart = 0;
    if (!HasHeader(text, bodyStart)) {
        m_refusal = kNoHeader;
        return false;
    }
    Reader reader(std::move(text));
    reader.SetPosition(bodyStart);
    bool ok = true;
    Transform transform;
    Shape shape;
    auto topLevel = [&](const Token& type) {
        if (type.Is("Transform") || type.Is("Group"))
            return transform.Read(shapes, reader, progress);
        if (type.Is("Shape"))
            return shape.Read(shapes, reader);
        if (const GroupNode* node = FindGroupNode(type))
            return ReadGroupNode(shapes, reader, progress, *node);
        if (IsLight(type))
            return ReadLight(reader, type);
        if (type.Is("ROUTE")) {
            Token word;
            return reader.Next(word) && reader.Next(word) && reader.Next(word);
        }
        return SkipNode(reader);
    };
    while (ok) {
        const size_t at = reader.Position();
        Token token;
        if (!reader.Next(token))
            break;
        reader.SetPosition(at);
        ok = reader.ReadNode(topLevel);
    }
    ok = ok && !reader.Exhausted();
    m_unchosenShapes = reader.Unchosen();
    m_refusal = ok ? std::string() : Refusal(reader);
    // What drawing needs only: the octree and the lists wait for a query, so the shapes a caller never shows
    // build none.
    for (PlacedMesh& placed : shapes)
        placed.mesh->PerformWork(TriangleMesh::kDisplayWork, &NullProgressManager::GetInstance());
    return ok;
}

bool VRMLFile::LoadFromFile(const FilePath& path, PlacedMeshes& shapes, ProgressManager* progress)
{
    m_path = FilePath();
    m_notice = Type::Result();
    const bool ok = ReadSurfacePath("VRMLFile", path, -1, [&](IFile& file) {
        return Load(file, shapes, progress) ? std::string() : m_refusal;
    }, m_failure);
    if (!ok)
        return false;
    m_path = path;
    SurfaceFaceCounts counts;
    for (const PlacedMesh& placed : shapes)
        counts += placed.faces;
    m_notice = SurfaceFacesLeftOut("VRMLFile", path, counts, "the points of their shape");
    return true;
}

}  // namespace Tessarin::Tools
