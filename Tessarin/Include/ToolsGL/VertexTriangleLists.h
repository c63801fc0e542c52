#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace Tessarin::Tools {

// The triangles around each vertex of a mesh, with each vertex's normal-out-of-date mark. All lists share one
// block: a vertex owns a run of slots in it, and a run that must grow beyond its room moves to the block's end
// with room to spare. A bulk build lays the runs out back to back, so a mesh of any size costs a handful of
// allocations instead of one per vertex. Lists keep their order: appends go last and a removal closes the gap.
class VertexTriangleLists {
public:
    // Every vertex's list of the triangles naming it, ascending, once per naming corner; corners that are no
    // vertex are skipped. Every vertex is marked. May throw std::bad_alloc, leaving the lists empty.
    void Build(const int32_t* corners, size_t triangleCount, size_t vertexCount);
    void Clear();
    // At least count records; the new ones are empty and marked.
    void Cover(size_t count);
    void Reserve(size_t count);

    size_t Size() const { return m_records.size(); }
    bool Empty() const { return m_records.empty(); }
    std::span<const int32_t> Of(size_t v) const
    {
        const Record& r = m_records[v];
        return {m_pool.data() + r.start, r.count};
    }
    bool Contains(size_t v, int32_t t) const;
    // Appends t to the list of v; may throw std::bad_alloc, leaving the list as it was.
    void Append(size_t v, int32_t t);
    // Removes the first t from the list of v; false when it holds none.
    bool Erase(size_t v, int32_t t);

    bool IsNormalDirty(size_t v) const { return m_normalDirty[v] != 0; }
    void SetNormalDirty(size_t v, bool dirty) { m_normalDirty[v] = dirty ? 1 : 0; }
    void MarkAllNormals(bool dirty);
    // Whether the first count vertices (at most every one) are all marked.
    bool AreNormalsDirty(size_t count) const;

    // Bytes held: the records, the marks and the block's slots in use.
    int64_t GetMemorySize() const;

private:
    struct Record {
        size_t start = 0;
        uint32_t count = 0;
        uint32_t room = 0;
    };

    std::vector<int32_t> m_pool;
    std::vector<Record> m_records;
    std::vector<uint8_t> m_normalDirty;
};

}  // namespace Tessarin::Tools
