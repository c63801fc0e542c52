#pragma once

#include "Tools/FilePath.h"

#include <string>
#include <string_view>
#include <vector>

namespace Tessarin::Tools {

class IFile;
class ProgressManager;

// Tables of text cells as comma-separated text: rows separated by CR LF, with no line end after the last one.
// Cells holding a comma, a quote or a line break are quoted, their quotes doubled, so that each cell reads back
// as itself; the reader understands quoted cells, doubled quotes and line breaks inside quotes.
class CsvFile {
public:
    using Table = std::vector<std::vector<std::string>>;

    CsvFile() = default;
    virtual ~CsvFile() = default;

    // The third argument is not used; a row limit above 0 reads at most that many lines.
    bool LoadFromFile(const FilePath& path, Table& table, int unused, int rowLimit);
    bool SaveToFile(const FilePath& path, const Table& table, ProgressManager* progress);
    const FilePath& GetFilePath() const { return m_path; }

    static bool Load(IFile& file, Table& table, int unused, int rowLimit);
    // The progress manager is not used.
    static bool Save(IFile& file, const Table& table, ProgressManager* progress);
    // Appends one cell as Save writes it, quoted where it has to be, for writers that build rows themselves.
    static void AppendCell(std::string& text, std::string_view cell);

private:
    FilePath m_path;
};

}  // namespace Tessarin::Tools
