/*
 * Checks what VRMLFile writes, from single nodes up to whole scenes of placed meshes. The smaller
 * tests send a node or Save through Text, which captures the output in memory, and compare it
 * character by character, so spacing, line ends and field order are part of what they fix. The
 * later tests go through a temporary folder: one saves a mesh and loads it back with the same
 * class, the other lets VTK's importer judge the file. Tetrahedron and IdentityMatrix supply the
 * scene data for them.
 */
#include "TempFolder.h"

#include "Tools/MemoryFile.h"
#include "ToolsGL/TriangleMesh.h"
#include "ToolsGL/VRMLFile.h"
#include "ToolsGL/VRMLReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

using namespace Tessarin::Tools;
using V = VRMLFile;
using Matrix = Tessarin::Math::Matrix4x4<float>;

namespace {

// What a writer puts into a fresh memory file.
template <typename Write>
std::string Text(Write write, bool expected = true)
{
    // Every call gets its own file, so outputs never mix. The checks here do not abort, so text is
    // returned even after a mismatch; with expected set to false, the point is that the writer
    // reports failure.
    MemoryFile file;
    EXPECT_TRUE(file.OpenForReadWrite("wrl"));
    EXPECT_EQ(write(file), expected);
    // The length is passed explicitly, so the buffer needs no terminating zero.
    return std::string(reinterpret_cast<const char*>(file.GetData()), static_cast<size_t>(file.GetLength()));
}

Matrix IdentityMatrix()
{
    Matrix m;
    m.SetIdentity();
    return m;
}

// A tetrahedron with its normals computed.
std::unique_ptr<TriangleMesh> Tetrahedron()
{
    auto mesh = std::make_unique<TriangleMesh>();
    mesh->AddVertex(0, 0, 0, false);
    mesh->AddVertex(1, 0, 0, false);
    mesh->AddVertex(0, 1, 0, false);
    mesh->AddVertex(0, 0, 1, false);
    // Corners run counter-clockwise seen from outside: 0, 2, 1 gives a normal along -z, and 1, 2,
    // 3 one along (1, 1, 1). The tests compare these indices in exactly this order.
    mesh->AddTriangle(0, 2, 1, true);
    mesh->AddTriangle(0, 1, 3, true);
    mesh->AddTriangle(0, 3, 2, true);
    mesh->AddTriangle(1, 2, 3, true);
    // Runs after the last triangle, because vertex normals depend on the finished faces.
    mesh->PerformWork(TriangleMesh::kAllWork, nullptr);
    return mesh;
}

}  // namespace

TEST(VRMLWriting, MaterialPieces)
{
    V::Material material;
    // An untouched material writes no fields at all; below, setting one color adds just that line.
    EXPECT_EQ(Text([&](IFile& f) { return material.Write(f); }), "Material {\n } #End Material\n ");
    material.diffuseColor = Point3D<float>(1, 0.5f, 0);
    EXPECT_EQ(Text([&](IFile& f) { return material.Write(f); }),
              "Material {\n diffuseColor 1.000000 0.500000 0.000000\n } #End Material\n ");
}

TEST(VRMLWriting, ImageTextureFlagsReadBack)
{
    V::ImageTexture texture;
    texture.url = "skin \"A\".png";
    texture.repeatS = false;
    const std::string text = Text([&](IFile& f) { return texture.Write(f); });
    // Quotes inside the url are escaped with a backslash. repeatT was left alone, so it is not
    // written, and reading must still yield true for it.
    EXPECT_EQ(text, "ImageTexture {\n url [ \"skin \\\"A\\\".png\" ]\n repeatS FALSE\n }\n ");
    // The node name is cut off, because Read is handed a reader that starts at the opening brace.
    V::Reader reader(text.substr(text.find('{')));
    V::ImageTexture back;
    ASSERT_TRUE(back.Read(reader));
    EXPECT_FALSE(back.repeatS);
    EXPECT_TRUE(back.repeatT);
    EXPECT_EQ(back.url, texture.url);
}

TEST(VRMLWriting, FaceSetLists)
{
    V::IndexedFaceSet faces;
    // The -1 closes a face and also ends the output line.
    faces.coordIndex = {0, 1, 2, -1};
    EXPECT_EQ(Text([&](IFile& f) { return faces.Write(f); }),
              "IndexedFaceSet {\n coordIndex [\n 0 , 1 , 2 , -1\n \n] #End coordIndex\n } #End IndexedFaceSet\n ");
    faces.coordIndex.clear();
    // Seven numbers make two full points; the leftover 7 does not appear in the output. Color
    // comes out before coord and normal, whatever the order of assignment here.
    faces.coord = {1, 2, 3, 4, 5, 6, 7};
    faces.normal = {0, 0, 1};
    faces.color = {1, 0, 0};
    faces.solid = false;
    const std::string text = Text([&](IFile& f) { return faces.Write(f); });
    EXPECT_EQ(text, "IndexedFaceSet {\n color Color { color [\n 1.000000 0.000000 0.000000 \n] } #End Color\n "
                    "coord Coordinate { point [\n 1.000000 2.000000 3.000000 ,\n4.000000 5.000000 6.000000 "
                    "\n] } #End Coordinate\n normal Normal { vector [\n 0.000000 0.000000 1.000000 "
                    "\n] } #End Normal\n solid FALSE\n } #End IndexedFaceSet\n ");
}

