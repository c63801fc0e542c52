/*
 * Draws a volume held as bricks of 3D texture, either as one slice or as a stack of slices,
 * coloured through a transfer function and a window width and level. Fill replaces the voxels and
 * drops what the bricks remembered of the old ones. A volume pass first lets RestrictSliceStacks
 * work out clip planes for the bricks; OnBeginRenderSubTexture and OnEndRenderSubTexture then
 * switch them on and off around each brick. Drawing takes m_lock for reading, while filling and
 * freeing take it for writing.
 */
#include "Corlune/Volume/Insight3D.h"

#include "Corlune/Volume/ColorTableTexture.h"
#include "Corlune/Volume/Insight3DShaders.h"
#include "GL/PushAttribGuard.h"
#include "GL/TexelFootprint.h"
#include "Tools/NullProgressManager.h"
#include "Tools/ReaderLock.h"
#include "Tools/Tolerance.h"
#include "Tools/WriterLock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace Tessarin::Corlune {

namespace {

// One for every volume program and one for every slice program of the run.
std::atomic<bool> g_volumeNoGLSLTraced{false};
std::atomic<bool> g_sliceNoGLSLTraced{false};

constexpr int32_t kMinimumAverageDimension = 100;
constexpr int32_t kMaximumAverageDimension = 500;
constexpr float kWindowTolerance = 1e-5f;
// Slices follow the voxels along the view down to the sample distance over this, which bounds the cost of a volume
// of very thin voxels.
constexpr float kMostSlicesPerSample = 2.0f;

const std::string& ShaderText(int type, bool rgba)
{
    switch (type) {
    case Insight3D::kSliceFragment:
        return rgba ? Insight3DSliceSourceRgba : Insight3DSliceSource;
    case Insight3D::kConstantFragment:
        return rgba ? Insight3DVolumeSourceRgba : Insight3DVolumeSource;
    case Insight3D::kDynamicFragment:
        return rgba ? Insight3DGradientSourceRgba : Insight3DGradientSource;
    default:
        return Insight3DVertexSource;
    }
}

// Of the volume pass under way on this thread (several views may draw one volume at once, each on its own thread):
// each brick's clip planes (a, b, c, d as glClipPlane takes them), z, y then x, and the planes free to hold them.
struct Insight3DPassClips {
    // An empty list leaves its brick whole. RestrictSliceStacks adds at most two planes per axis,
    // so a brick never has more than six.
    std::vector<std::vector<std::array<double, 4>>> bricks;
    std::vector<GLenum> freePlanes;
};
// Filled by RestrictSliceStacks before the draw, read by the two sub-texture hooks during it and
// emptied after it, all of which have to happen on one thread.
thread_local Insight3DPassClips t_insight3DPassClips;

// The colour table bound on its unit for one block.
class BoundColorTable {
public:
    // Bind writes a handle that the destructor gives back to Unbind, so the table is released on
    // every way out of the block. A copy would unbind the same handle twice, hence the deleted
    // copies.
    BoundColorTable(GL::Texture1D& table, UI::IGL* window, int unit, float priority, bool asynchronous)
        : m_table(table)
    {
        m_table.Bind(window, &m_handle, unit, priority, asynchronous);
    }
    ~BoundColorTable() { m_table.Unbind(&m_handle); }
    BoundColorTable(const BoundColorTable&) = delete;
    BoundColorTable& operator=(const BoundColorTable&) = delete;

private:
    GL::Texture1D& m_table;
    int m_handle = 0;
};

}  // namespace

Insight3D::Insight3D()
    : m_sliceProgram("Insight3D::BuildSliceProgram", g_sliceNoGLSLTraced),
      m_volumeProgram("Insight3D::BuildVolumeProgram", g_volumeNoGLSLTraced)
{
    ResetDefaults();
}

