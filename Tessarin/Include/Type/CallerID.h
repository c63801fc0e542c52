#pragma once

#include <cstdint>
#include <string>

namespace Tessarin::Type {

// Who caused a use of an identifier. The empty caller stands for nobody in particular.
class CallerID {
public:
    CallerID() = default;
    CallerID(std::string name, std::string sourceFile, int32_t line)
        : m_name(std::move(name)), m_sourceFile(std::move(sourceFile)), m_line(line)
    {
    }

    const std::string& GetName() const { return m_name; }
    const std::string& GetSourceFile() const { return m_sourceFile; }
    int32_t GetLine() const { return m_line; }

    bool operator==(const CallerID& other) const { return m_name == other.m_name; }

private:
    std::string m_name;
    std::string m_sourceFile;
    int32_t m_line = -1;
};

}  // namespace Tessarin::Type
