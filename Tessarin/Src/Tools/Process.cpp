#include "Tools/Process.h"

#include "Tools/IFile.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

extern char** environ;

namespace Tessarin::Tools {

namespace {

constexpr size_t kPieceSize = 4096;
constexpr size_t kTextLimit = 32768;

enum ExecuteCode : int32_t {
    kRewindFailed = -1000,
    kInputPipeFailed = -1001,
    kOutputOpenFailed = -1003,
    kOutputPipeFailed = -1004,
    kErrorOpenFailed = -1006,
    kErrorPipeFailed = -1007,
    kStartFailed = -1009,
    kInputCloseFailed = -1010,
    kWriteEndCloseFailed = -1011,
};

// Starts path with arguments; the child gets the three given descriptors (or this process's own where -1) as
// its standard streams and nothing else: every other descriptor is closed in it. A working folder, when given,
// becomes the child's current directory; this process's own is never changed.
int StartProcess(const std::string& path, const std::vector<std::string>& arguments, bool searchPath, int in,
                 int out, int err, pid_t& pid, const std::string& workingFolder = std::string())
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int streams[3] = {in, out, err};
    for (int target = 0; target < 3; ++target) {
        if (streams[target] >= 0)
            posix_spawn_file_actions_adddup2(&actions, streams[target], target);
    }
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    int result = searchPath ? posix_spawnp(&pid, path.c_str(), &actions, nullptr, argv.data(), environ)
                            : posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

int WaitForExit(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return 0;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 0;
}

bool RunOpener(const std::vector<std::string>& arguments, bool wait, const std::string& workingFolder)
{
    pid_t pid = 0;
    if (arguments.empty() || StartProcess(arguments[0], arguments, true, -1, -1, -1, pid, workingFolder) != 0)
        return false;
    if (wait)
        WaitForExit(pid);
    else
        std::thread([pid] { WaitForExit(pid); }).detach();
    return true;
}

std::mutex& OpenerMutex()
{
    static std::mutex mutex;
    return mutex;
}

ShellOpenerInFolder& Opener()
{
    static ShellOpenerInFolder opener;
    return opener;
}

// Pipe ends of one Execute, closed on every way out.
struct Pipe {
    int read = -1;
    int write = -1;
    ~Pipe()
    {
        CloseRead();
        CloseWrite();
    }
    bool Make() { return pipe2(&read, O_CLOEXEC) == 0; }
    bool CloseRead() { return CloseEnd(read); }
    bool CloseWrite() { return CloseEnd(write); }

private:
    static bool CloseEnd(int& fd)
    {
        if (fd < 0)
            return true;
        int result = close(fd);
        fd = -1;
        return result == 0;
    }
};

// SIGPIPE is held back on this thread while Execute writes to a child that may have stopped reading.
class SigPipeBlock {
public:
    SigPipeBlock()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous);
    }
    ~SigPipeBlock()
    {
        timespec none{0, 0};
        while (sigtimedwait(&m_pipe, nullptr, &none) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }

private:
    sigset_t m_pipe;
    sigset_t m_previous;
};

// Where the bytes of one of the child's output pipes go. A stream that refuses them is no longer written to,
// but the pipe is still drained, so the child never blocks on it.
struct Collector {
    Pipe* pipe = nullptr;
    IFile* stream = nullptr;
    bool writing = true;

