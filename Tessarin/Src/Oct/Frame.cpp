/*
 * Holds an image buffer and, if asked for, a doppler buffer of the same size, both laid out line
 * by line. Init and assignment set the dimensions and then call Allocate, which replaces the
 * buffers. Small buffers come from calloc and large ones from mmap, and the deleter stored with a
 * buffer knows which. Copy takes a window from another frame, limited to what both can hold.
 * Validate checks that the fields and buffers fit together.
 */
#include "Oct/Frame.h"

#include "Oct/FrameAllocationError.h"
#include "Oct/Trace.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

constexpr size_t kMappedSize = 256 * 1024;

}  // namespace

void Frame::FreeBytes::operator()(uint8_t* bytes) const
{
    // mapped is the length of an mmap region, or 0 for memory from calloc; the two kinds must be
    // released by different calls.
    if (mapped > 0)
        munmap(bytes, mapped);
    else
        std::free(bytes);
}

Frame::Bytes Frame::AllocateZeroed(size_t size)
{
    if (size >= kMappedSize) {
        // Anonymous pages start out as zeros, as calloc memory does, and MAP_POPULATE brings them
        // in now rather than at first touch. 512 lines of 1024 samples at 2 bytes make 1048576
        // bytes and come this way; 100 by 100 at 1 byte does not.
        void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (pages == MAP_FAILED)
            throw FrameAllocationError();
        return Bytes(static_cast<uint8_t*>(pages), FreeBytes{size});
    }
    // At least one byte, so that a frame of no lines still has its (empty) buffers.
    Bytes bytes(static_cast<uint8_t*>(std::calloc(std::max<size_t>(size, 1), 1)), FreeBytes{0});
    if (!bytes)
        throw FrameAllocationError();
    return bytes;
}

Frame::Frame() : m_dateTime(GetLocalSystemTime()) {}

Frame::Frame(int32_t lines, int32_t samples, int32_t bytesPerPixel, bool hasDoppler) : Frame()
{
    Init(lines, samples, bytesPerPixel, hasDoppler);
}

Frame::Frame(const Frame& other) : Frame()
{
    *this = other;
}

Frame& Frame::operator=(const Frame& other)
{
    if (this == &other)
        return *this;
    // The old buffers go before the new ones are allocated, so the two sets are not held at once.
    // If Allocate throws, this frame has the copied header but its old image is gone.
    Free();
    CopyHeader(other);
    Allocate();
    // Allocate sets m_validLines to the full line count, so the copied value has to come after it.
    m_validLines = other.m_validLines;
    const size_t size = GetBufferSize();
    if (size > 0 && other.m_bscan)
        std::memcpy(m_bscan.get(), other.m_bscan.get(), size);
    // If the source has no doppler data, the fill from Allocate remains.
    if (m_hasDoppler && size > 0 && other.m_dopplerData)
        std::memcpy(m_dopplerData.get(), other.m_dopplerData.get(), size);
    return *this;
}

Frame::~Frame() = default;

void Frame::CopyHeader(const Frame& other)
{
    m_number = other.m_number;
    m_timestamp = other.m_timestamp;
    m_dateTime = other.m_dateTime;
    m_linesAcquired = other.m_linesAcquired;
    m_lastFrame = other.m_lastFrame;
    m_flag = other.m_flag;
    m_lines = other.m_lines;
    m_samples = other.m_samples;
    m_bytesPerPixel = other.m_bytesPerPixel;
    m_hasDoppler = other.m_hasDoppler;
}

void Frame::Init(int32_t lines, int32_t samples, int32_t bytesPerPixel, bool hasDoppler)
{
    m_lines = lines;
    m_validLines = lines;
    m_samples = samples;
    m_bytesPerPixel = bytesPerPixel;
    m_hasDoppler = hasDoppler;
    Allocate();
}

size_t Frame::GetBufferSize() const
{
    if (m_lines <= 0 || m_samples <= 0 || m_bytesPerPixel <= 0)
        return 0;
    return static_cast<size_t>(m_lines) * static_cast<size_t>(m_samples) * static_cast<size_t>(m_bytesPerPixel);
}

