/*
 * Holds the levels of a mipmap, each with a byte buffer that this class frees. ClearLevels may set
 * the old buffers aside for a refill of the same size; TakeLevelBuffer looks among those before
 * NewLevelBuffer allocates, and AppendLevel takes the buffer over. Large buffers are carved from
 * pooled blocks where that pays, with a plain allocation as the fallback. Buffers nobody took stay
 * set aside until FreeSetAside or FreeMemory. A level's buffer may be null, so code that walks the
 * levels has to check it.
 */
#include "Tools/MipMap.h"

#include "Tools/BlockPool.h"
#include "Tools/HugePages.h"
#include "Tools/MachineInfo.h"
#include "Tools/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace Tessarin::Tools {

namespace {

// A copy of a level's rows, or null when any part of it cannot be had: a half-copied buffer would claim rows
// it does not hold.
Array2DLarge<unsigned char>* CopyBuffer(const Array2DLarge<unsigned char>& source)
{
    auto* copy = new (std::nothrow) Array2DLarge<unsigned char>;
    if (!copy)
        return nullptr;
    if (!copy->Allocate(source.GetWidth(), source.GetHeight())) {
        delete copy;
        return nullptr;
    }
    for (int32_t y = 0; y < source.GetHeight(); ++y)
        std::memcpy(copy->GetRow(y).GetData(), source.GetRow(y).GetData(), size_t(source.GetWidth()));
    return copy;
}

// A large level whose rows are carved from blocks of the pool (see BlockPool): huge pages, so that the first fill
// of a fresh level faults once per 2 MiB rather than once per 4 KiB, and blocks that an earlier level or
// extraction gave back cost no faults at all. A row resized later gets memory of its own.
class MipMapCarvedBuffer final : public Array2DLarge<unsigned char> {
public:
    using Blocks = HugePageCarvedBlocks<unsigned char>;

    ~MipMapCarvedBuffer() override { MipMapCarvedBuffer::FreeMemory(); }

    void FreeMemory() override
    {
        // The rows point into the blocks, so the base class lets go of them before the blocks are
        // released.
        Array2DLarge<unsigned char>::FreeMemory();
        m_blocks.clear();
    }

    // False, the buffer empty, when a block or the row table cannot be had.
    bool Carve(int32_t rowBytes, int32_t rows)
    {
        if (!AllocateRowViews(rowBytes, rows))
            return false;
        // rowBytes must lie between 1 and kBlockBytes: zero cannot divide, and a longer row would
        // make perBlock 0 and the loop endless. NewLevelBuffer asks IsWorthCarving before coming
        // here.
        const int32_t perBlock = int32_t(Blocks::kBlockBytes / rowBytes);
        try {
            // Rounded up: 5 rows at 2 per block take 3 blocks, holding 2, 2 and 1 rows.
            m_blocks.reserve(size_t((rows + perBlock - 1) / perBlock));
            for (int32_t first = 0; first < rows; first += perBlock) {
                const int32_t count = std::min(perBlock, rows - first);
                m_blocks.emplace_back(size_t(rowBytes) * size_t(count));
                unsigned char* block = m_blocks.back().Get();
                for (int32_t k = 0; k < count; ++k)
                    GetRow(first + k).Attach(block + int64_t(rowBytes) * k, rowBytes);
            }
        } catch (const std::bad_alloc&) {
            FreeMemory();
            return false;
        }
        return true;
    }

private:
    std::vector<PooledBlock<unsigned char>> m_blocks;
};

}  // namespace

MipMap::MipMap(const MipMap& other)
{
    *this = other;
}

MipMap& MipMap::operator=(const MipMap& other)
{
    if (&other == this)
        return *this;
    // Freed before the copy, so running out of memory for the level list leaves this mipmap empty.
    FreeMemory();
    try {
        m_levels = other.m_levels;
    } catch (const std::bad_alloc&) {
        return *this;
    }
    // Until this loop has replaced them, the pointers belong to the other mipmap and must not be
    // freed here. A level whose copy fails stays in the list with a null buffer.
    for (SubRegion& level : m_levels)
        if (level.buffer)
            level.buffer = CopyBuffer(*level.buffer);
    return *this;
}

MipMap::~MipMap()
{
    FreeMemory();
}

void MipMap::FreeMemory()
{
    for (SubRegion& level : m_levels)
        SafeDelete(level.buffer);
    m_levels.clear();
    FreeSetAside();
}

// Buffers are kept only when the new level zero has the size of the old one, since the levels
// below it can then be expected to fit again. The level list is emptied either way.
void MipMap::ClearLevels(const Point3D<int>& levelZero)
{
    if (!m_keepBuffersForRefill || m_levels.empty() || !(m_levels.front().size == levelZero)) {
        FreeMemory();
        return;
    }
    for (SubRegion& level : m_levels) {
        if (level.buffer == nullptr)
            continue;
        try {
            m_setAside.push_back(level.buffer);
        } catch (const std::bad_alloc&) {
            // A buffer that cannot be noted down is freed, or nothing would own it once its level
            // is gone.
            delete level.buffer;
        }
        level.buffer = nullptr;
    }
    m_levels.clear();
}

