/*
 * Builds, copies and converts the node tree of a VRML scene. A Transform holds ChildNodes, each
 * with a nested Transform or a Shape, and a Shape pairs an AppearanceNode with a GeometryNode; in
 * the holders that have a type code, it tells which member is filled. Set methods copy their
 * argument, while Attach methods take over a pointer. Meshes enter through AddMeshes, which turns
 * them into face sets under nested transforms that carry the placement, and a face set goes back
 * to a mesh through ToMesh. A Transform's matrix is derived from its other fields, so
 * ComputeMatrix has to run after they change and before ApplyMatrix.
 */
#include "ToolsGL/VRMLFile.h"

#include "Tools/Tolerance.h"
#include "ToolsGL/TriangleMesh.h"

#include <algorithm>
#include <cmath>

namespace Tessarin::Tools {

namespace {

using Matrix = Math::Matrix4x4<float>;
constexpr float kPi = 3.1415927f;

// Goes through T's copy constructor, so the new pointer owns an object of its own; an empty
// pointer stays empty instead of being dereferenced.
template <typename T>
std::unique_ptr<T> CopyOf(const std::unique_ptr<T>& from)
{
    return from != nullptr ? std::make_unique<T>(*from) : nullptr;
}

// The callers overwrite just some elements (Translation the last column, Scale the diagonal), so
// the rest must already be those of the identity.
Matrix Identity()
{
    Matrix m;
    m.SetIdentity();
    return m;
}

// The offset sits in the last column, as fits column vectors: the product with (x, y, z, 1) adds
// t. AddPlacedShape reads a placement's translation from the same column.
Matrix Translation(const Point3D<float>& t)
{
    Matrix m = Identity();
    m.GetElement(0, 3) = t.x;
    m.GetElement(1, 3) = t.y;
    m.GetElement(2, 3) = t.z;
    return m;
}

// The turn by plus the angle about the normalised axis (Rodrigues); none for a zero axis or angle.
Matrix Rotation(const Point3D<float>& axis, float angle)
{
    Matrix m = Identity();
    // Computed in double and narrowed at the end, so squaring a very long or very short float axis
    // neither overflows nor drops to zero. The test for zero length also guards the divisions that
    // follow.
    const double length = std::sqrt(double(axis.x) * axis.x + double(axis.y) * axis.y + double(axis.z) * axis.z);
    if (length == 0 || angle == 0)
        return m;
    const double x = axis.x / length, y = axis.y / length, z = axis.z / length;
    const double c = std::cos(double(angle)), s = std::sin(double(angle)), k = 1 - c;
    // Laid out for column vectors. A quarter turn about z has c = 0, s = 1 and k = 1, which gives
    // the rows (0, -1, 0), (1, 0, 0), (0, 0, 1) and so takes +x to +y.
    const double r[3][3] = {{c + x * x * k, x * y * k - z * s, x * z * k + y * s},
                            {y * x * k + z * s, c + y * y * k, y * z * k - x * s},
                            {z * x * k - y * s, z * y * k + x * s, c + z * z * k}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m.GetElement(i, j) = static_cast<float>(r[i][j]);
    return m;
}

Matrix Scale(const Point3D<float>& s)
{
    Matrix m = Identity();
    m.GetElement(0, 0) = s.x;
    m.GetElement(1, 1) = s.y;
    m.GetElement(2, 2) = s.z;
    return m;
}

// The result is -1 or 1 and never 0: zero and negative zero both count as positive.
float Sign(float v)
{
    return v < 0 ? -1.0f : 1.0f;
}

// A tolerance is needed because the cosine of a quarter turn comes out near -4e-8 with a float
// angle, which an exact comparison would not take for zero.
bool IsZero(float v)
{
    return Math::IsZero<float>(v, Math::ToleranceScale<float>());
}

}  // namespace

VRMLFile::VRMLFile() = default;
VRMLFile::~VRMLFile() = default;

// These are the defaults of the VRML Material node. Material::Write leaves out a field that equals
// its default, so the numbers here and there have to stay the same.
void VRMLFile::Material::Reset()
{
    ambientIntensity = 0.2f;
    diffuseColor = Point3D<float>(0.8f, 0.8f, 0.8f);
    emissiveColor = Point3D<float>(0, 0, 0);
    specularColor = Point3D<float>(0, 0, 0);
    shininess = 0.2f;
    transparency = 0;
}

void VRMLFile::ImageTexture::Reset()
{
    url.clear();
    repeatS = true;
    repeatT = true;
}

// Together these values are the identity: no shift, no turn and a scale of 1 leave texture
// coordinates as they are.
void VRMLFile::TextureTransform::Reset()
{
    center = Vector2D<float>(0, 0);
    rotation = 0;
    scale = Vector2D<float>(1, 1);
    translation = Vector2D<float>(0, 0);
}

// ---- Holders ----

VRMLFile::TextureNode& VRMLFile::TextureNode::operator=(const TextureNode& other)
{
    // Without this test a self-assignment would clear the texture before copying it. The other
    // holders guard their assignment in the same way.
    if (this != &other) {
        Clear();
        type = other.type;
        texture = CopyOf(other.texture);
    }
    return *this;
}

void VRMLFile::TextureNode::Clear()
{
    texture.reset();
    type = kNone;
}

// The old texture is dropped whatever the code. Unlike the other holders, this one keeps an
// unsupported code in type while returning false, and Write then refuses the node.
bool VRMLFile::TextureNode::SetType(int32_t code)
{
    Clear();
    type = code;
    if (code != kImageTexture)
        return false;
    texture = std::make_unique<ImageTexture>();
    return true;
}

VRMLFile::AppearanceNode& VRMLFile::AppearanceNode::operator=(const AppearanceNode& other)
{
    if (this != &other) {
        Clear();
        type = other.type;
        material = CopyOf(other.material);
        texture = CopyOf(other.texture);
        textureTransform = CopyOf(other.textureTransform);
    }
    return *this;
}

void VRMLFile::AppearanceNode::Clear()
{
    material.reset();
    texture.reset();
    textureTransform.reset();
    type = kNone;
}

// Leaves exactly the member that belongs to the code, or none for kAppearance, whose parts are
// filled in afterwards. An unknown code returns before type is set, so the node ends up empty with
// kNone.
bool VRMLFile::AppearanceNode::SetType(int32_t code)
{
    Clear();
    switch (code) {
    case kAppearance: break;
    case kMaterial: material = std::make_unique<Material>(); break;
    case kImageTexture: texture = std::make_unique<ImageTexture>(); break;
    case kTextureTransform: textureTransform = std::make_unique<TextureTransform>(); break;
    default: return false;
    }
    type = code;
    return true;
}

// The copy is made before AttachMaterial clears the node, so from may even point at the material
// this node already holds.
bool VRMLFile::AppearanceNode::SetMaterial(const Material* from)
{
    if (from == nullptr)
        return false;
    return AttachMaterial(new Material(*from));
}

// Takes ownership, so the pointer must come from new. Clear also drops any texture and texture
// transform, so a material has to be attached before those are added.
bool VRMLFile::AppearanceNode::AttachMaterial(Material* owned)
{
    Clear();
    type = kAppearance;
    material.reset(owned);
    return true;
}

// Without a material, out keeps its earlier value and the result is false.
bool VRMLFile::AppearanceNode::GetDiffuseColor(Point3D<float>& out) const
{
    if (material == nullptr)
        return false;
    out = material->diffuseColor;
    return true;
}

// The flags go back to true because that is their default in VRML; IndexedFaceSet::Write mentions
// a flag only when it is false.
void VRMLFile::IndexedFaceSet::Clear()
{
    creaseAngle = 0;
    colorPerVertex = normalPerVertex = ccw = convex = solid = true;
    color.clear();
    coord.clear();
    texCoord.clear();
    normal.clear();
    colorIndex.clear();
    coordIndex.clear();
    texCoordIndex.clear();
    normalIndex.clear();
}

void VRMLFile::PointSet::Clear()
{
    colors.clear();
    points.clear();
}

VRMLFile::GeometryNode& VRMLFile::GeometryNode::operator=(const GeometryNode& other)
{
    if (this != &other) {
        Clear();
        type = other.type;
        indexedFaceSet = CopyOf(other.indexedFaceSet);
        pointSet = CopyOf(other.pointSet);
        box = CopyOf(other.box);
        sphere = CopyOf(other.sphere);
    }
    return *this;
}

void VRMLFile::GeometryNode::Clear()
{
    indexedFaceSet.reset();
    pointSet.reset();
    box.reset();
    sphere.reset();
    type = kNone;
}

// At most one geometry pointer is set afterwards, and type names it. Since type is assigned last,
// an unknown code leaves the node empty with kNone.
bool VRMLFile::GeometryNode::SetType(int32_t code)
{
    Clear();
    switch (code) {
    case kIndexedFaceSet: indexedFaceSet = std::make_unique<IndexedFaceSet>(); break;
    case kBox: box = std::make_unique<Box>(); break;
    case kSphere: sphere = std::make_unique<Sphere>(); break;
    case kPointSet: pointSet = std::make_unique<PointSet>(); break;
    default: return false;
    }
    type = code;
    return true;
}

// Null is refused before anything changes. Otherwise SetType replaces the old geometry with a new
// set that receives a copy, and the caller keeps its own.
bool VRMLFile::GeometryNode::SetIndexedFaceSet(const IndexedFaceSet* faces)
{
    if (faces == nullptr)
        return false;
    SetType(kIndexedFaceSet);
    *indexedFaceSet = *faces;
    return true;
}

// Ownership passes to the node, which replaces whatever geometry it had. Null is accepted and
// still sets the type; GeometryNode::Write then returns false for it.
bool VRMLFile::GeometryNode::AttachIndexedFaceSet(IndexedFaceSet* faces)
{
    Clear();
    type = kIndexedFaceSet;
    indexedFaceSet.reset(faces);
    return true;
}

bool VRMLFile::GeometryNode::SetPointSet(const PointSet* points)
{
    if (points == nullptr)
        return false;
    SetType(kPointSet);
    *pointSet = *points;
    return true;
}

bool VRMLFile::GeometryNode::AttachPointSet(PointSet* points)
{
    Clear();
    type = kPointSet;
    pointSet.reset(points);
    return true;
}

// SetType drops the old geometry and creates the box, which is why box can be dereferenced without
// a test.
bool VRMLFile::GeometryNode::SetBox(const Point3D<float>& size)
{
    SetType(kBox);
    box->size = size;
    return true;
}

bool VRMLFile::GeometryNode::SetSphere(float radius)
{
    SetType(kSphere);
    sphere->radius = radius;
    return true;
}

VRMLFile::Shape& VRMLFile::Shape::operator=(const Shape& other)
{
    if (this != &other) {
        Clear();
        appearance = CopyOf(other.appearance);
        geometry = CopyOf(other.geometry);
    }
    return *this;
}

void VRMLFile::Shape::Clear()
{
    appearance.reset();
    geometry.reset();
}

// An existing node is reused and overwritten by the assignment, which clears it first, so nothing
// of the former appearance survives.
bool VRMLFile::Shape::SetAppearance(const AppearanceNode* node)
{
    if (node == nullptr)
        return false;
    if (appearance == nullptr)
        appearance = std::make_unique<AppearanceNode>();
    *appearance = *node;
    return true;
}

// The former node is deleted and this shape owns the new one. Passing null simply removes the
// appearance, and Shape::Write then leaves that part out.
bool VRMLFile::Shape::AttachAppearance(AppearanceNode* node)
{
    appearance.reset(node);
    return true;
}

bool VRMLFile::Shape::SetGeometry(const GeometryNode* node)
{
    if (node == nullptr)
        return false;
    if (geometry == nullptr)
        geometry = std::make_unique<GeometryNode>();
    *geometry = *node;
    return true;
}

bool VRMLFile::Shape::AttachGeometry(GeometryNode* node)
{
    geometry.reset(node);
    return true;
}

VRMLFile::ChildNode& VRMLFile::ChildNode::operator=(const ChildNode& other)
{
    if (this != &other) {
        Clear();
        type = other.type;
        transform = CopyOf(other.transform);
        shape = CopyOf(other.shape);
    }
    return *this;
}

void VRMLFile::ChildNode::Clear()
{
    transform.reset();
    shape.reset();
    type = kNone;
}

// A child is either a transform or a shape, never both, as the earlier content is cleared first.
// An unknown code leaves it empty, and such a child writes nothing.
bool VRMLFile::ChildNode::SetType(int32_t code)
{
    Clear();
    if (code == kTransform)
        transform = std::make_unique<Transform>();
    else if (code == kShape)
        shape = std::make_unique<Shape>();
    else
        return false;
    type = code;
    return true;
}

bool VRMLFile::ChildNode::SetShape(const Shape* from)
{
    if (from == nullptr)
        return false;
    SetType(kShape);
    *shape = *from;
    return true;
}

bool VRMLFile::ChildNode::SetTransform(const Transform* from)
{
    if (from == nullptr)
        return false;
    SetType(kTransform);
    *transform = *from;
    return true;
}

// The child becomes the owner and deletes the shape with itself, so the caller must not keep it in
// a smart pointer of its own; callers here hand it over with release().
bool VRMLFile::ChildNode::AttachShape(Shape* owned)
{
    Clear();
    type = kShape;
    shape.reset(owned);
    return true;
}

bool VRMLFile::ChildNode::AttachTransform(Transform* owned)
{
    Clear();
    type = kTransform;
    transform.reset(owned);
    return true;
}

// The attenuation (1, 0, 0) is the constant term alone, so the light does not fade with distance
// inside its radius. PointLight::Write tests against these same numbers.
void VRMLFile::PointLight::Reset()
{
    ambientIntensity = 0;
    attenuation = Point3D<float>(1, 0, 0);
    color = Point3D<float>(1, 1, 1);
    intensity = 1;
    location = Point3D<float>(0, 0, 0);
    on = true;
    radius = 100;
}

void VRMLFile::DirectionalLight::Reset()
{
    ambientIntensity = 0;
    direction = Point3D<float>(0, 0, -1);
    color = Point3D<float>(1, 1, 1);
    intensity = 1;
    on = true;
}

// ---- Meshes ----

namespace {

// Reasons for keeping a face out of a mesh. CountFaces reports the two faults separately, while
// ToMesh treats them alike.
enum class FaceFault { kNone, kOutside, kNonFinite };

// visit(corners, fault) for each run of coordIndex between -1 entries that has at least three corners, with what
// keeps it out of a mesh: an index outside the points first, then a point that is not finite.
template <typename Visit>
void ForEachFace(const std::vector<int32_t>& coordIndex, const std::vector<float>& coord, Visit visit)
{
    // Leftover floats after the last whole triple do not count as a point: 11 values give 3
    // points, so index 3 is already outside.
    const int64_t points = static_cast<int64_t>(coord.size() / 3);
    const auto finite = [&](int32_t i) {
        const float* p = &coord[3 * size_t(i)];
        return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
    };
    // One buffer is reused for all the faces, so a visitor must copy the corners if it needs them
    // after it returns.
    std::vector<int32_t> face;
    auto close = [&] {
        if (face.size() >= 3) {
            FaceFault fault = FaceFault::kNone;
            // The range test has to come first, because finite reads coord at the index without
            // checking it. Negative entries other than -1 also end up here as outside.
            if (!std::all_of(face.begin(), face.end(), [&](int32_t i) { return i >= 0 && i < points; }))
                fault = FaceFault::kOutside;
            else if (!std::all_of(face.begin(), face.end(), finite))
                fault = FaceFault::kNonFinite;
            visit(face, fault);
        }
        face.clear();
    };
    // With 0 1 2 -1 3 4 -1 5 6 7 the visitor gets (0, 1, 2) and (5, 6, 7); the run of two is
    // dropped silently.
    for (int32_t index : coordIndex) {
        if (index == -1)
            close();
        else
            face.push_back(index);
    }
    // The last face may lack its closing -1, so it is closed here. After a proper -1 the buffer is
    // empty and this does nothing.
    close();
}

}  // namespace

// Collects the triangles first, then fills the vertices, the triangles and the normals in that
// order. Faces with a fault are skipped and do not make the call fail. On a false result the mesh
// may be partly filled.
bool VRMLFile::IndexedFaceSet::ToMesh(TriangleMesh& mesh) const
{
    const int64_t points = static_cast<int64_t>(coord.size() / 3);
    // The mesh numbers its vertices with int32_t, so a larger count could not be cast without
    // loss.
    if (points > INT32_MAX)
        return false;
    std::vector<TriangleMesh::Triangle> triangles;
    ForEachFace(coordIndex, coord, [&](const std::vector<int32_t>& face, FaceFault fault) {
        // A fan around the first corner: the face 4 5 6 7 gives (4, 5, 6) and (4, 6, 7), so n
        // corners make n - 2 triangles in the same winding. The fault is part of the loop
        // condition, so a bad face adds none.
        for (size_t k = 1; fault == FaceFault::kNone && k + 1 < face.size(); ++k) {
            TriangleMesh::Triangle t;
            t.corner[0] = face[0];
            t.corner[1] = face[k];
            t.corner[2] = face[k + 1];
            triangles.push_back(t);
        }
    });
    if (!mesh.Allocate(static_cast<int32_t>(points), 0))
        return false;
    for (int32_t v = 0; v < points; ++v)
        if (!mesh.SetVertexPosition(v, Point3D<float>(coord[3 * v], coord[3 * v + 1], coord[3 * v + 2])))
            return false;
    if (!mesh.AdoptTriangles(std::move(triangles)))
        return false;
    // Normals are taken over only if there is one for each point, since they are matched by
    // position in the list.
    if (normal.size() == coord.size()) {
        // Normals set once the vertex triangle lists stand are kept by the mesh's own normal computation.
        mesh.PerformWork(TriangleMesh::kVertexTriangles, nullptr);
        for (int32_t v = 0; v < points; ++v)
            if (!mesh.SetVertexNormal(v, Vector3D<float>(normal[3 * v], normal[3 * v + 1], normal[3 * v + 2])))
                return false;
    }
    // Removal waits until the end because the loops above rely on vertex v being point v of coord.
    // Triangles that used such points were already left out.
    mesh.RemoveNonFiniteVertices();
    return true;
}

// Walks the faces with the same helper as ToMesh, so the faces counted as outside or nonFinite are
// exactly the ones ToMesh skips. A face with both faults counts as outside only.
SurfaceFaceCounts VRMLFile::IndexedFaceSet::CountFaces() const
{
    SurfaceFaceCounts counts;
    ForEachFace(coordIndex, coord, [&](const std::vector<int32_t>&, FaceFault fault) {
        ++counts.faces;
        counts.outside += fault == FaceFault::kOutside ? 1 : 0;
        counts.nonFinite += fault == FaceFault::kNonFinite ? 1 : 0;
    });
    return counts;
}

// Makes one coordinate and one normal for each vertex, with the same index for both, so
// normalIndex can stay empty. A mesh without triangles gives an empty set and true, even if it has
// vertices. If a read fails the set is cleared, so no half-filled lists remain.
bool VRMLFile::IndexedFaceSet::FromMesh(TriangleMesh& mesh)
{
    Clear();
    const int32_t nt = mesh.GetNumberOfTriangles();
    if (nt == 0)
        return true;
    const int32_t nv = mesh.GetNumberOfVertices();
    coord.resize(3 * size_t(nv));
    normal.resize(3 * size_t(nv));
    bool ok = true;
    for (int32_t v = 0; v < nv && ok; ++v) {
        Point3D<float> p;
        Vector3D<float> n;
        ok = mesh.GetVertexPosition(v, p) && mesh.GetVertexNormal(v, n);
        const float values[6] = {p.x, p.y, p.z, n.x, n.y, n.z};
        std::copy(values, values + 3, coord.begin() + 3 * v);
        std::copy(values + 3, values + 6, normal.begin() + 3 * v);
    }
    // Four entries for each triangle, the fourth being the -1 that ends the face: triangle 1 fills
    // entries 4 to 7.
    coordIndex.resize(4 * size_t(nt));
    for (int32_t t = 0; t < nt && ok; ++t) {
        TriangleMesh::Triangle triangle;
        ok = mesh.GetTriangle(t, triangle);
        for (int k = 0; k < 3; ++k)
            coordIndex[4 * t + k] = triangle[k];
        coordIndex[4 * t + 3] = -1;
    }
    if (!ok)
        Clear();
    return ok;
}

void VRMLFile::Box::BuildMesh(TriangleMesh& mesh) const
{
    // The box is centred on the origin, so its corners lie half the size away on each axis.
    const Point3D<float> h = size * 0.5f;
    mesh.Allocate(8, 12);
    for (int v = 0; v < 8; ++v)
        mesh.SetVertexPosition(v, Point3D<float>(v & 1 ? h.x : -h.x, v & 2 ? h.y : -h.y, v & 4 ? h.z : -h.z));
    // Two triangles for each side, counter-clockwise seen from outside. For (0, 2, 1) the edges
    // run along +y and +x, and their cross product points to -z, out of the lower side.
    // Renumbering the corners would require a new table.
    static const int kTriangles[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 5, 4}, {0, 1, 5},
                                          {2, 6, 3}, {3, 6, 7}, {4, 2, 0}, {4, 6, 2}, {5, 1, 3}, {5, 3, 7}};
    for (int t = 0; t < 12; ++t) {
        TriangleMesh::Triangle triangle;
        for (int k = 0; k < 3; ++k)
            triangle[k] = kTriangles[t][k];
        mesh.SetTriangle(t, triangle);
    }
}

// ---- Transforms ----

VRMLFile::Transform& VRMLFile::Transform::operator=(const Transform& other)
{
    if (this == &other)
        return *this;
    // Drops the present children first; the loop below then copies the other's children one by
    // one, so the two trees share no nodes.
    Reset();
    center = other.center;
    translation = other.translation;
    rotationAxis = other.rotationAxis;
    rotationAngle = other.rotationAngle;
    scale = other.scale;
    scaleOrientationAxis = other.scaleOrientationAxis;
    scaleOrientationAngle = other.scaleOrientationAngle;
    bboxCenter = other.bboxCenter;
    bboxSize = other.bboxSize;
    for (const std::unique_ptr<ChildNode>& child : other.children)
        children.push_back(std::make_unique<ChildNode>(*child));
    // The matrix is rebuilt from the copied fields, so it fits them even if the other transform
    // had changed without a ComputeMatrix.
    ComputeMatrix();
    return *this;
}

// A bboxSize of -1 in each direction is the VRML way to say that no bounding box is given. The
// matrix is not touched here.
void VRMLFile::Transform::Reset()
{
    children.clear();
    center = Point3D<float>(0, 0, 0);
    translation = Point3D<float>(0, 0, 0);
    rotationAxis = Point3D<float>(0, 0, 0);
    rotationAngle = 0;
    scale = Point3D<float>(1, 1, 1);
    scaleOrientationAxis = Point3D<float>(1, 1, 1);
    scaleOrientationAngle = 0;
    bboxCenter = Point3D<float>(0, 0, 0);
    bboxSize = Point3D<float>(-1, -1, -1);
}

// The rightmost factor acts first: move the centre to the origin, scale along the turned axes,
// rotate, move back, then translate. With centre (1, 0, 0) and scale 2, the point (3, 0, 0) goes
// to 2, then 4, then 5 on x.
void VRMLFile::Transform::ComputeMatrix()
{
    matrix = Translation(translation) * Translation(center) * Rotation(rotationAxis, rotationAngle) *
             Rotation(scaleOrientationAxis, scaleOrientationAngle) * Scale(scale) *
             Rotation(scaleOrientationAxis, -scaleOrientationAngle) * Translation(-center);
}

bool VRMLFile::Transform::AddChild(const ChildNode* child)
{
    if (child == nullptr)
        return false;
    children.push_back(std::make_unique<ChildNode>(*child));
    return true;
}

// On success this transform owns the child. Null is refused, which matters because copying and
// writing dereference the entries without a test.
bool VRMLFile::Transform::AttachChild(ChildNode* child)
{
    if (child == nullptr)
        return false;
    children.emplace_back(child);
    return true;
}

// All entries are checked before the first is added. A null mesh or placement empties this
// transform, including children it had before the call.
bool VRMLFile::Transform::AddMeshes(const PlacedMeshes& meshes)
{
    for (const PlacedMesh& placed : meshes) {
        if (placed.mesh == nullptr || placed.placement == nullptr) {
            Reset();
            return false;
        }
    }
    for (const PlacedMesh& placed : meshes)
        if (!AddMesh(*placed.mesh, *placed.placement))
            return false;
    return true;
}

bool VRMLFile::Transform::SetDefaultAppearance(Shape* shape)
{
    if (shape == nullptr)
        return false;
    auto appearance = std::make_unique<AppearanceNode>();
    appearance->AttachMaterial(new Material());
    return shape->AttachAppearance(appearance.release());
}

// Skips a mesh without triangles and calls that a success, so no empty shape reaches the scene.
// The parts are held in unique_ptr until they are handed on, so an early return frees them.
bool VRMLFile::Transform::AddMesh(TriangleMesh& mesh, const Math::Matrix4x4<float>& placement)
{
    if (mesh.GetNumberOfTriangles() == 0)
        return true;
    auto shape = std::make_unique<Shape>();
    SetDefaultAppearance(shape.get());
    auto faces = std::make_unique<IndexedFaceSet>();
    if (!faces->FromMesh(mesh))
        return false;
    auto geometry = std::make_unique<GeometryNode>();
    geometry->AttachIndexedFaceSet(faces.release());
    shape->AttachGeometry(geometry.release());
    return AddPlacedShape(shape.release(), placement);
}

bool VRMLFile::Transform::AddPointSet(const std::vector<Point3D<float>>& points, const Math::Matrix4x4<float>& placement)
{
    if (points.empty())
        return true;
    auto shape = std::make_unique<Shape>();
    SetDefaultAppearance(shape.get());
    auto set = std::make_unique<PointSet>();
    set->points = points;
    auto geometry = std::make_unique<GeometryNode>();
    geometry->AttachPointSet(set.release());
    shape->AttachGeometry(geometry.release());
    return AddPlacedShape(shape.release(), placement);
}

namespace {

// The Set methods copy, so the geometry and the shape on the stack may go out of scope once the
// child has been built.
std::unique_ptr<VRMLFile::ChildNode> PrimitiveChild(const VRMLFile::GeometryNode& geometry)
{
    VRMLFile::Shape shape;
    VRMLFile::Transform::SetDefaultAppearance(&shape);
    shape.SetGeometry(&geometry);
    auto child = std::make_unique<VRMLFile::ChildNode>();
    child->SetShape(&shape);
    return child;
}

// Box and Sphere have no position field in VRML and sit at their local origin, so an offset needs
// a transform around them.
std::unique_ptr<VRMLFile::ChildNode> Translated(const Point3D<float>& at, std::unique_ptr<VRMLFile::ChildNode> inner)
{
    auto transform = std::make_unique<VRMLFile::Transform>();
    transform->translation = at;
    transform->ComputeMatrix();
    transform->AttachChild(inner.release());
    auto child = std::make_unique<VRMLFile::ChildNode>();
    child->AttachTransform(transform.release());
    return child;
}

}  // namespace

void VRMLFile::Transform::AddBox(const Point3D<float>& size)
{
    GeometryNode geometry;
    geometry.SetBox(size);
    children.push_back(PrimitiveChild(geometry));
}

void VRMLFile::Transform::AddBox(const Box3D<float>& box)
{
    GeometryNode geometry;
    geometry.SetBox(box.GetSize());
    children.push_back(Translated(box.GetPosition(), PrimitiveChild(geometry)));
}

void VRMLFile::Transform::AddSphere(float radius)
{
    GeometryNode geometry;
    geometry.SetSphere(radius);
    children.push_back(PrimitiveChild(geometry));
}

void VRMLFile::Transform::AddSphere(float x, float y, float z, float radius)
{
    GeometryNode geometry;
    geometry.SetSphere(radius);
    children.push_back(Translated(Point3D<float>(x, y, z), PrimitiveChild(geometry)));
}

// Applies this node's own matrix and does not go through its children. Null entries are skipped.
// The meshes are changed in place, so a second call moves them again.
void VRMLFile::Transform::ApplyMatrix(const std::vector<TriangleMesh*>& meshes) const
{
    for (TriangleMesh* mesh : meshes) {
        if (mesh == nullptr)
            continue;
        mesh->ClearFlags(TriangleMesh::kNormals);
        for (int32_t v = 0; v < mesh->GetNumberOfVertices(); ++v) {
            Point3D<float> p;
            Vector3D<float> n;
            mesh->GetVertexPosition(v, p);
            mesh->GetVertexNormal(v, n);
            const Point3D<float> moved = matrix.TransformPoint(p);
            const Point3D<float> turned = matrix.TransformDirection(Point3D<float>(n.x, n.y, n.z));
            mesh->SetVertexPosition(v, moved);
            mesh->SetVertexNormal(v, Vector3D<float>(turned.x, turned.y, turned.z));
        }
    }
}

// Finds x, y and z for the product Rx * Ry * Rz, where element (0, 2) is sin y, (1, 2) is -sin x
// cos y and (2, 2) is cos x cos y. For a quarter turn about x, (1, 2) is -1 and (2, 2) is about 0,
// so x becomes +pi/2.
Point3D<float> VRMLFile::Transform::GetEulerAngles(const Math::Matrix4x4<float>& r)
{
    const float x = IsZero(r.GetValue(2, 2)) ? -Sign(r.GetValue(1, 2)) * kPi / 2
                                             : -std::atan2(r.GetValue(1, 2), r.GetValue(2, 2));
    // Rounding can push the element slightly past 1, and asin would then return NaN.
    const float y = std::asin(std::clamp(r.GetValue(0, 2), -1.0f, 1.0f));
    const float z = IsZero(r.GetValue(0, 0)) ? -Sign(r.GetValue(0, 1)) * kPi / 2
                                             : -std::atan2(r.GetValue(0, 1), r.GetValue(0, 0));
    return Point3D<float>(x, y, z);
}

// Takes ownership at once, so the shape is freed when the placement is refused. The placement is
// split into translation, column lengths and three angles, each turn getting a transform of its
// own.
bool VRMLFile::Transform::AddPlacedShape(Shape* shape, const Math::Matrix4x4<float>& p)
{
    std::unique_ptr<Shape> owned(shape);
    if (owned == nullptr)
        return false;
    Matrix rotation = Identity();
    float s[3];
    for (int c = 0; c < 3; ++c) {
        s[c] = std::sqrt(p.GetValue(0, c) * p.GetValue(0, c) + p.GetValue(1, c) * p.GetValue(1, c) +
                         p.GetValue(2, c) * p.GetValue(2, c));
        // Written as !(s > 0) so that NaN is refused as well; the second test catches infinity,
        // including squares that overflow. A column (0, 2, 0) passes with length 2 and leaves the
        // unit column (0, 1, 0).
        if (!(s[c] > 0) || !std::isfinite(s[c]))
            return false;
        for (int i = 0; i < 3; ++i)
            rotation.GetElement(i, c) = p.GetValue(i, c) / s[c];
    }
    const Point3D<float> angles = GetEulerAngles(rotation);
    auto outer = std::make_unique<Transform>();
    outer->translation = Point3D<float>(p.GetValue(0, 3), p.GetValue(1, 3), p.GetValue(2, 3));
    outer->scale = Point3D<float>(s[0], s[1], s[2]);
    const Point3D<float> axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const float turns[3] = {angles.x, angles.y, angles.z};
    std::unique_ptr<ChildNode> inner = std::make_unique<ChildNode>();
    inner->AttachShape(owned.release());
    // Wraps from the inside out: first the turn about z, then y, then x. The x turn is thus
    // outermost, in line with the product Rx * Ry * Rz that GetEulerAngles assumes.
    for (int k = 2; k >= 0; --k) {
        auto turn = std::make_unique<Transform>();
        turn->rotationAxis = axes[k];
        turn->rotationAngle = turns[k];
        turn->ComputeMatrix();
        turn->AttachChild(inner.release());
        inner = std::make_unique<ChildNode>();
        inner->AttachTransform(turn.release());
    }
    outer->ComputeMatrix();
    outer->AttachChild(inner.release());
    auto child = std::make_unique<ChildNode>();
    child->AttachTransform(outer.release());
    children.push_back(std::move(child));
    return true;
}

}  // namespace Tessarin::Tools
