#pragma once

#include "Tools/FileFilter.h"
#include "Tools/FilePath.h"

#include <functional>
#include <vector>

namespace Tessarin::Tools {

// The one-file open (open true) or save dialog with the given filters, in their order. On a confirmed non-empty
// choice the path receives it and the answer is true; otherwise the path keeps its value and the answer is false.
// The start path gives the dialog's folder and name; it may be the same object as path. The owner is the native
// window of the asking screen, or null.
//
// This module lies beneath the window layer, so the call goes through a hook that the window layer replaces with
// its own dialog; until then the platform's file dialogs answer.
using BrowseForFileNameHook = std::function<bool(bool open, const std::vector<FileFilter>& filters, FilePath& path,
                                                 const FilePath& start, void* owner)>;

bool BrowseForFileName(bool open, const std::vector<FileFilter>& filters, FilePath& path, const FilePath& start,
                       void* owner);

// Returns the previous hook; an empty one restores the platform's dialogs.
BrowseForFileNameHook SetBrowseForFileNameHook(BrowseForFileNameHook hook);

}  // namespace Tessarin::Tools
