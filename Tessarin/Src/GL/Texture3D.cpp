/*
 * Fills a 3D texture either from mip levels held in memory or straight from a volume of shorts
 * that is only referenced. SetData makes the levels at once and drops any source; SetSource only
 * notes the volume and its region, and levels are made from it when a caller or a mip-mapped
 * upload needs them. DoUpload sends whichever of the two is present, one slice at a time. m_source
 * and m_mipMap are changed under the writer lock on m_mipMap, so the upload and the queries see
 * them in step. The rest answers voxel and slicing questions from the bounds, the region and the
 * padded dimensions.
 */
#include <GL/glew.h>

#include "GL/Texture3D.h"

#include "GL/PushAttribGuard.h"
#include "GL/ContextCapabilities.h"
#include "GL/TextureBytes.h"
#include "Tools/NullProgressManager.h"
#include "Tools/ReaderLock.h"
#include "Tools/WriterLock.h"
#include "Tools/Tolerance.h"
#include "Tools/Trace.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace Tessarin::GL {

namespace {

// A signed short moved into the unsigned range: the texel GL would make of it under a scale and bias of one half.
uint16_t ShiftedIntoUnsigned(int16_t value)
{
    // The smallest short, -32768, becomes 0, 0 becomes 32768 and 32767 becomes 65535, so the order
    // of the values is kept.
    return uint16_t(int32_t(value) + 32768);
}

// count shorts from source moved into the unsigned range at target (the two may be one): adding 32768 flips the
// sign bit of each, four at a time in one exclusive or of a 64-bit word. A loop over the shorts one by one ran
// several times slower and was most of an upload's own time.
void CopyShiftedIntoUnsigned(const void* source, void* target, size_t count)
{
    // One sign bit for each 16-bit lane, so the mask fits either byte order. No carry can pass
    // between lanes as it could with an addition: -1 is 0xFFFF and becomes 0x7FFF, which is 32767.
    constexpr uint64_t kSignBits = 0x8000800080008000ull;
    const auto* from = static_cast<const unsigned char*>(source);
    auto* to = static_cast<unsigned char*>(target);
    size_t i = 0;
    // Seven shorts go as one word of four and then three single ones. The copies through memcpy
    // let both pointers have any alignment, and each word is read whole before it is written,
    // which is what lets source and target be the same buffer.
    for (; i + 4 <= count; i += 4) {
        uint64_t word = 0;
        std::memcpy(&word, from + 2 * i, sizeof word);
        word ^= kSignBits;
        std::memcpy(to + 2 * i, &word, sizeof word);
    }
    for (; i < count; ++i) {
        int16_t value = 0;
        std::memcpy(&value, from + 2 * i, sizeof value);
        const uint16_t shifted = ShiftedIntoUnsigned(value);
        std::memcpy(to + 2 * i, &shifted, sizeof shifted);
    }
}

// Points lying exactly on a face count as inside, so that WorldToVoxel still finds the first and
// the last voxel of an axis.
constexpr int kAllFacesIncluded = Tools::IncludeMinX | Tools::IncludeMaxX | Tools::IncludeMinY | Tools::IncludeMaxY |
                                  Tools::IncludeMinZ | Tools::IncludeMaxZ;

// The gradient along one axis from the neighbours of voxel at, clamped to the count voxels of the axis.
float VolumeDifference(int32_t count, float extent, int32_t at, const auto& sample)
{
    if (count <= 1)
        return 0.0f;
    // At an end of the axis the voxel itself stands in for the missing neighbour: of 5 voxels,
    // voxel 0 is measured from 0 to 1 and voxel 4 from 3 to 4.
    const int32_t before = std::clamp(at - 1, 0, count - 1);
    const int32_t after = std::clamp(at + 1, 0, count - 1);
    return CentralDifference(extent, count, float(sample(before)), float(sample(after)));
}

// The data voxel nearest to p along one axis of the bounds, as an index into size voxels.
int32_t NearestVoxel(float p, float origin, float extent, int32_t size)
{
    if (size <= 1 || !Math::IsNonZero(extent, Math::ToleranceScale<float>()))
        return 0;
    // The first and last voxels lie on the faces of the bounds, so size voxels span size - 1
    // steps. With 5 voxels over an extent of 8 from origin 0, p = 3 gives 4 * 3 / 8 + 0.5 = 2,
    // while p = 2.9 gives 1.95 and so voxel 1. The clamp catches rounding just past either end.
    const float index = std::trunc(float(size - 1) * (p - origin) / extent + 0.5f);
    return std::clamp(int32_t(index), 0, size - 1);
}

}  // namespace

