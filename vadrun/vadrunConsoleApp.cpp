#include "vadrunConsoleApp.h"

#include "Tools/FilePath.h"
#include "Tools/Folder.h"
#include "Tools/Process.h"
#include "Tools/StringUtilities.h"
#include "UI/CommonDialogs.h"

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

using Tessarin::Tools::FilePath;
using Tessarin::Tools::Folder;

constexpr const char* kCouldNotRun = "Could not run: %s";
constexpr int kNoProgram = 1;
constexpr int kNotStarted = 2;

bool IsFolderPath(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Runs a program with the arguments, each one argument of its own, and waits; anything else that exists goes to
// the desktop's opener as one argument, and the launcher returns when the opener does. Answers the exit status,
// or -1 when nothing started.
int StartAndWait(const FilePath& program, const std::vector<std::string>& arguments)
{
    const std::string path = program.GetFullPath();
    if (path.empty() || IsFolderPath(path))
        return -1;
    if (program.GetFolder().IsEmpty()) {
        const std::string found = Tessarin::Tools::FindOnSearchPath(path);
        if (!found.empty())
            return Tessarin::Tools::Spawn(FilePath(found), arguments, 0);
    }
    if (Tessarin::Tools::IsProgramFile(program))
        return Tessarin::Tools::Spawn(program, arguments, 0);
    return Tessarin::Tools::ShellOpen(program, 0, arguments, false) ? 0 : -1;
}

// A relative path with a folder part names a program from the folder the launcher was started in; it is made
// whole before the launcher changes into the program's folder, where it would name another file.
FilePath AgainstFolder(const FilePath& program, const Folder& start)
{
    const std::string path = program.GetFullPath();
    if (path.empty() || path.front() == '/' || program.GetFolder().IsEmpty())
        return program;
    return FilePath(start.GetFullPath() + path);
}

}  // namespace

vadrunConsoleApp::vadrunConsoleApp() = default;

vadrunConsoleApp::~vadrunConsoleApp() = default;

int vadrunConsoleApp::OnRun()
{
    return Main();
}

int vadrunConsoleApp::Main()
{
    std::vector<std::string> arguments = GetArguments();
    if (arguments.size() < 2)
        return kNoProgram;
    const FilePath given(arguments[1]);
    // A name too long to be a path leaves the path empty; the message still names what was asked for.
    const std::string programText =
        given.IsEmpty() ? Tessarin::Tools::NormalizePath(arguments[1], false) : given.GetFullPath();
    arguments.erase(arguments.begin(), arguments.begin() + 2);

    const Folder saved;
    const FilePath program = AgainstFolder(given, saved);
    const Folder& programFolder = program.GetFolder();
    if (programFolder.Exists())
        programFolder.MakeCurrent();
    const int status = StartAndWait(program, arguments);
    if (saved.Exists())
        saved.MakeCurrent();
    if (status >= 0)
        return status;
    Tessarin::UI::ShowMessageBox(Tessarin::Tools::FormatToString(kCouldNotRun, programText.c_str()), nullptr,
                                 Tessarin::UI::kButtonOk);
    return kNotStarted;
}