TEST(VRMLWriting, TransformPieces)
{
    V::Transform transform;
    // With a zero axis neither rotation nor scaleOrientation is written, even though the angle is
    // 2.
    transform.rotationAxis = Point3D<float>(0, 0, 0);
    transform.rotationAngle = 2;
    transform.scaleOrientationAxis = Point3D<float>(0, 0, 0);
    EXPECT_EQ(Text([&](IFile& f) { return transform.Write(f); }), "Transform {\n } #End Transform\n ");

    // A mesh becomes translation and scale, X, Y and Z rotations around a Shape with an empty Material.
    V::PlacedMeshes meshes(1);
    meshes[0].mesh = Tetrahedron();
    meshes[0].placement = std::make_unique<Matrix>(IdentityMatrix());
    // Row 0, column 3 holds the x translation, so the file must say "translation 5.000000 0.000000
    // 0.000000".
    meshes[0].placement->GetElement(0, 3) = 5;
    const std::string text = Text([&](IFile& f) { return V::Save(f, meshes, {"made here"}, nullptr); });
    const char* expected[] = {"#VRML V2.0 utf8\r\n\r\n# made here\r\nTransform {\n ",
                              "scaleOrientation 1.000000 1.000000 1.000000 0.000000\n children [\n Transform {\n ",
                              "translation 5.000000 0.000000 0.000000\n children [\n Transform {\n "
                              "rotation 1.000000 0.000000 0.000000 -0.000000\n",
                              "rotation 0.000000 1.000000 0.000000 0.000000\n",
                              "rotation 0.000000 0.000000 1.000000 -0.000000\n",
                              "Shape {\n appearance  Appearance {\n material  Material {\n } #End Material\n "
                              "} #End Appearance\n geometry  IndexedFaceSet {\n coord Coordinate",
                              "coordIndex [\n 0 , 2 , 1 , -1\n , 0 , 1 , 3 , -1\n"};
    // Each search starts where the previous piece was found, so the pieces must appear in this
    // order, while the text between them stays unchecked.
    size_t at = 0;
    for (const char* piece : expected) {
        const size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << "\n---\n" << text;
        at = found;
    }
    // Five transforms each carry this line: the root, the one with translation and scale, and the
    // X, Y and Z rotations.
    size_t count = 0;
    for (size_t i = text.find("scaleOrientation 1.000000 1.000000 1.000000 0.000000\n"); i != std::string::npos;
         i = text.find("scaleOrientation 1.000000 1.000000 1.000000 0.000000\n", i + 1))
        ++count;
    EXPECT_EQ(count, 5u);
}

TEST(VRMLWriting, MeshListsAndFaults)
{
    // Without meshes the comments and an empty root transform are still written, and Save
    // succeeds.
    V::PlacedMeshes meshes;
    EXPECT_EQ(Text([&](IFile& f) { return V::Save(f, meshes, {"a", "b"}, nullptr); }),
              "#VRML V2.0 utf8\r\n\r\n# a\r\n# b\r\nTransform {\n scaleOrientation 1.000000 1.000000 1.000000 "
              "0.000000\n } #End Transform\n ");
    // A mesh with a vertex but no triangles is left out without being an error, so the root gets
    // no children list.
    meshes.resize(1);
    meshes[0].mesh = std::make_unique<TriangleMesh>();
    meshes[0].mesh->AddVertex(0, 0, 0, false);
    meshes[0].placement = std::make_unique<Matrix>(IdentityMatrix());
    EXPECT_EQ(Text([&](IFile& f) { return V::Save(f, meshes, {}, nullptr); }).find("children"), std::string::npos);
    // A mesh without a placement makes Save return false.
    meshes[0].placement.reset();
    Text([&](IFile& f) { return V::Save(f, meshes, {}, nullptr); }, false);

    V::Transform root;
    V::Shape shape;
    shape.AttachAppearance(new V::AppearanceNode());
    V::ChildNode child;
    // The shape and the child are locals passed by address, so they have to stay alive until Save
    // has returned.
    child.SetShape(&shape);
    root.AddChild(&child);
    Text([&](IFile& f) { return V::Save(f, root); }, false);
}

