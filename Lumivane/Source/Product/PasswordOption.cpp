/*
 * Turns the password option into a password, taken from an environment variable, from the first
 * line of a file, or from the option itself when neither prefix fits. Resolve reports a failure
 * through found and problem instead of throwing. The password stays in the returned Value, so
 * wiping it falls to the caller.
 */
#include "Product/PasswordOption.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace PasswordOption {

namespace {

constexpr const char* kEnvironmentPrefix = "env:";
constexpr const char* kFilePrefix = "file:";
// A password line longer than this is no password.
constexpr size_t kMaximumLength = 4096;

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Reads the first line of the file, refusing any file that is not a regular file of this user's with mode 0600.
void ReadPasswordFile(const std::string& path, Value& value)
{
    // O_NOFOLLOW refuses a symbolic link as the last part of the path, and O_NONBLOCK keeps the
    // open from waiting on a pipe that has no writer.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        value.problem = "The password file cannot be opened: " + path;
        return;
    }
    struct stat status {};
    // Asks the open descriptor, not the path, so the file judged is the file read even if the path
    // comes to name another one meanwhile.
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid() ||
        (status.st_mode & 07777) != 0600) {
        close(descriptor);
        value.problem = "The password file must be a file of your own with mode 0600: " + path;
        return;
    }
    std::string line;
    char c = 0;
    // The line may grow to 4097 characters, one past the limit, which tells a line that is too
    // long from one of exactly 4096.
    while (line.size() <= kMaximumLength && read(descriptor, &c, 1) == 1 && c != '\n')
        if (c != '\r')
            line.push_back(c);
    close(descriptor);
    if (line.size() > kMaximumLength) {
        Wipe(line);
        value.problem = "The password file's first line is too long: " + path;
        return;
    }
    value.password = std::move(line);
    value.found = true;
}

}  // namespace

Value Resolve(const std::string& option)
{
    Value value;
    if (StartsWith(option, kEnvironmentPrefix)) {
        value.source = Source::Environment;
        const std::string name = option.substr(std::strlen(kEnvironmentPrefix));
        if (const char* text = std::getenv(name.c_str())) {
            value.password = text;
            value.found = true;
        } else {
            value.problem = "The password variable is not set: " + name;
        }
        return value;
    }
    if (StartsWith(option, kFilePrefix)) {
        value.source = Source::File;
        ReadPasswordFile(option.substr(std::strlen(kFilePrefix)), value);
        return value;
    }
    value.password = option;
    value.found = true;
    return value;
}

void Wipe(std::string& text)
{
    // Unlike a plain memset before the clear, explicit_bzero is not removed by the optimiser.
    if (!text.empty())
        explicit_bzero(text.data(), text.size());
    text.clear();
}

void Wipe(char* text)
{
    if (text != nullptr)
        explicit_bzero(text, std::strlen(text));
}

}  // namespace PasswordOption
