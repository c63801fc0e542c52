#include "ZlibCodec.h"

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

bool Inflate(const uint8_t* data, uint64_t n, int windowBits, uint64_t initialRoom, uint64_t maximum,
             MemoryBuffer& out, uint64_t& outLength)
{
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
