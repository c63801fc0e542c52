#pragma once

#include "Tools/Box3D.h"
#include "Tools/FilePath.h"
#include "Tools/Matrix4x4.h"
#include "Tools/Point3D.h"
#include "Tools/SurfaceFaceCounts.h"
#include "Tools/Vector2D.h"
#include "Type/Result.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarin::Tools {

class IFile;
class ProgressManager;
class TriangleMesh;

// VRML 2.0 (VRML97) scenes: a tree of plain node records between the ".wrl" text and triangle meshes. Reading
// turns every Shape into a mesh with the placement of its enclosing Transforms; saving turns placed meshes into
// Transforms around Shapes. Records own what their pointers hold and copy deeply.
class VRMLFile {
public:
    // The word source of the node readers (the text in memory, its DEF names and the nesting depth).
    class Reader;

    struct PlacedMesh {
        std::unique_ptr<TriangleMesh> mesh;
        // Maps the mesh's coordinates into the scene's.
        std::unique_ptr<Math::Matrix4x4<float>> placement;
        // The shape's Material gave every vertex its diffuse colour (one other than VRML's default grey).
        bool coloured = false;
        // The faces of the shape's IndexedFaceSet, and those left out of the mesh.
        SurfaceFaceCounts faces;
    };
    using PlacedMeshes = std::vector<PlacedMesh>;

    struct Material {
        Material() { Reset(); }
        void Reset();
        bool Read(Reader& reader);
        bool Write(IFile& file) const;

        float ambientIntensity;
        Point3D<float> diffuseColor;
        Point3D<float> emissiveColor;
        Point3D<float> specularColor;
        float shininess;
        float transparency;
    };

    // The url is kept as text; nothing is fetched or resolved.
    struct ImageTexture {
        ImageTexture() { Reset(); }
        void Reset();
        bool Read(Reader& reader);
        bool Write(IFile& file) const;

        std::string url;
        bool repeatS;
        bool repeatT;
    };

    struct TextureTransform {
        TextureTransform() { Reset(); }
        void Reset();
        bool Read(Reader& reader);
        bool Write(IFile& file) const;

        Vector2D<float> center;
        float rotation;
        Vector2D<float> scale;
        Vector2D<float> translation;
    };

    class TextureNode {
    public:
        static constexpr int32_t kImageTexture = 0;
        static constexpr int32_t kNone = 3;

        TextureNode() = default;
        TextureNode(const TextureNode& other) { *this = other; }
        TextureNode& operator=(const TextureNode& other);
        void Clear();
        // An unknown code is kept as given, with no node, and answers false.
        bool SetType(int32_t code);
        bool Read(Reader& reader);
        bool Write(IFile& file) const;

        int32_t type = kNone;
        std::unique_ptr<ImageTexture> texture;
    };

    class AppearanceNode {
    public:
        static constexpr int32_t kAppearance = 0;
        static constexpr int32_t kImageTexture = 2;
        static constexpr int32_t kMaterial = 3;
        static constexpr int32_t kTextureTransform = 6;
        static constexpr int32_t kNone = 7;

        AppearanceNode() = default;
        AppearanceNode(const AppearanceNode& other) { *this = other; }
        AppearanceNode& operator=(const AppearanceNode& other);
        void Clear();
        bool SetType(int32_t code);
        bool SetMaterial(const Material* material);
        bool AttachMaterial(Material* material);
        bool GetDiffuseColor(Point3D<float>& out) const;
        // Reads the node name, then its body.
        bool Read(Reader& reader);
        bool ReadAppearance(Reader& reader);
        bool Write(IFile& file) const;
        bool WriteAppearance(IFile& file) const;

        int32_t type = kNone;
        std::unique_ptr<Material> material;
        std::unique_ptr<ImageTexture> texture;
        std::unique_ptr<TextureTransform> textureTransform;
    };

    struct IndexedFaceSet {
        IndexedFaceSet() { Clear(); }
        void Clear();
        // Faces are the runs of coordIndex between -1 entries, fanned from their first corner; faces with an index
        // outside the points, or on a point that is not finite, are left out, and so are the points that are not
        // finite. Normals are taken when there are three per point.
        bool ToMesh(TriangleMesh& mesh) const;
        // The faces of at least three corners, and those ToMesh leaves out.
        SurfaceFaceCounts CountFaces() const;
        bool FromMesh(TriangleMesh& mesh);
        bool Read(TriangleMesh& mesh, Reader& reader);
        bool Write(IFile& file) const;