void Frame::Allocate()
{
    Free();
    if (m_lines < 0 || m_samples < 0 || m_bytesPerPixel < 0)
        throw FrameAllocationError();
    // Three factors below 2^31 fit in 64 bits; what matters is that the product fits in the address space.
    const uint64_t size = uint64_t(m_lines) * uint64_t(m_samples) * uint64_t(m_bytesPerPixel);
    if (size > uint64_t(std::numeric_limits<ptrdiff_t>::max()))
        throw FrameAllocationError();
    try {
        m_bscan = AllocateZeroed(size);
        m_validLines = m_lines;
        if (!m_hasDoppler)
            return;
        m_dopplerData = AllocateZeroed(size);
        // One-byte samples keep the zero fill.
        if (m_bytesPerPixel != 2)
            return;
        // A doppler sample of 0x8000 is no flow; the bytes are little-endian.
        for (uint64_t i = 0; i + 1 < size; i += 2) {
            m_dopplerData[i] = 0x00;
            m_dopplerData[i + 1] = 0x80;
        }
    } catch (const std::bad_alloc&) {
        Free();
        throw FrameAllocationError();
    }
}

void Frame::Free()
{
    m_bscan.reset();
    m_dopplerData.reset();
}

void Frame::SetLinesAcquired(int32_t lines)
{
    // -1 is stored as it is; other values are limited to the frame, so -5 becomes 0.
    if (lines == -1)
        m_linesAcquired = -1;
    else
        m_linesAcquired = std::clamp(lines, 0, std::max(m_lines, 0));
}

void Frame::SetValidLines(int32_t lines)
{
    m_validLines = std::clamp(lines, 0, std::max(m_lines, 0));
}

void Frame::Copy(const Frame& source, int32_t firstLine, int32_t firstSample, int32_t lineCount, int32_t sampleCount)
{
    if (!m_bscan || (m_hasDoppler && !m_dopplerData)) {
        OCT_TRACE("Copy: no destination.");
        return;
    }
    // Both frames are read with this frame's bytes per sample, so a source of another width cannot be copied.
    if (firstLine > source.m_lines - 1 || firstSample > source.m_samples - 1 || lineCount <= 0 || sampleCount <= 0 ||
        source.m_bytesPerPixel != m_bytesPerPixel || !source.m_bscan) {
        OCT_TRACE("Copy: nothing to copy.");
        return;
    }
    firstLine = std::max(firstLine, 0);
    firstSample = std::max(firstSample, 0);
    // With 100 source lines, firstLine 90, a request for 20 and 50 lines here, min(20, 10, 50)
    // copies 10. A negative start has become 0 by now, without shortening the request.
    lineCount = std::min({lineCount, source.m_lines - firstLine, m_lines});
    sampleCount = std::min({sampleCount, source.m_samples - firstSample, m_samples});
    m_validLines = std::min(source.m_validLines, lineCount);
    CopyWindow(source.m_bscan.get(), source.m_samples, m_bscan.get(), firstLine, firstSample, lineCount, sampleCount);
    if (m_hasDoppler && source.m_dopplerData)
        CopyWindow(source.m_dopplerData.get(), source.m_samples, m_dopplerData.get(), firstLine, firstSample,
                   lineCount, sampleCount);
}

// Copies row by row because the frames may differ in samples per line. With 2 bytes, 1024 source
// samples and 512 here, row i is read from (firstLine + i) * 2048 + firstSample * 2 and written at
// i * 1024. The caller must have applied the limits, as nothing is checked here.
void Frame::CopyWindow(const uint8_t* source, int32_t sourceSamples, uint8_t* target, int32_t firstLine,
                       int32_t firstSample, int32_t lineCount, int32_t sampleCount) const
{
    const size_t b = static_cast<size_t>(m_bytesPerPixel);
    const size_t sourceStride = static_cast<size_t>(sourceSamples) * b;
    const size_t targetStride = static_cast<size_t>(m_samples) * b;
    for (int32_t i = 0; i < lineCount; ++i)
        std::memcpy(target + size_t(i) * targetStride,
                    source + size_t(firstLine + i) * sourceStride + size_t(firstSample) * b, size_t(sampleCount) * b);
}

void Frame::Validate()
{
    // The number and the valid lines are repaired in place; the conditions below cannot be and
    // throw.
    if (m_number < 0)
        m_number = 0;
    m_validLines = std::clamp(m_validLines, 0, std::max(m_lines, 0));
    if (m_bytesPerPixel < 1)
        throw std::runtime_error("bytes per pixel < 1");
    if (m_bytesPerPixel > 2)
        throw std::runtime_error("bytes per pixel > 2");
    if (!m_bscan)
        throw std::runtime_error("Null frame bscan data pointer");
    if (m_hasDoppler && !m_dopplerData)
        throw std::runtime_error("Null frame doppler data pointer");
}
