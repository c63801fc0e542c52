#include "Product/AutomationFile.h"

#include "Tools/StringUtilities.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace AutomationFile {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string TrimBlanks(const std::string& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// One line without its line feed and carriage returns; false at the end of the file or at a read error. A line
// longer than the limit is read to its end and handed back marked too long, without its text.
bool ReadLine(std::FILE* file, std::string& line, bool& tooLong)
{
    line.clear();
    tooLong = false;
    int c = std::fgetc(file);
    if (c == EOF)
        return false;
    for (; c != EOF && c != '\n'; c = std::fgetc(file)) {
        if (c == '\r' || tooLong)
            continue;
        if (line.size() == kMaximumLineLength) {
            tooLong = true;
            line.clear();
            line.shrink_to_fit();
            continue;
        }
        line.push_back(static_cast<char>(c));
    }
    return true;
}

void TakeLine(const std::string& line, std::vector<std::string>& entries)
{
    const size_t start = line.find_first_not_of(':');
    if (start == std::string::npos)
        return;
    const size_t colon = line.find(':', start);
    const std::string key = line.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!Tessarin::Tools::EqualsIgnoreCase(key, "Load") || colon == std::string::npos)
        return;
    std::string value = TrimBlanksAndQuotes(line.substr(colon + 1));
    if (!value.empty())
        entries.push_back(std::move(value));
}

}  // namespace

std::string TrimBlanksAndQuotes(const std::string& text)
{
    return Tessarin::Tools::Trim(TrimBlanks(text), '"');
}

void ReadEntries(const std::string& path, std::vector<std::string>& entries)
{
    // A regular file only: a pipe or a device given as the file would stop the start-up.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return;
    struct stat status {};
    std::FILE* opened = nullptr;
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode))
        opened = fdopen(descriptor, "rb");
    if (opened == nullptr) {
        close(descriptor);
        return;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(opened, &std::fclose);
    std::string line;
    bool tooLong = false;
    while (ReadLine(file.get(), line, tooLong))
        if (!tooLong)
            TakeLine(line, entries);
}

}  // namespace AutomationFile
