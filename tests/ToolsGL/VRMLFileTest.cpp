/*
 * Checks the VRML records one by one and then the loader as a whole, from text to placed triangle
 * meshes. The record tests set fields directly and look at the matrices, meshes and child lists
 * that result. Most reading tests go through Load, which puts VRML text into an in-memory file and
 * hands back the meshes, and then through Placed, which combines a mesh with its placement, so
 * that expected positions can be written in world coordinates. Tests that need more than the
 * meshes, such as the failure reason or the count of shapes left out, keep their own reader object
 * instead.
 */
#include "ChildPeakMemory.h"
#include "TempFolder.h"

#include "Tools/MemoryFile.h"
#include "ToolsGL/TriangleMesh.h"
#include "ToolsGL/VRMLFile.h"
#include "ToolsGL/VRMLReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Tessarin::Tools;
using V = VRMLFile;
using Matrix = Tessarin::Math::Matrix4x4<float>;

namespace {

// As a float this is not exactly half pi, so its cosine is tiny but not zero; results built from
// it are compared with a tolerance.
constexpr float kHalfPi = 1.5707963f;

// Returns the loader's verdict, and uses EXPECT rather than ASSERT inside because ASSERT needs a
// function returning void. The reader is a temporary, so whatever it knows besides the shapes is
// gone on return.
bool Load(const std::string& text, V::PlacedMeshes& shapes)
{
    MemoryFile file;
    EXPECT_TRUE(file.OpenForReadWrite("wrl"));
    // Empty text skips the write but still gives the loader an opened file, so the empty header
    // case tests a file of no bytes.
    if (!text.empty()) {
        EXPECT_TRUE(file.WriteRaw(text.data(), text.size()));
    }
    // Writing leaves the position at the end of the text; without the rewind the loader would
    // start there and miss the header.
    EXPECT_TRUE(file.Rewind());
    return V().Load(file, shapes, nullptr);
}

const std::string kHeader = "#VRML V2.0 utf8\n";

// One triangle with corners (0, 0, z), (1, 0, z) and (0, 1, z). z is passed as text and pasted in,
// and the closing newline lets callers join several shapes or put a USE right after one.
std::string TriangleShape(const std::string& z = "0")
{
    return "Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 " + z + ", 1 0 " + z + ", 0 1 " + z +
           " ] } coordIndex [ 0, 1, 2, -1 ] } }\n";
}

// Mesh vertices stay in the shape's own coordinates and the surrounding Transforms live in the
// placement, so a position means something to the tests once both are combined.
Point3D<float> Placed(const V::PlacedMesh& placed, int v)
{
    Point3D<float> p;
    placed.mesh->GetVertexPosition(v, p);
    return placed.placement->TransformPoint(p);
}

void ExpectNear(const Point3D<float>& a, const Point3D<float>& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Gives the tests known values in all sixteen elements before they overwrite a few by hand.
Matrix Identity()
{
    Matrix m;
    m.SetIdentity();
    return m;
}

}  // namespace

// ---- Records ----

TEST(VRMLRecords, ResetValues)
{
    const V::Material m;
    EXPECT_FLOAT_EQ(m.ambientIntensity, 0.2f);
    EXPECT_FLOAT_EQ(m.diffuseColor.y, 0.8f);
    EXPECT_FLOAT_EQ(m.emissiveColor.x + m.specularColor.z + m.transparency, 0.0f);
    EXPECT_FLOAT_EQ(m.shininess, 0.2f);
    const V::TextureTransform t;
    EXPECT_FLOAT_EQ(t.center.x + t.center.y + t.rotation + t.translation.x, 0.0f);
    EXPECT_FLOAT_EQ(t.scale.x * t.scale.y, 1.0f);
    const V::Transform transform;
    EXPECT_FLOAT_EQ(transform.scaleOrientationAxis.z, 1.0f);
    // In VRML a bounding box size of -1 means that none was given, so a reset Transform must not
    // start with a size of zero.
    EXPECT_FLOAT_EQ(transform.bboxSize.x, -1.0f);
}

// A holder pairs a type code with the node it owns, and each kind has its own code for holding
// nothing: 3 for a texture, 7 for an appearance, 10 for a geometry and 2 for a child. Code that
// compares against the empty value must use the one belonging to that holder.
TEST(VRMLRecords, HolderCodes)
{
    V::TextureNode texture;
    EXPECT_EQ(texture.type, 3);
    EXPECT_TRUE(texture.SetType(0));
    EXPECT_NE(texture.texture, nullptr);
    // A refused code is still stored here and the texture held before is dropped. The other
    // holders below differ: after a refusal they keep the code they had.
    EXPECT_FALSE(texture.SetType(5));
    EXPECT_EQ(texture.type, 5);
    EXPECT_EQ(texture.texture, nullptr);

    V::AppearanceNode appearance;
    EXPECT_EQ(appearance.type, 7);
    for (int code : {1, 4, 5, 9}) {
        EXPECT_FALSE(appearance.SetType(code));
        EXPECT_EQ(appearance.type, 7);
    }
    EXPECT_TRUE(appearance.SetType(3));
    EXPECT_NE(appearance.material, nullptr);
    // Switching to another valid code lets go of the material, so a pointer taken from the holder
    // must not be used after SetType.
    EXPECT_TRUE(appearance.SetType(0));
    EXPECT_EQ(appearance.material, nullptr);

    V::GeometryNode geometry;
    EXPECT_EQ(geometry.type, 10);
    EXPECT_FALSE(geometry.SetType(6));
    EXPECT_EQ(geometry.type, 10);
    EXPECT_TRUE(geometry.SetType(0));
    EXPECT_FLOAT_EQ(geometry.box->size.x, 2.0f);

    V::ChildNode child;
    EXPECT_EQ(child.type, 2);
    EXPECT_FALSE(child.SetType(3));
    EXPECT_EQ(child.type, 2);
}

// Copying must duplicate the whole tree below the node, since the children are held by pointer and
// two Transforms sharing them would change together.
TEST(VRMLRecords, AssignmentCopiesDeeply)
{
    V::Transform a;
    a.translation = Point3D<float>(1, 2, 3);
    a.AddBox(Point3D<float>(4, 4, 4));
    V::Transform b;
    b = a;
    ASSERT_EQ(b.children.size(), 1u);
    EXPECT_NE(b.children[0].get(), a.children[0].get());
    EXPECT_NE(b.children[0]->shape.get(), a.children[0]->shape.get());
    // Changing the source after the copy shows the separation by value as well: the box in b keeps
    // its 4 while the one in a becomes 9.
    a.children[0]->shape->geometry->box->size.x = 9;
    EXPECT_FLOAT_EQ(b.children[0]->shape->geometry->box->size.x, 4.0f);
    // Row 1, column 3 holds the y translation, as the matrix multiplies column vectors. The test
    // does not call ComputeMatrix itself, yet the copy's matrix already has the 2.
    EXPECT_FLOAT_EQ(b.matrix.GetValue(1, 3), 2.0f);
}

// The default box has size 2 and is centred on the origin, so its corners lie at plus and minus 1.
// Vertex and triangle order are fixed by this test too, not just the counts.
TEST(VRMLRecords, BoxMesh)
{
    TriangleMesh mesh;
    V::Box().BuildMesh(mesh);
    ASSERT_EQ(mesh.GetNumberOfVertices(), 8);
    ASSERT_EQ(mesh.GetNumberOfTriangles(), 12);
    Point3D<float> p;
    mesh.GetVertexPosition(6, p);
    ExpectNear(p, {-1, 1, 1});
    TriangleMesh::Triangle t;
    mesh.GetTriangle(4, t);
    // The three indices are packed into one decimal number, which is unambiguous because eight
    // vertices give single digits: 54 stands for 0, 5, 4 and the 537 below for 5, 3, 7.
    EXPECT_EQ(t[0] * 100 + t[1] * 10 + t[2], 54);
    mesh.GetTriangle(11, t);
    EXPECT_EQ(t[0] * 100 + t[1] * 10 + t[2], 537);
}

TEST(VRMLRecords, FacesAreSplitAtMinusOneAndFanned)
{
    V::IndexedFaceSet faces;
    faces.coord = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    // Twelve coordinates make four points, 0 to 3. The quad 0 1 2 3 is fanned from its first
    // corner into 0 1 2 and 0 2 3. The face 0 1 4 names a point that does not exist and is left
    // out without failing the conversion. The last face has no closing -1 and is ended by the end
    // of the list.
    faces.coordIndex = {0, 1, 2, -1, 2, 1, 3, -1, 0, 1, 2, 3, -1, 0, 1, 4, -1, 3, 2, 1};
    TriangleMesh mesh;
    ASSERT_TRUE(faces.ToMesh(mesh));
    std::vector<int> flat;
    for (int i = 0; i < mesh.GetNumberOfTriangles(); ++i) {
        TriangleMesh::Triangle t;
        mesh.GetTriangle(i, t);
        flat.insert(flat.end(), {t[0], t[1], t[2]});
    }
    EXPECT_EQ(flat, (std::vector<int>{0, 1, 2, 2, 1, 3, 0, 1, 2, 0, 2, 3, 3, 2, 1}));
}

TEST(VRMLRecords, TransformMatrices)
{
    V::Transform t;
    t.translation = Point3D<float>(1, 0, 0);
    t.rotationAxis = Point3D<float>(0, 0, 1);
    t.rotationAngle = kHalfPi;
    t.ComputeMatrix();
    // Rotation comes before translation: (1, 0, 0) turns to (0, 1, 0) and then moves to (1, 1, 0).
    // The opposite order would give (0, 2, 0).
    ExpectNear(t.matrix.TransformPoint(Point3D<float>(1, 0, 0)), {1, 1, 0});

    V::Transform c;
    c.center = Point3D<float>(1, 0, 0);
    c.rotationAxis = Point3D<float>(0, 0, 1);
    c.rotationAngle = 3.1415927f;
    c.ComputeMatrix();
    // The turn is about the centre: relative to it the point is (1, 0, 0), half a turn makes that
    // (-1, 0, 0), and adding the centre back gives the origin.
    ExpectNear(c.matrix.TransformPoint(Point3D<float>(2, 0, 0)), {0, 0, 0});

    // Any axis is normalised; a zero axis turns nothing.
    V::Transform any;
    any.rotationAxis = Point3D<float>(0, 0, 5);
    any.rotationAngle = kHalfPi;
    any.ComputeMatrix();
    ExpectNear(any.matrix.TransformPoint(Point3D<float>(1, 0, 0)), {0, 1, 0});
    // The angle is still a quarter turn, so the unmoved point shows both that a zero axis is not
    // divided by its length and that ComputeMatrix starts afresh instead of adding to the earlier
    // result.
    any.rotationAxis = Point3D<float>(0, 0, 0);
    any.ComputeMatrix();
    ExpectNear(any.matrix.TransformPoint(Point3D<float>(1, 0, 0)), {1, 0, 0});
}

TEST(VRMLRecords, EulerAnglesAndPlacedShapes)
{
    // A quarter turn about x, written by hand. The two cosines are almost zero, which is where an
    // angle taken from a ratio of elements is most easily lost.
    Matrix x = Identity();
    x.GetElement(1, 1) = std::cos(kHalfPi);
    x.GetElement(1, 2) = -1;
    x.GetElement(2, 1) = 1;
    x.GetElement(2, 2) = std::cos(kHalfPi);
    ExpectNear(V::Transform::GetEulerAngles(x), {kHalfPi, 0, 0});
    // With 0.01 in place of the cosines, the arctangent of 1 / 0.01 is about 1.5608, some 0.01
    // short of half pi, hence the wider tolerance. The matrix is then no longer an exact rotation.
    x.GetElement(2, 2) = 0.01f;
    x.GetElement(1, 1) = 0.01f;
    EXPECT_NEAR(V::Transform::GetEulerAngles(x).x, kHalfPi, 0.02f);

    // Rotation about (1, 2, 3), uniform scale 2, translation (4, 5, 6): the tree composes back to it.
    V::Transform turn;
    turn.rotationAxis = Point3D<float>(1, 2, 3);
    turn.rotationAngle = 0.7f;
    turn.scale = Point3D<float>(2, 2, 2);
    turn.translation = Point3D<float>(4, 5, 6);
    turn.ComputeMatrix();
    V::Transform root;
    // The shape is handed over as a raw pointer and the test does not delete it.
    ASSERT_TRUE(root.AddPlacedShape(new V::Shape(), turn.matrix));
    Matrix composed = Identity();
    const V::Transform* level = &root;
    // A placement may be spread over several nested Transforms, so the walk follows the first
    // child down to the shape and multiplies outer by inner matrices. The order matters because
    // the parent acts last on a point. The root's own matrix is not part of the product.
    while (!level->children.empty() && level->children[0]->type == V::ChildNode::kTransform) {
        level = level->children[0]->transform.get();
        composed = composed * level->matrix;
    }
    EXPECT_EQ(level->children[0]->type, V::ChildNode::kShape);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(composed.GetValue(i, j), turn.matrix.GetValue(i, j), 1e-5f);

    // A zero on the diagonal flattens y, so the matrix has no inverse and is no placement that can
    // be expressed here. The refusal must leave the root with just the child from before.
    Matrix flat = Identity();
    flat.GetElement(1, 1) = 0;
    EXPECT_FALSE(root.AddPlacedShape(new V::Shape(), flat));
    EXPECT_EQ(root.children.size(), 1u);
}

TEST(VRMLRecords, AddMeshes)
{
    V::PlacedMeshes meshes(2);
    meshes[0].mesh = std::make_unique<TriangleMesh>();
    meshes[0].mesh->AddVertex(0, 0, 0, false);
    meshes[0].placement = std::make_unique<Matrix>(Identity());
    // This mesh gets no placement, which is what makes the first AddMeshes fail. The first mesh
    // has a placement but just a single vertex and no triangle.
    meshes[1].mesh = std::make_unique<TriangleMesh>();
    V::Transform root;
    root.translation = Point3D<float>(1, 1, 1);
    root.AddBox(Point3D<float>(1, 1, 1));
    EXPECT_FALSE(root.AddMeshes(meshes));
    // AddMeshes replaces what the node held, and this also shows after a failure: the box added
    // above is gone and the translation is back to zero. Callers must not expect the old content
    // to survive.
    EXPECT_TRUE(root.children.empty());
    EXPECT_FLOAT_EQ(root.translation.x, 0.0f);
    // A mesh without triangles adds nothing.
    meshes.pop_back();
    EXPECT_TRUE(root.AddMeshes(meshes));
    EXPECT_TRUE(root.children.empty());
}

// ---- Reading ----

TEST(VRMLReading, Header)
{
    struct Case {
        std::string text;
        bool ok;
    };
    // The header is matched as a beginning of the line: more text, a carriage return or the end of
    // the file may follow, but a missing character or another version is refused. A file of
    // nothing but the header loads and gives no shapes.
    const Case cases[] = {
        {"#VRML V2.0 utf8 made by hand\n", true}, {"#VRML V2.0 utf8\r\n", true}, {"#VRML V2.0 utf8", true},
        {"#VRML V2.0 utf\n", false},              {"#VRML V1.0 ascii\n", false}, {"", false},
    };
    for (const Case& c : cases) {
        V::PlacedMeshes shapes;
        EXPECT_EQ(Load(c.text, shapes), c.ok) << c.text;
    }
}

TEST(VRMLReading, ShapesInTransformsArePlacedInFileOrder)
{
    const std::string text = kHeader + "#---\nTransform { translation 0 0 5 children [\n"
                                       "  Transform { rotation 0 0 1 1.5707963 children [ " +
                             TriangleShape("0") + TriangleShape("1") + " ] } ] }\n";
    V::PlacedMeshes shapes;
    ASSERT_TRUE(Load(text, shapes));
    ASSERT_EQ(shapes.size(), 2u);
    // Vertex 1 of the first triangle is (1, 0, 0); the inner quarter turn takes it to (0, 1, 0)
    // and the outer translation to (0, 1, 5). Swapping the levels would not show here, but losing
    // one of them would.
    ExpectNear(Placed(shapes[0], 1), {0, 1, 5});
    ExpectNear(Placed(shapes[1], 0), {0, 0, 6});
    for (const V::PlacedMesh& placed : shapes) {
        EXPECT_EQ(placed.mesh->GetFlags() & TriangleMesh::kDisplayWork, 0u);
        EXPECT_NE(placed.mesh->GetFlags() & TriangleMesh::kOctree, 0u);
        EXPECT_EQ(placed.mesh->GetNumberOfTriangles(), 1);
    }
}

// Each one-triangle shape costs what its mesh holds: none builds an octree, whose smallest block was once a whole
// huge page (500 shapes took 1 GB, one shape used 1,111 times 2.3 GB).
TEST(VRMLReading, ManyOneTriangleShapesTakeMemoryOfTheirOwnSize)
{
    std::string distinct = kHeader;
    for (int i = 0; i < 500; ++i)
        distinct += TriangleShape(std::to_string(i));
    std::string reused = kHeader + "DEF T " + TriangleShape() + "Transform { children [\n";
    // One defined shape and 1110 uses of it make the 1111 expected below.
    for (int i = 1; i < 1111; ++i)
        reused += "USE T\n";
    reused += "] }\n";
    const int64_t bound = int64_t(48) << 20;
    for (const auto& [text, count] : {std::pair{distinct, size_t(500)}, std::pair{reused, size_t(1111)}}) {
        const LumivaneTest::ChildPeak peak = LumivaneTest::MeasureInChild(
            [&] {
                V::PlacedMeshes shapes;
                // The count belongs to the answer, so a load that stops early cannot pass by
                // having used little memory.
                return Load(text, shapes) && shapes.size() == count;
            },
            bound);
        ASSERT_TRUE(peak.answered) << count << " shapes grew by " << peak.peakGrowth;
        EXPECT_TRUE(peak.answer) << count;
        EXPECT_LT(peak.peakGrowth, bound) << count;
    }
}

TEST(VRMLReading, FieldValues)
{
    // The values are laid out awkwardly on purpose of coverage: a string on the line after its
    // field, numbers standing where booleans belong, and index lists with commas but no spaces.
    const std::string text =
        kHeader +
        "Transform { children [ Shape {\n"
        " appearance Appearance { material Material { diffuseColor 1 0 0 }\n"
        "   texture ImageTexture { url\n  \"my texture.png\" repeatS TRUE repeatT 1 } }\n"
        " geometry IndexedFaceSet { solid FALSE ccw 0 coord Coordinate { point [ 0 0 0 1 0 0 0 1 0 1 1 0 ] }\n"
        "   coordIndex [0,1,2,-1,1,3,2,-1] } } ] }\n";
    V::PlacedMeshes shapes;
    ASSERT_TRUE(Load(text, shapes));
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].mesh->GetNumberOfTriangles(), 2);

    // Load gives back meshes and not the fields, so single nodes are read here from a text reader.
    // Read expects to start at the opening brace, after the node's type name.
    V::Reader textureText("{ url\n  \"my texture.png\" repeatS TRUE repeatT 1 }");
    V::ImageTexture texture;
    ASSERT_TRUE(texture.Read(textureText));
    EXPECT_EQ(texture.url, "my texture.png");
    EXPECT_TRUE(texture.repeatS);
    // Numbers do not act as booleans: repeatT 1 reads as false here, and ccw 0 below reads as
    // true. Lower-case false is accepted for convex.
    EXPECT_FALSE(texture.repeatT);

    V::Reader facesText("{ solid FALSE ccw 0 convex false coordIndex [ 0,1,2,-1 ] }");
    V::IndexedFaceSet faces;
    TriangleMesh mesh;
    ASSERT_TRUE(faces.Read(mesh, facesText));
    EXPECT_FALSE(faces.solid);
    EXPECT_TRUE(faces.ccw);
    EXPECT_FALSE(faces.convex);
    EXPECT_EQ(faces.coordIndex, (std::vector<int32_t>{0, 1, 2, -1}));

    // The comment runs to the end of its line, so shininess on the next line must still be read.
    V::Reader materialText("{ diffuseColor 1 0.5 0 # a comment\n shininess 0.9 }");
    V::Material material;
    ASSERT_TRUE(material.Read(materialText));
    EXPECT_FLOAT_EQ(material.diffuseColor.y, 0.5f);
    EXPECT_FLOAT_EQ(material.shininess, 0.9f);
}