TEST(VRMLWriting, RoundTripThroughTheReader)
{
    LumivaneTest::TempFolder folder;
    V::Transform turn;
    turn.rotationAxis = Point3D<float>(0.3f, -1, 0.5f);
    turn.rotationAngle = 2.1f;
    turn.scale = Point3D<float>(2, 2, 2);
    turn.translation = Point3D<float>(-3, 4, 0.5f);
    // Fills turn.matrix from the fields set above, so it has to follow them; the matrix serves
    // both as the placement and as the expected result.
    turn.ComputeMatrix();
    V::PlacedMeshes meshes(1);
    meshes[0].mesh = Tetrahedron();
    meshes[0].placement = std::make_unique<Matrix>(turn.matrix);
    V file;
    const FilePath path(folder.File("round.wrl"));
    // Puts a file in the way first, so that saving has to replace existing content.
    folder.Write("round.wrl", "old");
    ASSERT_TRUE(file.SaveToFile(path, meshes, {"round trip"}, nullptr));
    EXPECT_EQ(file.GetFilePath(), path);
    V::PlacedMeshes back;
    // A separate temporary object does the loading, so nothing kept in the saving one can help.
    ASSERT_TRUE(V().LoadFromFile(path, back, nullptr));
    ASSERT_EQ(back.size(), 1u);
    TriangleMesh& mesh = *back[0].mesh;
    TriangleMesh& original = *meshes[0].mesh;
    ASSERT_EQ(mesh.GetNumberOfVertices(), 4);
    ASSERT_EQ(mesh.GetNumberOfTriangles(), 4);
    // Positions are compared untransformed, since the placement travels in the transforms and not
    // in the vertices.
    for (int v = 0; v < 4; ++v) {
        Point3D<float> p, q;
        Vector3D<float> n, m;
        mesh.GetVertexPosition(v, p);
        original.GetVertexPosition(v, q);
        mesh.GetVertexNormal(v, n);
        original.GetVertexNormal(v, m);
        EXPECT_NEAR(p.x, q.x, 1e-6);
        EXPECT_NEAR(p.z, q.z, 1e-6);
        EXPECT_NEAR(n.x, m.x, 1e-6);
        EXPECT_NEAR(n.y, m.y, 1e-6);
    }
    for (int t = 0; t < 4; ++t) {
        TriangleMesh::Triangle a, b;
        mesh.GetTriangle(t, a);
        original.GetTriangle(t, b);
        // Packs the three corners into one number, which works because indices are single digits:
        // 0, 2, 1 becomes 21 and 1, 2, 3 becomes 123. A changed corner order therefore shows up
        // too.
        EXPECT_EQ(a[0] * 100 + a[1] * 10 + a[2], b[0] * 100 + b[1] * 10 + b[2]);
    }
    // Saving splits the matrix into translation, scale and three rotations printed with six
    // decimals, and loading multiplies them together again, hence a wider tolerance than for the
    // vertices.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(back[0].placement->GetValue(i, j), turn.matrix.GetValue(i, j), 1e-5f) << i << j;
}

TEST(VRMLWriting, VtkImporterReadsOurFiles)
{
    // A nonzero exit status means the module cannot be imported, and the test is skipped instead
    // of failing.
    if (std::system("/usr/bin/python3 -c 'import vtkmodules.vtkIOImport' > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-vtk9 is not installed";
    LumivaneTest::TempFolder folder;
    V::PlacedMeshes meshes(2);
    for (int k = 0; k < 2; ++k) {
        meshes[k].mesh = Tetrahedron();
        meshes[k].placement = std::make_unique<Matrix>(IdentityMatrix());
        // Moves the second tetrahedron to z = 3, so it spans 3 to 4 and does not overlap the
        // first.
        meshes[k].placement->GetElement(2, 3) = float(3 * k);
    }
    ASSERT_TRUE(V().SaveToFile(FilePath(folder.File("ours.wrl")), meshes, {}, nullptr));
    // The script adds up the polygons of all actors and prints that sum with the visible bounds.
    // The OpenGL import looks unused but registers VTK's rendering backend.
    folder.Write("peer.py", R"(
from vtkmodules.vtkIOImport import vtkVRMLImporter
import vtkmodules.vtkRenderingOpenGL2
def triangles(renderer):
    total = 0
    actors = renderer.GetActors()
    actors.InitTraversal()
    for i in range(actors.GetNumberOfItems()):
        actor = actors.GetNextActor()
        total += actor.GetMapper().GetInput().GetNumberOfPolys()
    return total
importer = vtkVRMLImporter()
importer.SetFileName('ours.wrl')
importer.Read()
renderer = importer.GetRenderer()
renderer.ResetCamera()
b = renderer.ComputeVisiblePropBounds()
print('%d %.3f %.3f %.3f %.3f %.3f %.3f' % ((triangles(renderer),) + tuple(b)))
)");
    // The script opens ours.wrl by a relative name, so the shell has to change into the folder
    // first. Errors go to err.txt, which is shown if the command fails.
    const std::string command = "cd '" + folder.Text() + "' && /usr/bin/python3 peer.py > out.txt 2> err.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << folder.Read("err.txt");
    // Two meshes of 4 triangles give 8. Bounds are x 0 to 1, y 0 to 1, and z 0 to 4, because the
    // shifted mesh reaches 3 + 1.
    EXPECT_EQ(folder.Read("out.txt"), "8 0.000 1.000 0.000 1.000 0.000 4.000\n");
}
