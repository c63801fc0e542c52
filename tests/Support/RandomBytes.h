#pragma once

#include <cstddef>
#include <random>
#include <string>

namespace LumivaneTest {

// Bytes that do not compress, the same for the same seed.
inline std::string RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator());
    return bytes;
}

}  // namespace LumivaneTest
