#include "Medical/DataSet/DicomPixelCodecs.h"

#include "Tools/IFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Tessarin::Medical {

namespace {

constexpr uint64_t kHeaderBytes = 64;
constexpr uint32_t kMaximumSegments = 15;
// A run of 128 equal bytes costs 2 bytes: no segment comes out more than 64 times the size it takes in.
constexpr uint64_t kLargestExpansion = 64;

uint32_t LoadHeaderNumber(const uint8_t* bytes, bool swap)
{
    uint32_t value;
    std::memcpy(&value, bytes, 4);
    if (swap)
        value = __builtin_bswap32(value);
    return value;
}

// Samples are unpacked this many at a time, each segment's bytes into a block of its own, then woven together.
constexpr uint64_t kChunk = 2048;

// Unpacks one segment piece by piece, exactly as far as it is asked each time.
class SegmentReader {
public:
    SegmentReader(const uint8_t* in, uint64_t length) : m_in(in), m_length(length) {}

    // Writes the next n bytes of the segment to out; where the data ends or breaks off they are zero.
    void Next(uint8_t* out, uint64_t n)
    {
        while (n > 0) {
            if (m_left == 0 && !Start()) {
                std::memset(out, 0, n);
                return;
            }
            const uint64_t k = std::min(m_left, n);
            if (m_literal) {
                std::memcpy(out, m_in + m_at, k);
                m_at += k;
            } else {
                std::memset(out, m_value, k);
            }
            m_left -= k;
            out += k;
            n -= k;
        }
    }

private:
    // Reads control bytes up to the next run; false once the data has no more.
    bool Start()
    {
        while (!m_ended && m_at < m_length) {
            const int8_t control = static_cast<int8_t>(m_in[m_at++]);
            if (control >= 0) {
                m_literal = true;
                m_left = std::min<uint64_t>(uint64_t(control) + 1, m_length - m_at);
                if (m_left > 0)
                    return true;
            } else if (control != -128) {
                // A repeat whose byte is missing ends the segment.
                if (m_at >= m_length)
                    break;
                m_literal = false;
                m_value = m_in[m_at++];
                m_left = uint64_t(1 - control);
                return true;
            }
        }
        m_ended = true;
        return false;
    }

    const uint8_t* m_in;
    uint64_t m_length;
    uint64_t m_at = 0;
    // What is left of the run being unpacked: bytes at m_at, or m_value repeated.
    uint64_t m_left = 0;
    bool m_literal = false;
    uint8_t m_value = 0;
    bool m_ended = false;
};

// out[2i] = first[i], out[2i + 1] = second[i].
void Weave(uint8_t* out, const uint8_t* first, const uint8_t* second, uint64_t n)
{
    uint64_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi8(a, b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 16), _mm_unpackhi_epi8(a, b));
    }
#endif
    for (; i < n; ++i) {
        out[2 * i] = first[i];
        out[2 * i + 1] = second[i];
    }
}

}  // namespace

bool DecodeRleInto(const DicomPixelDescription& description, Tools::MemoryBuffer& bytes, uint64_t& length,
                   int32_t byteOrder, Tools::MemoryBuffer& spare)
{
    if (bytes.GetData() == nullptr || length < kHeaderBytes || &spare == &bytes)
        return false;
    bool swap = byteOrder != Tools::IFile::GetMachineByteOrder();
    const uint8_t* in = bytes.GetData();
    uint32_t segments = LoadHeaderNumber(in, swap);
    int64_t sampleBytes = description.bitsAllocated / 8;
    int64_t samples = std::max(description.samplesPerPixel, 1);
    if (segments < 1 || segments > kMaximumSegments || int64_t(segments) != samples * sampleBytes)
        return false;
    if (description.columns <= 0 || description.rows <= 0)
        return false;
    uint64_t plane = uint64_t(description.columns) * uint64_t(description.rows);
    uint64_t total = plane * uint64_t(segments);
    // An image far larger than the data could ever expand to is refused before its room is reserved.
    if (total > kMaximumDecodedBytes || total > kLargestExpansion * length)
        return false;
    // A spare block of exactly the decoded size (the previous slice's, in a series) takes the samples.
    Tools::MemoryBuffer fresh;
    Tools::MemoryBuffer& out = spare.GetSize() == total ? spare : fresh;
    if (!out.Allocate(total))
        return false;
    uint8_t* planes = out.GetData();
    bool littleOut = Tools::IFile::GetMachineByteOrder() == Tools::IFile::kLittleEndian;
    const uint64_t stride = uint64_t(sampleBytes);
    std::vector<SegmentReader> readers;
    readers.reserve(segments);
    for (uint32_t s = 0; s < segments; ++s) {
        uint64_t offset = LoadHeaderNumber(in + 4 + 4 * s, swap);
        // An offset outside the data stands for an empty segment.
        const bool present = offset >= kHeaderBytes && offset < length;
        readers.emplace_back(present ? in + offset : in, present ? length - offset : 0);
    }
    // Segment s holds byte significance s % stride (most significant first) of component s / stride; each
    // component's samples fill a plane of their own.
    uint8_t pieces[kMaximumSegments][kChunk];
    for (uint64_t component = 0; component < uint64_t(segments) / stride; ++component) {
        uint8_t* target = planes + component * plane * stride;
        SegmentReader* first = readers.data() + component * stride;
        if (stride == 1) {
            first->Next(target, plane);
            continue;
        }
        for (uint64_t done = 0; done < plane; done += kChunk) {
            const uint64_t n = std::min(kChunk, plane - done);
            // pieces[b] receives the bytes that land at byte b of each sample.
            for (uint64_t significance = 0; significance < stride; ++significance) {
                const uint64_t byteInSample = littleOut ? stride - 1 - significance : significance;
                first[significance].Next(pieces[byteInSample], n);
            }
            uint8_t* at = target + done * stride;
            if (stride == 2) {
                Weave(at, pieces[0], pieces[1], n);
                continue;
            }
            for (uint64_t b = 0; b < stride; ++b)
                for (uint64_t i = 0; i < n; ++i)
                    at[i * stride + b] = pieces[b][i];
        }
    }
    bytes.Swap(out);
    length = total;
    return true;
}

bool DecodeRle(const DicomPixelDescription& description, Tools::MemoryBuffer& bytes, uint64_t& length,
               int32_t byteOrder)
{
    Tools::MemoryBuffer spare;
    return DecodeRleInto(description, bytes, length, byteOrder, spare);
}

}  // namespace Tessarin::Medical
