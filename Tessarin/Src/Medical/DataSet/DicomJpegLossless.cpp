#include "Medical/DataSet/DicomJpegLossless.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace Tessarin::Medical {

namespace {

uint16_t Big16(const uint8_t* bytes)
{
    return uint16_t(bytes[0] << 8 | bytes[1]);
}

// The longest side the general decoder takes.
constexpr uint32_t kLargestSide = 65500;

// The index bits of the look-up table: most codes of a CT slice, with their extra bits, fit.
constexpr int kLookupBits = 11;
// An entry is the difference (or, for a code whose extra bits do not fit, the symbol) above 8 bits, a flag for
// the latter in bit 7 and the bits taken in bits 0 to 6; 0 for a code longer than the index.
constexpr int32_t kSymbolOnly = 0x80;

struct HuffmanTable {
    std::array<int32_t, 1 << kLookupBits> lookup{};
    // Canonical decoding of the longer codes: the largest code of each length (-1 for none) and the offset that
    // takes a code of that length to its symbol's index.
    int32_t maxCode[17] = {};
    int32_t symbolOffset[17] = {};
    uint8_t symbols[256] = {};
};

int32_t Extend(uint32_t bits, int32_t category)
{
    return bits < (1u << (category - 1)) ? int32_t(bits) - int32_t((1u << category) - 1) : int32_t(bits);
}

// A lossless table holds the categories 0 to 16 alone and codes that fit their lengths.
bool BuildTable(const uint8_t* counts, const uint8_t* symbols, int32_t symbolCount, HuffmanTable& table)
{
    std::memcpy(table.symbols, symbols, size_t(symbolCount));
    uint32_t code = 0;
    int32_t index = 0;
    for (int32_t length = 1; length <= 16; ++length) {
        const int32_t count = counts[length - 1];
        table.maxCode[length] = count == 0 ? -1 : int32_t(code + uint32_t(count) - 1);
        table.symbolOffset[length] = index - int32_t(code);
        for (int32_t i = 0; i < count; ++i, ++index, ++code) {
            const int32_t category = symbols[index];
            if (category > 16 || code >= (1u << length))
                return false;
            if (length > kLookupBits)
                continue;
            const int32_t free = kLookupBits - length;
            const uint32_t first = code << free;
            for (uint32_t rest = 0; rest < (1u << free); ++rest) {
                int32_t entry;
                if (category == 0 || category == 16)
                    entry = (category == 0 ? 0 : 32768) * 256 | length;
                else if (category <= free)
                    entry = Extend(rest >> (free - category), category) * 256 | (length + category);
                else
                    entry = category * 256 | kSymbolOnly | length;
                table.lookup[first | rest] = entry;
            }
        }
        // No code may be all ones.
        if (count > 0 && code >= (1u << length))
            return false;
        code <<= 1;
    }
    return true;
}

// The coded bits with the stuffed zero bytes taken out, followed by enough zero bytes that a row can be decoded
// past their end before the check at its end; kept per thread, so that slice after slice takes no fresh memory,
// unless a frame far larger than a slice made it large.
constexpr size_t kKeptUnstuffedBytes = size_t(4) << 20;

std::vector<uint8_t>& Unstuffed()
{
    thread_local std::vector<uint8_t> bytes;
    return bytes;
}

struct UnstuffedRelease {
    ~UnstuffedRelease()
    {
        if (Unstuffed().capacity() > kKeptUnstuffedBytes)
            std::vector<uint8_t>().swap(Unstuffed());
    }
};

// The coded bits from a window of at least 32 of them, first bit highest, filled again a word at a time only when
// it runs low: the next code's look-up waits on the last one's length alone, not on a load from memory.
class BitReader {
public:
    explicit BitReader(const uint8_t* bytes) : m_start(bytes), m_next(bytes) {}
    // After this the window holds at least 32 bits, more than any one difference takes.
    void Fill()
    {
        if (m_count >= 32)
            return;
        uint64_t word;
        std::memcpy(&word, m_next, sizeof word);
        m_window |= __builtin_bswap64(word) >> m_count;
        m_next += (63 - m_count) >> 3;
        m_count |= 56;
    }
    uint64_t Peek() const { return m_window; }
    void Skip(uint32_t bits)
    {
        m_window <<= bits;
        m_count -= bits;
    }
    uint64_t Position() const { return uint64_t(m_next - m_start) * 8 - m_count; }

private:
    const uint8_t* m_start;
    const uint8_t* m_next;
    uint64_t m_window = 0;
    uint32_t m_count = 0;
};

// One difference; false for a code the table lacks.
inline bool NextDifference(const HuffmanTable& table, BitReader& reader, int32_t& difference)
{
    reader.Fill();
    const uint64_t window = reader.Peek();
    const int32_t entry = table.lookup[size_t(window >> (64 - kLookupBits))];
    if ((entry & (kSymbolOnly | 0x7F)) > 0 && (entry & kSymbolOnly) == 0) {
        reader.Skip(uint32_t(entry & 0x7F));
        difference = entry >> 8;
        return true;
    }
    int32_t category = 0;
    int32_t length = 0;
    if (entry != 0) {
        category = entry >> 8;
        length = entry & 0x7F;
    } else {
        for (length = kLookupBits + 1; length <= 16; ++length) {
            const int32_t code = int32_t(window >> (64 - length));
            if (code <= table.maxCode[length])
                break;
        }
        if (length > 16)
            return false;
        category = table.symbols[table.symbolOffset[length] + int32_t(window >> (64 - length))];
        if (category > 16)
            return false;
    }
    reader.Skip(uint32_t(length));
    if (category == 0 || category == 16) {
        difference = category == 0 ? 0 : 32768;
        return true;
    }
    const uint32_t bits = uint32_t(reader.Peek() >> (64 - category));
    reader.Skip(uint32_t(category));
    difference = Extend(bits, category);
    return true;
}

// The prediction of the standard's selection values 1 to 7 from the sample left (a), above (b) and above left
// (c), in full integer precision.
template <int kPredictor>
inline int32_t Predict(int32_t a, int32_t b, int32_t c)
{
    if constexpr (kPredictor == 1)
        return a;
    else if constexpr (kPredictor == 2)
        return b;
    else if constexpr (kPredictor == 3)
        return c;
    else if constexpr (kPredictor == 4)
        return a + b - c;
    else if constexpr (kPredictor == 5)
        return a + ((b - c) >> 1);
    else if constexpr (kPredictor == 6)
        return b + ((a - c) >> 1);
    else
        return (a + b) >> 1;
}

// Decodes a row after the first into row from above; seen collects every sample's bits.
template <int kPredictor>
bool DecodeRow(const HuffmanTable& table, BitReader& reader, const uint16_t* above, uint16_t* row, uint32_t width,
               uint32_t& seen)
{
    int32_t difference = 0;
    if (!NextDifference(table, reader, difference))
        return false;
    int32_t left = (above[0] + difference) & 0xFFFF;
    row[0] = uint16_t(left);
    uint32_t bits = uint32_t(left);
    for (uint32_t x = 1; x < width; ++x) {
        if (!NextDifference(table, reader, difference))
            return false;
        left = (Predict<kPredictor>(left, above[x], above[x - 1]) + difference) & 0xFFFF;
        row[x] = uint16_t(left);
        bits |= uint32_t(left);
    }
    seen |= bits;
    return true;
}

using RowDecoder = bool (*)(const HuffmanTable&, BitReader&, const uint16_t*, uint16_t*, uint32_t, uint32_t&);
constexpr RowDecoder kRowDecoders[7] = {DecodeRow<1>, DecodeRow<2>, DecodeRow<3>, DecodeRow<4>,
                                        DecodeRow<5>, DecodeRow<6>, DecodeRow<7>};

}  // namespace

