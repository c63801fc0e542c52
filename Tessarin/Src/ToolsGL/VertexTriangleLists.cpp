#include "ToolsGL/VertexTriangleLists.h"

#include "Tools/HugePages.h"
#include "Tools/ParallelParts.h"

#include <algorithm>
#include <atomic>

namespace Tessarin::Tools {

void VertexTriangleLists::Build(const int32_t* corners, size_t triangleCount, size_t vertexCount)
{
    Clear();
    try {
        ReserveOnHugePages(m_records, vertexCount);
        ReserveOnHugePages(m_normalDirty, vertexCount);
        m_records.resize(vertexCount);
        m_normalDirty.assign(vertexCount, 1);
        const size_t cornerCount = 3 * triangleCount;
        // A large mesh is counted and filled by a few threads, each a run of corners, whose entries land in
        // any order; each list is then sorted, which gives the order of one pass over the corners.
        const size_t parts = PartsOf(cornerCount);
        auto corner = [&](size_t k, auto use) {
            const int32_t v = corners[k];
            if (v >= 0 && size_t(v) < vertexCount)
                use(m_records[size_t(v)]);
        };
        ForEachPart(parts, kPartThreads, [&](size_t part) {
            for (size_t k = PartBegin(cornerCount, part); k < PartBegin(cornerCount, part + 1); ++k)
                corner(k, [](Record& r) { std::atomic_ref<uint32_t>(r.count).fetch_add(1, std::memory_order_relaxed); });
        });
        size_t start = 0;
        for (Record& r : m_records) {
            r.start = start;
            r.room = r.count;
            start += r.count;
            r.count = 0;
        }
        ReserveOnHugePages(m_pool, start);
        m_pool.resize(start);
        ForEachPart(parts, kPartThreads, [&](size_t part) {
            for (size_t k = PartBegin(cornerCount, part); k < PartBegin(cornerCount, part + 1); ++k)
                corner(k, [&](Record& r) {
                    const uint32_t slot = std::atomic_ref<uint32_t>(r.count).fetch_add(1, std::memory_order_relaxed);
                    m_pool[r.start + slot] = static_cast<int32_t>(k / 3);
                });
        });
        if (parts > 1)
            ForEachPart(PartsOf(vertexCount), kPartThreads, [&](size_t part) {
                for (size_t v = PartBegin(vertexCount, part); v < PartBegin(vertexCount, part + 1); ++v) {
                    const Record& r = m_records[v];
                    std::sort(m_pool.begin() + std::ptrdiff_t(r.start), m_pool.begin() + std::ptrdiff_t(r.start + r.count));
                }
            });
    } catch (...) {
        Clear();
        throw;
    }
}

void VertexTriangleLists::Clear()
{
    m_pool = {};
    m_records = {};
    m_normalDirty = {};
}

void VertexTriangleLists::Cover(size_t count)
{
    if (count <= m_records.size())
        return;
    Record empty;
    empty.start = m_pool.size();
    m_records.resize(count, empty);
    m_normalDirty.resize(count, 1);
}

void VertexTriangleLists::Reserve(size_t count)
{
    m_records.reserve(count);
    m_normalDirty.reserve(count);
}

bool VertexTriangleLists::Contains(size_t v, int32_t t) const
{
    const std::span<const int32_t> list = Of(v);
    return std::find(list.begin(), list.end(), t) != list.end();
}

void VertexTriangleLists::Append(size_t v, int32_t t)
{
    Record& r = m_records[v];
    if (r.count < r.room) {
        m_pool[r.start + r.count++] = t;
        return;
    }
    if (r.start + r.room == m_pool.size()) {
        // The run ends the block: it grows where it stands.
        m_pool.push_back(t);
        ++r.room;
        ++r.count;
        return;
    }
    const uint32_t room = std::max<uint32_t>(4, 2 * r.count);
    const size_t start = m_pool.size();
    m_pool.resize(start + room);
    std::copy_n(m_pool.begin() + std::ptrdiff_t(r.start), r.count, m_pool.begin() + std::ptrdiff_t(start));
    r.start = start;
    r.room = room;
    m_pool[r.start + r.count++] = t;
}

bool VertexTriangleLists::Erase(size_t v, int32_t t)
{
    Record& r = m_records[v];
    const auto first = m_pool.begin() + std::ptrdiff_t(r.start);
    const auto last = first + r.count;
    const auto found = std::find(first, last, t);
    if (found == last)
        return false;
    std::copy(found + 1, last, found);
    --r.count;
    return true;
}

bool VertexTriangleLists::AreNormalsDirty(size_t count) const
{
    const auto end = m_normalDirty.begin() + std::ptrdiff_t(std::min(count, m_normalDirty.size()));
    return std::find(m_normalDirty.begin(), end, uint8_t(0)) == end;
}

void VertexTriangleLists::MarkAllNormals(bool dirty)
{
    std::fill(m_normalDirty.begin(), m_normalDirty.end(), dirty ? 1 : 0);
}

int64_t VertexTriangleLists::GetMemorySize() const
{
    return int64_t(m_records.size()) * int64_t(sizeof(Record) + 1) + 4 * int64_t(m_pool.size());
}

}  // namespace Tessarin::Tools
