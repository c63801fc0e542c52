#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarin::Tools {

// What GetNodeRecord answers; nothing in the library gives it a meaning yet.
struct TreeNodeRecord {
    int32_t values[4] = {0, 0, 0, 0};
    std::string text;
};

// An ordered tree of values addressed by integer node identifiers. The root is always 0; -1 as a parent means
// "no parent" and -1 as a new node's identifier lets the tree choose one.
template <typename T>
class ITree {
public:
    virtual ~ITree() = default;

    virtual ITree& operator=(const ITree& other)
    {
        if (this == &other)
            return *this;
        Clear();
        T rootValue;
        if (other.Get(GetRootID(), rootValue))
            Set(GetRootID(), rootValue);
        CopySubtree(GetRootID(), other, other.GetRootID());
        return *this;
    }

    virtual int32_t GetRootID() const { return 0; }
    virtual std::vector<int32_t> GetChildren(int32_t id) const = 0;
    virtual int32_t GetParent(int32_t id) const = 0;
    virtual int32_t Insert(int32_t parent, const T& value, int32_t position, int32_t id) = 0;
    virtual bool Get(int32_t id, T& value) const = 0;
    virtual bool Set(int32_t id, const T& value) = 0;
    virtual bool Remove(int32_t id) = 0;
    virtual bool RemoveChildren(int32_t id) = 0;
    virtual TreeNodeRecord GetNodeRecord(int32_t id, int32_t detail) const = 0;
    virtual int32_t GetCount() const = 0;
    virtual void Clear() = 0;

    // Copies the descendants of the source node under the destination node, keeping their identifiers. A child
    // whose value cannot be read is skipped together with everything below it.
    virtual void CopySubtree(int32_t destinationParent, const ITree& source, int32_t sourceNode)
    {
        if (sourceNode < 0)
            return;
        for (int32_t child : source.GetChildren(sourceNode)) {
            T value;
            if (!source.Get(child, value))
                continue;
            int32_t copied = Insert(destinationParent, value, -1, child);
            CopySubtree(copied, source, child);
        }
    }

protected:
    ITree() = default;
    ITree(const ITree&) = default;
};

}  // namespace Tessarin::Tools
