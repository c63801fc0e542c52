#pragma once

// Streams in memory for the tests of stored forms, and the little-endian bytes of the values they hold.
#include "Tools/MemoryFile.h"

#include <cstdint>
#include <memory>
#include <string>

namespace LumivaneTest {

// A stream in memory holding the bytes, at its start.
inline std::unique_ptr<Tessarin::Tools::MemoryFile> Stream(const std::string& bytes = "")
{
    auto file = std::make_unique<Tessarin::Tools::MemoryFile>();
    file->OpenForReadWrite("rw");
    if (!bytes.empty())
        file->WriteRaw(bytes.data(), bytes.size());
    file->Rewind();
    return file;
}

inline std::string Contents(Tessarin::Tools::MemoryFile& file)
{
    return std::string(reinterpret_cast<const char*>(file.GetData()), size_t(file.GetLength()));
}

inline std::string Int(int32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = char(uint32_t(value) >> (8 * i));
    return bytes;
}

inline std::string UInt64(uint64_t value)
{
    std::string bytes(8, '\0');
    for (int i = 0; i < 8; ++i)
        bytes[size_t(i)] = char(value >> (8 * i));
    return bytes;
}

}  // namespace LumivaneTest
