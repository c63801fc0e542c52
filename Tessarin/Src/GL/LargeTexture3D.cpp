/*
 * Holds a volume as a three-dimensional table of Texture3D bricks and loads, queries and draws
 * them as one. SetData and SetSource meet in CutBricks, which reuses or rebuilds the table and
 * lets BrickFill load the bricks on several threads while the calling thread follows the outcomes
 * in order. Bounds pass from the volume to the bricks through UpdateSubTextureBounds, which also
 * sets the points by which Render sorts them from far to near. The table is changed under a writer
 * lock and walked under a reader lock, so a method that needs both takes them one after the other.
 */
#include "GL/LargeTexture3D.h"

#include "GL/ContextCapabilities.h"
#include "GL/PushAttribGuard.h"
#include "GL/Tessarin_Internal_TextureSizeSingleton.h"
#include "Tools/ReaderLock.h"
#include "Tools/Tolerance.h"
#include "Tools/WriterLock.h"

#include "Tools/LowMemoryNotice.h"
#include "Tools/NullProgressManager.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace Tessarin::GL {

namespace {

// One brick of the volume pass, by its squared distance from the eye.
struct BrickDistance {
    // Left squared, since taking the root would not change the order.
    float distanceSquared;
    // Position in the table, read back as m_table[z][y][x].
    int32_t x, y, z;
};

constexpr int kAllFaces = 63;

// Fills bricks on worker threads, one processor each, taking them in order; a refusal stops the taking of
// further bricks. The caller waits for each brick's outcome in order.
class BrickFill {
public:
    // The list gets its full length here and is never resized, so workers may read its size
    // without the mutex.
    explicit BrickFill(size_t count) : m_outcomes(count, Pending) {}
    // Workers reach the mutex, the outcomes and the condition variable through this object, so
    // they must end before the members do. Destroying a thread that is still joinable would also
    // terminate the program.
    ~BrickFill() { Join(); }

    // Starts the workers and returns without waiting. Each worker has its own copy of fillOne, but
    // whatever that refers to has to stay alive until Join.
    void Run(const std::function<bool(size_t)>& fillOne)
    {
        // hardware_concurrency may return 0 when the number is unknown, hence the minimum of 1.
        // With 8 processors, 3 bricks get 3 threads and 20 bricks get 8.
        const size_t workers =
            std::min<size_t>(m_outcomes.size(), std::max(1u, std::thread::hardware_concurrency()));
        for (size_t w = 0; w < workers; ++w)
            m_workers.emplace_back([this, fillOne] {
                // The atomic increment gives an index to one worker only. m_stop is tested after
                // an index is taken, so that index can stay Pending once another brick was
                // refused, while a fill already under way still runs to its end.
                for (size_t i = m_next++; i < m_outcomes.size() && !m_stop; i = m_next++) {
                    // Done outside the mutex, so that bricks are really filled at the same time;
                    // just the bookkeeping below is serialized.
                    const bool filled = fillOne(i);
                    std::lock_guard<std::mutex> guard(m_mutex);
                    m_outcomes[i] = filled ? Filled : Refused;
                    m_stop = m_stop || !filled;
                    m_changed.notify_all();
                }
                // Counting under the mutex that WaitFor tests with means the last worker cannot
                // finish unnoticed between that test and the wait.
                std::lock_guard<std::mutex> guard(m_mutex);
                ++m_finished;
                m_changed.notify_all();
            });
    }

    // Whether brick i was filled; a brick never taken after a refusal counts as refused.
    bool WaitFor(size_t i)
    {
        std::unique_lock<std::mutex> guard(m_mutex);
        // The second condition is for a brick nobody filled: it stays Pending, and without the
        // count of finished workers the caller would wait for it forever.
        m_changed.wait(guard, [&] { return m_outcomes[i] != Pending || m_finished == m_workers.size(); });
        return m_outcomes[i] == Filled;
    }

    // Does not wait, and a Pending brick reads as not filled, so the answer is final only after
    // Join.
    bool WasFilled(size_t i)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_outcomes[i] == Filled;
    }