bool JpegLosslessStream::Open(const uint8_t* bytes, uint64_t length, int32_t lowestPrecision,
                              int32_t highestPrecision)
{
    *this = JpegLosslessStream();
    if (bytes == nullptr || length < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return false;
    struct RawTable {
        uint8_t counts[16] = {};
        uint8_t symbols[256] = {};
        int32_t symbolCount = -1;
    } tables[4];
    int32_t component = -1;
    bool frame = false;
    uint64_t at = 2;
    for (;;) {
        if (at >= length || bytes[at] != 0xFF)
            return false;
        while (at < length && bytes[at] == 0xFF)
            ++at;
        if (at >= length)
            return false;
        const uint8_t marker = bytes[at++];
        if (marker == 0x01)
            continue;
        if (at + 2 > length)
            return false;
        const uint64_t segment = Big16(bytes + at);
        if (segment < 2 || at + segment > length)
            return false;
        const uint8_t* body = bytes + at + 2;
        const uint64_t bodyLength = segment - 2;
        if (marker == 0xC3) {
            if (frame || bodyLength != 9 || body[5] != 1)
                return false;
            m_precision = body[0];
            m_height = Big16(body + 1);
            m_width = Big16(body + 3);
            component = body[6];
            frame = true;
            // Sizes and sampling factors the general decoder refuses are left to it.
            const int32_t horizontal = body[7] >> 4, vertical = body[7] & 0x0F;
            if (m_precision < lowestPrecision || m_precision > highestPrecision || m_precision < 2 ||
                m_precision > 16 || m_width == 0 || m_height == 0 || m_width > kLargestSide ||
                m_height > kLargestSide || horizontal < 1 || horizontal > 4 || vertical < 1 || vertical > 4)
                return false;
        } else if (marker == 0xC4) {
            for (uint64_t t = 0; t < bodyLength;) {
                if (t + 17 > bodyLength)
                    return false;
                const int32_t kind = body[t] >> 4, id = body[t] & 0x0F;
                if (kind > 1 || id > 3)
                    return false;
                int32_t count = 0;
                for (int32_t i = 0; i < 16; ++i)
                    count += body[t + 1 + uint64_t(i)];
                if (count > 256 || t + 17 + uint64_t(count) > bodyLength)
                    return false;
                if (kind == 0) {
                    std::memcpy(tables[id].counts, body + t + 1, 16);
                    std::memcpy(tables[id].symbols, body + t + 17, size_t(count));
                    tables[id].symbolCount = count;
                }
                t += 17 + uint64_t(count);
            }
        } else if (marker == 0xDD) {
            if (bodyLength != 2 || Big16(body) != 0)
                return false;
        } else if (marker == 0xDA) {
            if (!frame || bodyLength != 6 || body[0] != 1 || body[1] != component)
                return false;
            if ((body[2] >> 4) > 3 || tables[body[2] >> 4].symbolCount <= 0)
                return false;
            const RawTable& table = tables[body[2] >> 4];
            m_predictor = body[3];
            m_pointTransform = body[5] & 0x0F;
            if (m_predictor < 1 || m_predictor > 7 || body[4] != 0 || (body[5] >> 4) != 0 ||
                m_pointTransform >= m_precision)
                return false;
            std::memcpy(m_codeCounts, table.counts, sizeof m_codeCounts);
            std::memcpy(m_symbols, table.symbols, size_t(table.symbolCount));
            m_symbolCount = table.symbolCount;
            m_scanStart = at + segment;
            break;
        } else if (!((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE || marker == 0xDB)) {
            // Another frame kind, arithmetic coding, a line count after the scan, a marker out of place.
            return false;
        }
        at += segment;
    }
    // The coded bytes run to the first marker; only the end of the image may stand there.
    uint64_t end = m_scanStart;
    for (;;) {
        const void* found = std::memchr(bytes + end, 0xFF, size_t(length - end));
        if (found == nullptr)
            return false;
        end = uint64_t(static_cast<const uint8_t*>(found) - bytes);
        if (end + 1 >= length)
            return false;
        if (bytes[end + 1] != 0x00)
            break;
        end += 2;
    }
    uint64_t marker = end;
    while (marker < length && bytes[marker] == 0xFF)
        ++marker;
    if (marker >= length || bytes[marker] != 0xD9)
        return false;
    m_bytes = bytes;
    m_length = length;
    m_scanEnd = end;
    return true;
}

bool JpegLosslessStream::Decode(void* target, int32_t sampleBytes) const
{
    if (m_bytes == nullptr || (sampleBytes != 1 && sampleBytes != 2))
        return false;
    HuffmanTable table;
    if (!BuildTable(m_codeCounts, m_symbols, m_symbolCount, table))
        return false;
    // The coded bytes without their stuffing, and room for the widest row's codes past their end: a sample
    // takes at most 32 bits.
    const UnstuffedRelease release;
    std::vector<uint8_t>& coded = Unstuffed();
    const uint64_t padding = uint64_t(m_width) * 4 + 16;
    coded.resize(size_t(m_scanEnd - m_scanStart + padding));
    uint64_t size = 0;
    for (uint64_t at = m_scanStart; at < m_scanEnd;) {
        const void* found = std::memchr(m_bytes + at, 0xFF, size_t(m_scanEnd - at));
        const uint64_t stop = found == nullptr ? m_scanEnd : uint64_t(static_cast<const uint8_t*>(found) - m_bytes);
        std::memcpy(coded.data() + size, m_bytes + at, size_t(stop - at));
        size += stop - at;
        if (stop == m_scanEnd)
            break;
        coded[size++] = 0xFF;
        at = stop + 2;
    }
    std::memset(coded.data() + size, 0, size_t(coded.size() - size));
    const uint64_t codedBits = size * 8;

    // Two-byte samples without a point transform are decoded where they go, each row predicted from the one
    // above it there; others pass through two rows of their own.
    const bool inPlace = sampleBytes == 2 && m_pointTransform == 0;
    std::vector<uint16_t> rows(inPlace ? 0 : size_t(m_width) * 2);
    uint16_t* above = inPlace ? nullptr : rows.data();
    uint16_t* row = inPlace ? static_cast<uint16_t*>(target) : rows.data() + m_width;
    BitReader reader(coded.data());
    uint32_t seen = 0;
    const RowDecoder decodeRow = kRowDecoders[m_predictor - 1];
    for (uint32_t y = 0; y < m_height; ++y) {
        if (y == 0) {
            // The first row predicts from the left alone, its first sample from the middle of the range.
            int32_t left = 1 << (m_precision - m_pointTransform - 1);
            for (uint32_t x = 0; x < m_width; ++x) {
                int32_t difference = 0;
                if (!NextDifference(table, reader, difference))
                    return false;
                left = (left + difference) & 0xFFFF;
                row[x] = uint16_t(left);
                seen |= uint32_t(left);
            }
        } else if (!decodeRow(table, reader, above, row, m_width, seen)) {
            return false;
        }
        if (reader.Position() > codedBits)
            return false;
        if (inPlace) {
            above = row;
            row += m_width;
            continue;
        }
        const int32_t shift = m_pointTransform;
        if (sampleBytes == 2) {
            auto* out = static_cast<uint16_t*>(target) + uint64_t(y) * m_width;
            for (uint32_t x = 0; x < m_width; ++x)
                out[x] = uint16_t(row[x] << shift);
        } else {
            auto* out = static_cast<uint8_t*>(target) + uint64_t(y) * m_width;
            for (uint32_t x = 0; x < m_width; ++x)
                out[x] = uint8_t(row[x] << shift);
        }
        std::swap(above, row);
    }
    return (seen >> (m_precision - m_pointTransform)) == 0;
}

}  // namespace Tessarin::Medical
