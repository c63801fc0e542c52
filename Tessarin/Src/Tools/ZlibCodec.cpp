#include "ZlibCodec.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>

namespace Tessarin::Tools::ZlibCodec {

namespace {

// zlib counts in 32 bits per call; larger inputs and outputs go through in pieces of this size.
constexpr uint64_t kPiece = 1ull << 30;

void Feed(z_stream& stream, const uint8_t*& next, uint64_t& left)
{
    if (stream.avail_in != 0 || left == 0)
        return;
    uint64_t piece = std::min(left, kPiece);
    stream.next_in = const_cast<Bytef*>(next);
    stream.avail_in = static_cast<uInt>(piece);
    next += piece;
    left -= piece;
}

}  // namespace

bool Deflate(const uint8_t* data, uint64_t n, int windowBits, MemoryBuffer& out, uint64_t& outLength)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    uint64_t bound = deflateBound(&stream, static_cast<uLong>(n)) + (n / kPiece + 1) * 16;
    if (!out.Allocate(bound)) {
        deflateEnd(&stream);
        return false;
    }
    const uint8_t* next = data;
    uint64_t left = n;
    uint64_t produced = 0;
    int rc = Z_OK;
    while (rc == Z_OK) {
        Feed(stream, next, left);
        uint64_t room = std::min(bound - produced, kPiece);
        stream.next_out = out.GetData() + produced;
        stream.avail_out = static_cast<uInt>(room);
        rc = deflate(&stream, left == 0 ? Z_FINISH : Z_NO_FLUSH);
        produced += room - stream.avail_out;
        if (rc == Z_BUF_ERROR && produced < bound)
            rc = Z_OK;
    }
    deflateEnd(&stream);
    outLength = produced;
    return rc == Z_STREAM_END;
}

namespace {

// The whole stream is in memory, so libdeflate inflates it in one call, in about half of zlib's time: into a room
// that starts as the caller's and quadruples while the output does not fit, up to the maximum (or to what n bytes
// of deflate data can give). A zlib stream's checksum is verified; bytes after the stream's end are ignored, as
// zlib does.
bool InflateWhole(const uint8_t* data, uint64_t n, bool zlibFormat, uint64_t initialRoom, uint64_t maximum,
                  MemoryBuffer& out, uint64_t& outLength)
{
    outLength = 0;
    const uint64_t largestOutput = n > (UINT64_MAX - 1024) / 1032 ? UINT64_MAX : n * 1032 + 1024;
    const uint64_t cap = std::min(maximum, largestOutput);
    uint64_t room = std::max<uint64_t>(1, std::min(initialRoom, cap));
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    if (decompressor == nullptr)
        return false;
    bool ok = false;
    for (;;) {
        if (!out.Allocate(room))
            break;
        size_t consumed = 0, produced = 0;
        const libdeflate_result rc =
            zlibFormat ? libdeflate_zlib_decompress_ex(decompressor, data, size_t(n), out.GetData(), size_t(room),
                                                       &consumed, &produced)
                       : libdeflate_deflate_decompress_ex(decompressor, data, size_t(n), out.GetData(), size_t(room),
                                                          &consumed, &produced);
        if (rc == LIBDEFLATE_SUCCESS) {
            outLength = produced;
            ok = true;
            break;
        }
        if (rc != LIBDEFLATE_INSUFFICIENT_SPACE || room >= cap)
            break;
        room = room > cap / 4 ? cap : room * 4;
    }
    libdeflate_free_decompressor(decompressor);
    return ok;
}

}  // namespace

bool Inflate(const uint8_t* data, uint64_t n, int windowBits, uint64_t initialRoom, uint64_t maximum,
             MemoryBuffer& out, uint64_t& outLength)
{
    if ((windowBits == kZlibWindow || windowBits == kRawWindow) && n <= SIZE_MAX)
        return InflateWhole(data, n, windowBits == kZlibWindow, initialRoom, maximum, out, outLength);
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK)
        return false;
    // One byte beyond the maximum shows a stream that would give more.
    uint64_t limit = maximum == UINT64_MAX ? UINT64_MAX : maximum + 1;
    // A size hint may come from a damaged or hostile file: the first room never exceeds what n bytes of
    // deflate data can give, so a false hint costs no more than the stream itself could.
    uint64_t largestOutput = n > (UINT64_MAX - 1024) / 1032 ? UINT64_MAX : n * 1032 + 1024;
    uint64_t room = std::max<uint64_t>(1, std::min({initialRoom, limit, largestOutput}));
    bool ok = out.Allocate(room);
    const uint8_t* next = data;
    uint64_t left = n;
    uint64_t produced = 0;
    int rc = Z_OK;
    while (ok) {
        if (produced == room) {
            if (room >= limit) {
                ok = false;
                break;
            }
            room = room > limit / 2 ? limit : room * 2;
            ok = out.Grow(room);
            continue;
        }
        Feed(stream, next, left);
        uint64_t space = std::min(room - produced, kPiece);
        stream.next_out = out.GetData() + produced;
        stream.avail_out = static_cast<uInt>(space);
        rc = inflate(&stream, Z_NO_FLUSH);
        produced += space - stream.avail_out;
        if (rc == Z_STREAM_END)
            break;
        bool moreInput = stream.avail_in > 0 || left > 0;
        if (rc == Z_OK || (rc == Z_BUF_ERROR && (moreInput || stream.avail_out == 0)))
            continue;
        ok = false;
    }
    inflateEnd(&stream);
    outLength = produced;
    return ok && rc == Z_STREAM_END && produced <= maximum;
}

bool Uncompress(const uint8_t* data, uint64_t n, uint64_t initialRoom, uint64_t maximum, MemoryBuffer& out,
                uint64_t& outLength)
{
    if (HasZlibHeader(data, n) && Inflate(data, n, kZlibWindow, initialRoom, maximum, out, outLength))
        return true;
    return Inflate(data, n, kRawWindow, initialRoom, maximum, out, outLength);
}

bool HasZlibHeader(const uint8_t* data, uint64_t n)
{
    if (n < 2)
        return false;
    unsigned cmf = data[0];
    unsigned flags = data[1];
    return (cmf & 0x0F) == Z_DEFLATED && (cmf >> 4) <= 7 && (cmf * 256 + flags) % 31 == 0 && (flags & 0x20) == 0;
}

}  // namespace Tessarin::Tools::ZlibCodec