TEST(VRMLReading, FaultsFailTheLoad)
{
    // The faults in turn: a misspelt field, a geometry type that is not supported, a Color node
    // where a Coordinate belongs, a field name in place of a child node, a url without quotes, and
    // a USE of a name that was not defined. Any of them fails the whole load and not just its own
    // node.
    const std::string cases[] = {
        "Transform { children [ Shape { appearance Appearance { material Material { diffuseColour 1 0 0 } } } ] }",
        "Transform { children [ Shape { geometry Cone { } } ] }",
        "Transform { children Shape { geometry IndexedFaceSet { coord Color { point [ 0 0 0 ] } } } }",
        "Transform { children [ translation 1 2 3 ] }",
        "Transform { children [ Shape { appearance Appearance { texture ImageTexture { url nothing } } } ] }",
        "Transform { children [ USE missing ] }",
    };
    for (const std::string& body : cases) {
        V::PlacedMeshes shapes;
        EXPECT_FALSE(Load(kHeader + body, shapes)) << body;
    }
}

TEST(VRMLReading, DefUseGroupsAndTopLevelShapes)
{
    // Lights, viewpoints, WorldInfo and ROUTE have to be passed over without upsetting the shapes
    // around them, also when a DEF names such a node.
    const std::string text = kHeader + "WorldInfo { title \"x\" }\nDEF light PointLight { location 0 0 1 }\n"
                                       "DEF tri " + TriangleShape() +
                             "Group { children [ DirectionalLight { } Viewpoint { position 0 0 9 } USE tri ] }\n"
                             "DEF moved Transform { translation 2 0 0 children [ USE tri ] }\n"
                             "Transform { translation 0 3 0 children [ USE moved ] }\n"
                             "ROUTE a.b TO c.d\n";
    V::PlacedMeshes shapes;
    ASSERT_TRUE(Load(text, shapes));
    ASSERT_EQ(shapes.size(), 4u);
    ExpectNear(Placed(shapes[0], 1), {1, 0, 0});
    ExpectNear(Placed(shapes[1], 1), {1, 0, 0});
    ExpectNear(Placed(shapes[2], 1), {3, 0, 0});
    // A used Transform brings its own translation along: (1, 0, 0) moves by 2 in x through "moved"
    // and by 3 in y through the Transform using it.
    ExpectNear(Placed(shapes[3], 1), {3, 3, 0});
}