    // May be called again, as the destructor does after an explicit call: a joined thread is no
    // longer joinable and is passed over.
    void Join()
    {
        for (std::thread& worker : m_workers)
            if (worker.joinable())
                worker.join();
    }

private:
    enum Outcome : uint8_t { Pending, Filled, Refused };

    std::vector<Outcome> m_outcomes;
    std::vector<std::thread> m_workers;
    // Next brick to hand out. It runs past the number of bricks when workers come back and find
    // nothing left.
    std::atomic<size_t> m_next{0};
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Guarded by m_mutex, like the outcomes.
    size_t m_finished = 0;
};

}  // namespace

// Naming the class bypasses virtual dispatch, which could not reach a derived class from a
// destructor anyway.
LargeTexture3D::~LargeTexture3D()
{
    LargeTexture3D::FreeMemory();
}

// An allocation that fails gives null instead of throwing, and PrepareSubTextures turns that into
// false.
Texture3D* LargeTexture3D::CreateSubTexture(int readers)
{
    return new (std::nothrow) Texture3D(readers);
}

// Walks the table with x running fastest, then y, then z, and skips entries without a texture. A
// false from visit ends the whole walk, not just the innermost loop. The caller holds the lock on
// m_table.
template <typename Visit>
void LargeTexture3D::ForEachBrick(Visit visit)
{
    for (int32_t z = 0; z < m_table.GetDepth(); ++z)
        for (int32_t y = 0; y < m_table.GetHeight(); ++y)
            for (int32_t x = 0; x < m_table.GetWidth(); ++x)
                if (SubTexture& brick = m_table[z][y][x]; brick.texture)
                    if (!visit(brick, x, y, z))
                        return;
}

void LargeTexture3D::SetBounds(const Tools::Box3D<float>& bounds)
{
    m_bounds = bounds;
    UpdateSubTextureBounds();
}

Tools::Box3D<float> LargeTexture3D::GetBounds() const
{
    return m_bounds;
}

bool LargeTexture3D::ContainsPoint(const Tools::Point3D<float>& point, int faces) const
{
    return m_bounds.Contains(point, faces);
}

// Looks up a voxel by its index in the whole volume. The brick is computed from the three axes
// rather than searched for, and the range test comes first because the result indexes the table
// directly.
bool LargeTexture3D::GetAttribute(int32_t x, int32_t y, int32_t z, TextureAttribute& attribute, unsigned flags)
{
    if (x < 0 || y < 0 || z < 0 || x >= m_dimensions.x || y >= m_dimensions.y || z >= m_dimensions.z)
        return false;
    Tools::ReaderLock lock(&m_table, "GetAttribute");
    if (m_table.GetWidth() == 0)
        return false;
    SubTexture& brick = m_table[GetAxis(2).GetBrickOf(z)][GetAxis(1).GetBrickOf(y)][GetAxis(0).GetBrickOf(x)];
    if (!brick.texture)
        return false;
    const Tools::Point3D<int>& start = brick.region.position;
    // The brick counts voxels from its own corner: voxel 300 in a brick whose region starts at 256
    // is its voxel 44.
    return brick.texture->GetAttribute(x - start.x, y - start.y, z - start.z, attribute, flags);
}

// Searches by world position instead of by index: the first brick in table order that accepts the
// point supplies the attribute.
bool LargeTexture3D::GetAttribute(const Tools::Point3D<float>& point, TextureAttribute& attribute, unsigned flags)
{
    if (!ContainsPoint(point, kAllFaces))
        return false;
    Tools::ReaderLock lock(&m_table, "GetAttribute");
    bool found = false;
    ForEachBrick([&](SubTexture& brick, int32_t, int32_t, int32_t) {
        found = brick.texture->WorldToVoxel(point, attribute, flags);
        return !found;
    });
    return found;
}

int32_t LargeTexture3D::GetWidth() const
{
    return m_dimensions.x;
}

int32_t LargeTexture3D::GetHeight() const
{
    return m_dimensions.y;
}