bool Texture3DDimensions::HasVersion()
{
    return HasOpenGL12();
}

Texture3D::Texture3D(int numberOfReaders) : TextureBase(numberOfReaders) {}

Texture3D::Texture3D(const Texture3D& other) : TextureBase(other), ISlicing3D(other)
{
    CopyLevelsFromSourceOf(other);
}

Texture3D& Texture3D::operator=(const Texture3D& other)
{
    if (this == &other)
        return *this;
    TextureBase::operator=(other);
    CopyLevelsFromSourceOf(other);
    return *this;
}

void Texture3D::CopyLevelsFromSourceOf(const Texture3D& other)
{
    // A copy holds levels of its own and keeps its own sub-region: what the other makes from its source is
    // made for the copy to keep.
    Source source;
    Tools::Box3D<int> region;
    {
        // The other's lock is released before this texture's own is taken, so two textures
        // assigned to each other at the same time never wait while holding one lock each.
        Tools::ReaderLock theirs(const_cast<TextureMipMap3D*>(&other.m_mipMap), "Texture3D::operator=()");
        source = other.m_source;
        region = other.m_subRegion;
    }
    // With no source there is nothing to make here, and a volume that was resized since SetSource
    // may no longer contain the region.
    if (source.volume == nullptr || !(source.volume->GetSize() == source.volumeSize))
        return;
    Tools::WriterLock mine(&m_mipMap, "Texture3D::operator=()");
    // Levels that are already present are kept. A failed fill is freed again, so that no half-made
    // chain is left to pass for data.
    if (m_mipMap.GetNumberOfLevels() == 0 &&
        !m_mipMap.SetData(*source.volume, region, source.mode, source.levelCount,
                          &Tools::NullProgressManager::GetInstance(), true)
             .IsTrue())
        m_mipMap.FreeMemory();
}

Texture3D::~Texture3D()
{
    // This has to happen here and not in the base destructor, by which time the members of this
    // class are gone and virtual calls no longer reach it.
    CancelTransfersAndFree();
}

bool Texture3D::SetData(const Tools::Array3DLarge<unsigned char>& volume, const Tools::Box3D<int>& subRegion,
                        GLenum internalFormat, GLenum format, GLenum type, int mode, int levelCount,
                        Tools::ProgressManager* progress)
{
    // The source is dropped only after the fill succeeded; when FillLevels fails, the one given
    // earlier stays in place.
    return FillLevels<unsigned char>(volume, subRegion, internalFormat, format, type, mode, levelCount, progress) &&
           DropSource();
}

bool Texture3D::SetData(const Tools::Array3DLarge<short>& volume, const Tools::Box3D<int>& subRegion,
                        GLenum internalFormat, GLenum format, GLenum type, int mode, int levelCount,
                        Tools::ProgressManager* progress)
{
    return FillLevels<short>(volume, subRegion, internalFormat, format, type, mode, levelCount, progress) &&
           DropSource();
}

// Stores a reference to the volume, not its voxels: the caller must keep the volume alive and its
// size unchanged until the source is dropped or replaced. Bad arguments are refused before
// anything is touched, so the texture then keeps what it had.
bool Texture3D::SetSource(const Tools::Array3DLarge<short>& volume, const Tools::Box3D<int>& subRegion,
                          GLenum internalFormat, GLenum format, GLenum type, int mode, int levelCount)
{
    const Tools::Point3D<int> size = volume.GetSize();
    const Tools::Point3D<int>& at = subRegion.position;
    const Tools::Point3D<int>& extent = subRegion.size;
    // One client pixel must be exactly as large as a short, because slices are handed to GL as
    // they lie in the volume. The sums are made in 64 bits, since a large position plus the extent
    // could overflow an int and pass the test.
    if (GetClientPixelBytes(format, type) != int(sizeof(short)) || levelCount == 0 || at.x < 0 || at.y < 0 ||
        at.z < 0 || extent.x <= 0 || extent.y <= 0 || extent.z <= 0 || int64_t(at.x) + extent.x > size.x ||
        int64_t(at.y) + extent.y > size.y || int64_t(at.z) + extent.z > size.z)
        return false;
    Unload(false);
    Tools::WriterLock lock(&m_mipMap, "Texture3D::SetSource()");
    m_refusal.Clear();
    m_mipMap.FreeMemory();
    // The size is stored beside the pointer so that later uses can tell when the volume was
    // resized and refuse to read a region that may no longer exist.
    m_source = Source{&volume, size, mode, levelCount};
    m_subRegion = subRegion;
    m_internalFormat = internalFormat;
    m_format = format;
    m_type = type;
    // No level exists yet that could tell the padded size, and both the size estimate and the
    // upload from the source read it from here.
    m_dimensions = Tools::Point3D<int>(Tools::MipMap::PaddedSide(extent.x), Tools::MipMap::PaddedSide(extent.y),
                                       Tools::MipMap::PaddedSide(extent.z));
    return true;
}

