#include "Tools/QATestReport.h"

#include "Tools/IFile.h"
#include "Tools/LowMemoryNotice.h"
#include "Tools/StringUtilities.h"

#include <sstream>
#include <cstdio>
#include <new>
#include <stdexcept>

namespace Tessarin::Tools {

namespace {

constexpr const char* kPass = "[PASS]";
constexpr const char* kFail = "[FAIL]";
// The marker and the blank after it.
constexpr size_t kMarkerLength = 7;
constexpr const char* kSourceSeparator = " : ";

void Print(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// What follows a marker up to the end of its line.
std::string LineAfterMarker(const std::string& text, size_t marker)
{
    size_t end = text.find_first_of("\r\n", marker);
    if (end == std::string::npos)
        end = text.size();
    size_t start = marker + kMarkerLength;
    return start < end ? text.substr(start, end - start) : std::string();
}

// "message : source file(line)". The line is taken from the last parenthesis and the message ends at the last
// separator before it, so messages that hold colons and file names that hold parentheses read back whole.
QATestFailure ParseFailure(const std::string& body)
{
    QATestFailure failure;
    size_t open = body.rfind('(');
    size_t close = open == std::string::npos ? std::string::npos : body.find(')', open);
    std::string head = body;
    if (close != std::string::npos) {
        failure.line = std::atoi(body.substr(open + 1, close - open - 1).c_str());
        head = body.substr(0, open);
    }
    size_t separator = head.rfind(kSourceSeparator);
    if (separator == std::string::npos) {
        failure.message = head;
        return failure;
    }
    failure.message = head.substr(0, separator);
    failure.sourceFile = head.substr(separator + std::string(kSourceSeparator).size());
    return failure;
}

void ParseReport(const std::string& text, std::vector<std::string>& passes, std::vector<QATestFailure>& failures)
{
    for (size_t at = text.find(kPass); at != std::string::npos; at = text.find(kPass, at + 1))
        passes.push_back(LineAfterMarker(text, at));
    for (size_t at = text.find(kFail); at != std::string::npos; at = text.find(kFail, at + 1))
        failures.push_back(ParseFailure(LineAfterMarker(text, at)));
}

}  // namespace

bool ReportTestResult(bool passed, const std::string& message, const std::string& sourceFile, int32_t line)
{
    if (passed)
        Print(FormatToString("%s %s\r\n", kPass, message.c_str()));
    return ReportTestFailure(passed, message, sourceFile, line);
}

bool ReportTestFailure(bool passed, const std::string& message, const std::string& sourceFile, int32_t line)
{
    if (!passed)
        Print(FormatToString("%s %s%s%s(%d)\r\n", kFail, message.c_str(), kSourceSeparator, sourceFile.c_str(), line));
    return passed;
}

bool ReportTestMessage(const std::string& message)
{
    Print(FormatToString("[MSG] %s\r\n", message.c_str()));
    return true;
}

void ReportTestMessageLines(const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            ReportTestMessage(line);
    }
}

bool ReadTestReport(IFile& report, std::vector<std::string>& passes, std::vector<QATestFailure>& failures)
{
    if (!report.Rewind())
        return false;
    uint64_t length = report.GetLength();
    std::string text;
    try {
        text.resize(length);
    } catch (const std::bad_alloc&) {
        ShowLowMemoryNotice();
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    if (length > 0 && !report.ReadCharArray(text.data(), length))
        return false;
    passes.clear();
    failures.clear();
    ParseReport(text, passes, failures);
    return true;
}

}  // namespace Tessarin::Tools