// A Switch gives the shapes of its chosen child only and an LOD those of its first level, placed by the
// Transforms around them; every node of the list counts as a child, and the shapes of the others are counted as
// left out. Anchor, Billboard and Collision give all their children, and their other fields are passed over.
TEST(VRMLReading, GroupingNodesGiveTheChildrenTheyShow)
{
    // The three triangles differ in z alone, so the z values found tell which children were shown
    // and in which order.
    const std::string a = TriangleShape("1"), b = TriangleShape("2"), c = TriangleShape("3");
    // z lists the expected height of each shape given, and unchosen how many were left out. In
    // "choice" the chosen triangle at 2 is lifted by 10 to 12 while the other two count as
    // unchosen. In "nested Switches" the inner node leaves out a and the outer one c. In "DEF in
    // an unchosen choice" the hidden triangle counts as left out but its name stays usable, and
    // the later USE lifts it from 1 to 2.
    const struct {
        const char* name;
        std::string body;
        std::vector<float> z;
        int64_t unchosen;
    } cases[] = {
        {"choice",
         "Switch { whichChoice 1 choice [ " + a + "Transform { translation 0 0 10 children [ " + b + "] } " + c + "] }",
         {12},
         2},
        {"none", "Switch { whichChoice -1 choice [ " + a + b + "] }", {}, 2},
        {"default is none", "Switch { choice [ " + a + "] }", {}, 1},
        {"past the choices", "Switch { whichChoice 5 choice [ " + a + "] }", {}, 1},
        {"children of other writers", "Switch { whichChoice 0 children [ " + a + b + "] }", {1}, 1},
        {"one choice without brackets", "Switch { whichChoice 0 choice " + b + "}", {2}, 0},
        {"lights and NULL are choices", "Switch { whichChoice 2 choice [ PointLight { } NULL " + c + "] }", {3}, 0},
        {"nested in a Transform",
         "Transform { translation 0 0 5 children [ Switch { whichChoice 0 choice [ " + a + "] } ] }",
         {6},
         0},
        {"nested Switches",
         "Switch { whichChoice 0 choice [ Switch { whichChoice 1 choice [ " + a + b + "] } " + c + "] }",
         {2},
         2},
        {"DEF in an unchosen choice",
         "Switch { whichChoice 0 choice [ NULL DEF hidden " + a +
             "] } Transform { translation 0 0 1 children [ USE hidden ] }",
         {2},
         1},
        {"LOD shows its first level", "LOD { center 0 0 0 range [ 10, 20 ] level [ " + b + a + c + "] }", {2}, 2},
        {"LOD of one range", "Transform { translation 0 0 1 children LOD { range 5 level [ " + a + b + "] } }", {2}, 1},
        {"Anchor, Billboard and Collision show every child",
         "Anchor { url [ \"a.wrl\" \"b.wrl\" ] description \"a [link]\" parameter \"target=x\" children [ " + a +
             "] } Billboard { axisOfRotation 0 1 0 children [ " + b +
             "] } Collision { collide FALSE proxy Shape { geometry Box { } } bboxSize 1 1 1 children [ " + c +
             "] } Collision { proxy NULL children " + a + "}",
         {1, 2, 3, 1},
         0},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        // The Load helper is not enough here, as the count of unchosen shapes is asked of the
        // reader after the load.
        MemoryFile file;
        const std::string text = kHeader + t.body + "\n";
        ASSERT_TRUE(file.OpenForReadWrite("wrl"));
        ASSERT_TRUE(file.WriteRaw(text.data(), text.size()));
        ASSERT_TRUE(file.Rewind());
        V reader;
        V::PlacedMeshes shapes;
        ASSERT_TRUE(reader.Load(file, shapes, nullptr));
        // Has to stop the test on a mismatch, since the loop below indexes the expected values by
        // shape number.
        ASSERT_EQ(shapes.size(), t.z.size());
        for (size_t i = 0; i < shapes.size(); ++i)
            ExpectNear(Placed(shapes[i], 1), {1, 0, t.z[i]});
        EXPECT_EQ(reader.GetUnchosenShapes(), t.unchosen);
    }
    V::PlacedMeshes shapes;
    // Besides an unknown field and a field name among the choices, these hold wrong values for
    // fields that have no effect on the result: a number as url, a string in a range, an axis of
    // two numbers. Passing over a field still means checking its form.
    const std::string faults[] = {
        "Switch { whichChoice 0 choice [ " + a + "] wrongField 1 }",
        "Switch { whichChoice 0 choice [ " + a + "geometry ] }",
        "Anchor { url 5 children [ " + a + "] }",
        "LOD { range [ \"near\" ] level [ " + a + "] }",
        "Billboard { axisOfRotation 0 1 }",
    };
    for (const std::string& fault : faults)
        EXPECT_FALSE(Load(kHeader + fault, shapes)) << fault;
}