// The caller must hold the writer lock on m_mipMap; none is taken here. True means that this call
// made the levels, so a caller who wants them only for a while knows to free them. False also
// covers levels that were there before, which are not its to free.
bool Texture3D::MakeLevelsFromSource()
{
    if (m_source.volume == nullptr || m_mipMap.GetNumberOfLevels() > 0)
        return false;
    if (!(m_source.volume->GetSize() == m_source.volumeSize)) {
        Tools::Trace("Texture3D: the volume its levels are made from changed its size; nothing is made\r\n");
        return false;
    }
    if (m_mipMap.SetData(*m_source.volume, m_subRegion, m_source.mode, m_source.levelCount,
                         &Tools::NullProgressManager::GetInstance(), true)
            .IsTrue())
        return true;
    m_mipMap.FreeMemory();
    return false;
}

bool Texture3D::DropSource()
{
    Tools::WriterLock lock(&m_mipMap, "Texture3D::DropSource()");
    m_source = Source();
    return true;
}

// Ends the dependence on the volume, after which the caller may free it. If the levels cannot be
// made the source stays, so the texture does not lose its only data.
bool Texture3D::KeepOwnLevels()
{
    Tools::WriterLock lock(&m_mipMap, "Texture3D::KeepOwnLevels()");
    if (m_source.volume == nullptr)
        return true;
    if (m_mipMap.GetNumberOfLevels() == 0 && !MakeLevelsFromSource())
        return false;
    m_source = Source();
    return true;
}

bool Texture3D::HasSource()
{
    Tools::ReaderLock lock(&m_mipMap, "Texture3D::HasSource()");
    return m_source.volume != nullptr;
}

// The writer lock is held while use runs. Levels made just for this call are freed right after it,
// so use must not keep the reference or pointers into it. Without any levels use is not called and
// the result is false.
bool Texture3D::WithLevels(const std::function<void(const TextureMipMap3D& levels)>& use)
{
    Tools::WriterLock lock(&m_mipMap, "Texture3D::WithLevels()");
    const bool made = MakeLevelsFromSource();
    if (m_mipMap.GetNumberOfLevels() == 0)
        return false;
    use(m_mipMap);
    if (made)
        m_mipMap.FreeMemory();
    return true;
}

bool Texture3D::HasData()
{
    Tools::ReaderLock lock(&m_mipMap, "Texture3D::HasData()");
    // A source alone counts as data, although its levels may not have been made yet.
    return m_source.volume != nullptr || m_mipMap.GetNumberOfLevels() > 0;
}

void Texture3D::FreeMemory()
{
    {
        // The source must go too, or HasData would stay true and the levels could be made again.
        // The lock ends with this block, before the base frees the rest.
        Tools::WriterLock lock(&m_mipMap, "Texture3D::FreeMemory()");
        m_source = Source();
    }
    TextureBase::FreeMemory();
}

int Texture3D::EstimateUploadBytes()
{
    Tools::ReaderLock lock(&m_mipMap, "Texture3D::Upload()");
    if (m_source.volume == nullptr || m_mipMap.GetNumberOfLevels() > 0)
        return EstimateLevelBytes(m_mipMap, UsesMipMaps(), m_type, m_internalFormat);
    // No levels are there to be measured, so the size comes from the padded dimensions at two
    // bytes a texel. The product is made in 64 bits and clamped: 2048 texels a side make 2^34
    // bytes, which is cut to 4294967295 instead of wrapping to 0.
    const int64_t texels = int64_t(m_dimensions.x) * m_dimensions.y * m_dimensions.z;
    return EstimateTextureBytes(
        int(m_type), int(m_internalFormat),
        uint32_t(std::clamp<int64_t>(texels * int64_t(sizeof(short)), 0, std::numeric_limits<uint32_t>::max())));
}