int32_t LargeTexture3D::GetDepth() const
{
    return m_dimensions.z;
}

Tools::Point3D<int> LargeTexture3D::GetDimensions() const
{
    return m_dimensions;
}

// Rebuilds the cut of one axis from the stored volume size, brick edge and table size; any value
// other than 0 or 1 means z. It reads the table without locking it, so callers take the lock
// first.
BrickAxis LargeTexture3D::GetAxis(int axis) const
{
    switch (axis) {
    case 0:
        return BrickAxis{m_dimensions.x, m_brickEdges.x, m_table.GetWidth()};
    case 1:
        return BrickAxis{m_dimensions.y, m_brickEdges.y, m_table.GetHeight()};
    default:
        return BrickAxis{m_dimensions.z, m_brickEdges.z, m_table.GetDepth()};
    }
}

// Proposes the centre of the volume; with empty bounds it returns false and leaves the point
// alone.
bool LargeTexture3D::GetDefaultSliceAvatar(Workflow::SelectionContextState&, Tools::Point3D<float>& point)
{
    if (m_bounds.IsEmpty())
        return false;
    point = m_bounds.GetCenter();
    return true;
}

// The volume is one section however many bricks it has, which is why GetSectionBoundingBox answers
// for index 0 alone.
int32_t LargeTexture3D::GetNumberOfSlicingSections(Workflow::SelectionContextState&)
{
    return 1;
}

bool LargeTexture3D::GetSectionBoundingBox(Workflow::SelectionContextState&, int32_t index, Tools::Box3D<float>& box)
{
    if (index != 0)
        return false;
    box = m_bounds;
    return true;
}

// Cuts with the bounds and dimensions of the whole volume, not with those of a brick.
Type::Result LargeTexture3D::GetSlicePlane(const Texture3D::SliceAvatarParams& params, SlicePolygon& polygon)
{
    return Texture3D::ComputeSlicePolygon(params, m_bounds, m_dimensions, m_dimensions, polygon);
}

// Reduces the cut to one ray: its origin is the mean of the polygon's corners, its direction the
// plane's normal. A failed cut is returned as a warning that wraps the cause. The origin is
// written before the normal is asked for, so the plane should be used only when the result is
// true.
Type::Result LargeTexture3D::GetSlicePlane(const Texture3D::SliceAvatarParams& params, Tools::Ray3D<float>& plane)
{
    SlicePolygon polygon;
    Type::Result cut = GetSlicePlane(params, polygon);
    if (!cut.IsTrue()) {
        Type::Result missing = Type::Warning("../../Src/GL/LargeTexture3D", 295);
        missing.Wrap("LargeTexture3D", "GetSlicePlane", "Slice not found", cut, -2);
        return missing;
    }
    // Corners (0, 0, 0), (4, 0, 0), (4, 2, 0) and (0, 2, 0) give the origin (2, 1, 0). An empty
    // polygon has no mean, so the origin then keeps the caller's value.
    Tools::Point3D<float> sum;
    for (const Tools::Ray3D<float>& corner : polygon)
        sum += corner.origin;
    if (!polygon.empty())
        plane.origin = sum / static_cast<float>(polygon.size());
    Tools::Point3D<float> point;
    Tools::Point3D<float> normal;
    float spacing = 0.0f;
    if (!params.GetSlicePlane(point, normal, spacing))
        return Type::False("../../Src/GL/LargeTexture3D", 310);
    plane.direction = normal;
    return Type::True("../../Src/GL/LargeTexture3D", 312);
}

// Makes the same cut as GetSlicePlane and drops the polygon; RenderSlice uses it to avoid binding
// bricks for a plane that misses the volume.
bool LargeTexture3D::HasSlicePlane(const SliceRenderParams& params)
{
    SlicePolygon polygon;
    return GetSlicePlane(static_cast<const Texture3D::SliceAvatarParams&>(params), polygon).IsTrue();
}

