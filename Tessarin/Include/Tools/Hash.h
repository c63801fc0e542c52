#pragma once

#include <cstdint>
#include <vector>

namespace Tessarin::Tools {

// A table of int lists in buckets, the base through which meshes and polygons merge equal vertex positions. The
// table is made by the first Insert and doubles at three quarters load; the deriving class puts its items back
// through Rehash. Once an allocation has failed the table never grows again, so a short machine keeps merging
// in the table it has.
class Hash {
public:
    explicit Hash(int32_t bucketCount);
    Hash(const Hash&) = default;
    Hash& operator=(const Hash&) = default;
    virtual ~Hash() = default;

    // The deriving class inserts all its items again, keyed for the new bucket count.
    virtual void Rehash(int32_t bucketCount) = 0;
    // The table's size, or the count the first Insert will make.
    virtual int32_t GetNumberOfBuckets() const;
    virtual int32_t GetNumberOfEntries() const { return m_entries; }
    // The release slot: a deriving class may free more than the table here.
    virtual void Clear() { ClearHash(); }

    // The bucket must lie below GetNumberOfBuckets(); an item that cannot be stored for lack of memory is dropped.
    void Insert(int32_t bucket, int32_t item);
    // A copy of the bucket, empty for a bucket outside the table; true when it holds anything.
    bool GetBucket(int32_t bucket, std::vector<int32_t>& out) const;
    // The bucket itself, without a copy; null for a bucket outside the table. Valid until the next Insert.
    const std::vector<int32_t>* FindBucket(int32_t bucket) const;
    // Drops the whole table; the next Insert makes a new one with the wanted count.
    void ClearHash();
    // The count the next table is made with, at least 7; a table that exists keeps its size.
    void SetWantedBuckets(int32_t count);

    // The bucket of a position among `buckets` (> 0) buckets. Equal positions always meet; close ones may not.
    static uint32_t HashPosition(float x, float y, float z, uint32_t buckets);

private:
    void Grow();
    // Makes an empty table of at least 7 buckets, shrinking the count by thirds while memory is short.
    bool AllocateTable(int32_t& count);

    int32_t m_wanted;
    int32_t m_entries = 0;
    bool m_growthStopped = false;
    std::vector<std::vector<int32_t>> m_buckets;
};

}  // namespace Tessarin::Tools
