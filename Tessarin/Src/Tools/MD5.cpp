#include "Tools/MD5.h"

#include "Tools/IFile.h"
#include "Tools/StringUtilities.h"

#include <cstring>
#include <map>
#include <mutex>
#include <new>

namespace Tessarin::Tools {

struct MD5::Internal {
    uint32_t state[4] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};
    uint64_t bitCount = 0;
    uint8_t buffer[64] = {};
};

namespace {

constexpr int32_t kVersion = 256;

// Never destroyed, so digests held by static objects can still be destroyed at exit.
struct ContextTable {
    std::mutex mutex;
    std::map<const MD5*, MD5::Internal*> contexts;
};

ContextTable& Table()
{
    static ContextTable* table = new ContextTable;
    return *table;
}

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

inline uint32_t RotateLeft(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

void Transform(uint32_t state[4], const uint8_t block[64])
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
               uint32_t(block[i * 4 + 3]) << 24;
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) & 15;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
        }
        uint32_t next = d;
        d = c;
        c = b;
        b = b + RotateLeft(a + f + kSine[i] + x[g], kShift[i]);
        a = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void Absorb(MD5::Internal& context, const uint8_t* data, uint64_t n)
{
    size_t used = static_cast<size_t>((context.bitCount >> 3) & 63);
    context.bitCount += n << 3;
    size_t room = 64 - used;
    uint64_t i = 0;
    if (n >= room) {
        std::memcpy(context.buffer + used, data, room);
        Transform(context.state, context.buffer);
        for (i = room; i + 63 < n; i += 64)
            Transform(context.state, data + i);
        used = 0;
    }
    std::memcpy(context.buffer + used, data + i, static_cast<size_t>(n - i));
}

int HexValue(char c)
{
    if (c >= '1' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

}  // namespace

MD5::MD5()
{
    std::memset(m_digest, 0, sizeof m_digest);
}

MD5::MD5(const MD5& other)
{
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

MD5::Internal* MD5::GetInternal()
{
    ContextTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.contexts.find(this);
    if (found != table.contexts.end())
        return found->second;
    Internal* context = new (std::nothrow) Internal;
    if (context == nullptr)
        return nullptr;
    try {
        table.contexts.emplace(this, context);
    } catch (...) {
        delete context;
        return nullptr;
    }
    return context;
}

void MD5::FreeInternal()
{
    ContextTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.contexts.find(this);
    if (found == table.contexts.end())
        return;
    delete found->second;
    table.contexts.erase(found);
}

bool MD5::Compute(const void* data, uint64_t n)
{
    bool ok = Update(data, n) && Finalize();
    FreeInternal();
    return ok;
}

bool MD5::Update(const void* data, uint64_t n)
{
    Internal* context = GetInternal();
    if (context == nullptr)
        return false;
    if (n > 0)
        Absorb(*context, static_cast<const uint8_t*>(data), n);
    return true;
}

bool MD5::Finalize()
{
    Internal* context = GetInternal();
    if (context == nullptr)
        return false;
    uint8_t count[8];
    for (int i = 0; i < 8; ++i)
        count[i] = static_cast<uint8_t>(context->bitCount >> (8 * i));
    size_t used = static_cast<size_t>((context->bitCount >> 3) & 63);
    size_t padding = used < 56 ? 56 - used : 120 - used;
    static const uint8_t kPadding[64] = {0x80};
    Absorb(*context, kPadding, padding);
    Absorb(*context, count, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m_digest[i * 4 + j] = static_cast<uint8_t>(context->state[i] >> (8 * j));
    *context = Internal{};
    FreeInternal();
    return true;
}

bool MD5::FromString(const std::string& text)
{
    if (text.size() != 32)
        return false;
    for (int i = 0; i < 16; ++i)
        m_digest[i] = static_cast<uint8_t>(16 * HexValue(text[2 * i]) + HexValue(text[2 * i + 1]));
    return true;
}

std::string MD5::ToString() const
{
    std::string text;
    for (uint8_t byte : m_digest)
        text += FormatToString("%02X", static_cast<unsigned>(byte));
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
    return std::memcmp(m_digest, other.m_digest, sizeof m_digest) < 0;
}

void MD5::Reset()
{
    FreeInternal();
    std::memset(m_digest, 0, sizeof m_digest);
}

bool MD5::Read(IFile& file)
{
    int32_t version = 0;
    if (!file.ReadInt(version) || version > kVersion)
        return false;
    std::string text;
    return file.ReadString(text) && FromString(text);
}

bool MD5::Write(IFile& file) const
{
    return file.WriteInt(kVersion, "MD5::VERSION") && file.WriteString(ToString(), "MD5 hash value");
}

}  // namespace Tessarin::Tools