// Draws the bricks from the farthest to the nearest, so that nearer ones blend over what lies
// behind them. The reader lock is held through the whole pass, because the sorted list stores
// table positions that must still lead to the same bricks when they are drawn.
void LargeTexture3D::Render(const VolumeRenderParams& params, bool asynchronous)
{
    if (m_dimensions.x == 0 || m_dimensions.y == 0 || m_dimensions.z == 0)
        return;
    // Relies on the test above: with three dimensions of at least 1 the average is at least 1, so
    // the spacing is not divided by zero.
    const float spacing = GetSliceSpacing(params);
    Tools::ReaderLock lock(&m_table, "Render");
    // Three-dimensional textures became part of OpenGL in 1.2, so nothing is drawn below that.
    if (!HasOpenGL12())
        return;
    PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
    std::vector<BrickDistance> order;
    order.reserve(size_t(m_table.GetWidth()) * size_t(m_table.GetHeight()) * size_t(m_table.GetDepth()));
    const Tools::Point3D<float> eye = params.viewRay.origin;
    ForEachBrick([&](SubTexture& brick, int32_t x, int32_t y, int32_t z) {
        // Measures to sortPoint rather than to the centre of the brick's own box;
        // UpdateSubTextureBounds sets it. Bricks without a texture never enter the list, so the
        // drawing loop can use the texture unchecked.
        order.push_back({(brick.sortPoint - eye).LengthSquared(), x, y, z});
        return true;
    });
    std::sort(order.begin(), order.end(),
              [](const BrickDistance& a, const BrickDistance& b) { return a.distanceSquared > b.distanceSquared; });
    for (const BrickDistance& entry : order) {
        Texture3D& texture = *m_table[entry.z][entry.y][entry.x].texture;
        // The begin and end hooks enclose binding, drawing and unbinding, so what the first one
        // sets up holds for this brick's whole drawing.
        OnBeginRenderSubTexture(entry.x, entry.y, entry.z, params);
        int handle = 0;
        texture.Bind(params.window, &handle, params.volumeTextureUnit, params.texturePriority, asynchronous);
        texture.RenderSlice(params, spacing);
        texture.Unbind(&handle);
        OnEndRenderSubTexture(entry.x, entry.y, entry.z, params);
    }
}

// Draws the one slice plane brick by brick, in table order and without the distance sort of
// Render. The plane is tested against the whole volume before the lock is taken.
void LargeTexture3D::RenderSlice(const SliceRenderParams& params, bool asynchronous)
{
    if (!HasSlicePlane(params))
        return;
    Tools::ReaderLock lock(&m_table, "Render");
    ForEachBrick([&](SubTexture& brick, int32_t x, int32_t y, int32_t z) {
        OnBeginRenderSliceSubTexture(x, y, z, params);
        int handle = 0;
        brick.texture->Bind(params.window, &handle, params.volumeTextureUnit, params.texturePriority, asynchronous);
        brick.texture->RenderSliceOutline(params);
        brick.texture->Unbind(&handle);
        OnEndRenderSliceSubTexture(x, y, z, params);
        return true;
    });
}

// Integer division drops the fraction: 512, 512 and 256 add up to 1280 and give 426.
int32_t LargeTexture3D::GetAverageDimension() const
{
    return (m_dimensions.x + m_dimensions.y + m_dimensions.z) / 3;
}

// Divides the shortest side by the average number of voxels: a volume of 200 by 200 by 100 units
// with 512 by 512 by 256 voxels gives 100 / 426, about 0.235. Sides are taken as absolute values,
// since a box may have negative sizes. The dimensions have to be set, or the divisor is 0.
float LargeTexture3D::GetSampleDistance(IGL*)
{
    const Tools::Point3D<float>& size = m_bounds.size;
    const float smallest = std::min({std::abs(size.x), std::abs(size.y), std::abs(size.z)});
    return smallest / static_cast<float>(GetAverageDimension());
}

float LargeTexture3D::GetSliceSpacing(const VolumeRenderParams& params)
{
    return GetSampleDistance(params.window);
}