TEST(VRMLReading, InputEndingInsideATransformKeepsWhatWasClosedBefore)
{
    V::PlacedMeshes shapes;
    // The triangle inside the open Transform is dropped with it, and the load still succeeds with
    // the one before. An end inside a quoted string is a different matter and is refused, as a
    // later test shows.
    EXPECT_TRUE(Load(kHeader + TriangleShape() + "Transform { children [ " + TriangleShape(), shapes));
    EXPECT_EQ(shapes.size(), 1u);
}

TEST(VRMLReading, HostileNestingAndRepetitionFail)
{
    std::string deep = kHeader;
    // The brackets are left open, but that alone would not fail, as the test above shows; it is
    // the depth of 300 that must be refused.
    for (int i = 0; i < 300; ++i)
        deep += "Transform { children [ ";
    V::PlacedMeshes shapes;
    EXPECT_FALSE(Load(deep, shapes));

    // Each level uses the one before twice: the words read double with every line.
    std::string doubling = kHeader + "DEF a0 " + TriangleShape();
    // The name a39 would stand for 2 to the power 39 triangles, over 500 billion, from a text of
    // some forty lines. The load has to give up long before expanding that.
    for (int i = 1; i < 40; ++i)
        doubling += "DEF a" + std::to_string(i) + " Group { children [ USE a" + std::to_string(i - 1) + " USE a" +
                    std::to_string(i - 1) + " ] }\n";
    EXPECT_FALSE(Load(doubling, shapes));
}

