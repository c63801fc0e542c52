#include "Type/Result.h"

#include "Tools/FilePath.h"
#include "Tools/StringUtilities.h"
#include "Tools/Trace.h"

#include <mutex>
#include <unordered_map>

namespace Tessarin::Type {

namespace {

constexpr int32_t kQuietCode = -1;

// How a source file is named in a detail line: in full where it exists, else by its last folder and name.
std::string ResultFilePartOf(const std::string& sourceFile)
{
    Tools::FilePath path(sourceFile);
    if (!sourceFile.empty() && path.Exists())
        return path.GetFullPath();
    std::string filePart;
    std::string directory = path.GetFolder().GetDirectory();
    if (directory.size() > 1)
        filePart = path.GetFolder().GetLastComponent();
    return filePart + path.GetNameAndExtension();
}

// Details name the few source files of the program over and over (every quiet false builds one), so each file's
// name is probed on the disk once and kept; a bounded number of names, as odd callers may pass any text.
std::string ResultCachedFilePartOf(const std::string& sourceFile)
{
    constexpr size_t kMostNames = 4096;
    // Never destroyed: results are still made while the program's statics go away.
    static auto* mutex = new std::mutex;
    static auto* known = new std::unordered_map<std::string, std::string>;
    {
        std::lock_guard<std::mutex> lock(*mutex);
        auto found = known->find(sourceFile);
        if (found != known->end())
            return found->second;
    }
    std::string filePart = ResultFilePartOf(sourceFile);
    std::lock_guard<std::mutex> lock(*mutex);
    if (known->size() < kMostNames)
        known->emplace(sourceFile, filePart);
    return filePart;
}

}  // namespace

Result::Result() = default;

Result::Result(const char* sourceFile, int32_t sourceLine, bool report, bool handledWhenChecked)
    : m_report(report), m_handledWhenChecked(handledWhenChecked),
      m_sourceFile(sourceFile != nullptr ? sourceFile : ""), m_sourceLine(sourceLine)
{
}

Result::Result(const Result& other)
{
    *this = other;
}

Result& Result::operator=(const Result& other)
{
    if (this == &other)
        return *this;
    m_details = other.m_details;
    m_messages = other.m_messages;
    m_report = other.m_report;
    m_handledWhenChecked = other.m_handledWhenChecked;
    m_sourceFile = other.m_sourceFile;
    m_sourceLine = other.m_sourceLine;
    other.m_report = false;
    return *this;
}

Result::~Result()
{
    Evaluate();
}

Result& Result::Set(const std::string& className, const std::string& functionName, const std::string& message,
                    int32_t code)
{
    if (code == 0)
        return *this;
    m_details.emplace_back(code, FormatDetail(className, functionName, message, m_sourceFile, m_sourceLine, code));
    m_messages.emplace_back(code, message);
    return *this;
}

Result& Result::Wrap(const std::string& className, const std::string& functionName, const std::string& message,
                     Result& other, int32_t code)
{
    m_report = m_report || other.m_report;
    if (&other != this) {
        m_details = other.m_details;
        m_messages = other.m_messages;
        other.m_report = false;
    }
    return Set(className, functionName, message, code);
}

Result& Result::Get()
{
    return *this;
}

bool Result::IsTrue()
{
    if (m_handledWhenChecked)
        m_report = false;
    return Evaluate();
}

bool Result::Evaluate() const
{
    if (m_details.empty() || m_details.back().first == 0)
        return true;
    if (m_details.back().first != kQuietCode && m_report)
        Tools::Trace("%s", GetDetails().c_str());
    return false;
}

std::string Result::GetDetails() const
{
    std::string text;
    for (const Entry& entry : m_details)
        text += entry.second + "\r\n";
    return text;
}

std::string Result::GetMessages() const
{
    std::string text;
    for (const Entry& entry : m_messages)
        text += entry.second + "\r\n\r\n";
    return text;
}

int32_t Result::GetLastCode() const
{
    return m_details.empty() ? 0 : m_details.back().first;
}

void Result::AddDetailOnly(int32_t code, std::string detail)
{
    m_details.emplace_back(code, std::move(detail));
}

True::True(std::source_location where) : True(where.file_name(), static_cast<int32_t>(where.line())) {}
True::True(const char* sourceFile, int32_t sourceLine) : Result(sourceFile, sourceLine, false, false) {}

Warning::Warning(std::source_location where) : Warning(where.file_name(), static_cast<int32_t>(where.line())) {}
Warning::Warning(const char* sourceFile, int32_t sourceLine) : Result(sourceFile, sourceLine, false, false) {}

Error::Error(std::source_location where) : Error(where.file_name(), static_cast<int32_t>(where.line())) {}
Error::Error(const char* sourceFile, int32_t sourceLine) : Result(sourceFile, sourceLine, true, true) {}

FatalError::FatalError(std::source_location where)
    : FatalError(where.file_name(), static_cast<int32_t>(where.line()))
{
}
FatalError::FatalError(const char* sourceFile, int32_t sourceLine) : Result(sourceFile, sourceLine, true, false) {}

False::False(std::source_location where) : False(where.file_name(), static_cast<int32_t>(where.line())) {}
False::False(const char* sourceFile, int32_t sourceLine) : Result(sourceFile, sourceLine, false, false)
{
    AddDetailOnly(kQuietCode, FormatDetail("", "", "false", GetSourceFile(), sourceLine, kQuietCode));
}

std::string FormatDetail(const std::string& className, const std::string& functionName, const std::string& message,
                         const std::string& sourceFile, int32_t sourceLine, int32_t code)
{
    const std::string filePart = ResultCachedFilePartOf(sourceFile);
    if (!className.empty()) {
        return Tools::FormatToString("%s(%d) : [%s::%s](%d) %s", filePart.c_str(), sourceLine, className.c_str(),
                                     functionName.c_str(), code, message.c_str());
    }
    return Tools::FormatToString("%s(%d) : [%s](%d) %s", filePart.c_str(), sourceLine, functionName.c_str(), code,
                                 message.c_str());
}

}  // namespace Tessarin::Type
