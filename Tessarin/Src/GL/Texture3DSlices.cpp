#include <GL/glew.h>

#include "GL/Texture3D.h"

#include "GL/PushAttribGuard.h"
#include "GL/ContextCapabilities.h"
#include "SliceBox.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Tessarin::GL {

namespace {

// Local vertex i of the box seen from its farthest corner F is corner kStackCorners[F][i]: local 0 is F and
// local 6 the corner opposite it, so that along every edge of the edge table the distance to the eye falls.
constexpr int kStackCorners[8][8] = {
    {0, 1, 2, 3, 4, 5, 6, 7}, {1, 5, 6, 2, 0, 4, 7, 3}, {2, 6, 7, 3, 1, 5, 4, 0}, {3, 7, 4, 0, 2, 6, 5, 1},
    {4, 0, 3, 7, 5, 1, 2, 6}, {5, 4, 7, 6, 1, 0, 3, 2}, {6, 5, 4, 7, 2, 1, 0, 3}, {7, 6, 5, 4, 3, 2, 1, 0},
};

// The local edges each of the six corners of a slice walks along, from the far corner toward the eye. -1 ends a
// path, or stands for the first step that a slot shares with the slot after it.
constexpr int kPathLength = 4;
constexpr int kStackPaths[6][kPathLength] = {
    {-1, 3, 9, -1}, {0, 4, -1, -1}, {-1, 6, 11, -1}, {1, 5, -1, -1}, {-1, 8, 10, -1}, {2, 7, -1, -1},
};

// One box edge as the slices cross it: where the next crossing lies, the step to the one after, and how many
// crossings are left.
struct StackEdge {
    Tools::Point3D<float> position;
    Tools::Point3D<float> positionStep;
    Tools::Point3D<float> texCoord;
    Tools::Point3D<float> texCoordStep;
    int64_t count = 0;
};

// The positions of the six slots in their paths.
class StackSlots {
public:
    int Entry(int m) const { return m_position[m] < kPathLength ? kStackPaths[m][m_position[m]] : -1; }
    // Moves slot m one step; its neighbour before it moves with it across the step they share.
    void Advance(int m, const StackEdge* edges, bool skipUncrossed)
    {
        if (m > 0 && m_position[m - 1] == m_position[m] && Entry(m - 1) == -1) {
            Step(m - 1);
            if (skipUncrossed)
                while (Entry(m - 1) != -1 && edges[Entry(m - 1)].count <= 0)
                    Step(m - 1);
        }
        Step(m);
    }

private:
    void Step(int m) { m_position[m] = std::min(m_position[m] + 1, kPathLength); }

    int m_position[6] = {0, 0, 0, 0, 0, 0};
};

Texture3D::TexCoord ToTexCoord(const Tools::Point3D<float>& p)
{
    return Texture3D::TexCoord{p.x, p.y, p.z};
}

Texture3D::Vertex ToVertex(const Tools::Point3D<float>& p)
{
    return Texture3D::Vertex{p.x, p.y, p.z};
}

// The most corners one stack holds: thousands of slices of a large volume fit many times over, while a spacing
// far below a voxel ends its stack here instead of taking all memory.
constexpr uint64_t kMaxStackVertices = uint64_t(1) << 22;

// Makes the buffer hold at least bytes, doubling what is needed when it must grow.
bool Reserve(Tools::MemoryBuffer& buffer, uint64_t bytes)
{
    return bytes <= buffer.GetSize() || buffer.Grow(bytes * 2);
}

}  // namespace

void Texture3D::SliceGeometry::Clear()
{
    m_vertexCount = 0;
    m_triangleCount = 0;
}

bool Texture3D::SliceGeometry::AddPolygon(const Corner* corners, int32_t n)
{
    if (n < 3)
        return true;
    const uint64_t vertices = uint64_t(m_vertexCount) + uint64_t(n);
    const uint64_t triangles = uint64_t(m_triangleCount) + uint64_t(n - 2);
    if (vertices > kMaxStackVertices ||
        !Reserve(m_texCoords, vertices * sizeof(TexCoord)) || !Reserve(m_vertices, vertices * sizeof(Vertex)) ||
        !Reserve(m_triangles, triangles * sizeof(Triangle)))
        return false;
    auto* texCoords = reinterpret_cast<TexCoord*>(m_texCoords.GetData());
    auto* vertexData = reinterpret_cast<Vertex*>(m_vertices.GetData());
    auto* triangleData = reinterpret_cast<Triangle*>(m_triangles.GetData());
    const int32_t first = m_vertexCount;
    for (int32_t c = 0; c < n; ++c) {
        texCoords[first + c] = corners[c].texCoord;
        vertexData[first + c] = corners[c].vertex;
    }
    for (int32_t j = 0; j < n - 2; ++j)
        triangleData[m_triangleCount + j] = Triangle{{first, first + j + 1, first + j + 2}};
    m_vertexCount = int32_t(vertices);
    m_triangleCount = int32_t(triangles);
    return true;
}