// Delegation sets up the programs and defaults first, and the values of the other renderer then
// replace them. The sources and the update come after the block so that they run without the two
// locks.
Insight3D::Insight3D(const Insight3D& other) : Insight3D()
{
    m_windowWidth = other.m_windowWidth.load();
    m_windowLevel = other.m_windowLevel.load();
    {
        Tools::ReaderLock theirs(const_cast<Tools::ReaderWriter*>(&other.m_lock), "Insight3D::operator=()");
        Tools::WriterLock mine(&m_lock, "Insight3D::operator=()");
        GL::LargeTexture3D::operator=(other);
        Workflow::DataContext::operator=(other);
        m_colorTable = other.m_colorTable;
        m_transferFunction = other.m_transferFunction;
    }
    SetSliceShaderSources(other.m_sliceProgram.GetVertexSource(), other.m_sliceProgram.GetFragmentSource());
    SetVolumeShaderSources(other.m_volumeProgram.GetVertexSource(), other.m_volumeProgram.GetFragmentSource());
    PublishUpdate();
}

Insight3D::~Insight3D()
{
    Insight3D::FreeMemory();
}

// Fill and RestrictSliceStacks find the bricks by a dynamic_cast to Insight3DSubTexture; a brick
// of another type would be skipped there and drawn without clip planes.
GL::Texture3D* Insight3D::CreateSubTexture(int readers)
{
    return new Insight3DSubTexture(readers, false);
}

void Insight3D::SetBounds(const Tools::Box3D<float>& bounds)
{
    GL::LargeTexture3D::SetBounds(bounds);
    PublishUpdate();
}

// The whole-number mean of the three dimensions, held between 100 and 500: 512 by 512 by 120 gives
// 1144 / 3 = 381, while 64 by 64 by 64 gives 100.
int32_t Insight3D::GetAverageDimension() const
{
    const int32_t sum = GetWidth() + GetHeight() + GetDepth();
    return std::clamp(sum / 3, kMinimumAverageDimension, kMaximumAverageDimension);
}

float Insight3D::GetSliceSpacing(const GL::LargeTexture3D::VolumeRenderParams& params)
{
    const float sampleDistance = GetSampleDistance(params.window);
    Tools::Point3D<float> direction = params.viewRay.direction;
    if (!direction.Normalize())
        return sampleDistance;
    // The voxel taken as the ellipsoid of its three edges: its radius along the view.
    const Tools::Point3D<int> dimensions = GetDimensions();
    const Tools::Point3D<float> size = GetBounds().size;
    // An axis of n voxels has n - 1 edges between the voxel centres. One voxel has no edge, so
    // such an axis adds nothing, and a division by zero is avoided.
    const auto edgesAlong = [](float along, float extent, int voxels) {
        const float edge = voxels > 1 ? std::abs(extent) / float(voxels - 1) : 0.0f;
        return edge > 0.0f ? along / edge : 0.0f;
    };
    const Tools::Point3D<float> perEdge(edgesAlong(direction.x, size.x, dimensions.x),
                                        edgesAlong(direction.y, size.y, dimensions.y),
                                        edgesAlong(direction.z, size.z, dimensions.z));
    const float inverse = perEdge.Length();
    if (!(inverse > 0.0f))
        return sampleDistance;
    return std::clamp(1.0f / inverse, sampleDistance / kMostSlicesPerSample, sampleDistance);
}

void Insight3D::FreeMemory()
{
    m_windowWidth = 1.0f;
    m_windowLevel = 0.0f;
    Tools::WriterLock lock(&m_lock, "Insight3D::FreeMemory()");
    GL::LargeTexture3D::FreeMemory();
    m_colorTable.FreeMemory();
    m_transferFunction.FreeMemory();
}

bool Insight3D::Fill(Tools::ProgressManager* progress, const std::function<bool(Tools::ProgressManager*)>& fill)
{
    {
        Tools::WriterLock lock(&m_lock, "Insight3D::SetData()");
        // The bricked fill reports to its progress unconditionally.
        Tools::ProgressManager* reported = progress != nullptr ? progress : &Tools::NullProgressManager::GetInstance();
        // The result is kept rather than returned at once, because a fill that fails may already
        // have changed some voxels, and ranges remembered from the old ones would clip the wrong
        // parts.
        const bool filled = fill(reported);
        Table& table = GetTable();
        Tools::ReaderLock bricks(&table, "Insight3D::SetData()");
        for (int32_t z = 0; z < table.GetDepth(); ++z)
            for (int32_t y = 0; y < table.GetHeight(); ++y)
                for (int32_t x = 0; x < table.GetWidth(); ++x)
                    if (auto* brick = dynamic_cast<Insight3DSubTexture*>(table[z][y][x].texture.get()))
                        brick->ForgetRanges();
        if (!filled)
            return false;
    }
    PublishUpdate();
    return true;
}