        float creaseAngle;
        bool colorPerVertex;
        bool normalPerVertex;
        bool ccw;
        bool convex;
        bool solid;
        std::vector<float> color;
        std::vector<float> coord;
        std::vector<float> texCoord;
        std::vector<float> normal;
        std::vector<int32_t> colorIndex;
        std::vector<int32_t> coordIndex;
        std::vector<int32_t> texCoordIndex;
        std::vector<int32_t> normalIndex;
    };

    struct Box {
        void BuildMesh(TriangleMesh& mesh) const;
        bool Read(TriangleMesh& mesh, Reader& reader);
        bool Write(IFile& file) const;

        Point3D<float> size{2, 2, 2};
    };

    struct Sphere {
        bool Read(Reader& reader);
        bool Write(IFile& file) const;

        float radius = 1;
    };

    struct PointSet {
        void Clear();
        bool Read(Reader& reader);
        bool Write(IFile& file) const;

        std::vector<Point3D<float>> colors;
        std::vector<Point3D<float>> points;
    };

    class GeometryNode {
    public:
        static constexpr int32_t kBox = 0;
        static constexpr int32_t kIndexedFaceSet = 5;
        static constexpr int32_t kPointSet = 7;
        static constexpr int32_t kSphere = 8;
        static constexpr int32_t kNone = 10;

        GeometryNode() = default;
        GeometryNode(const GeometryNode& other) { *this = other; }
        GeometryNode& operator=(const GeometryNode& other);
        void Clear();
        bool SetType(int32_t code);
        bool SetIndexedFaceSet(const IndexedFaceSet* faces);
        bool AttachIndexedFaceSet(IndexedFaceSet* faces);
        bool SetPointSet(const PointSet* points);
        bool AttachPointSet(PointSet* points);
        bool SetBox(const Point3D<float>& size);
        bool SetSphere(float radius);
        bool Read(TriangleMesh& mesh, Reader& reader);
        bool Write(IFile& file) const;

        int32_t type = kNone;
        std::unique_ptr<IndexedFaceSet> indexedFaceSet;
        std::unique_ptr<PointSet> pointSet;
        std::unique_ptr<Box> box;
        std::unique_ptr<Sphere> sphere;
    };

    class Shape {
    public:
        Shape() = default;
        Shape(const Shape& other) { *this = other; }
        Shape& operator=(const Shape& other);
        void Clear();
        bool SetAppearance(const AppearanceNode* node);
        bool AttachAppearance(AppearanceNode* node);
        bool SetGeometry(const GeometryNode* node);
        bool AttachGeometry(GeometryNode* node);
        // Appends one placed mesh when the Shape has a geometry field.
        bool Read(PlacedMeshes& shapes, Reader& reader);
        bool Write(IFile& file) const;

        std::unique_ptr<AppearanceNode> appearance;
        std::unique_ptr<GeometryNode> geometry;
    };

    class ChildNode;

    class Transform {
    public:
        Transform() { Reset(); ComputeMatrix(); }
        Transform(const Transform& other) { *this = other; }
        Transform& operator=(const Transform& other);
        // Deletes the children and resets the fields; the matrix stays.
        void Reset();
        // matrix = T x C x R x SR x S x SR^-1 x C^-1, each rotation turning by plus its angle about its
        // normalised axis.
        void ComputeMatrix();
        bool AddChild(const ChildNode* child);
        bool AttachChild(ChildNode* child);
        bool AddMeshes(const PlacedMeshes& meshes);
        bool AddMesh(TriangleMesh& mesh, const Math::Matrix4x4<float>& placement);
        bool AddPointSet(const std::vector<Point3D<float>>& points, const Math::Matrix4x4<float>& placement);
        void AddBox(const Point3D<float>& size);
        void AddBox(const Box3D<float>& box);
        void AddSphere(float radius);
        void AddSphere(float x, float y, float z, float radius);
        // Moves the meshes' vertices and normals by the matrix last computed.
        void ApplyMatrix(const std::vector<TriangleMesh*>& meshes) const;
        // Takes the shape; the placement, a rotation with scales and a translation, becomes a translation and
        // scale Transform around X, Y and Z rotation Transforms. False for a null shape or a placement with a
        // zero-length column.
        bool AddPlacedShape(Shape* shape, const Math::Matrix4x4<float>& placement);
        // (x, y, z) with R = RotateX(x) RotateY(y) RotateZ(z), the rotations turning by plus their angles.
        static Point3D<float> GetEulerAngles(const Math::Matrix4x4<float>& rotation);
        static bool SetDefaultAppearance(Shape* shape);
        bool Read(PlacedMeshes& shapes, Reader& reader, ProgressManager* progress);
        bool Write(IFile& file) const;
        // Builds the tree of the meshes under this Transform (AddMeshes) and writes it.
        bool WriteMeshes(const PlacedMeshes& shapes, IFile& file, ProgressManager* progress);

