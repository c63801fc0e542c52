#pragma once

#include "Tools/FileFilter.h"
#include "Tools/FilePath.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Tessarin::Tools {

// The bytes of the file buffer that a file dialog gets: a multiple selection of many files fits.
constexpr size_t kFileDialogBufferSize = 260000;

// The platform's open (open true) or save dialog, for one file or several. The filters keep their order: the
// first is selected when the dialog opens and gives the default extension (its first pattern without '*', so
// "*.csv" gives ".csv"); no filters offer "All Files (*.*)" and no default extension. The dialog opens in the
// initial path's folder with its name filled in (either may be empty); it never changes the working folder. The
// chosen list is cleared first and holds what was chosen; the answer is whether it holds anything. A cancel, a
// dialog error and names that do not fit the file buffer leave it empty. The owner is a native window or null.
bool ShowPlatformFileDialog(bool multiple, bool open, const std::vector<FileFilter>& filters,
                            std::vector<FilePath>& chosen, const FilePath& initial, void* owner);

// The filter list as a file dialog takes it: description and patterns of each filter, each NUL-ended, and a
// final NUL.
std::string MakeFileDialogFilter(const std::vector<FileFilter>& filters);
// The default extension the filters give; empty without filters.
std::string MakeFileDialogDefaultExtension(const std::vector<FileFilter>& filters);

// The files in a file dialog's buffer of the given size. One file: the buffer's text is its full path. Several:
// either one full path and two NULs, or a folder followed by NUL-ended names and a final NUL, which give the
// folder joined with each name in order. Nothing at or past the end of the buffer is read; a text that runs to
// the end stops there.
std::vector<FilePath> ReadFileDialogBuffer(const char* buffer, size_t size, bool multiple);

}  // namespace Tessarin::Tools