bool Insight3D::FillShorts(const Tools::Array3DLarge<short>& volume, Tools::ProgressManager* progress, int mode,
                           bool highPrecision, bool asSource)
{
    // RestrictSliceStacks takes its rounding margin from this flag, so it has to match the format
    // chosen on the next line.
    m_highPrecision = highPrecision;
    const GLenum internalFormat = highPrecision ? GL_LUMINANCE16 : GL_LUMINANCE8;
    return Fill(progress, [&](Tools::ProgressManager* reported) {
        return asSource ? GL::LargeTexture3D::SetSource(volume, internalFormat, GL_LUMINANCE, GL_SHORT, mode, -1,
                                                        reported)
                        : GL::LargeTexture3D::SetData(volume, internalFormat, GL_LUMINANCE, GL_SHORT, mode, -1,
                                                      reported);
    });
}

bool Insight3D::SetData(const Tools::Array3DLarge<short>& volume, Tools::ProgressManager* progress, int mode,
                        bool highPrecision)
{
    return FillShorts(volume, progress, mode, highPrecision, false);
}

bool Insight3D::SetSource(const Tools::Array3DLarge<short>& volume, Tools::ProgressManager* progress, int mode,
                          bool highPrecision)
{
    return FillShorts(volume, progress, mode, highPrecision, true);
}

bool Insight3D::SetData(const Tools::Array3DLarge<Tools::ColorRgba<unsigned char>>& volume,
                        Tools::ProgressManager* progress, int mode)
{
    m_highPrecision = false;
    return Fill(progress, [&](Tools::ProgressManager* reported) {
        return GL::LargeTexture3D::SetData(volume, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, mode, -1, reported);
    });
}

bool Insight3D::SetData(const Tools::Array3DLarge<unsigned char>& volume, Tools::ProgressManager* progress, int mode)
{
    m_highPrecision = false;
    return Fill(progress, [&](Tools::ProgressManager* reported) {
        return GL::LargeTexture3D::SetData(volume, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, mode, -1, reported);
    });
}

void Insight3D::SetHighPrecision(bool highPrecision)
{
    m_highPrecision = highPrecision;
    ChangeInternalFormat(highPrecision ? GL_LUMINANCE16 : GL_LUMINANCE8);
}

void Insight3D::SetTransferFunction(const TransferFunction1D& function)
{
    m_transferFunction = function;
    SampleColorTable(m_colorTable, m_transferFunction);
    PublishUpdate();
}

// Four corners or more give True. With fewer the answer is False, though the corners found stay in
// points. When the base class finds no slice, points is empty and the reason comes back wrapped in
// a warning.
Type::Result Insight3D::GetSlicePlane(const GL::Texture3D::SliceAvatarParams& params,
                                      std::vector<Tools::Point3D<float>>& points)
{
    points.clear();
    GL::SlicePolygon polygon;
    Type::Result inner = GL::LargeTexture3D::GetSlicePlane(params, polygon);
    if (!inner.IsTrue()) {
        Type::Warning warning;
        warning.Wrap("Insight3D", "GetSlicePlane", "Slice not found", inner, -2);
        return warning;
    }
    for (const Tools::Ray3D<float>& corner : polygon)
        points.push_back(corner.origin);
    if (points.size() > 3)
        return Type::True();
    return Type::False();
}

void Insight3D::RenderVolume(const VolumeRenderParams& params, bool asynchronous)
{
    if (params.dynamicGradient)
        RenderWithDynamicGradient(params, asynchronous);
    else
        RenderWithConstantGradient(params, asynchronous);
}

