// Drawing of the triangle mesh: opaque through buffer objects, client arrays or display lists, transparent
// through the rendering companion's sorted pass, and the mesh's buffer objects on the GPU.

#include <GL/glew.h>

#include "Corlune/RenderingCompanion.h"
#include "GL/PushAttribGuard.h"
#include "GL/ThreadToContextMapping.h"
#include "Tools/MutexLock.h"
#include "Tools/NullProgressManager.h"
#include "Tools/ReaderLock.h"
#include "ToolsGL/TriangleMesh.h"

#include <algorithm>
#include <limits>

namespace Tessarin::Tools {

namespace {

constexpr const char* kMeshRenderLock = "TriangleMesh::Render()";
// The size in pixels of the points of a mesh without triangles.
constexpr float kPointSize = 3.0f;
constexpr const char* kMeshTransparentLock = "TriangleMesh::RenderTransparent()";
// Four colour, three normal and three position floats make 10 values of 4 bytes, the packed layout
// that GL_C4F_N3F_V3F reads.
constexpr int64_t kMeshVertexBytes = 40;
constexpr int64_t kMeshTriangleBytes = 12;

// What the calling thread's context offers the mesh; nothing without a context of the library.
struct MeshDrawingPaths {
    // Buffer objects entered core OpenGL with version 1.5, vertex arrays with 1.1.
    bool bufferObjects = false;
    bool clientArrays = false;
};

MeshDrawingPaths ThreadDrawingPaths()
{
    MeshDrawingPaths paths;
    // A null record leaves both paths false, which sends Render() and DrawSorted() to
    // glBegin/glEnd.
    if (const UI::GLEWContext* record = UI::GetThreadGLEWContext()) {
        paths.bufferObjects = record->version_1_5;
        paths.clientArrays = record->version_1_1;
    }
    return paths;
}

// Mode 1 lets the vertex colours drive the ambient and diffuse material; any other value keeps the
// material already set in GL.
void ApplyMeshColourMode(int32_t colourMode)
{
    if (colourMode == 1) {
        // The tracked material parameters are chosen before tracking starts, because enabling it
        // copies the current colour into whatever is selected at that moment.
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
    } else {
        glDisable(GL_COLOR_MATERIAL);
    }
}

// Client array state is not part of glPushAttrib: the arrays the mesh points GL at are switched off again, so
// that no later draw reads the mesh's memory after it changed or went.
class MeshClientArrays {
public:
    // With a buffer bound to GL_ARRAY_BUFFER the argument is an offset into it, so null means its
    // start; with none bound it is a memory address. The binding must therefore be set before
    // construction.
    explicit MeshClientArrays(const void* interleaved)
    {
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glInterleavedArrays(GL_C4F_N3F_V3F, 0, interleaved);
    }
    ~MeshClientArrays() { glPopClientAttrib(); }
    // A copy would pop the client attribute stack a second time.
    MeshClientArrays(const MeshClientArrays&) = delete;
    MeshClientArrays& operator=(const MeshClientArrays&) = delete;
};

GLsizei MeshIndexCount(size_t triangleCount)
{
    // The clamp is made in whole triangles, so the count stays divisible by three: the largest
    // result is 715827882 * 3 = 2147483646, one below the GLsizei limit.
    return static_cast<GLsizei>(std::min<size_t>(triangleCount, std::numeric_limits<GLsizei>::max() / 3) * 3);
}

}  // namespace

Type::Result TriangleMesh::Render(const RenderParams& params)
{
    // Opened before the first return, so every way out restores the state the draw methods change,
    // such as colour material, lighting and point size.
    GL::PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
    if (!params.IsValid()) {
        Type::Result failure = Type::Error();
        failure.Set("TriangleMesh", "Render", "Invalid rendering paramaters: params.IsValid() returned false.", -3);
        return failure;
    }
    MarkUsed(params.window);
    // Comes before the choice of path because the smooth paths, the upload and the sorted pass all
    // read the vertex normals.
    PerformWork(kNormals, &NullProgressManager::GetInstance());
    // Nothing is drawn here for a transparent mesh; it is only queued, and RenderTransparent()
    // does the drawing later.
    if (params.transparent) {
        AddTransparentItems(params);
        return Type::True();
    }
    ApplyMeshColourMode(params.colorMode);
    if (triangles.empty()) {
        DrawPoints();
        return Type::True();
    }
    GLint shading = GL_SMOOTH;
    glGetIntegerv(GL_SHADE_MODEL, &shading);
    // A shared vertex carries a single normal, so the indexed paths cannot give each triangle its
    // own. Flat shading therefore goes to DrawImmediate(), which computes one per triangle.
    const bool flat = shading == GL_FLAT;
    const bool cache = params.noCache == 0;
    const MeshDrawingPaths paths = ThreadDrawingPaths();
    if (cache && !flat && paths.bufferObjects)
        DrawFromBuffers(params);
    else if (cache && !flat && paths.clientArrays)
        DrawFromClientArrays();
    else
        DrawImmediate(flat, cache);
    return Type::True();
}

// A mesh without triangles (a point cloud) is drawn as its vertices, unlit, in the colour of the material.
void TriangleMesh::DrawPoints()
{
    if (vertices.empty())
        return;
    ReaderLock lock(&GetGLObjectLock(), kMeshRenderLock);
    GLfloat colour[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    // Overwrites the grey above with the current front diffuse colour, which becomes the point
    // colour once lighting is off.
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, colour);
    glDisable(GL_LIGHTING);
    glColor4fv(colour);
    glPointSize(kPointSize);
    const bool material = glIsEnabled(GL_COLOR_MATERIAL) == GL_TRUE;
    glBegin(GL_POINTS);
    for (const Vertex& v : vertices) {
        if (material)
            glColor4f(v.colour.red, v.colour.green, v.colour.blue, v.colour.alpha);
        glVertex3f(v.position.x, v.position.y, v.position.z);
    }
    glEnd();
}

int32_t TriangleMesh::GetBufferFootprint() const
{
    const int64_t bytes = kMeshVertexBytes * int64_t(vertices.size()) + kMeshTriangleBytes * int64_t(triangles.size());
    // Summed in 64 bits and then clamped: 50 million vertices and 20 million triangles need
    // 2,240,000,000 bytes, which is reported as 2147483647.
    return static_cast<int32_t>(std::min<int64_t>(bytes, std::numeric_limits<int32_t>::max()));
}

bool TriangleMesh::BuffersOutOfDate() const
{
    // Added vertices and triangles leave bit 0x1000 alone; the buffers would then be drawn with counts they do
    // not hold.
    return (flags & kBuffers) != 0 || !IsUploaded() || uploadedVertices != GetNumberOfVertices() ||
           uploadedTriangles != GetNumberOfTriangles();
}

bool TriangleMesh::RequestBufferUpload(UI::IGL* view, float priority)
{
    if (view == nullptr || triangles.empty())
        return false;
    MarkUsed(view);
    PerformWork(kNormals, &NullProgressManager::GetInstance());
    // Also false when the buffers are current, since the request is then skipped.
    return BuffersOutOfDate() && RequestUpload(GetBufferFootprint(), priority, true, nullptr, false);
}

void TriangleMesh::DrawFromBuffers(const RenderParams& params)
{
    // A request need not be finished on return. Until it is, an earlier pair of buffers can still
    // be drawn, with the triangle count recorded for that pair.
    if (BuffersOutOfDate())
        RequestUpload(GetBufferFootprint(), params.priority, params.uploadOnWorker, nullptr, true);
    if (!IsUploaded())
        return;
    ReaderLock lock(&GetGLObjectLock(), kMeshRenderLock);
    // OnUploadThread() returns true even when it creates no buffers, so the names need a test of
    // their own.
    if (vertexBuffer == 0 || indexBuffer == 0)
        return;
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    {
        MeshClientArrays arrays(nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        // Uses the count stored at upload, not triangles.size(), because the index buffer holds
        // just that many.
        glDrawElements(GL_TRIANGLES, MeshIndexCount(size_t(uploadedTriangles.load())), GL_UNSIGNED_INT, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void TriangleMesh::DrawFromClientArrays()
{
    // A single corner outside the vertices drops the whole mesh here, since glDrawElements would
    // read past the array; DrawImmediate() leaves out only the triangle concerned.
    if (!CornersAreVertices())
        return;
    MeshClientArrays arrays(vertices.data());
    glDrawElements(GL_TRIANGLES, MeshIndexCount(triangles.size()), GL_UNSIGNED_INT, triangles.data());
}

void TriangleMesh::DrawImmediate(bool flat, bool cache)
{
    ReaderLock lock(&GetGLObjectLock(), kMeshRenderLock);
    const bool material = glIsEnabled(GL_COLOR_MATERIAL) == GL_TRUE;
    // Normals and colour calls are recorded into the list, so each of the four combinations needs
    // a list of its own. Smooth shading with colour material on gives "SMOOTH_MAT".
    const char* name = flat ? (material ? "FLAT_MAT" : "FLAT") : (material ? "SMOOTH_MAT" : "SMOOTH");
    if (cache) {
        if (CallDisplayList(name))
            return;
        BeginDisplayList(name, true);
    }
    glBegin(GL_TRIANGLES);
    for (const Triangle& t : triangles) {
        if (!IsVertex(t[0]) || !IsVertex(t[1]) || !IsVertex(t[2]))
            continue;
        if (flat) {
            const Point3D<float>& p0 = vertices[size_t(t[0])].position;
            // Corners (0,0,0), (1,0,0) and (0,1,0) give (0,0,1): the normal points to the side
            // from which the corners run counter-clockwise.
            const Point3D<float> n = Point3D<float>::Cross(vertices[size_t(t[1])].position - p0,
                                                           vertices[size_t(t[2])].position - p0);
            glNormal3f(n.x, n.y, n.z);
        }
        for (int32_t corner : t.corner) {
            const Vertex& v = vertices[size_t(corner)];
            if (material)
                glColor4f(v.colour.red, v.colour.green, v.colour.blue, v.colour.alpha);
            if (!flat)
                glNormal3f(v.normal.x, v.normal.y, v.normal.z);
            glVertex3f(v.position.x, v.position.y, v.position.z);
        }
    }
    glEnd();
    if (cache)
        EndDisplayList();
}

bool TriangleMesh::CornersAreVertices() const
{
    // With 8 vertices, corner 8 fails the comparison and so does -1, which converts to 4294967295.
    // An empty triangle list passes, so callers test for that themselves.
    const uint32_t count = uint32_t(vertices.size());
    // One unsigned comparison also refuses -1.
    return std::all_of(triangles.begin(), triangles.end(), [count](const Triangle& t) {
        return uint32_t(t[0]) < count && uint32_t(t[1]) < count && uint32_t(t[2]) < count;
    });
}

// Queues the mesh twice, once for its back faces and once for its front faces, with anchors on
// opposite sides of the box so that the two can be ordered by depth.
void TriangleMesh::AddTransparentItems(const RenderParams& params)
{
    if (params.companion == nullptr)
        return;
    // Requested now because DrawSorted() makes no request of its own and draws nothing while the
    // vertex buffer is absent.
    if (ThreadDrawingPaths().bufferObjects && BuffersOutOfDate())
        RequestUpload(GetBufferFootprint(), params.priority, params.uploadOnWorker, nullptr, true);
    Corlune::TransparentToken token;
    token.pass = this;
    token.viewing.Update();
    token.state.Capture(GL::StateSnapshot::All);
    Box3D<float> box;
    GetBoundingBox(box);
    const Point3D<float> centre = box.GetCenter();
    const float radius = (centre - box.position).Length();
    const Point3D<float> eye = token.viewing.UnprojectNear(token.viewing.GetViewportCenter());
    Point3D<float> towardsFar = centre - eye;
    const float length = towardsFar.Length();
    // With the eye practically at the centre there is no direction to normalise; the division is
    // skipped and both anchors fall almost on the centre.
    if (length > LargestExtent() * 1e-10f)
        towardsFar /= length;
    towardsFar *= radius;
    // The tens hold the colour mode and the last digit the pass: mode 1 gives 10 for back faces
    // and 11 for front faces. RenderTransparent() splits its key the same way.
    token.index = params.colorMode * 10;
    // With the centre at the origin, the eye at (0,0,10) and a radius of 2, the back faces are
    // anchored at z = -2 and the front faces at z = 2, nearer to the eye.
    token.anchor = centre + towardsFar;
    params.companion->AddToken(token);
    token.index = params.colorMode * 10 + 1;
    token.anchor = centre - towardsFar;
    params.companion->AddToken(token);
    // The mutex covers resortNeeded together with the sorted lists that RenderTransparent()
    // rebuilds and draws.
    MutexLock lock(&sorter, "TriangleMesh::AddTransparentItems");
    resortNeeded = true;
}

void TriangleMesh::RenderTransparent(UI::IGLWindow*, int key, GL::ViewingState* matrices)
{
    GL::PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
    MutexLock lock(&sorter, "TriangleMesh::RenderTransparent");
    const bool backPass = key % 10 == 0;
    const int32_t colourMode = key / 10;
    // The first pass after a Render() sorts and clears the flag; the second reuses that order.
    if (resortNeeded) {
        resortNeeded = false;
        if (matrices != nullptr) {
            SortTriangles(*matrices);
        } else {
            GL::ViewingState current;
            current.Update();
            SortTriangles(current);
        }
    }
    if (sortedTriangles.empty())
        return;
    glEnable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    // Culling front faces leaves the back faces, and the reverse.
    glCullFace(backPass ? GL_FRONT : GL_BACK);
    ApplyMeshColourMode(colourMode);
    DrawSorted();
}

// The caller must hold the sorter mutex, as the records and sortedTriangles are rewritten in
// place.
void TriangleMesh::SortTriangles(const GL::ViewingState& view)
{
    std::vector<TriangleLightweight>& records = sorter.records;
    const size_t count = triangles.size();
    // With an unchanged count the records keep their last order. Their indices still name each
    // triangle once, and the depths are refreshed below.
    if (records.size() != count) {
        records.resize(count);
        for (size_t i = 0; i < count; ++i)
            records[i] = TriangleLightweight(int32_t(i), 0.0f);
    }
    // The distance along the view direction, negated: ascending order runs from the farthest triangle to the
    // nearest, wherever the view is panned to.
    const Vector2D<float> centre = view.GetViewportCenter();
    const Point3D<float> eye = view.UnprojectNear(centre);
    const Vector3D<float> direction = view.UnprojectToRay(centre);
    for (TriangleLightweight& record : records) {
        // The first corner stands for the whole triangle, so the order is approximate for large or
        // intersecting ones. Looking along -z from z = 10, a corner at z = 0 gets -10 and one at z
        // = 5 gets -5, so the farther is drawn first.
        const int32_t first = triangles[size_t(record.index)][0];
        if (IsVertex(first))
            record.depth = (eye - vertices[size_t(first)].position).Dot(direction);
    }
    std::sort(records.begin(), records.end());
    // Triangles with a corner outside the vertices are left out of the drawing order, so that GL never reads
    // past the vertex block.
    const uint32_t vertexCount = uint32_t(vertices.size());
    // Sized for the full count, filled from the front and then cut to the number kept.
    sortedTriangles.resize(count);
    size_t kept = 0;
    for (const TriangleLightweight& record : records) {
        const Triangle& t = triangles[size_t(record.index)];
        if (uint32_t(t[0]) < vertexCount && uint32_t(t[1]) < vertexCount && uint32_t(t[2]) < vertexCount)
            sortedTriangles[kept++] = t;
    }
    sortedTriangles.resize(kept);
}

void TriangleMesh::DrawSorted()
{
    const MeshDrawingPaths paths = ThreadDrawingPaths();
    const GLsizei indices = MeshIndexCount(sortedTriangles.size());
    if (paths.bufferObjects) {
        if (!IsUploaded())
            return;
        ReaderLock lock(&GetGLObjectLock(), kMeshTransparentLock);
        // The sorted corners address the vertices of the mesh as it is; the buffer must hold all of them.
        if (vertexBuffer == 0 || uploadedVertices != GetNumberOfVertices())
            return;
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        {
            MeshClientArrays arrays(nullptr);
            // The indices come from client memory while the vertices come from the buffer, which
            // works only with no element array buffer bound; otherwise the pointer would be taken
            // as an offset.
            glDrawElements(GL_TRIANGLES, indices, GL_UNSIGNED_INT, sortedTriangles.data());
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return;
    }
    if (paths.clientArrays) {
        // No corner test is made here, as SortTriangles() has already filtered the list.
        MeshClientArrays arrays(vertices.data());
        glDrawElements(GL_TRIANGLES, indices, GL_UNSIGNED_INT, sortedTriangles.data());
        return;
    }
    const bool material = glIsEnabled(GL_COLOR_MATERIAL) == GL_TRUE;
    glBegin(GL_TRIANGLES);
    for (const Triangle& t : sortedTriangles) {
        for (int32_t corner : t.corner) {
            const Vertex& v = vertices[size_t(corner)];
            if (material)
                glColor4f(v.colour.red, v.colour.green, v.colour.blue, v.colour.alpha);
            glNormal3f(v.normal.x, v.normal.y, v.normal.z);
            glVertex3f(v.position.x, v.position.y, v.position.z);
        }
    }
    glEnd();
}

bool TriangleMesh::OnUploadThread(void*, bool* flag)
{
    if (flag != nullptr)
        *flag = false;
    // Without this every edit of an uploaded mesh would leave its last pair of buffers behind on the adapter.
    DeleteBuffers();
    // Recorded even if no buffers are made below, so that a mesh with unusable corners does not
    // look out of date merely because its counts differ.
    uploadedVertices = GetNumberOfVertices();
    uploadedTriangles = GetNumberOfTriangles();
    if (!vertices.empty() && !triangles.empty() && CornersAreVertices()) {
        GLuint names[2] = {0, 0};
        glGenBuffers(2, names);
        vertexBuffer = names[0];
        indexBuffer = names[1];
        const GLsizeiptr vertexBytes = GLsizeiptr(vertices.size() * sizeof(Vertex));
        const GLsizeiptr indexBytes = GLsizeiptr(triangles.size() * sizeof(Triangle));
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, vertexBytes, nullptr, GL_STATIC_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, vertexBytes, vertices.data());
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, nullptr, GL_STATIC_DRAW);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, indexBytes, triangles.data());
        // Unbound so that later draws passing client pointers do not have them read as buffer
        // offsets.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    ClearFlags(kBuffers);
    return true;
}

bool TriangleMesh::OnUnloadThread(void*)
{
    DeleteBuffers();
    // No mesh has -1 vertices, so BuffersOutOfDate() stays true until the next upload.
    uploadedVertices = -1;
    uploadedTriangles = -1;
    return true;
}

// Needs a current context that shares the buffers, since the names mean nothing to any other.
void TriangleMesh::DeleteBuffers()
{
    if (vertexBuffer == 0 && indexBuffer == 0)
        return;
    const GLuint names[2] = {vertexBuffer, indexBuffer};
    glDeleteBuffers(2, names);
    // Zeroed names make a repeated call do nothing and tell the draw methods that there is nothing
    // to bind.
    vertexBuffer = 0;
    indexBuffer = 0;
}

void TriangleMesh::InvalidateUsers()
{
    IGLObject::InvalidateUsers();
}

}  // namespace Tessarin::Tools
