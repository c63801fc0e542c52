/*
 * Computes MD5 digests, either in one Compute call or from Update calls closed by Finalize, and
 * converts them to and from hex text and file records. The object holds the finished digest, while
 * a running computation lives in a shared table keyed by the object's address. Absorb cuts the
 * input into 64-byte blocks for Transform, and FinishInto pads the end and writes out the result.
 * An atomic count of the table's entries lets Compute and destruction bypass the table when it is
 * empty.
 */
#include "Tools/MD5.h"

#include "Tools/IFile.h"
#include "Tools/Mutex.h"
#include "Tools/MutexLock.h"
#include "Tools/StringUtilities.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <new>

namespace Tessarin::Tools {

// A running computation; a freshly made one has the standard starting state and no input yet.
struct MD5::Internal {
    uint32_t state[4] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};
    // Total input in bits. Its low part also tells how full the buffer is, so no separate fill
    // count is kept.
    uint64_t bitCount = 0;
    uint8_t buffer[64] = {};
};

namespace {

constexpr int32_t kVersion = 256;

// Never destroyed, so digests held by static objects can still be destroyed at exit.
struct ContextTable {
    Mutex mutex;
    // Keys are addresses, so an entry must go before its digest dies; otherwise a later digest at
    // the same address would carry on the old computation.
    std::map<const MD5*, MD5::Internal*> contexts;
};

// The number of computations in the table, changed under its mutex. A digest has a computation in progress only
// after a call on that same digest entered it, so where the count is 0 the digest has none: destroying it and a
// whole computation in one call then need neither the table nor its mutex (every block header makes both).
std::atomic<size_t> g_md5ContextCount{0};

ContextTable& Table()
{
    static ContextTable* table = new ContextTable;
    return *table;
}

inline uint32_t RotateLeft(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// The four rounds of RFC 1321, written out step by step: the compiler keeps the state in registers.
#define MD5_STEP(f, a, b, c, d, x, s, t) a = b + RotateLeft(a + f(b, c, d) + x + t, s)
// F picks bits of y where x is 1 and of z where x is 0; G picks x where z is 1 and y where z is 0.
// Both are written with xor to save an operation.
#define MD5_F(x, y, z) (z ^ (x & (y ^ z)))
#define MD5_G(x, y, z) (y ^ (z & (x ^ y)))
#define MD5_H(x, y, z) (x ^ y ^ z)
#define MD5_I(x, y, z) (y ^ (x | ~z))

void Transform(uint32_t state[4], const uint8_t block[64])
{
    uint32_t x[16];
    // Words are assembled low byte first whatever the machine's byte order: bytes 01 02 03 04 give
    // 0x04030201.
    for (int i = 0; i < 16; ++i)
        x[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
               uint32_t(block[i * 4 + 3]) << 24;
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    // Each step changes one variable, and the next step names the four shifted by one place, so no
    // values are moved around. Every step depends on the one before it, so their order must stay.
    MD5_STEP(MD5_F, a, b, c, d, x[0], 7, 0xd76aa478);
    MD5_STEP(MD5_F, d, a, b, c, x[1], 12, 0xe8c7b756);
    MD5_STEP(MD5_F, c, d, a, b, x[2], 17, 0x242070db);
    MD5_STEP(MD5_F, b, c, d, a, x[3], 22, 0xc1bdceee);
    MD5_STEP(MD5_F, a, b, c, d, x[4], 7, 0xf57c0faf);
    MD5_STEP(MD5_F, d, a, b, c, x[5], 12, 0x4787c62a);
    MD5_STEP(MD5_F, c, d, a, b, x[6], 17, 0xa8304613);
    MD5_STEP(MD5_F, b, c, d, a, x[7], 22, 0xfd469501);
    MD5_STEP(MD5_F, a, b, c, d, x[8], 7, 0x698098d8);
    MD5_STEP(MD5_F, d, a, b, c, x[9], 12, 0x8b44f7af);
    MD5_STEP(MD5_F, c, d, a, b, x[10], 17, 0xffff5bb1);
    MD5_STEP(MD5_F, b, c, d, a, x[11], 22, 0x895cd7be);
    MD5_STEP(MD5_F, a, b, c, d, x[12], 7, 0x6b901122);
    MD5_STEP(MD5_F, d, a, b, c, x[13], 12, 0xfd987193);
    MD5_STEP(MD5_F, c, d, a, b, x[14], 17, 0xa679438e);
    MD5_STEP(MD5_F, b, c, d, a, x[15], 22, 0x49b40821);

    // The second round takes the words from index 1 in strides of 5, modulo 16: 1, 6, 11, 0 and so
    // on.
    MD5_STEP(MD5_G, a, b, c, d, x[1], 5, 0xf61e2562);
    MD5_STEP(MD5_G, d, a, b, c, x[6], 9, 0xc040b340);
    MD5_STEP(MD5_G, c, d, a, b, x[11], 14, 0x265e5a51);
    MD5_STEP(MD5_G, b, c, d, a, x[0], 20, 0xe9b6c7aa);
    MD5_STEP(MD5_G, a, b, c, d, x[5], 5, 0xd62f105d);
    MD5_STEP(MD5_G, d, a, b, c, x[10], 9, 0x02441453);
    MD5_STEP(MD5_G, c, d, a, b, x[15], 14, 0xd8a1e681);
    MD5_STEP(MD5_G, b, c, d, a, x[4], 20, 0xe7d3fbc8);
    MD5_STEP(MD5_G, a, b, c, d, x[9], 5, 0x21e1cde6);
    MD5_STEP(MD5_G, d, a, b, c, x[14], 9, 0xc33707d6);
    MD5_STEP(MD5_G, c, d, a, b, x[3], 14, 0xf4d50d87);
    MD5_STEP(MD5_G, b, c, d, a, x[8], 20, 0x455a14ed);
    MD5_STEP(MD5_G, a, b, c, d, x[13], 5, 0xa9e3e905);
    MD5_STEP(MD5_G, d, a, b, c, x[2], 9, 0xfcefa3f8);
    MD5_STEP(MD5_G, c, d, a, b, x[7], 14, 0x676f02d9);
    MD5_STEP(MD5_G, b, c, d, a, x[12], 20, 0x8d2a4c8a);

    // The third round starts at word 5 with strides of 3.
    MD5_STEP(MD5_H, a, b, c, d, x[5], 4, 0xfffa3942);
    MD5_STEP(MD5_H, d, a, b, c, x[8], 11, 0x8771f681);
    MD5_STEP(MD5_H, c, d, a, b, x[11], 16, 0x6d9d6122);
    MD5_STEP(MD5_H, b, c, d, a, x[14], 23, 0xfde5380c);
    MD5_STEP(MD5_H, a, b, c, d, x[1], 4, 0xa4beea44);
    MD5_STEP(MD5_H, d, a, b, c, x[4], 11, 0x4bdecfa9);
    MD5_STEP(MD5_H, c, d, a, b, x[7], 16, 0xf6bb4b60);
    MD5_STEP(MD5_H, b, c, d, a, x[10], 23, 0xbebfbc70);
    MD5_STEP(MD5_H, a, b, c, d, x[13], 4, 0x289b7ec6);
    MD5_STEP(MD5_H, d, a, b, c, x[0], 11, 0xeaa127fa);
    MD5_STEP(MD5_H, c, d, a, b, x[3], 16, 0xd4ef3085);
    MD5_STEP(MD5_H, b, c, d, a, x[6], 23, 0x04881d05);
    MD5_STEP(MD5_H, a, b, c, d, x[9], 4, 0xd9d4d039);
    MD5_STEP(MD5_H, d, a, b, c, x[12], 11, 0xe6db99e5);
    MD5_STEP(MD5_H, c, d, a, b, x[15], 16, 0x1fa27cf8);
    MD5_STEP(MD5_H, b, c, d, a, x[2], 23, 0xc4ac5665);

    // The fourth round starts at word 0 with strides of 7.
    MD5_STEP(MD5_I, a, b, c, d, x[0], 6, 0xf4292244);
    MD5_STEP(MD5_I, d, a, b, c, x[7], 10, 0x432aff97);
    MD5_STEP(MD5_I, c, d, a, b, x[14], 15, 0xab9423a7);
    MD5_STEP(MD5_I, b, c, d, a, x[5], 21, 0xfc93a039);
    MD5_STEP(MD5_I, a, b, c, d, x[12], 6, 0x655b59c3);
    MD5_STEP(MD5_I, d, a, b, c, x[3], 10, 0x8f0ccc92);
    MD5_STEP(MD5_I, c, d, a, b, x[10], 15, 0xffeff47d);
    MD5_STEP(MD5_I, b, c, d, a, x[1], 21, 0x85845dd1);
    MD5_STEP(MD5_I, a, b, c, d, x[8], 6, 0x6fa87e4f);
    MD5_STEP(MD5_I, d, a, b, c, x[15], 10, 0xfe2ce6e0);
    MD5_STEP(MD5_I, c, d, a, b, x[6], 15, 0xa3014314);
    MD5_STEP(MD5_I, b, c, d, a, x[13], 21, 0x4e0811a1);
    MD5_STEP(MD5_I, a, b, c, d, x[4], 6, 0xf7537e82);
    MD5_STEP(MD5_I, d, a, b, c, x[11], 10, 0xbd3af235);
    MD5_STEP(MD5_I, c, d, a, b, x[2], 15, 0x2ad7d2bb);
    MD5_STEP(MD5_I, b, c, d, a, x[9], 21, 0xeb86d391);

    // The block's result is added to the earlier state, not stored over it, which chains the
    // blocks; overflow wraps modulo 2^32 as MD5 requires.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

#undef MD5_STEP
#undef MD5_F
#undef MD5_G
#undef MD5_H
#undef MD5_I

// Feeds n bytes, transforming each block as it fills and keeping the rest in the buffer. With 60
// bytes buffered and n = 10, 4 bytes complete a block and the last 6 start the next one.
void Absorb(MD5::Internal& context, const uint8_t* data, uint64_t n)
{
    size_t used = static_cast<size_t>((context.bitCount >> 3) & 63);
    context.bitCount += n << 3;
    size_t room = 64 - used;
    uint64_t i = 0;
    if (n >= room) {
        std::memcpy(context.buffer + used, data, room);
        Transform(context.state, context.buffer);
        // Whole blocks are transformed straight from the input without passing through the buffer.
        for (i = room; i + 63 < n; i += 64)
            Transform(context.state, data + i);
        used = 0;
    }
    // Fewer than 64 bytes are left here, possibly none.
    std::memcpy(context.buffer + used, data + i, static_cast<size_t>(n - i));
}

// A character that is no digit counts as 0.
int HexValue(char c)
{
    return std::max(0, HexDigitValue(c));
}

// The padding and bit count that end a computation, then its state as the digest's bytes.
void FinishInto(MD5::Internal& context, uint8_t digest[16])
{
    uint8_t count[8];
    // The count is saved before the padding goes in, because Absorb adds the padding to bitCount
    // too. Its bytes are stored low byte first.
    for (int i = 0; i < 8; ++i)
        count[i] = static_cast<uint8_t>(context.bitCount >> (8 * i));
    size_t used = static_cast<size_t>((context.bitCount >> 3) & 63);
    // Padding stops 8 bytes short of a block's end to leave room for the count. With 3 bytes used
    // it is 53 (3 + 53 + 8 = 64); with 60 used it is 60 and fills two blocks. The longest case, 56
    // used, needs all 64 bytes of kPadding.
    size_t padding = used < 56 ? 56 - used : 120 - used;
    static const uint8_t kPadding[64] = {0x80};
    Absorb(context, kPadding, padding);
    Absorb(context, count, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            digest[i * 4 + j] = static_cast<uint8_t>(context.state[i] >> (8 * j));
}

}  // namespace

MD5::MD5()
{
    std::memset(m_digest, 0, sizeof m_digest);
}

MD5::MD5(const MD5& other)
{
    // Only the finished digest is copied; a computation in progress stays with the other object.
    std::memcpy(m_digest, other.m_digest, sizeof m_digest);
}

MD5& MD5::operator=(const MD5& other)
{
    std::memcpy(m_digest, other.m_digest, sizeof m_digest);
    return *this;
}

MD5::~MD5()
{
    FreeInternal();
}

// Finds this digest's computation or starts one, and returns null if memory runs out. The mutex
// covers the table but not the returned context, so two threads must not feed the same digest at
// once.
MD5::Internal* MD5::GetInternal()
{
    ContextTable& table = Table();
    MutexLock lock(&table.mutex, "GetInternal()");
    auto found = table.contexts.find(this);
    if (found != table.contexts.end())
        return found->second;
    Internal* context = new (std::nothrow) Internal;
    if (context == nullptr)
        return nullptr;
    try {
        table.contexts.emplace(this, context);
        // Counted only after the insertion succeeded, so a throw leaves the count matching the
        // table.
        ++g_md5ContextCount;
    } catch (...) {
        delete context;
        return nullptr;
    }
    return context;
}

void MD5::FreeInternal()
{
    if (g_md5ContextCount.load() == 0)
        return;
    ContextTable& table = Table();
    MutexLock lock(&table.mutex, "FreeInternal()");
    auto found = table.contexts.find(this);
    if (found == table.contexts.end())
        return;
    delete found->second;
    table.contexts.erase(found);
    --g_md5ContextCount;
}

bool MD5::Compute(const void* data, uint64_t n)
{
    // With the table empty, the work is done on the stack and cannot fail for lack of memory.
    if (g_md5ContextCount.load() == 0) {
        Internal context;
        if (n > 0)
            Absorb(context, static_cast<const uint8_t*>(data), n);
        FinishInto(context, m_digest);
        return true;
    }
    // If this digest already has input from Update, the new data is appended to it before the
    // computation is finished.
    bool ok = Update(data, n) && Finalize();
    FreeInternal();
    return ok;
}

bool MD5::Update(const void* data, uint64_t n)
{
    Internal* context = GetInternal();
    if (context == nullptr)
        return false;
    // Empty input skips Absorb, so data may be null when n is 0; the computation still counts as
    // started.
    if (n > 0)
        Absorb(*context, static_cast<const uint8_t*>(data), n);
    return true;
}

// Without an earlier Update this yields the digest of empty input. The computation ends here, so a
// later Update starts afresh.
bool MD5::Finalize()
{
    Internal* context = GetInternal();
    if (context == nullptr)
        return false;
    FinishInto(*context, m_digest);
    *context = Internal{};
    FreeInternal();
    return true;
}

bool MD5::FromString(const std::string& text)
{
    // Any other length fails and leaves the digest unchanged.
    if (text.size() != 32)
        return false;
    // Two characters make a byte, high half first: "7F" gives 16 * 7 + 15 = 127.
    for (int i = 0; i < 16; ++i)
        m_digest[i] = static_cast<uint8_t>(16 * HexValue(text[2 * i]) + HexValue(text[2 * i + 1]));
    return true;
}

std::string MD5::ToString() const
{
    // Every block header of a store writes one: no formatting pass per byte.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(2 * sizeof m_digest, '0');
    for (size_t i = 0; i < sizeof m_digest; ++i) {
        text[2 * i] = kDigits[m_digest[i] >> 4];
        text[2 * i + 1] = kDigits[m_digest[i] & 0x0F];
    }
    return text;
}

bool MD5::operator==(const MD5& other) const
{
    return std::memcmp(m_digest, other.m_digest, sizeof m_digest) == 0;
}

bool MD5::operator!=(const MD5& other) const
{
    return !(*this == other);
}

bool MD5::operator<(const MD5& other) const
{
    // Bytes compare as unsigned from the first on, which is also the order of the ToString texts:
    // 0A comes before 10.
    return std::memcmp(m_digest, other.m_digest, sizeof m_digest) < 0;
}

void MD5::Reset()
{
    // Input already fed through Update is discarded as well, not just the finished digest.
    FreeInternal();
    std::memset(m_digest, 0, sizeof m_digest);
}

bool MD5::Read(IFile& file)
{
    int32_t version = 0;
    // Versions up to kVersion are accepted; a higher one is refused before the text is read.
    if (!file.ReadInt(version) || version > kVersion)
        return false;
    std::string text;
    return file.ReadString(text) && FromString(text);
}

bool MD5::Write(IFile& file) const
{
    // The version goes first and the hex text second, the order in which Read expects them.
    return file.WriteInt(kVersion, "MD5::VERSION") && file.WriteString(ToString(), "MD5 hash value");
}

}  // namespace Tessarin::Tools
