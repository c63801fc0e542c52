#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <utility>
#include <vector>

namespace Tessarin::Type {

// The outcome of an operation: empty on success, else failure entries, each with a code, a plain message for
// the user and a detail line for developers. A result may carry the duty to report an unhandled failure: while
// it does, evaluating or destroying it passes its details to Trace.
class Result {
public:
    using Entry = std::pair<int32_t, std::string>;

    Result();
    Result(const Result& other);
    Result& operator=(const Result& other);
    virtual ~Result();

    virtual Result& Wrap(const std::string& className, const std::string& functionName, const std::string& message,
                         Result& other, int32_t code);
    virtual Result& Set(const std::string& className, const std::string& functionName, const std::string& message,
                        int32_t code);
    virtual Result& Get();

    // The success test; on a kind that is handled when checked it also takes away the report duty.
    bool IsTrue();
    bool Evaluate() const;

    std::string GetDetails() const;
    std::string GetMessages() const;

    const std::vector<Entry>& GetDetailEntries() const { return m_details; }
    const std::vector<Entry>& GetMessageEntries() const { return m_messages; }
    // The code of the last entry, 0 when there is none.
    int32_t GetLastCode() const;
    bool HasReportDuty() const { return m_report; }
    std::string GetSourceFile() const { return m_sourceFile; }
    int32_t GetSourceLine() const { return m_sourceLine; }

protected:
    Result(const char* sourceFile, int32_t sourceLine, bool report, bool handledWhenChecked);
    void AddDetailOnly(int32_t code, std::string detail);

private:
    std::vector<Entry> m_details;
    std::vector<Entry> m_messages;
    // m_report is changed by the assignment of a const source: the duty moves with the copy.
    mutable bool m_report = false;
    bool m_handledWhenChecked = false;
    // The place's file name is kept as given, never copied: every result is made with a name of static storage
    // (__FILE__ or std::source_location), and results are made on every lock and call, so a copy would cost an
    // allocation each time.
    const char* m_sourceFile = "";
    int32_t m_sourceLine = -1;
};

// The five kinds differ only in how they start. Each takes the place where it was made, by default the caller's;
// a file name given by hand must outlive the result (a literal, as __FILE__ is).
class True : public Result {
public:
    explicit True(std::source_location where = std::source_location::current());
    True(const char* sourceFile, int32_t sourceLine);
};

class Warning : public Result {
public:
    explicit Warning(std::source_location where = std::source_location::current());
    Warning(const char* sourceFile, int32_t sourceLine);
};

class Error : public Result {
public:
    explicit Error(std::source_location where = std::source_location::current());
    Error(const char* sourceFile, int32_t sourceLine);
};

class FatalError : public Result {
public:
    explicit FatalError(std::source_location where = std::source_location::current());
    FatalError(const char* sourceFile, int32_t sourceLine);
};

// A quiet failure: one detail entry with code -1 and the message "false", never traced.
class False : public Result {
public:
    explicit False(std::source_location where = std::source_location::current());
    False(const char* sourceFile, int32_t sourceLine);
};

// One detail line: "%s(%d) : [%s::%s](%d) %s", or "%s(%d) : [%s](%d) %s" without a class name.
std::string FormatDetail(const std::string& className, const std::string& functionName, const std::string& message,
                         const std::string& sourceFile, int32_t sourceLine, int32_t code);

}  // namespace Tessarin::Type
