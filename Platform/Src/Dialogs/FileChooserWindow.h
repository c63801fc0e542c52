#pragma once

#include "Platform/User.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Platform::Detail {

struct FileFilterEntry {
    std::string description;
    std::string patterns;  // ';'-separated, matched without regard to case
};

struct FileChooserRequest {
    HWND owner = nullptr;
    std::string title;
    std::string folder;  // where it opens; empty: the working folder
    std::string name;    // the name field's first text
    std::vector<FileFilterEntry> filters;
    size_t filter = 0;
    bool multiple = false;
    bool foldersOnly = false;  // a folder browser: no name field and no filters; OK takes a folder
    // Checks a choice before the window closes; a non-empty answer is shown and the window stays.
    std::function<std::string(const std::vector<std::string>&)> check;
};

// The file chooser on a display: folder path, list of entries (folders first), name field, filter choice, OK and
// Cancel, in a loop of its own. Answers the chosen full paths, nothing on Cancel. The working folder stays.
std::optional<std::vector<std::string>> RunFileChooser(const FileChooserRequest& request);

}  // namespace Platform::Detail