TEST(VRMLReading, LoadFromFile)
{
    LumivaneTest::TempFolder folder;
    folder.Write("a.wrl", kHeader + "Transform { children [ Shape { geometry Box { size 2 4 6 } } ] }\n");
    V file;
    V::PlacedMeshes shapes;
    ASSERT_TRUE(file.LoadFromFile(FilePath(folder.File("a.wrl")), shapes, nullptr));
    EXPECT_EQ(file.GetFilePath(), FilePath(folder.File("a.wrl")));
    ASSERT_EQ(shapes.size(), 1u);
    Box3D<float> box;
    shapes[0].mesh->GetBoundingBox(box);
    // A Box is centred on the origin, so a z size of 6 reaches up to 3.
    EXPECT_FLOAT_EQ(box.GetMaxZ(), 3.0f);
    EXPECT_FALSE(file.LoadFromFile(FilePath(folder.File("none.wrl")), shapes, nullptr));
    // The same object is used again, and its failed load must also clear the path kept from the
    // successful one.
    EXPECT_TRUE(file.GetFilePath().IsEmpty());
}

TEST(VRMLReading, AFileThatIsRefusedSaysWhy)
{
    std::string deep = kHeader;
    for (int i = 0; i < 300; ++i)
        deep += "Transform { children [ ";
    std::string doubling = kHeader + "DEF a0 " + TriangleShape();
    for (int i = 1; i < 40; ++i)
        doubling += "DEF a" + std::to_string(i) + " Group { children [ USE a" + std::to_string(i - 1) + " USE a" +
                    std::to_string(i - 1) + " ] }\n";
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {"#VRML V1.0 ascii\n" + TriangleShape(), "its first line is not \"#VRML V2.0 utf8\""},
        {kHeader + TriangleShape() + "Transform {\n  children [\n    Shape { geometry Cone { } }\n  ]\n}\n",
         "its line 5 breaks the VRML 2.0 syntax"},
        {deep, "nested more than 256 deep"},
        {doubling, "its USE names repeat its nodes without end"},
        {kHeader + "Shape { appearance Appearance { texture ImageTexture { url \"cut", "it ends inside a node"},
    };
    LumivaneTest::TempFolder folder;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.reason);
        folder.Write("refused.wrl", test.text);
        V file;
        V::PlacedMeshes shapes;
        ASSERT_FALSE(file.LoadFromFile(FilePath(folder.File("refused.wrl")), shapes, nullptr));
        const std::string message = file.GetLoadFailure().GetMessages();
        // The message names the file as well as the reason, so both parts are looked for
        // separately.
        EXPECT_NE(message.find("The surface file " + folder.File("refused.wrl") + " could not be loaded: "),
                  std::string::npos)
            << message;
        EXPECT_NE(message.find(test.reason), std::string::npos) << message;
    }
    V file;
    V::PlacedMeshes shapes;
    EXPECT_FALSE(file.LoadFromFile(FilePath(folder.File("none.wrl")), shapes, nullptr));
    EXPECT_NE(file.GetLoadFailure().GetMessages().find("could not be opened"), std::string::npos);
    folder.Write("good.wrl", kHeader + TriangleShape());
    // Uses the object that has just failed, so the empty message below proves that the old reason
    // was cleared.
    ASSERT_TRUE(file.LoadFromFile(FilePath(folder.File("good.wrl")), shapes, nullptr));
    EXPECT_TRUE(file.GetLoadFailure().GetMessages().empty()) << "a load that succeeds leaves no reason behind";
}