        Point3D<float> center;
        Point3D<float> translation;
        Point3D<float> rotationAxis;
        float rotationAngle;
        Point3D<float> scale;
        Point3D<float> scaleOrientationAxis;
        float scaleOrientationAngle;
        Point3D<float> bboxCenter;
        Point3D<float> bboxSize;
        Math::Matrix4x4<float> matrix;
        std::vector<std::unique_ptr<ChildNode>> children;
    };

    class ChildNode {
    public:
        static constexpr int32_t kTransform = 0;
        static constexpr int32_t kShape = 1;
        static constexpr int32_t kNone = 2;

        ChildNode() = default;
        ChildNode(const ChildNode& other) { *this = other; }
        ChildNode& operator=(const ChildNode& other);
        void Clear();
        bool SetType(int32_t code);
        bool SetShape(const Shape* shape);
        bool SetTransform(const Transform* transform);
        bool AttachShape(Shape* shape);
        bool AttachTransform(Transform* transform);
        bool Read(PlacedMeshes& shapes, Reader& reader, ProgressManager* progress);
        bool Write(IFile& file) const;

        int32_t type = kNone;
        std::unique_ptr<Transform> transform;
        std::unique_ptr<Shape> shape;
    };

    struct PointLight {
        PointLight() { Reset(); }
        void Reset();
        bool Read(Reader& reader);
        bool Write(IFile& file) const;

        float ambientIntensity;
        Point3D<float> attenuation;
        Point3D<float> color;
        float intensity;
        Point3D<float> location;
        bool on;
        float radius;
    };

    struct DirectionalLight {
        DirectionalLight() { Reset(); }
        void Reset();
        bool Read(Reader& reader);
        bool Write(IFile& file) const;

        float ambientIntensity;
        Point3D<float> direction;
        Point3D<float> color;
        float intensity;
        bool on;
    };

    VRMLFile();
    virtual ~VRMLFile();

    bool LoadFromFile(const FilePath& path, PlacedMeshes& shapes, ProgressManager* progress);
    // Empties shapes, then appends one placed mesh per Shape read; every mesh has had the work drawing needs
    // (PerformWork of TriangleMesh::kDisplayWork), also after a failure.
    bool Load(IFile& file, PlacedMeshes& shapes, ProgressManager* progress);
    // Header lines, one "# " line per comment, then one root Transform holding the meshes with triangles.
    bool SaveToFile(const FilePath& path, const PlacedMeshes& shapes, const std::vector<std::string>& comments,
                    ProgressManager* progress);
    bool SaveToFile(const FilePath& path, const Transform& transform);
    static bool Save(IFile& file, const PlacedMeshes& shapes, const std::vector<std::string>& comments,
                     ProgressManager* progress);
    static bool Save(IFile& file, const Transform& transform);
    const FilePath& GetFilePath() const { return m_path; }
    // Why the last LoadFromFile failed, for the user: the path and the reason (a first line that is not the VRML
    // 2.0 header, the line whose syntax breaks, nodes nested too deep, text that ends inside a node, a file that
    // cannot be read); empty after success.
    const Type::Result& GetLoadFailure() const { return m_failure; }
    // What the user should know of the last file loaded: the faces of its shapes that were left out; empty when
    // there is nothing to tell.
    const Type::Result& GetLoadNotice() const { return m_notice; }
    // The shapes of the last file loaded that were read but left out: they lie in children that their Switch or
    // LOD node does not show.
    int64_t GetUnchosenShapes() const { return m_unchosenShapes; }

    // Bracketed lists of numbers from the file's position, which ends just after the list.
    static bool ReadFloatArray(IFile& file, std::vector<float>& values);
    static bool ReadIntArray(IFile& file, std::vector<int32_t>& values);
    static bool ReadFloatArray(Reader& reader, std::vector<float>& values);
    static bool ReadIntArray(Reader& reader, std::vector<int32_t>& values);
    static void RemoveCommas(std::string& word);
    // Skips everything up to the brace that closes the first brace block.
    static bool SkipNode(IFile& file);
    static bool SkipNode(Reader& reader);
    static bool SkipWhiteSpace(IFile& file);

private:
    FilePath m_path;
    Type::Result m_failure;
    Type::Result m_notice;
    // Why the last Load refused its file, empty when it read it.
    std::string m_refusal;
    int64_t m_unchosenShapes = 0;
};

}  // namespace Tessarin::Tools