void Insight3D::Render(const SliceRenderParams& params, bool asynchronous)
{
    if (params.window == nullptr || !HasSlicePlane(params))
        return;
    Tools::ReaderLock lock(&m_lock, "Insight3D::Render()");
    GL::PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
    std::string vertex;
    std::string fragment;
    // The sources are chosen again at each draw, because the texture may have changed between RGBA
    // and luminance since the last one. Sources given earlier through SetSliceShaderSources are
    // replaced here.
    GetShaderProgram(kSliceVertex, vertex);
    GetShaderProgram(kSliceFragment, fragment);
    SetSliceShaderSources(vertex, fragment);
    BuildSliceProgram(params.window);
    {
        BoundColorTable table(m_colorTable, params.window, params.colorTableTextureUnit, params.texturePriority,
                              asynchronous);
        GL::ShaderProgram& program = m_sliceProgram.GetProgram();
        program.Enable(params.window);
        SetFixedUniforms(program, params.window, params.volumeTextureUnit, params.colorTableTextureUnit,
                         &params.opacityMultiplier);
        // Set after the fixed uniforms so that a caller's value of the same name, such as
        // fWindowWidth, wins.
        SetExtraUniforms(program, params.window, params.floatUniforms, params.vectorUniforms);
        RenderSlice(params, asynchronous);
        program.Disable(params.window);
    }
}

void Insight3D::RenderWithConstantGradient(const VolumeRenderParams& params, bool asynchronous)
{
    RenderVolumePass(params, asynchronous, "Insight3D::RenderWithConstantGradient()", kConstantVertex,
                     kConstantFragment, nullptr);
}

void Insight3D::RenderWithDynamicGradient(const VolumeRenderParams& params, bool asynchronous)
{
    const Tools::Point3D<int> edges = GetBrickEdges();
    // The offset is half a voxel as a share of the mean brick edge: edges of 128, 128 and 64 have
    // a mean of about 106.7 and give about 0.0047. Without edges it is 0 instead of a division by
    // zero.
    const float mean = static_cast<float>(edges.x + edges.y + edges.z) / 3.0f;
    const float offset = mean > 0.0f ? 0.5f / mean : 0.0f;
    RenderVolumePass(params, asynchronous, "Insight3D::RenderWithDynamicGradient()", kDynamicVertex,
                     kDynamicFragment, &offset);
}

// Shared by both kinds of volume pass; a null gradientOffset means that fGradientOffset is not
// set. The locals go in reverse order at the end: the colour table is unbound, then the attributes
// are restored, then m_lock is released.
void Insight3D::RenderVolumePass(const VolumeRenderParams& params, bool asynchronous, const char* lockName,
                                 int vertexType, int fragmentType, const float* gradientOffset)
{
    if (params.window == nullptr)
        return;
    Tools::ReaderLock lock(&m_lock, lockName);
    GL::PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
    std::string vertex;
    std::string fragment;
    GetShaderProgram(vertexType, vertex);
    GetShaderProgram(fragmentType, fragment);
    SetVolumeShaderSources(vertex, fragment);
    BuildVolumeProgram(params.window);
    BoundColorTable table(m_colorTable, params.window, params.colorTableTextureUnit, params.texturePriority,
                          asynchronous);
    GL::ShaderProgram& program = m_volumeProgram.GetProgram();
    program.Enable(params.window);
    SetFixedUniforms(program, params.window, params.volumeTextureUnit, params.colorTableTextureUnit, nullptr);
    if (gradientOffset != nullptr)
        program.SetUniform1fByName(params.window, "fGradientOffset", *gradientOffset);
    // Slices closer than the sample distance each let through more, so that the volume keeps its opacity per
    // length.
    const float sampleDistance = GetSampleDistance(params.window);
    // A spacing of 0.5 against a sample distance of 0.8 gives the exponent 0.625. GetSliceSpacing
    // stays between half the sample distance and the whole of it, so the value lies between 0.5
    // and 1.
    program.SetUniform1fByName(params.window, "fSliceOpacityExponent",
                               sampleDistance > 0.0f ? GetSliceSpacing(params) / sampleDistance : 1.0f);
    SetExtraUniforms(program, params.window, params.floatUniforms, params.vectorUniforms);
    // The planes must be ready before the draw, whose hooks read them, and be dropped after it so
    // that they do not reach a later pass on this thread.
    RestrictSliceStacks(params, true);
    GL::LargeTexture3D::Render(params, asynchronous);
    RestrictSliceStacks(params, false);
    program.Disable(params.window);
}