// The layout VTK's exporter writes: a viewpoint, navigation info with a brace after its last value, a light,
// DEF'd coordinates and normals, comma-separated lists with a trailing comma.
TEST(VRMLReading, ExporterLayout)
{
    const std::string text = "#VRML V2.0 utf8\n# VRML file written by the visualization toolkit\n\n"
                             "Viewpoint\n  {\n    fieldOfView 0.523599\n    position 0 0 3.34\n"
                             "    orientation 0 0 1 0\n    description \"Default View\"\n  }\n"
                             "NavigationInfo {\n    type [ \"EXAMINE\", \"FLY\" ]\n    speed 4\n    headlight TRUE}\n\n"
                             "DirectionalLight { ambientIntensity 1 intensity 0 # ambient light\n color 1 1 1 }\n\n"
                             "Transform {\n  translation 1 2 3\n  rotation 0 0 1 0\n  scale 2 2 2\n  children [\n"
                             "    Shape {\n      appearance Appearance {\n        material Material {\n"
                             "          ambientIntensity 0\n          diffuseColor 1 1 1\n          shininess 0.78125\n"
                             "          }\n        }\n      geometry IndexedFaceSet {\n        solid FALSE\n"
                             "        coord DEF VTKcoordinates Coordinate {\n          point [\n"
                             "            0 0 0,\n            1 0 0,\n            0 1 0,\n            1 1 0,\n"
                             "          ]\n        }\n        normal DEF VTKnormals Normal {\n          vector [\n"
                             "            0 0 1,\n0 0 1,\n0 0 1,\n0 0 1,\n          ]\n        }\n"
                             "        coordIndex  [\n          0, 1, 3, 2, -1,\n        ]\n      }\n    }\n  ]\n}\n";
    V::PlacedMeshes shapes;
    ASSERT_TRUE(Load(text, shapes));
    ASSERT_EQ(shapes.size(), 1u);
    // The quad 0, 1, 3, 2 is fanned into 0 1 3 and 0 3 2.
    EXPECT_EQ(shapes[0].mesh->GetNumberOfTriangles(), 2);
    // Point 3 is (1, 1, 0); the scale makes it (2, 2, 0) and the translation then (3, 4, 3).
    ExpectNear(Placed(shapes[0], 3), {3, 4, 3});
    Vector3D<float> n;
    shapes[0].mesh->GetVertexNormal(0, n);
    EXPECT_FLOAT_EQ(n.z, 1.0f);
}

