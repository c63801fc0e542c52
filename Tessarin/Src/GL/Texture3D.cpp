#include <GL/glew.h>

#include "GL/Texture3D.h"

#include "GL/PushAttribGuard.h"
#include "GL/ContextCapabilities.h"
#include "Tools/ReaderLock.h"
#include "Tools/Tolerance.h"
#include "Tools/Trace.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Tessarin::GL {

namespace {

constexpr int kAllFacesIncluded = Tools::IncludeMinX | Tools::IncludeMaxX | Tools::IncludeMinY | Tools::IncludeMaxY |
                                  Tools::IncludeMinZ | Tools::IncludeMaxZ;

// The gradient along one axis from the neighbours of voxel at, clamped to the count voxels of the axis.
float VolumeDifference(int32_t count, float extent, int32_t at, const auto& sample)
{
    if (count <= 1)
        return 0.0f;
    const int32_t before = std::clamp(at - 1, 0, count - 1);
    const int32_t after = std::clamp(at + 1, 0, count - 1);
    return CentralDifference(extent, count, float(sample(before)), float(sample(after)));
}

// The data voxel nearest to p along one axis of the bounds, as an index into size voxels.
int32_t NearestVoxel(float p, float origin, float extent, int32_t size)
{
    if (size <= 1 || !Math::IsNonZero(extent, Math::ToleranceScale<float>()))
        return 0;
    const float index = std::trunc(float(size - 1) * (p - origin) / extent + 0.5f);
    return std::clamp(int32_t(index), 0, size - 1);
}

}  // namespace

bool Texture3DDimensions::HasVersion()
{
    return HasOpenGL12();
}

Texture3D::Texture3D(int numberOfReaders) : TextureBase(numberOfReaders) {}

Texture3D::Texture3D(const Texture3D& other) : TextureBase(other), ISlicing3D(other) {}

Texture3D& Texture3D::operator=(const Texture3D& other)
{
    TextureBase::operator=(other);
    return *this;
}

Texture3D::~Texture3D()
{
    CancelTransfersAndFree();
}

bool Texture3D::SetData(const Tools::Array3DLarge<unsigned char>& volume, const Tools::Box3D<int>& subRegion,
                        GLenum internalFormat, GLenum format, GLenum type, int mode, int levelCount,
                        Tools::ProgressManager* progress)
{
    return FillLevels<unsigned char>(volume, subRegion, internalFormat, format, type, mode, levelCount, progress);
}

bool Texture3D::SetData(const Tools::Array3DLarge<short>& volume, const Tools::Box3D<int>& subRegion,
                        GLenum internalFormat, GLenum format, GLenum type, int mode, int levelCount,
                        Tools::ProgressManager* progress)
{
    return FillLevels<short>(volume, subRegion, internalFormat, format, type, mode, levelCount, progress);
}

bool Texture3D::SetData(const Tools::Array3DLarge<Tools::ColorRgba<unsigned char>>& volume,
                        const Tools::Box3D<int>& subRegion, GLenum internalFormat, GLenum format, GLenum type,
                        int mode, int levelCount, Tools::ProgressManager* progress)
{
    return FillLevels<Tools::ColorRgba<unsigned char>>(volume, subRegion, internalFormat, format, type, mode,
                                                       levelCount, progress);
}

bool Texture3D::ContainsPoint(const Tools::Point3D<float>& point, int faces) const
{
    return m_bounds.Contains(point, faces);
}

Tools::Point3D<int> Texture3D::GetDimensions() const
{
    return m_dimensions;
}

Tools::Box3D<int> Texture3D::GetSubRegion() const
{
    return m_subRegion;
}

Tools::Vector3D<float> Texture3D::ComputeGradient(const Tools::Array3D<unsigned char>& volume,
                                                 const Tools::Box3D<float>& bounds, int32_t i, int32_t j, int32_t k)
{
    const int32_t n = volume.GetWidth();
    const int32_t m = volume.GetHeight();
    const int32_t d = volume.GetDepth();
    if (i < 0 || i >= n || j < 0 || j >= m || k < 0 || k >= d)
        return Tools::Vector3D<float>();
    return Tools::Vector3D<float>(
        VolumeDifference(n, bounds.size.x, i, [&](int32_t x) { return volume[k][j][x]; }),
        VolumeDifference(m, bounds.size.y, j, [&](int32_t y) { return volume[k][y][i]; }),
        VolumeDifference(d, bounds.size.z, k, [&](int32_t z) { return volume[z][j][i]; }));
}