// Builds the ranges from level 0 on the first call and returns the same ones until ForgetRanges.
// If level 0 has no buffer they stay empty, which the caller takes as a sign to draw the brick
// whole.
const VoxelRangeGrid& Insight3D::Insight3DSubTexture::GetRanges()
{
    std::lock_guard<std::mutex> guard(m_rangesLock);
    if (m_rangesBuilt)
        return m_ranges;
    m_rangesBuilt = true;
    WithLevels([&](const TextureMipMap3D& mipMap) {
        if (mipMap.GetLevelBuffer(0) == nullptr)
            return;
        const Tools::Array2DLarge<unsigned char>& slices = *mipMap.GetLevelBuffer(0);
        const Tools::Point3D<int> padded = mipMap.GetSize(0);
        m_ranges.Build(
            [&](int z) -> const unsigned char* {
                return z < slices.GetHeight() ? slices.GetRow(z).GetData() : nullptr;
            },
            padded, GetSubRegion().size, GetFormat(), GetType());
    });
    return m_ranges;
}

// Keeps the last answer together with its key. The key must therefore hold everything that can
// vary in keep, since a matching key returns the old box without calling it. GetRanges has to come
// first, because m_ranges is read here without being built.
Tools::Box3D<int> Insight3D::Insight3DSubTexture::GetKeptVoxels(const std::vector<float>& key,
                                                                 const std::function<bool(float, float)>& keep)
{
    std::lock_guard<std::mutex> guard(m_rangesLock);
    if (key.empty() || key != m_keptKey) {
        m_kept = m_ranges.KeptVoxels(keep);
        m_keptKey = key;
    }
    return m_kept;
}

void Insight3D::Insight3DSubTexture::ForgetRanges()
{
    std::lock_guard<std::mutex> guard(m_rangesLock);
    m_rangesBuilt = false;
    m_ranges.Clear();
    m_keptKey.clear();
}

