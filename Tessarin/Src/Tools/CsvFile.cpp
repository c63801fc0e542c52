/*
 * Reads and writes tables of text cells as comma-separated lines. Load buffers the file, takes
 * lines from a ByteCursor and feeds them to a CellParser, whose open cell and quote state last
 * from one line to the next. Save builds the rows in a text buffer, quoting cells through
 * AppendCell, and sends it out in pieces. The path versions wrap these in ReadPath and WritePath.
 */
#include "Tools/CsvFile.h"

#include "Tools/FileBuffering.h"

#include <algorithm>
#include <cstdint>

namespace Tessarin::Tools {

namespace {

constexpr size_t kReservedLines = 30000;

constexpr size_t kSaveChunk = 1 << 16;

// Splits lines, read with their carriage returns, into cells; a cell whose quotes are still open goes on in the
// next line.
class CellParser {
public:
    explicit CellParser(CsvFile::Table& table) : m_table(table) {}

    void Line(const std::string& line)
    {
        // While quotes are open, the line continues the last cell of the last row instead of
        // starting a new row.
        if (!m_inQuotes)
            m_table.emplace_back();
        std::vector<std::string>& row = m_table.back();
        for (size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            // Tested before the single quote, so that a doubled quote adds one quote and leaves
            // the state alone: "a""b" reads as a"b.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                m_cell += '"';
                ++i;
            } else if (c == '"') {
                m_inQuotes = !m_inQuotes;
            } else if (c == ',' && !m_inQuotes) {
                row.push_back(std::move(m_cell));
                // A moved-from string has no specified content, so it is emptied before the next
                // cell.
                m_cell.clear();
            } else if (c == '\r' && !m_inQuotes) {
                // Outside quotes a carriage return belongs to the line end; inside them it is the cell's own.
            } else {
                m_cell += c;
            }
        }
        if (m_inQuotes) {
            // ReadLine took the line feed away, but inside quotes it belongs to the cell.
            m_cell += '\n';
        } else {
            // The last cell is stored only if it has text: "a,b," gives two cells, "a,,b" three,
            // and a blank line a row without cells.
            if (!m_cell.empty())
                row.push_back(std::move(m_cell));
            m_cell.clear();
        }
    }

private:
    CsvFile::Table& m_table;
    std::string m_cell;
    bool m_inQuotes = false;
};

}  // namespace

void CsvFile::AppendCell(std::string& text, std::string_view cell)
{
    bool plain = true;
    for (const char c : cell)
        if (c == ',' || c == '"' || c == '\r' || c == '\n') {
            plain = false;
            break;
        }
    if (plain) {
        text.append(cell);
        return;
    }
    text += '"';
    for (const char c : cell) {
        if (c == '"')
            text += '"';
        text += c;
    }
    text += '"';
}

bool CsvFile::Save(IFile& file, const Table& table, ProgressManager*)
{
    OutputBuffer output;
    bool ok = output.Open(file, "CsvFile::Save");
    IFile& out = output.Get();
    // Rows go out in large pieces through one reused buffer.
    std::string text;
    // The size is tested after a whole row, so the text runs past the chunk size before it goes
    // out.
    text.reserve(kSaveChunk + 1024);
    for (size_t r = 0; r < table.size() && ok; ++r) {
        // Line ends stand between rows, and none follows the last.
        if (r > 0)
            text += "\r\n";
        for (size_t c = 0; c < table[r].size(); ++c) {
            if (c > 0)
                text += ',';
            AppendCell(text, table[r][c]);
        }
        if (text.size() >= kSaveChunk) {
            ok = out.WriteCharArray(text.data(), text.size(), "data row");
            text.clear();
        }
    }
    if (ok && !text.empty())
        ok = out.WriteCharArray(text.data(), text.size(), "data row");
    return output.Finish(ok);
}

// Rows are added behind those the table already holds. The limit counts lines, not rows, so a
// quoted cell that spans three lines uses up three; zero or less reads everything.
bool CsvFile::Load(IFile& file, Table& table, int, int rowLimit)
{
    InputBuffer input;
    if (!input.Open(file, "CsvFile::Load")) {
        table.clear();
        return false;
    }
    ByteCursor cursor(input.Get());
    // Every row but the last takes at least its line feed.
    table.reserve(static_cast<size_t>(std::min<uint64_t>(kReservedLines, cursor.BytesLeft() + 1)));
    CellParser parser(table);
    std::string line;
    for (int lines = 0; (rowLimit <= 0 || lines < rowLimit) && cursor.ReadLine(line, true); ++lines)
        parser.Line(line);
    // ReadLine returns false both at the end and on a failed read; only this tells them apart.
    if (cursor.Failed()) {
        table.clear();
        return false;
    }
    return true;
}

bool CsvFile::LoadFromFile(const FilePath& path, Table& table, int unused, int rowLimit)
{
    // Cleared first, so that after a failed load no path remains.
    m_path = FilePath();
    const bool ok = ReadPath(path, -1, [&](IFile& file) { return Load(file, table, unused, rowLimit); });
    if (ok)
        m_path = path;
    return ok;
}

bool CsvFile::SaveToFile(const FilePath& path, const Table& table, ProgressManager* progress)
{
    return WritePath(path, -1, [&](IFile& file) { return Save(file, table, progress); });
}

}  // namespace Tessarin::Tools