bool Texture3D::GetAttribute(int32_t i, int32_t j, int32_t k, TextureAttribute& attribute, unsigned flags)
{
    const Tools::Point3D<int>& data = m_subRegion.size;
    if (i < 0 || i >= data.x || j < 0 || j >= data.y || k < 0 || k >= data.z)
        return false;
    Tools::ReaderLock lock(&m_mipMap, "Texture3D::GetAttribute()");
    if ((flags & kGradient) == 0)
        return true;
    // Only luminance bytes are a byte volume of the texture's dimensions; colours are not.
    Tools::Array3D<unsigned char> level;
    if (m_type != GL_UNSIGNED_BYTE || m_mipMap.GetNumberOfLevels() == 0 ||
        !level.AttachSlices(*m_mipMap.GetLevelBuffer(0), m_mipMap.GetSize(0))) {
        Tools::Trace("Texture3D::GetAttribute() - Unknown data type\n\r");
        return true;
    }
    attribute.gradient = ComputeGradient(level, m_bounds, i, j, k);
    return true;
}

bool Texture3D::WorldToVoxel(const Tools::Point3D<float>& point, TextureAttribute& attribute, unsigned flags)
{
    if (!m_bounds.Contains(point, kAllFacesIncluded))
        return false;
    const Tools::Point3D<int>& data = m_subRegion.size;
    return GetAttribute(NearestVoxel(point.x, m_bounds.position.x, m_bounds.size.x, data.x),
                        NearestVoxel(point.y, m_bounds.position.y, m_bounds.size.y, data.y),
                        NearestVoxel(point.z, m_bounds.position.z, m_bounds.size.z, data.z), attribute, flags);
}

bool Texture3D::OnUploadThread(void* data, bool* failed)
{
    bool loadFailed = false;
    const bool uploaded = TextureBase::OnUploadThread(data, &loadFailed);
    if (failed != nullptr)
        *failed = loadFailed;
    if (loadFailed)
        Tools::Trace("Texture3D::OnUploadThread: the levels could not be loaded; the texture is not uploaded\r\n");
    return uploaded;
}

bool Texture3D::OnUnloadThread(void* data)
{
    m_sliceGeometry.FreeMemory();
    return TextureBase::OnUnloadThread(data);
}

void Texture3D::DoUpload(bool* failed)
{
    Tools::ReaderLock lock(&m_mipMap, "Texture3D::DoUpload()");
    *failed = false;
    const int levels = CountLevelsToUpload(m_mipMap.GetNumberOfLevels(), UsesMipMaps(), m_mipMap.IsComplete());
    if (m_type == GL_SHORT && (m_format == GL_LUMINANCE || m_format == GL_RED)) {
        UploadShortsAsUnsigned(levels, failed);
        return;
    }
    const bool shifted = m_type == GL_SHORT;
    // GL makes -1 .. 1 of signed shorts; the shift brings them into 0 .. 1.
    const GLenum scales[3] = {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE};
    const GLenum biases[3] = {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS};
    if (shifted)
        for (int c = 0; c < 3; ++c) {
            glPixelTransferf(scales[c], 0.5f);
            glPixelTransferf(biases[c], 0.5f);
        }
    for (int level = 0; level < levels && !*failed; ++level) {
        const Tools::Point3D<int>& size = m_mipMap.GetSize(level);
        glTexImage3D(GL_TEXTURE_3D, level, GLint(m_internalFormat), size.x, size.y, size.z, 0, m_format, m_type,
                     nullptr);
        *failed = !CheckOpenGLError();
        const Tools::Array2DLarge<unsigned char>& slices = *m_mipMap.GetLevelBuffer(level);
        for (int z = 0; z < size.z && !*failed; ++z) {
            glTexSubImage3D(GL_TEXTURE_3D, level, 0, 0, z, size.x, size.y, 1, m_format, m_type,
                            slices.GetRow(z).GetData());
            *failed = !CheckOpenGLError();
        }
    }
    if (shifted)
        for (int c = 0; c < 3; ++c) {
            glPixelTransferf(scales[c], 1.0f);
            glPixelTransferf(biases[c], 0.0f);
        }
}

