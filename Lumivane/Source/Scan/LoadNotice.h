#pragma once

#include "Tools/FilePath.h"

#include <cstdint>
#include <functional>
#include <string>

// What the user is told while a specimen opens or fails to: a box over the main window, or in a QA run that opens
// its specimen by itself, which has nobody to press OK, one "[MSG]" line of the run's report for each line of the
// text.
void ShowLoadNotice(const std::string& text);

// A box of a load or an extraction waits for the user, and on a worker for the main thread too, which may need the
// source meanwhile (a close asks whether the scans are saved). While the work holds the source's locks on a thread,
// it sets there a scope that runs each of its boxes with those locks given back; an empty scope clears it.
using LoadBoxScope = std::function<int(const std::function<int()>& show)>;
void SetLoadBoxScope(LoadBoxScope scope);
// Shows a box of the work through the calling thread's scope, if it has one; answers what the box answered.
int ShowLoadBox(const std::function<int()>& show);

// How many notices have been shown in this run, so that a failed load can tell whether its reason was given.
uint64_t GetLoadNoticeCount();

// The kinds of file the program opens, as the specimen browser lists them.
extern const char* const kSupportedFileTypesText;

// The notice for a file that no loader reads: its full path, then the kinds of file that open.
std::string UnopenableFileText(const Tessarin::Tools::FilePath& file);