    void Take(const char* bytes, size_t count)
    {
        if (writing && !stream->WriteCharArray(bytes, count, ""))
            writing = false;
    }
};

// Feeds the input and collects both outputs at once, so a child that fills one pipe while we wait on another
// cannot deadlock. Returns false when the input's write end could not be closed.
bool Exchange(IFile* input, Pipe& inputPipe, std::vector<Collector>& collectors)
{
    std::vector<char> piece;
    size_t pieceOffset = 0;
    bool inputOpen = inputPipe.write >= 0;
    bool closedWell = true;
    if (inputOpen)
        fcntl(inputPipe.write, F_SETFL, O_NONBLOCK);
    auto finishInput = [&] {
        closedWell = inputPipe.CloseWrite() && closedWell;
        inputOpen = false;
    };
    char buffer[kPieceSize];
    for (;;) {
        std::vector<pollfd> fds;
        if (inputOpen)
            fds.push_back({inputPipe.write, POLLOUT, 0});
        for (Collector& collector : collectors) {
            if (collector.pipe->read >= 0)
                fds.push_back({collector.pipe->read, POLLIN, 0});
        }
        if (fds.empty())
            return closedWell;
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return closedWell;
        }
        for (const pollfd& fd : fds) {
            if (fd.revents == 0)
                continue;
            if (inputOpen && fd.fd == inputPipe.write) {
                if (pieceOffset == piece.size()) {
                    uint64_t left = input->GetLength() - static_cast<uint64_t>(input->Tell());
                    piece.resize(static_cast<size_t>(std::min<uint64_t>(left, kPieceSize)));
                    pieceOffset = 0;
                    if (piece.empty() || !input->ReadCharArray(piece.data(), piece.size())) {
                        finishInput();
                        continue;
                    }
                }
                ssize_t written = write(inputPipe.write, piece.data() + pieceOffset, piece.size() - pieceOffset);
                if (written < 0 && errno != EAGAIN && errno != EINTR)
                    finishInput();
                else if (written > 0)
                    pieceOffset += static_cast<size_t>(written);
                continue;
            }
            for (Collector& collector : collectors) {
                if (fd.fd != collector.pipe->read)
                    continue;
                ssize_t got = read(fd.fd, buffer, sizeof(buffer));
                if (got > 0)
                    collector.Take(buffer, static_cast<size_t>(got));
                else if (got == 0 || (errno != EINTR && errno != EAGAIN))
                    collector.pipe->CloseRead();
            }
        }
    }
}

}  // namespace