// A software GL converts signed shorts under a scale and bias texel by texel, several times slower than it copies
// unsigned ones: the shorts are moved into the unsigned range here instead, a slice at a time. The texels are the
// shifted ones, s + 32768 of 65535, which GL makes of (2s + 1) / 65535 halved and raised by one half.
void Texture3D::UploadShortsAsUnsigned(int levels, bool* failed)
{
    std::vector<uint16_t> slice;
    for (int level = 0; level < levels && !*failed; ++level) {
        const Tools::Point3D<int>& size = m_mipMap.GetSize(level);
        glTexImage3D(GL_TEXTURE_3D, level, GLint(m_internalFormat), size.x, size.y, size.z, 0, m_format,
                     GL_UNSIGNED_SHORT, nullptr);
        *failed = !CheckOpenGLError();
        const Tools::Array2DLarge<unsigned char>& slices = *m_mipMap.GetLevelBuffer(level);
        slice.resize(size_t(size.x) * size_t(size.y));
        for (int z = 0; z < size.z && !*failed; ++z) {
            const unsigned char* bytes = slices.GetRow(z).GetData();
            for (size_t i = 0; i < slice.size(); ++i) {
                int16_t value = 0;
                std::memcpy(&value, bytes + 2 * i, sizeof value);
                slice[i] = uint16_t(int32_t(value) + 32768);
            }
            glTexSubImage3D(GL_TEXTURE_3D, level, 0, 0, z, size.x, size.y, 1, m_format, GL_UNSIGNED_SHORT,
                            slice.data());
            *failed = !CheckOpenGLError();
        }
    }
}

Type::Result Texture3D::GetSlicePlane(const SliceAvatarParams& params, SlicePolygon& polygon)
{
    {
        Tools::ReaderLock lock(&m_mipMap, "Texture3D::GetSlicePlane()");
        if (m_mipMap.GetNumberOfLevels() == 0)
            return Type::Error().Set(
                "Texture3D", "GetSlicePlane",
                "No mipmap levels available. Check that the data has been set using SetData().", -3);
    }
    return ComputeOwnSlicePolygon(params, polygon);
}

Type::Result Texture3D::ComputeOwnSlicePolygon(const SliceAvatarParams& params, SlicePolygon& polygon) const
{
    return ComputeSlicePolygon(params, m_bounds, m_subRegion.size, m_dimensions, polygon);
}

bool Texture3D::HasSlicePlane(const SliceRenderParams& params)
{
    SlicePolygon scratch;
    return GetSlicePlane(params, scratch).IsTrue();
}

void Texture3D::RenderSliceOutline(const SliceRenderParams& params)
{
    if (!params.IsValid() || !HasData() || !HasSlicePlane(params))
        return;
    if (HasOpenGL12()) {
        if (!IsUploaded())
            return;
        PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
        RenderSliceGeometry(params);
        return;
    }
    SlicePolygon polygon;
    if (!ComputeOwnSlicePolygon(params, polygon).IsTrue())
        return;
    glColor3f(0.25f, 0.25f, 0.25f);
    glBegin(GL_POLYGON);
    for (const Tools::Ray3D<float>& corner : polygon)
        glVertex3f(corner.origin.x, corner.origin.y, corner.origin.z);
    glEnd();
}

void Texture3D::RenderSliceGeometry(const SliceRenderParams& params)
{
    SlicePolygon polygon;
    if (!ComputeOwnSlicePolygon(params, polygon).IsTrue())
        return;
    glBegin(GL_POLYGON);
    for (const Tools::Ray3D<float>& corner : polygon) {
        glTexCoord3f(corner.direction.x, corner.direction.y, corner.direction.z);
        glVertex3f(corner.origin.x, corner.origin.y, corner.origin.z);
    }
    glEnd();
}

bool Texture3D::GetDefaultSliceAvatar(Workflow::SelectionContextState&, Tools::Point3D<float>& point)
{
    if (m_bounds.IsEmpty())
        return false;
    point = m_bounds.GetCenter();
    return true;
}

int32_t Texture3D::GetNumberOfSlicingSections(Workflow::SelectionContextState&)
{
    return 1;
}

bool Texture3D::GetSectionBoundingBox(Workflow::SelectionContextState&, int32_t index, Tools::Box3D<float>& box)
{
    if (index != 0)
        return false;
    box = m_bounds;
    return true;
}

}  // namespace Tessarin::GL