// The first brick that is not uploaded settles the answer; without bricks it is true.
bool LargeTexture3D::IsUploaded()
{
    Tools::ReaderLock lock(&m_table, "IsUploaded");
    bool uploaded = true;
    ForEachBrick([&](SubTexture& brick, int32_t, int32_t, int32_t) {
        uploaded = brick.texture->IsUploaded();
        return uploaded;
    });
    return uploaded;
}

// Notes the window as a user of each brick and then queues the brick's upload with the given
// priority. Without a window nothing is queued.
void LargeTexture3D::RequestUploads(IGL* window, float priority)
{
    if (window == nullptr)
        return;
    Tools::ReaderLock lock(&m_table, "RequestUploads");
    ForEachBrick([&](SubTexture& brick, int32_t, int32_t, int32_t) {
        brick.texture->MarkUsed(window);
        brick.texture->QueueUpload(priority);
        return true;
    });
}

bool LargeTexture3D::Unload()
{
    Tools::ReaderLock lock(&m_table, "Unload");
    ForEachBrick([](SubTexture& brick, int32_t, int32_t, int32_t) {
        brick.texture->Unload(false);
        return true;
    });
    return true;
}

bool LargeTexture3D::HasData()
{
    Tools::ReaderLock lock(&m_table, "HasData");
    bool any = false;
    ForEachBrick([&](SubTexture& brick, int32_t, int32_t, int32_t) {
        // The brick is asked before any is tested, so all of them are asked even after a yes.
        any = brick.texture->HasData() || any;
        return true;
    });
    return any;
}

void LargeTexture3D::FreeMemory()
{
    m_dimensions = Tools::Point3D<int>();
    m_brickEdges = Tools::Point3D<int>();
    // Needs the bricks and takes a reader lock itself, so it runs before the writer lock is
    // requested and the table is freed.
    Unload();
    Tools::WriterLock lock(&m_table, "FreeMemory");
    m_table.FreeMemory();
    m_bounds = Tools::Box3D<float>();
}

// Discards the old table and builds one with new, empty bricks for the given size. It returns
// false for an axis without bricks, a table that is too large or an allocation that fails.
bool LargeTexture3D::PrepareSubTextures(const Tools::Point3D<int>& dimensions, int readers)
{
    // The smaller of the class's own limit and the texture size limit, so that a brick fits both.
    const int32_t limit = std::min(kMaximumBrickEdge, GetMaxTextureSize3D());
    const BrickAxis axes[3] = {BrickAxis::Of(dimensions.x, limit), BrickAxis::Of(dimensions.y, limit),
                               BrickAxis::Of(dimensions.z, limit)};
    // Set before the bounds are spread, because GetAxis derives the cut from these members.
    m_dimensions = dimensions;
    m_brickEdges = Tools::Point3D<int>(axes[0].edge, axes[1].edge, axes[2].edge);
    {
        Tools::WriterLock lock(&m_table, "PrepareSubTextures");
        m_table.FreeMemory();
        if (axes[0].count == 0 || axes[1].count == 0 || axes[2].count == 0)
            return false;
        // A table past the arrays' 32-bit counts cannot be had either (and its product would not fit).
        const int64_t entries = int64_t(axes[0].count) * axes[1].count;
        // Testing the product of two counts first also protects the second product: a value within
        // 32 bits times a 32-bit count always fits 64 bits. Counts of 2048, 2048 and 1024 pass the
        // first test with 4194304 and fail the second with 4294967296.
        if (entries > std::numeric_limits<int32_t>::max() ||
            entries * axes[2].count > std::numeric_limits<int32_t>::max()) {
            Tools::ShowLowMemoryNotice();
            return false;
        }
        if (!m_table.Allocate(axes[0].count, axes[1].count, axes[2].count))
            return false;
        for (int32_t z = 0; z < axes[2].count; ++z)
            for (int32_t y = 0; y < axes[1].count; ++y)
                for (int32_t x = 0; x < axes[0].count; ++x) {
                    SubTexture& brick = m_table[z][y][x];
                    brick.texture.reset(CreateSubTexture(readers));
                    if (!brick.texture)
                        return false;
                    // Kept in voxels of the whole volume; CutBricks passes it on as the part to
                    // load, and GetAttribute subtracts its start.
                    brick.region = Tools::Box3D<int>(axes[0].GetStart(x), axes[1].GetStart(y), axes[2].GetStart(z),
                                                     axes[0].GetSize(x), axes[1].GetSize(y), axes[2].GetSize(z));
                }
    }
    // Comes after the inner block, which has released the writer lock by then, as this call takes
    // a reader lock on the same table.
    UpdateSubTextureBounds();
    return true;
}

