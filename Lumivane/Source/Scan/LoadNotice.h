#pragma once

#include "Tools/FilePath.h"

#include <cstdint>
#include <string>
#include <vector>

// What the user is told while a specimen opens or fails to: a box over the main window, or in a QA run that opens
// its specimen by itself, which has nobody to press OK, one "[MSG]" line of the run's report for each line of the
// text. A box asked for inside a load waits with the load's locks given back (Tools::SetBoxWaitScope).
void ShowLoadNotice(const std::string& text);

// How many notices have been shown in this run, so that a failed load can tell whether its reason was given.
uint64_t GetLoadNoticeCount();

// The kinds of file the program opens, as the specimen browser lists them.
extern const char* const kSupportedFileTypesText;

// The notice for a file that no loader reads: its full path, then the kinds of file that open.
std::string UnopenableFileText(const Tessarin::Tools::FilePath& file);

// The notice for a project file that did not read: its full path and the reader's reason.
std::string UnreadableProjectText(const Tessarin::Tools::FilePath& file, const std::string& reason);

// Whether a specimen's files have all gone since the specimen folder was read (moved or deleted meanwhile): false
// for an empty list.
bool AreAllFilesGone(const std::vector<Tessarin::Tools::FilePath>& files);

// The notice for a specimen whose files have all gone: the first of them by its full path, and that the specimen
// folder is read again.
std::string FilesGoneText(const std::vector<Tessarin::Tools::FilePath>& files);

// The landmarks and primitives of a project left out because a value of theirs is not a finite number, by name
// ("landmark 2 \"tip\"", "length 4"); empty when there are none.
std::string NonFiniteProjectText(const Tessarin::Tools::FilePath& file, const std::vector<std::string>& leftOut);
