#pragma once

// One private temporary folder per fuzz process, made on first use and removed with everything in it when the
// process ends, so that a run leaves nothing behind in the temporary folder.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// The folder's path, ending in '/'.
inline const std::string& FuzzTempFolder()
{
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumivane-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        static const std::string removeAtExit = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removeAtExit, ignored);
        });
        return pattern + "/";
    }();
    return folder;
}
