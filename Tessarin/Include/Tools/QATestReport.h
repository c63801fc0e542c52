#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarin::Tools {

class IFile;

// The console report of a QA run: one line per check on standard output,
//   "[PASS] message", "[FAIL] message : source file(line)" and "[MSG] message", each ending in "\r\n".
struct QATestFailure {
    std::string message;
    std::string sourceFile;
    int32_t line = 0;
};

// Print the pass or the failure line; the answer is passed.
bool ReportTestResult(bool passed, const std::string& message, const std::string& sourceFile, int32_t line);
// Prints the failure line only; nothing when passed.
bool ReportTestFailure(bool passed, const std::string& message, const std::string& sourceFile, int32_t line);
// Always true.
bool ReportTestMessage(const std::string& message);
// One "[MSG]" line for each line of the text that is not empty (CR LF or LF between them).
void ReportTestMessageLines(const std::string& text);

// Reads a report back into its passes and failures (both lists emptied first). False, with the lists untouched,
// when the stream cannot be rewound or read.
bool ReadTestReport(IFile& report, std::vector<std::string>& passes, std::vector<QATestFailure>& failures);

}  // namespace Tessarin::Tools
