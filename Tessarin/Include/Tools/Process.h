#pragma once

#include "Tools/FilePath.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Tessarin::Tools {

class IFile;

// Hands a file to the desktop: mode 1 prints it ("lp"), any other mode opens it ("xdg-open"); a program file
// opened is run with the arguments. The file and each argument travel as one argument each, never through a
// shell. Unless told not to, waits for the started process. False when the file is missing or nothing started.
bool ShellOpen(const FilePath& file, int32_t mode, const std::vector<std::string>& arguments, bool doNotWait);
// The same with the started process's current directory set to the folder (none: this process's); this
// process's own current directory, shared by all its threads, is never changed.
bool ShellOpen(const FilePath& file, int32_t mode, const std::vector<std::string>& arguments, bool doNotWait,
               const Folder& workingFolder);
// What ShellOpen runs as a program: a regular file this user may execute that is an ELF binary or a script naming
// its interpreter.
bool IsProgramFile(const FilePath& file);
// The first program of that name (one without a folder part) in the folders of PATH, as a shell would find it;
// empty when PATH holds none.
std::string FindOnSearchPath(const std::string& name);

// Starts a program with its arguments, each passed intact. Mode 1 answers the process ID at once, mode 2
// replaces this process, any other mode waits and answers the exit code; -1 when the program could not start.
int32_t Spawn(const FilePath& program, const std::vector<std::string>& arguments, int32_t mode);

// Runs a program with its standard streams connected to the given streams (each may be null; output and error
// may be the same stream) and waits for it. The command line is split into the argument vector as the C
// runtime of the programs it was written for splits it (see SplitProgramCommandLine); without a program its
// first word names the program, looked up in PATH. Answers the exit code (128 plus the signal number for a program ended by a signal) or one of the
// codes -1000 to -1011.
int32_t Execute(const FilePath& program, const std::string& commandLine, IFile* input, IFile* output, IFile* error);

// The application's own command line: blanks (space, tab, carriage return, line feed) separate, double quotes
// group and are dropped, and a backslash is an ordinary character.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);
// A child's command line by the C runtime's rules: blanks separate outside quotes, double quotes group, \" is a
// literal quote, 2n backslashes before a quote give n backslashes and the quote groups, 2n+1 give n and a
// literal quote, and any other backslash is literal.
std::vector<std::string> SplitProgramCommandLine(const std::string& commandLine);

// What ShellOpen runs: the argument vector (the opener or the program first) and whether to wait; true when
// it started. Tests replace it; an empty function restores the real one. Answers the one it replaced.
using ShellOpener = std::function<bool(const std::vector<std::string>& arguments, bool wait)>;
ShellOpener SetShellOpener(ShellOpener opener);
// The same seam, also told the started process's working folder (empty for this process's).
using ShellOpenerInFolder =
    std::function<bool(const std::vector<std::string>& arguments, bool wait, const std::string& workingFolder)>;
ShellOpenerInFolder SetShellOpenerInFolder(ShellOpenerInFolder opener);

}  // namespace Tessarin::Tools
