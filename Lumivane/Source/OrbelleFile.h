#pragma once

#include <vector>

// The project file of the product.
class OrbelleFile {
public:
    // Drops, in place and keeping the order of the rest, every primitive that is not valid (or is null), so
    // that the writers store only primitives that can be read back.
    template <typename Primitive>
    static void RemoveInvalidPrimitives(std::vector<Primitive*>& primitives)
    {
        std::erase_if(primitives, [](const Primitive* primitive) { return primitive == nullptr || !primitive->IsValid(); });
    }
};