// A shape's Material colours its vertices, wherever the appearance stands in the shape; no Material, or one of
// the default grey, leaves the shape uncoloured.
TEST(VRMLReading, AMaterialsDiffuseColourColoursItsShape)
{
    const std::string geometry =
        "geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] } coordIndex [ 0 1 2 -1 ] }";
    // Colours outside 0 to 1 are clamped, so 2 -1 0.5 is expected as 1 0 0.5. The "default grey"
    // Material sets just its shininess and so keeps the reset diffuse colour. For uncoloured cases
    // the three numbers are fillers that are not compared.
    const struct {
        const char* name;
        std::string shape;
        bool coloured;
        float red, green, blue;
    } cases[] = {
        {"before", "Shape { appearance Appearance { material Material { diffuseColor 0.1 0.2 0.9 } } " + geometry + " }",
         true, 0.1f, 0.2f, 0.9f},
        {"after", "Shape { " + geometry + " appearance Appearance { material Material { diffuseColor 1 0 0 } } }", true,
         1, 0, 0},
        {"in a transform",
         "Transform { translation 1 0 0 children [ Shape { appearance Appearance { material Material { "
         "diffuseColor 0 1 0 } } " + geometry + " } ] }",
         true, 0, 1, 0},
        {"out of range", "Shape { appearance Appearance { material Material { diffuseColor 2 -1 0.5 } } " + geometry +
                             " }",
         true, 1, 0, 0.5f},
        {"default grey", "Shape { appearance Appearance { material Material { shininess 0.5 } } " + geometry + " }",
         false, 0, 0, 0},
        {"no material", "Shape { " + geometry + " }", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        V::PlacedMeshes shapes;
        ASSERT_TRUE(Load(kHeader + c.shape + "\n", shapes));
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_EQ(shapes[0].coloured, c.coloured);
        if (!c.coloured)
            continue;
        // The colour is stored per vertex, so all three corners must carry it, not just the first.
        for (int v = 0; v < 3; ++v) {
            ColorRgba<float> colour;
            ASSERT_TRUE(shapes[0].mesh->GetVertexColor(v, colour));
            EXPECT_FLOAT_EQ(colour.red, c.red);
            EXPECT_FLOAT_EQ(colour.green, c.green);
            EXPECT_FLOAT_EQ(colour.blue, c.blue);
        }
    }
}
