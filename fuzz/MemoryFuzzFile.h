#pragma once

// The input of a fuzz target as a rewound memory file, optionally after a fixed prefix.
#include "Tools/MemoryFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

inline bool FillMemoryFile(Tessarin::Tools::MemoryFile& file, const uint8_t* data, size_t size,
                           const std::string& prefix = std::string())
{
    return file.OpenForReadWrite("fuzz") && (prefix.empty() || file.WriteRaw(prefix.data(), prefix.size())) &&
           (size == 0 || file.WriteRaw(data, size)) && file.Rewind();
}
