#pragma once

// A custom mutator that now and then starts over from a seed of stored bytes: one call in eight copies the seed
// in, half of those mutate it once more; every other call is libFuzzer's own mutation.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

inline size_t MutateFromSeed(uint8_t* data, size_t size, size_t maxSize, unsigned int seed, const std::string& stored)
{
    if (seed % 8 != 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    const size_t n = std::min(stored.size(), maxSize);
    std::memcpy(data, stored.data(), n);
    return (seed / 8) % 2 == 0 ? n : LLVMFuzzerMutate(data, n, maxSize);
}
