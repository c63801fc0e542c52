#pragma once

#include <cstdio>
#include <string>

namespace LumivaneTest {

// The file's SHA-256 as coreutils gives it, for comparison with what the loopback server saw.
inline std::string Sha256OfFile(const std::string& path)
{
    const std::string command = "sha256sum '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "no digest";
    char digest[65] = {};
    const size_t got = fread(digest, 1, 64, pipe);
    pclose(pipe);
    return std::string(digest, got);
}

}  // namespace LumivaneTest