bool Texture3D::SetData(const Tools::Array3DLarge<Tools::ColorRgba<unsigned char>>& volume,
                        const Tools::Box3D<int>& subRegion, GLenum internalFormat, GLenum format, GLenum type,
                        int mode, int levelCount, Tools::ProgressManager* progress)
{
    return FillLevels<Tools::ColorRgba<unsigned char>>(volume, subRegion, internalFormat, format, type, mode,
                                                       levelCount, progress) &&
           DropSource();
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
    // The volume is indexed slice, row, column, so each lambda varies one index and holds the
    // other two at the voxel asked for.
    return Tools::Vector3D<float>(
        VolumeDifference(n, bounds.size.x, i, [&](int32_t x) { return volume[k][j][x]; }),
        VolumeDifference(m, bounds.size.y, j, [&](int32_t y) { return volume[k][y][i]; }),
        VolumeDifference(d, bounds.size.z, k, [&](int32_t z) { return volume[z][j][i]; }));
}

// Indices run over the region's own voxels; those that only pad the texture are refused. True
// means that the voxel exists, not that a gradient was found: without the flag, or when level 0 is
// not held as bytes, the attribute is left as it was.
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
    // Level 0 alone goes slice by slice from the source; a mip-mapped chain is made for the upload and goes
    // once the adapter has it (a fill or a source given in between owns the levels then, which stay).
    bool made = false;
    {
        // The lock covers only the making of the levels. It is released before the base uploads,
        // because DoUpload takes the reader lock on the same m_mipMap.
        Tools::WriterLock lock(&m_mipMap, "Texture3D::OnUploadThread()");
        if (m_source.volume != nullptr && !StreamsFromSource())
            made = MakeLevelsFromSource();
    }
    // The caller may pass a null failed, so the outcome is kept in a local that can be tested
    // below either way.
    bool loadFailed = false;
    const bool uploaded = TextureBase::OnUploadThread(data, &loadFailed);
    if (made) {
        Tools::WriterLock lock(&m_mipMap, "Texture3D::OnUploadThread()");
        if (m_source.volume != nullptr)
            m_mipMap.FreeMemory();
    }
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

// Tells whether level 0 can go to GL without making levels in memory. Modes 1 to 3 ask for a chain
// unless the level count is 1: mode 2 with 4 levels streams only if the texture does not use mip
// maps, while mode 2 with 1 level streams in both cases. Levels already held rule streaming out.
bool Texture3D::StreamsFromSource()
{
    const bool chain = m_source.mode >= 1 && m_source.mode <= 3 && m_source.levelCount != 1;
    return m_source.volume != nullptr && m_mipMap.GetNumberOfLevels() == 0 && (!chain || !UsesMipMaps());
}

// Shorts asked for as unsigned go shifted into the unsigned range, as UploadShortsAsUnsigned sends the levels.
void Texture3D::UploadFromSource(bool asUnsigned, bool* failed)
{
    const Tools::Array3DLarge<short>& volume = *m_source.volume;
    if (!(volume.GetSize() == m_source.volumeSize)) {
        Tools::Trace("Texture3D: the volume its levels are made from changed its size; nothing is uploaded\r\n");
        *failed = true;
        return;
    }
    const Tools::Point3D<int>& padded = m_dimensions;
    const GLenum type = asUnsigned ? GLenum(GL_UNSIGNED_SHORT) : m_type;
    // The null pointer only reserves the storage; the texels follow slice by slice below.
    glTexImage3D(GL_TEXTURE_3D, 0, GLint(m_internalFormat), padded.x, padded.y, padded.z, 0, m_format, type,
                 nullptr);
    *failed = !CheckOpenGLError();
    // One padded slice at a time, as the levels would hold it, so that no copy of the brick is made.
    std::vector<short> slice;
    std::vector<short*> rows;
    try {
        slice.resize(size_t(padded.x) * size_t(padded.y));
        rows.resize(size_t(padded.y));
    } catch (const std::bad_alloc&) {
        *failed = true;
        return;
    }
    // CopySlice takes a table of row pointers. The rows lie end to end in one buffer, so that GL
    // can read the whole slice from its start.
    for (int y = 0; y < padded.y; ++y)
        rows[size_t(y)] = slice.data() + size_t(y) * size_t(padded.x);
    const int depth = m_subRegion.size.z;
    for (int z = 0; z < padded.z && !*failed; ++z) {
        // The slices past the region repeat its last, as the levels' padding does.
        if (z <= depth) {
            // With a region 5 deep padded to 8, z = 0 to 4 read their own slices, z = 5 reads
            // slice 4 once more, and z = 6 and 7 send the buffer as it stands. The shift works in
            // place and must follow a fresh copy, since a second one on the same texels would undo
            // the first.
            const int from = m_subRegion.position.z + std::min(z, depth - 1);
            Tools::MipMap3D::CopySlice(volume.GetSlice(from), m_subRegion, rows.data(), padded, true);
            if (asUnsigned)
                CopyShiftedIntoUnsigned(slice.data(), slice.data(), slice.size());
        }
        glTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, z, padded.x, padded.y, 1, m_format, type, slice.data());
        *failed = !CheckOpenGLError();
    }
}

