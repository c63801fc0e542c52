#include "App/IApp.h"

#include "Tools/Process.h"

#include <fcntl.h>
#include <unistd.h>

namespace Tessarin::App {

// The application's command line splits as Tools splits it.
std::vector<std::string> SplitCommandLine(const std::string& text)
{
    return Tools::SplitCommandLine(text);
}

std::vector<std::string> MakeArgumentList(int count, const char* const* arguments)
{
    std::vector<std::string> list;
    for (int i = 0; arguments != nullptr && i < count; ++i)
        list.emplace_back(arguments[i] != nullptr ? arguments[i] : "");
    return list;
}

// The shell has split the arguments already: /proc/self/cmdline holds them one after the other, each ended by
// a NUL, and they are taken as they stand.
std::vector<std::string> GetCommandLineArguments()
{
    std::vector<std::string> arguments;
    int descriptor = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return arguments;
    std::string content;
    char buffer[4096];
    for (ssize_t n; (n = read(descriptor, buffer, sizeof(buffer))) > 0;)
        content.append(buffer, static_cast<size_t>(n));
    close(descriptor);
    std::vector<const char*> pointers;
    for (size_t start = 0; start < content.size();) {
        size_t end = content.find('\0', start);
        if (end == std::string::npos)
            end = content.size();
        pointers.push_back(content.c_str() + start);
        start = end + 1;
    }
    return MakeArgumentList(static_cast<int>(pointers.size()), pointers.data());
}

}  // namespace Tessarin::App