// The four hooks do nothing by default; Render and RenderSlice call them around each brick with
// its table position.
void LargeTexture3D::OnBeginRenderSubTexture(int32_t, int32_t, int32_t, const VolumeRenderParams&) {}

void LargeTexture3D::OnBeginRenderSliceSubTexture(int32_t, int32_t, int32_t, const SliceRenderParams&) {}

void LargeTexture3D::OnEndRenderSubTexture(int32_t, int32_t, int32_t, const VolumeRenderParams&) {}

void LargeTexture3D::OnEndRenderSliceSubTexture(int32_t, int32_t, int32_t, const SliceRenderParams&) {}

// Gives the bricks their world boxes and sort points from the volume's bounds. It runs after each
// change of the bounds and after each rebuild of the table.
void LargeTexture3D::UpdateSubTextureBounds()
{
    Tools::ReaderLock lock(&m_table, "UpdateSubTextureBounds");
    if (m_table.GetWidth() == 0 || m_table.GetHeight() == 0 || m_table.GetDepth() == 0)
        return;
    const BrickAxis axes[3] = {GetAxis(0), GetAxis(1), GetAxis(2)};
    bool first = true;
    Tools::Point3D<float> halfExtent;
    ForEachBrick([&](SubTexture& brick, int32_t x, int32_t y, int32_t z) {
        Tools::Box3D<float> box;
        axes[0].Place(x, m_bounds.position.x, m_bounds.size.x, box.position.x, box.size.x);
        axes[1].Place(y, m_bounds.position.y, m_bounds.size.y, box.position.y, box.size.y);
        axes[2].Place(z, m_bounds.position.z, m_bounds.size.z, box.position.z, box.size.z);
        brick.texture->SetBounds(box);
        // The half extent of the first brick serves all, the smaller last ones too.
        if (first)
            halfExtent = box.GetCenter() - box.position;
        first = false;
        // If the first brick spans 0 to 64 along an axis and the last 192 to 200, the last one
        // sorts by 192 + 32 = 224, not by its centre 196. The shared offset keeps the distances
        // comparable as if all bricks had the same size.
        brick.sortPoint = box.position + halfExtent;
        return true;
    });
}

void LargeTexture3D::ChangeInternalFormat(GLenum internalFormat)
{
    Tools::ReaderLock lock(&m_table, "ChangeInternalFormat");
    ForEachBrick([&](SubTexture& brick, int32_t, int32_t, int32_t) {
        brick.texture->SetInternalFormat(internalFormat);
        return true;
    });
}

// Reads the property that query points to from the first brick, which stands for all of them
// because they are loaded with the same formats. With no first brick the fallback is returned.
GLenum LargeTexture3D::QueryFirstBrick(const char* lock, GLenum fallback, GLenum (Texture3D::*query)() const)
{
    Tools::ReaderLock reader(&m_table, lock);
    if (m_table.GetWidth() == 0 || m_table.GetHeight() == 0 || m_table.GetDepth() == 0 || !m_table[0][0][0].texture)
        return fallback;
    return (*m_table[0][0][0].texture.*query)();
}

GLenum LargeTexture3D::GetInternalFormat()
{
    return QueryFirstBrick("GetInternalFormat", GL_LUMINANCE, &Texture3D::GetInternalFormat);
}

GLenum LargeTexture3D::GetDataFormat()
{
    return QueryFirstBrick("GetDataFormat", GL_LUMINANCE, &Texture3D::GetFormat);
}