void Texture3D::SliceGeometry::Render() const
{
    const TexCoord* texCoords = GetTexCoords();
    const Vertex* vertexData = GetVertices();
    const Triangle* triangleData = GetTriangles();
    glBegin(GL_TRIANGLES);
    for (int32_t t = 0; t < m_triangleCount; ++t)
        for (int32_t index : triangleData[t].index) {
            glTexCoord3fv(&texCoords[index].s);
            glVertex3fv(&vertexData[index].x);
        }
    glEnd();
}

void Texture3D::SliceGeometry::FreeMemory()
{
    m_texCoords.FreeMemory();
    m_vertices.FreeMemory();
    m_triangles.FreeMemory();
    Clear();
}

void Texture3D::BuildSliceStack(const VolumeRenderParams& params, float spacing)
{
    m_sliceGeometry.Clear();
    Tools::Point3D<float> direction = params.viewRay.direction;
    if (!(spacing > 0.0f) || !direction.Normalize())
        return;
    const Tools::Point3D<float> eye = params.viewRay.origin;
    const SliceBox box(m_bounds, m_subRegion.size, m_dimensions);

    float distance[8];
    int farthest = 0;
    for (int k = 0; k < 8; ++k) {
        distance[k] = (box.positions[k] - eye).Dot(direction);
        if (distance[k] > distance[farthest])
            farthest = k;
    }

    // Slices lie at whole multiples of the spacing along the view; each edge is cut once at its first crossing
    // and then stepped one spacing nearer per slice.
    StackEdge edges[12];
    for (int j = 0; j < 12; ++j) {
        const int a = kStackCorners[farthest][SliceBox::kEdges[j].first];
        const int b = kStackCorners[farthest][SliceBox::kEdges[j].second];
        const double levelA = double(distance[a]) / spacing;
        const double levelB = double(distance[b]) / spacing;
        StackEdge& edge = edges[j];
        edge.position = box.positions[a];
        edge.texCoord = box.texCoords[a];
        const double crossings = std::trunc(levelA) - std::trunc(levelB);
        edge.count = int64_t(std::clamp(crossings, 0.0, double(std::numeric_limits<int32_t>::max())));
        if (edge.count <= 0)
            continue;
        const float perSlice = float(1.0 / (levelA - levelB));
        const float first = float(levelA - std::trunc(levelA));
        edge.positionStep = (box.positions[b] - box.positions[a]) * perSlice;
        edge.texCoordStep = (box.texCoords[b] - box.texCoords[a]) * perSlice;
        edge.position += edge.positionStep * first;
        edge.texCoord += edge.texCoordStep * first;
    }

    StackSlots slots;
    for (bool moved = true; moved;) {
        moved = false;
        for (int m = 0; m < 6; ++m) {
            const int e = slots.Entry(m);
            if (e != -1 && edges[e].count == 0) {
                slots.Advance(m, edges, false);
                moved = true;
            }
        }
    }

    for (;;) {
        SliceGeometry::Corner corners[6];
        int32_t n = 0;
        for (int m = 0; m < 6; ++m) {
            int e = slots.Entry(m);
            if (e == -1)
                continue;
            StackEdge& edge = edges[e];
            --edge.count;
            corners[n++] = SliceGeometry::Corner{ToTexCoord(edge.texCoord), ToVertex(edge.position)};
            edge.position += edge.positionStep;
            edge.texCoord += edge.texCoordStep;
            while (edges[e].count < 1) {
                slots.Advance(m, edges, true);
                e = slots.Entry(m);
                if (e == -1)
                    break;
            }
        }
        // A stack that no longer fits ends with the slices made so far.
        if (n == 0 || !m_sliceGeometry.AddPolygon(corners, n))
            return;
    }
}

void Texture3D::RenderSliceTextured(const VolumeRenderParams& params, float spacing)
{
    const Tools::Point3D<float>& direction = params.viewRay.direction;
    glNormal3f(-direction.x, -direction.y, -direction.z);
    PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
    glEnable(GL_BLEND);
    BuildSliceStack(params, spacing);
    m_sliceGeometry.Render();
}

void Texture3D::RenderSlice(const VolumeRenderParams& params, float spacing)
{
    if (!params.IsValid() || !HasData() || !HasOpenGL12() || !IsUploaded())
        return;
    PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
    RenderSliceTextured(params, spacing);
}

}  // namespace Tessarin::GL