// Finds for each brick the box of voxels that could still show with the present colours and
// window, and writes the clip planes that cut away the rest. A brick is left whole when the
// estimate does not apply to it. With restrict false the function only empties the list.
void Insight3D::RestrictSliceStacks(const VolumeRenderParams& params, bool restrict)
{
    // Only the luminance passes discard by the colour table, and only bricks sampled at their base level have
    // samples that stay within their cells' ranges.
    const bool luminance = GetInternalFormat() != GL_RGBA;
    if (!restrict) {
        t_insight3DPassClips.bricks.clear();
        return;
    }
    float width = GetWindowWidth();
    float level = GetWindowLevel();
    // A caller's uniforms override the window in the shader, so the estimate must use the same
    // values or it would cut away visible voxels.
    for (const auto& [name, value] : params.floatUniforms) {
        if (name == "fWindowWidth")
            width = value;
        else if (name == "fWindowLevel")
            level = value;
    }
    // Staying empty is the sign that nothing can be restricted, as for RGBA volumes or a width
    // that is not above zero; the function then returns below with no planes.
    std::vector<float> opacities;
    if (restrict && luminance && width > 0.0f)
        opacities = SampleColorTableOpacities(m_transferFunction);
    const GL::TexelFootprintView view = GL::TexelFootprintView::FromCurrentState();
    // The cube of the opacity is discarded below 0.005; the table's 8-bit rounding and the shader's power stay
    // on the kept side of this.
    const float keptOpacity = std::cbrt(0.005f) - 0.003f;
    // How far the texture's rounding may move a value: half a step of its precision.
    const float rounding = (m_highPrecision ? 0.5f / 65535.0f : 0.5f / 255.0f) + 1e-5f;
    const int entries = int(opacities.size());
    // Each value that can vary in the keep test goes into the key: the opacities, the window and
    // the rounding. Whatever is added to the test has to be added here.
    std::vector<float> keptKey = opacities;
    keptKey.insert(keptKey.end(), {width, level, rounding});
    // Tells whether a voxel value from low to high might be visible. With width 0.5, level 0 and
    // values 0.1 to 0.15, the table positions are about 0.2 to 0.3, the spread is about 0.4, and
    // entries 0 to 179 of 256 are searched.
    const auto keep = [&](float low, float high) {
        const float a = std::clamp((low - rounding + level) / width, 0.0f, 1.0f);
        const float b = std::clamp((high + rounding + level) / width, 0.0f, 1.0f);
        // Linear filtering reads the two entries around a value; a quad whose values spread over w reads the
        // table's coarser levels, whose texels reach about 4 w further.
        const float spread = 4.0f * (b - a);
        // Entry i has its centre at (i + 0.5) / entries, hence the 0.5 taken off before rounding
        // down. The last index gets one more for the upper neighbour of linear filtering.
        const int first = std::clamp(int(std::floor((a - spread) * float(entries) - 0.5f)), 0, entries - 1);
        const int last = std::clamp(int(std::floor((b + spread) * float(entries) - 0.5f)) + 1, 0, entries - 1);
        for (int i = first; i <= last; ++i)
            if (opacities[size_t(i)] >= keptOpacity)
                return true;
        return false;
    };
    t_insight3DPassClips.bricks.clear();
    t_insight3DPassClips.freePlanes.clear();
    if (opacities.empty())
        return;
    // Six planes the caller does not use.
    GLint planes = 0;
    glGetIntegerv(GL_MAX_CLIP_PLANES, &planes);
    // A plane already enabled belongs to the caller and is passed over. A box may need two planes
    // for each axis, so with fewer than six free none are used at all.
    for (GLint i = 0; i < planes && t_insight3DPassClips.freePlanes.size() < 6; ++i)
        if (glIsEnabled(GLenum(GL_CLIP_PLANE0 + i)) == GL_FALSE)
            t_insight3DPassClips.freePlanes.push_back(GLenum(GL_CLIP_PLANE0 + i));
    if (t_insight3DPassClips.freePlanes.size() < 6)
        return;
    Table& table = GetTable();
    Tools::ReaderLock lock(&table, "Insight3D::RestrictSliceStacks()");
    t_insight3DPassClips.bricks.resize(size_t(table.GetWidth()) * size_t(table.GetHeight()) * size_t(table.GetDepth()));
    for (int32_t z = 0; z < table.GetDepth(); ++z)
        for (int32_t y = 0; y < table.GetHeight(); ++y)
            for (int32_t x = 0; x < table.GetWidth(); ++x) {
                auto* brick = dynamic_cast<Insight3DSubTexture*>(table[z][y][x].texture.get());
                if (brick == nullptr || brick->UsesMipMaps())
                    continue;
                const Tools::Box3D<int> subRegion = brick->GetSubRegion();
                // Neighbouring pixels of a quad must stay within a cell's neighbours.
                const Tools::Box3D<float> bounds = brick->GetBounds();
                const auto texel = [](float size, int voxels) {
                    return voxels > 1 ? std::abs(size) / float(voxels - 1) : 0.0f;
                };
                const Tools::Point3D<float> texelSize(texel(bounds.size.x, subRegion.size.x),
                                                      texel(bounds.size.y, subRegion.size.y),
                                                      texel(bounds.size.z, subRegion.size.z));
                const float texelsPerPixel = GL::MaxTexelsPerPixel(bounds, texelSize, params.viewRay.direction, view);
                if (texelsPerPixel < 0.0f || texelsPerPixel > float(VoxelRangeGrid::kCellEdge) - 0.5f)
                    continue;
                const VoxelRangeGrid& ranges = brick->GetRanges();
                if (ranges.IsEmpty())
                    continue;
                const Tools::Box3D<int> kept = brick->GetKeptVoxels(keptKey, keep);
                std::vector<std::array<double, 4>>& clips =
                    t_insight3DPassClips.bricks[(size_t(z) * size_t(table.GetHeight()) + size_t(y)) * size_t(table.GetWidth()) +
                                 size_t(x)];
                if (kept.size.x <= 0 || kept.size.y <= 0 || kept.size.z <= 0) {
                    // Nothing kept: two planes facing apart leave nothing.
                    clips.push_back({1, 0, 0, -double(bounds.GetMaxX()) - 1.0});
                    // With x from 0 to 10 the first plane keeps x from 11 up and this one x from
                    // -1 down, so no point passes both.
                    clips.push_back({-1, 0, 0, double(bounds.GetMinX()) - 1.0});
                    continue;
                }
                const int first[3] = {kept.position.x, kept.position.y, kept.position.z};
                const int count[3] = {kept.size.x, kept.size.y, kept.size.z};
                const int data[3] = {subRegion.size.x, subRegion.size.y, subRegion.size.z};
                const double mins[3] = {bounds.GetMinX(), bounds.GetMinY(), bounds.GetMinZ()};
                const double maxs[3] = {bounds.GetMaxX(), bounds.GetMaxY(), bounds.GetMaxZ()};
                for (int axis = 0; axis < 3; ++axis) {
                    // One voxel along an axis leaves nothing to cut and would make the step a
                    // division by zero.
                    if (data[axis] < 2)
                        continue;
                    // Voxel 0 lies on the lower bound and the last voxel on the upper one. A plane
                    // keeps the points where ax + by + cz + d is not negative: with a lower bound
                    // of 0, step 0.5, first 8 and count 17 of 65, low keeps x from 4 and high
                    // keeps x up to 12.
                    const double step = (maxs[axis] - mins[axis]) / double(data[axis] - 1);
                    std::array<double, 4> low = {0, 0, 0, 0};
                    std::array<double, 4> high = {0, 0, 0, 0};
                    low[size_t(axis)] = 1;
                    high[size_t(axis)] = -1;
                    if (first[axis] > 0) {
                        low[3] = -(mins[axis] + step * first[axis]);
                        clips.push_back(low);
                    }
                    if (first[axis] + count[axis] < data[axis]) {
                        high[3] = mins[axis] + step * (first[axis] + count[axis] - 1);
                        clips.push_back(high);
                    }
                }
            }
}