namespace {

// Blanks separate words outside double quotes, which group and are dropped. With the C runtime's escapes, a run
// of backslashes before a quote is halved and an odd run makes that quote literal; other backslashes are literal.
// The runtime takes only spaces and tabs for blanks; the application's own line also takes line ends.
std::vector<std::string> SplitWords(const std::string& commandLine, bool runtimeEscapes)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (size_t i = 0; i < commandLine.size(); ++i) {
        char c = commandLine[i];
        if (c == '\\' && runtimeEscapes) {
            size_t end = std::min(commandLine.find_first_not_of('\\', i), commandLine.size());
            size_t run = end - i;
            bool beforeQuote = end < commandLine.size() && commandLine[end] == '"';
            word.append(beforeQuote ? run / 2 : run, '\\');
            if (beforeQuote && run % 2 == 1)
                word += '"';
            else if (beforeQuote)
                quoted = !quoted;
            i = beforeQuote ? end : end - 1;
            inWord = true;
        } else if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t' || (!runtimeEscapes && (c == '\r' || c == '\n'))) && !quoted) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& commandLine)
{
    return SplitWords(commandLine, false);
}

std::vector<std::string> SplitProgramCommandLine(const std::string& commandLine)
{
    return SplitWords(commandLine, true);
}

ShellOpenerInFolder SetShellOpenerInFolder(ShellOpenerInFolder opener)
{
    std::lock_guard<std::mutex> lock(OpenerMutex());
    std::swap(Opener(), opener);
    return opener;
}

ShellOpener SetShellOpener(ShellOpener opener)
{
    ShellOpenerInFolder inFolder;
    if (opener)
        inFolder = [opener](const std::vector<std::string>& arguments, bool wait, const std::string&) {
            return opener(arguments, wait);
        };
    ShellOpenerInFolder previous = SetShellOpenerInFolder(std::move(inFolder));
    if (!previous)
        return {};
    return [previous](const std::vector<std::string>& arguments, bool wait) {
        return previous(arguments, wait, std::string());
    };
}

// An execute bit alone says little: on vfat, NTFS and SMB mounts every file has one. A program is also an ELF
// binary or a script that names its interpreter.
bool IsProgramFile(const FilePath& file)
{
    const std::string path = file.GetFullPath();
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || access(path.c_str(), X_OK) != 0)
        return false;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char start[4] = {};
    ssize_t got = read(fd, start, sizeof start);
    close(fd);
    return (got >= 2 && start[0] == '#' && start[1] == '!') ||
           (got == 4 && start[0] == 0x7f && start[1] == 'E' && start[2] == 'L' && start[3] == 'F');
}

std::string FindOnSearchPath(const std::string& name)
{
    const char* variable = std::getenv("PATH");
    const std::string searchPath = variable != nullptr ? variable : "";
    size_t start = 0;
    while (start <= searchPath.size()) {
        size_t end = searchPath.find(':', start);
        if (end == std::string::npos)
            end = searchPath.size();
        const std::string folder = searchPath.substr(start, end - start);
        start = end + 1;
        if (folder.empty())
            continue;
        const FilePath candidate(Folder(folder), name);
        if (IsProgramFile(candidate))
            return candidate.GetFullPath();
    }
    return {};
}

bool ShellOpen(const FilePath& file, int32_t mode, const std::vector<std::string>& arguments, bool doNotWait)
{
    return ShellOpen(file, mode, arguments, doNotWait, Folder(std::string()));
}

bool ShellOpen(const FilePath& file, int32_t mode, const std::vector<std::string>& arguments, bool doNotWait,
               const Folder& workingFolder)
{
    std::string path = file.GetFullPath();
    if (path.empty() || !file.Exists())
        return false;
    std::vector<std::string> command;
    if (mode != 1 && IsProgramFile(file)) {
        command.push_back(path);
        command.insert(command.end(), arguments.begin(), arguments.end());
    } else {
        command = {mode == 1 ? "lp" : "xdg-open", path};
    }
    ShellOpenerInFolder opener;
    {
        std::lock_guard<std::mutex> lock(OpenerMutex());
        opener = Opener();
    }
    const std::string folder = workingFolder.GetFullPath();
    if (!opener)
        return RunOpener(command, !doNotWait, folder);
    return opener(command, !doNotWait, folder);
}

int32_t Spawn(const FilePath& program, const std::vector<std::string>& arguments, int32_t mode)
{
    std::string path = program.GetFullPath();
    std::vector<std::string> command{path};
    command.insert(command.end(), arguments.begin(), arguments.end());
    if (mode == 2) {
        std::vector<char*> argv;
        for (const std::string& argument : command)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        return -1;
    }
    pid_t pid = 0;
    if (StartProcess(path, command, false, -1, -1, -1, pid) != 0)
        return -1;
    if (mode == 1)
        return static_cast<int32_t>(pid);
    return WaitForExit(pid);
}

int32_t Execute(const FilePath& program, const std::string& commandLine, IFile* input, IFile* output, IFile* error)
{
    Pipe inputPipe;
    Pipe outputPipe;
    Pipe errorPipe;
    if (input != nullptr && (input->GetMode() & IFile::kRead) != 0) {
        if (!input->Rewind())
            return kRewindFailed;
        if (!inputPipe.Make())
            return kInputPipeFailed;
    } else {
        input = nullptr;
    }
    if (output != nullptr) {
        if (!output->Open(FilePath("Tools::Execute 1"), IFile::kReadWrite))
            return kOutputOpenFailed;
        if (!outputPipe.Make())
            return kOutputPipeFailed;
    }
    bool sharedStream = error != nullptr && error == output;
    if (error != nullptr && !sharedStream) {
        if (!error->Open(FilePath("Tools::Execute 2"), IFile::kReadWrite))
            return kErrorOpenFailed;
        if (!errorPipe.Make())
            return kErrorPipeFailed;
    }
    std::string path = program.GetFullPath();
    if (path.size() >= kTextLimit || commandLine.size() >= kTextLimit)
        return kStartFailed;
    std::vector<std::string> arguments = SplitProgramCommandLine(commandLine);
    bool searchPath = path.empty();
    if (searchPath) {
        if (arguments.empty())
            return kStartFailed;
        path = arguments[0];
    } else if (arguments.empty()) {
        arguments.push_back(path);
    }
    int errorWriteEnd = sharedStream ? outputPipe.write : errorPipe.write;
    // A stream that is not given is the null device for the child, as a handle left null is: the child neither
    // reads our own input nor writes into our own output.
    Pipe nullDevice;
    nullDevice.read = open("/dev/null", O_RDWR | O_CLOEXEC);
    auto orNull = [&](int end) { return end >= 0 ? end : nullDevice.read; };
    SigPipeBlock sigPipe;
    pid_t pid = 0;
    if (StartProcess(path, arguments, searchPath, orNull(inputPipe.read), orNull(outputPipe.write),
                     orNull(errorWriteEnd), pid) != 0)
        return kStartFailed;
    nullDevice.CloseRead();
    bool childEndsClosed = inputPipe.CloseRead();
    childEndsClosed = outputPipe.CloseWrite() && childEndsClosed;
    childEndsClosed = errorPipe.CloseWrite() && childEndsClosed;
    std::vector<Collector> collectors;
    if (output != nullptr)
        collectors.push_back({&outputPipe, output});
    if (error != nullptr && !sharedStream)
        collectors.push_back({&errorPipe, error});
    bool inputClosed = Exchange(input, inputPipe, collectors);
    int exitCode = WaitForExit(pid);
    if (!inputClosed)
        return kInputCloseFailed;
    if (!childEndsClosed)
        return kWriteEndCloseFailed;
    return exitCode;
}

}  // namespace Tessarin::Tools