Type::Result MipMap::TakeLevelBuffer(const char* className, const char* function, int64_t rowBytes, int32_t rows,
                                     Array2DLarge<unsigned char>*& buffer)
{
    for (auto it = m_setAside.begin(); it != m_setAside.end(); ++it) {
        Array2DLarge<unsigned char>* candidate = *it;
        if (int64_t(candidate->GetWidth()) != rowBytes || candidate->GetHeight() != rows)
            continue;
        // Matching width and height are not enough: each row has memory of its own and may have
        // been resized or released since, so every one is checked. A buffer taken from here still
        // holds its former level's bytes.
        bool whole = true;
        for (int32_t y = 0; y < rows && whole; ++y) {
            const Array1D<unsigned char>& row = candidate->GetRow(y);
            whole = row.GetData() != nullptr && int64_t(row.GetSize()) == rowBytes;
        }
        if (!whole)
            continue;
        m_setAside.erase(it);
        buffer = candidate;
        return Type::True();
    }
    return NewLevelBuffer(className, function, rowBytes, rows, buffer);
}

void MipMap::FreeSetAside()
{
    for (Array2DLarge<unsigned char>*& buffer : m_setAside)
        SafeDelete(buffer);
    m_setAside.clear();
}

int64_t MipMap::GetMemorySize(int lastLevel) const
{
    // With 5 levels, -1 and 9 both count up to level 4, while -3 counts level 0 alone. The loop's
    // second test covers an empty mipmap.
    int last = lastLevel;
    if (lastLevel == -1 || lastLevel >= GetNumberOfLevels())
        last = GetNumberOfLevels() - 1;
    else if (lastLevel < 0)
        last = 0;
    int64_t bytes = 0;
    for (int level = 0; level <= last && level < GetNumberOfLevels(); ++level)
        if (const Array2DLarge<unsigned char>* buffer = m_levels[size_t(level)].buffer)
            bytes += buffer->GetSizeInBytes();
    return bytes;
}

bool MipMap::IsComplete() const
{
    if (m_levels.empty())
        return false;
    const Point3D<int>& size = m_levels.front().size;
    const float longest = float(Max(size.x, size.y, size.z));
    // One level per halving of the longest side, plus level zero: 256 x 64 x 1 expects 8 + 1 = 9.
    // The logarithms are inexact, hence the comparison with a tolerance.
    const float expected = std::log(longest) / std::log(2.0f) + 1.0f;
    return Math::IsEqual(float(m_levels.size()), expected, Math::ToleranceScale<float>());
}

void MipMap::RemoveLevel(int level)
{
    if (level < 0 || level >= GetNumberOfLevels())
        return;
    SafeDelete(m_levels[size_t(level)].buffer);
    // The levels after it move down by one, so indices held by a caller no longer match.
    m_levels.erase(m_levels.begin() + level);
}

Type::Result MipMap::Refuse(const char* className, const char* function, const char* text)
{
    return Type::Warning().Set(className, function, text, -2);
}

Type::Result MipMap::NewLevelBuffer(const char* className, const char* function, int64_t rowBytes, int32_t rows,
                                    Array2DLarge<unsigned char>*& buffer)
{
    if (MipMapCarvedBuffer::Blocks::IsWorthCarving(rowBytes, rows)) {
        // Where the blocks cannot be had, the rows are tried one by one below.
        auto* carved = new (std::nothrow) MipMapCarvedBuffer;
        if (carved && carved->Carve(int32_t(rowBytes), rows)) {
            buffer = carved;
            return Type::True();
        }
        delete carved;
    }
    buffer = new (std::nothrow) Array2DLarge<unsigned char>;
    if (!buffer)
        return Refuse(className, function, "Could not allocate mipmap buffer object");
    // The size is tested before the cast, which would cut a longer row down to a wrong width.
    if (rowBytes > kLargestRowBytes || !buffer->Allocate(int32_t(rowBytes), rows)) {
        SafeDelete(buffer);
        return Refuse(className, function, "Could not allocate mipmap buffer");
    }
    return Type::True();
}

// Takes over the buffer even when it fails: it is deleted then, so the caller must not free it
// again.
Type::Result MipMap::AppendLevel(const char* className, const char* function, const Point3D<int>& size,
                                 const Point3D<int>& dataSize, Array2DLarge<unsigned char>* buffer)
{
    try {
        m_levels.push_back(SubRegion{size, dataSize, buffer});
    } catch (const std::bad_alloc&) {
        delete buffer;
        return Refuse(className, function, "Could not allocate mipmap buffer");
    }
    return Type::True();
}

// The result is at least 2: sides of 0, 1 or less give 2, 5 gives 8, and 256 stays 256.
int MipMap::PaddedSide(int side)
{
    return int(NextPowerOfTwo(uint32_t(Max(side, 0))));
}

}  // namespace Tessarin::Tools