void Insight3D::OnBeginRenderSubTexture(int32_t x, int32_t y, int32_t z, const GL::LargeTexture3D::VolumeRenderParams&)
{
    // The same z, y, x index as in RestrictSliceStacks, which both hooks must follow. An index
    // past the end means that this pass has no planes.
    const size_t at = (size_t(z) * size_t(GetTable().GetHeight()) + size_t(y)) * size_t(GetTable().GetWidth()) +
                      size_t(x);
    if (at >= t_insight3DPassClips.bricks.size())
        return;
    const std::vector<std::array<double, 4>>& clips = t_insight3DPassClips.bricks[at];
    for (size_t i = 0; i < clips.size() && i < t_insight3DPassClips.freePlanes.size(); ++i) {
        // glClipPlane carries the plane into eye space with the modelview matrix of this moment,
        // so that matrix must match the coordinates of the brick's bounds.
        glClipPlane(t_insight3DPassClips.freePlanes[i], clips[i].data());
        glEnable(t_insight3DPassClips.freePlanes[i]);
    }
}

// Switches off just the planes that the matching begin switched on. They were off before the pass,
// so the caller's state is as it was and the next brick is not cut by this one's planes.
void Insight3D::OnEndRenderSubTexture(int32_t x, int32_t y, int32_t z, const GL::LargeTexture3D::VolumeRenderParams&)
{
    const size_t at = (size_t(z) * size_t(GetTable().GetHeight()) + size_t(y)) * size_t(GetTable().GetWidth()) +
                      size_t(x);
    if (at >= t_insight3DPassClips.bricks.size())
        return;
    for (size_t i = 0; i < t_insight3DPassClips.bricks[at].size() && i < t_insight3DPassClips.freePlanes.size(); ++i)
        glDisable(t_insight3DPassClips.freePlanes[i]);
}