// Picks one of two ways for signed shorts: a single luminance or red channel is shifted by the
// CPU, other formats by GL's pixel transfer. Streaming needs m_mipMap to be empty, so the source
// and held levels are not both sent.
void Texture3D::DoUpload(bool* failed)
{
    Tools::ReaderLock lock(&m_mipMap, "Texture3D::DoUpload()");
    *failed = false;
    const int levels = CountLevelsToUpload(m_mipMap.GetNumberOfLevels(), UsesMipMaps(), m_mipMap.IsComplete());
    if (m_type == GL_SHORT && (m_format == GL_LUMINANCE || m_format == GL_RED)) {
        if (StreamsFromSource())
            UploadFromSource(true, failed);
        UploadShortsAsUnsigned(levels, failed);
        return;
    }
    const bool shifted = m_type == GL_SHORT;
    // GL makes -1 .. 1 of signed shorts; the shift brings them into 0 .. 1.
    const GLenum scales[3] = {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE};
    const GLenum biases[3] = {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS};
    if (shifted)
        for (int c = 0; c < 3; ++c) {
            // Each component is halved and raised by one half: -1 becomes 0, 0 becomes 0.5 and 1
            // stays 1.
            glPixelTransferf(scales[c], 0.5f);
            glPixelTransferf(biases[c], 0.5f);
        }
    if (StreamsFromSource())
        UploadFromSource(false, failed);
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
            // Pixel transfer is state of the context and would alter later uploads, so GL's
            // defaults are put back. The loops above stop on a failure without returning, so this
            // is reached then too.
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
            // The held levels stay signed; only this scratch slice is shifted, so they can be
            // uploaded again. Each row of the level buffer is one whole slice.
            CopyShiftedIntoUnsigned(slices.GetRow(z).GetData(), slice.data(), slice.size());
            glTexSubImage3D(GL_TEXTURE_3D, level, 0, 0, z, size.x, size.y, 1, m_format, GL_UNSIGNED_SHORT,
                            slice.data());
            *failed = !CheckOpenGLError();
        }
    }
}

Type::Result Texture3D::GetSlicePlane(const SliceAvatarParams& params, SlicePolygon& polygon)
{
    {
        // The lock is needed only to look at the levels and the source; the polygon itself comes
        // from the bounds and sizes, without reading a voxel.
        Tools::ReaderLock lock(&m_mipMap, "Texture3D::GetSlicePlane()");
        if (m_mipMap.GetNumberOfLevels() == 0 && m_source.volume == nullptr)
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
    // With OpenGL 1.2 the slice is drawn with texture coordinates, which needs the texture to be
    // uploaded. Without it a plain dark grey polygon marks the plane.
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
    // Each corner travels as a ray: its origin is the position and its direction holds the texture
    // coordinate. The coordinate must be set first, because glVertex3f takes whatever is current.
    for (const Tools::Ray3D<float>& corner : polygon) {
        glTexCoord3f(corner.direction.x, corner.direction.y, corner.direction.z);
        glVertex3f(corner.origin.x, corner.origin.y, corner.origin.z);
    }
    glEnd();
}

// Starts the avatar in the middle of the bounds; with empty bounds the point is left untouched.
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
    // The volume is a single section, so 0 is the only valid index.
    if (index != 0)
        return false;
    box = m_bounds;
    return true;
}

}  // namespace Tessarin::GL