GLenum LargeTexture3D::GetDataType()
{
    return QueryFirstBrick("GetDataType", GL_UNSIGNED_BYTE, &Texture3D::GetType);
}

// Tells whether the present table fits a volume of the given size as it is, and if so renews the
// regions. On false nothing has been changed and the caller has to build a new table. The bricks'
// bounds are left alone, since the same cut under the same volume bounds puts them in the same
// places.
bool LargeTexture3D::ReuseBricksFor(const Tools::Point3D<int>& dimensions)
{
    const int32_t limit = std::min(kMaximumBrickEdge, GetMaxTextureSize3D());
    const BrickAxis axes[3] = {BrickAxis::Of(dimensions.x, limit), BrickAxis::Of(dimensions.y, limit),
                               BrickAxis::Of(dimensions.z, limit)};
    Tools::WriterLock lock(&m_table, "ReuseBricksFor");
    // The edges are compared as well as the dimensions, because the same volume could be cut
    // differently under another limit. The table's own size is checked too, as the members can be
    // set while the table is empty.
    if (!(m_dimensions == dimensions) ||
        !(m_brickEdges == Tools::Point3D<int>(axes[0].edge, axes[1].edge, axes[2].edge)) || axes[0].count == 0 ||
        axes[1].count == 0 || axes[2].count == 0 || m_table.GetWidth() != axes[0].count ||
        m_table.GetHeight() != axes[1].count || m_table.GetDepth() != axes[2].count)
        return false;
    // A complete pass before any region is written, so that a missing texture is found while the
    // table is still unchanged.
    for (int32_t z = 0; z < axes[2].count; ++z)
        for (int32_t y = 0; y < axes[1].count; ++y)
            for (int32_t x = 0; x < axes[0].count; ++x)
                if (!m_table[z][y][x].texture)
                    return false;
    // The regions are cut again, so that every brick takes its region as a fresh one would.
    for (int32_t z = 0; z < axes[2].count; ++z)
        for (int32_t y = 0; y < axes[1].count; ++y)
            for (int32_t x = 0; x < axes[0].count; ++x)
                m_table[z][y][x].region =
                    Tools::Box3D<int>(axes[0].GetStart(x), axes[1].GetStart(y), axes[2].GetStart(z),
                                      axes[0].GetSize(x), axes[1].GetSize(y), axes[2].GetSize(z));
    return true;
}

template <typename T>
bool LargeTexture3D::FillBricks(const Tools::Array3DLarge<T>& volume, GLenum internalFormat, GLenum format,
                                GLenum type, int mode, int levelCount, Tools::ProgressManager* progress)
{
    // The bricks get the null progress manager because they are filled on worker threads; the
    // caller's manager is used by CutBricks on its own thread alone.
    return CutBricks(volume.GetSize(), levelCount, progress, [&](Texture3D& brick, const Tools::Box3D<int>& region) {
        return brick.SetData(volume, region, internalFormat, format, type, mode, levelCount,
                             &Tools::NullProgressManager::GetInstance());
    });
}