// The program has to be enabled already, as glUniform writes to the program in use. Volume passes
// give no opacityMultiplier, and fOpacityMultiplier is then left alone.
void Insight3D::SetFixedUniforms(GL::ShaderProgram& program, UI::IGL* window, int volumeUnit, int colorTableUnit,
                                 const float* opacityMultiplier)
{
    program.SetUniform1iByName(window, "tex", volumeUnit);
    program.SetUniform1iByName(window, "texCol", colorTableUnit);
    if (opacityMultiplier != nullptr)
        program.SetUniform1fByName(window, "fOpacityMultiplier", *opacityMultiplier);
    program.SetUniform1fByName(window, "fWindowWidth", GetWindowWidth());
    program.SetUniform1fByName(window, "fWindowLevel", GetWindowLevel());
}

void Insight3D::SetExtraUniforms(GL::ShaderProgram& program, UI::IGL* window, const FloatUniforms& floats,
                                 const VectorUniforms& vectors)
{
    for (const auto& [name, value] : floats)
        program.SetUniform1fByName(window, name.c_str(), value);
    for (const auto& [name, value] : vectors)
        program.SetUniform3fByName(window, name.c_str(), value.x, value.y, value.z);
}

Type::Result Insight3D::GetShaderProgram(int type, std::string& text)
{
    const bool rgba = GetInternalFormat() == GL_RGBA;
    if (type < kSliceVertex || type > kDynamicFragment) {
        char message[64];
        std::snprintf(message, sizeof(message), "Invalid shader type: %d", type);
        Type::Error error;
        error.Set("Insight3D", rgba ? "GetShaderProgram RGBA" : "GetShaderProgram", message, -3);
        return error;
    }
    text = ShaderText(type, rgba);
    return Type::True();
}

void Insight3D::SetWindowWidthLevel(float width, float level)
{
    // Nothing is stored or published when both values match the present ones within tolerance.
    // Otherwise they are clamped, so a level of -3 is kept as -1 and a width of 2 as 1.
    const float scale = Math::ToleranceScale<float>();
    if (Math::IsEqual(width, m_windowWidth.load(), scale) && Math::IsEqual(level, m_windowLevel.load(), scale))
        return;
    m_windowWidth = std::clamp(width, kMinimumWindowWidth, 1.0f);
    m_windowLevel = std::clamp(level, -1.0f, 1.0f);
    PublishUpdate();
}

void Insight3D::PublishUpdate()
{
    UpdateListeners(Datum_Insight3D::UpdateEvent());
}

void Insight3D::SetSliceShaderSources(const std::string& vertex, const std::string& fragment)
{
    m_sliceProgram.SetSources(vertex, fragment);
}

void Insight3D::SetVolumeShaderSources(const std::string& vertex, const std::string& fragment)
{
    m_volumeProgram.SetSources(vertex, fragment);
}

void Insight3D::BuildVolumeProgram(UI::IGL* window)
{
    m_volumeProgram.Build(window);
}

void Insight3D::BuildSliceProgram(UI::IGL* window)
{
    m_sliceProgram.Build(window);
}

void Insight3D::ResetDefaults()
{
    CreateConnectionPoint(Datum_Insight3D::UpdateEvent());
    // What SetTransferFunction does with the default function, with the table every renderer starts from
    // sampled once in the process rather than for each renderer.
    m_transferFunction = DefaultTransferFunction();
    SetDefaultColorTable(m_colorTable);
    PublishUpdate();
    // These are starting values: each volume or slice pass picks its sources by the texture format
    // and sets them again.
    SetVolumeShaderSources(Insight3DVertexSource, Insight3DGradientSource);
    SetSliceShaderSources(Insight3DVertexSource, Insight3DSliceSource);
    m_highPrecision = true;
}

void Insight3D::DestroyPrograms(UI::IGL* window)
{
    m_sliceProgram.Destroy(window);
    m_volumeProgram.Destroy(window);
}

}  // namespace Tessarin::Corlune