// Common path of SetData and SetSource, which differ in what fillOne does with a brick and its
// region. fillOne runs on several threads at once, so it may change nothing but the brick it is
// given. progress is used without a test and must not be null.
bool LargeTexture3D::CutBricks(const Tools::Point3D<int>& dimensions, int levelCount, Tools::ProgressManager* progress,
                               const std::function<bool(Texture3D&, const Tools::Box3D<int>&)>& fillOne)
{
    // Bricks of the same cut keep their textures and buffers: a reread volume refills them without fresh memory.
    // (A count of no levels is refused by every brick before it changes, so it gets empty bricks as before.)
    if ((levelCount == 0 || !ReuseBricksFor(dimensions)) && !PrepareSubTextures(dimensions, kBrickReaders))
        return false;
    // Filling changes the bricks, not the table, so a reader lock will do. It is held to the end
    // of the method, which keeps the plain pointers collected below valid.
    Tools::ReaderLock lock(&m_table, "SetData");
    // The product fits 32 bits, because PrepareSubTextures refuses a larger table.
    progress->Reset(m_table.GetWidth() * m_table.GetHeight() * m_table.GetDepth());
    std::vector<Texture3D*> bricks;
    std::vector<Tools::Box3D<int>> regions;
    // Flattens the table into two lists with matching indices, so that the workers can take bricks
    // by a single number.
    ForEachBrick([&](SubTexture& brick, int32_t, int32_t, int32_t) {
        bricks.push_back(brick.texture.get());
        regions.push_back(brick.region);
        return true;
    });
    // The bricks are independent: they are filled on every processor, and the progress follows them in table
    // order on this thread.
    BrickFill fill(bricks.size());
    // The references held by this function stay good even if the method is left early: fill is
    // declared after both lists and is therefore destroyed, and its workers joined, before them.
    fill.Run([&](size_t i) { return fillOne(*bricks[i], regions[i]); });
    // The number of bricks serves as the mark for no failure, as no index can reach it. The loop
    // ends at the first brick that was not filled.
    size_t failed = bricks.size();
    for (size_t i = 0; i < bricks.size() && failed == bricks.size(); ++i) {
        progress->Increment();
        if (!fill.WaitFor(i))
            failed = i;
    }
    // Other workers may still be busy with later bricks when a refusal is found, so the clean-up
    // below has to wait for them.
    fill.Join();
    if (failed == bricks.size()) {
        progress->Increment();
        return true;
    }
    // As if the bricks had been filled one by one up to the refused one: the later ones are left empty, also
    // those that a refill found holding the volume before.
    for (size_t i = failed + 1; i < bricks.size(); ++i)
        if (fill.WasFilled(i) || bricks[i]->HasData()) {
            // Saved and set again around FreeMemory, so that the emptied brick keeps its place in
            // the volume.
            const Tools::Box3D<float> box = bricks[i]->GetBounds();
            bricks[i]->FreeMemory();
            bricks[i]->SetBounds(box);
        }
    return false;
}

bool LargeTexture3D::SetData(const Tools::Array3DLarge<unsigned char>& volume, GLenum internalFormat, GLenum format,
                             GLenum type, int mode, int levelCount, Tools::ProgressManager* progress)
{
    return FillBricks(volume, internalFormat, format, type, mode, levelCount, progress);
}

bool LargeTexture3D::SetData(const Tools::Array3DLarge<short>& volume, GLenum internalFormat, GLenum format,
                             GLenum type, int mode, int levelCount, Tools::ProgressManager* progress)
{
    return FillBricks(volume, internalFormat, format, type, mode, levelCount, progress);
}

// Cuts, reuses and cleans up as SetData does, but gives the bricks the volume through their
// SetSource, which takes no progress manager.
bool LargeTexture3D::SetSource(const Tools::Array3DLarge<short>& volume, GLenum internalFormat, GLenum format,
                               GLenum type, int mode, int levelCount, Tools::ProgressManager* progress)
{
    return CutBricks(volume.GetSize(), levelCount, progress, [&](Texture3D& brick, const Tools::Box3D<int>& region) {
        return brick.SetSource(volume, region, internalFormat, format, type, mode, levelCount);
    });
}

// Stops at the first brick that declines: those before it have already been asked successfully,
// those after it are not asked. A table without bricks gives true.
bool LargeTexture3D::KeepOwnLevels()
{
    Tools::ReaderLock lock(&m_table, "KeepOwnLevels");
    bool kept = true;
    ForEachBrick([&](SubTexture& brick, int32_t, int32_t, int32_t) {
        kept = brick.texture->KeepOwnLevels();
        return kept;
    });
    return kept;
}

bool LargeTexture3D::SetData(const Tools::Array3DLarge<Tools::ColorRgba<unsigned char>>& volume,
                             GLenum internalFormat, GLenum format, GLenum type, int mode, int levelCount,
                             Tools::ProgressManager* progress)
{
    return FillBricks(volume, internalFormat, format, type, mode, levelCount, progress);
}

}  // namespace Tessarin::GL
