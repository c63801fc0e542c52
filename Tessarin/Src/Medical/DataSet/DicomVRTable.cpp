/*
 * Keeps, for each two-letter VR code, how its value is shown as text and whether its explicit
 * length has the long form. Both facts sit in one global array indexed by the code, filled once
 * when the first DicomVRTable is constructed and only read afterwards. ValueToText picks a text or
 * a number path from the cell. Numbers are read in the machine's byte order, so data in the other
 * order has to go through SwapValue first.
 */
#include "Medical/DataSet/DicomVRTable.h"

#include "Tools/IFile.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace Tessarin::Medical {

namespace {

// The form decides three things: the path ValueToText takes, the printed format, and the unit in
// which SwapValue turns bytes. A new numeric form needs a case in both UnitSize and AppendNumber,
// whose default branches would otherwise treat it as single bytes and as a tag.
enum class Form : uint8_t {
    Text,          // bytes as text, unchanged
    Tag,           // (gggg,eeee) pairs
    HexBytes,      // %02X
    HexWords,      // %04X
    Float,         // %.7g
    Double,        // %.15g
    UShort,
    Short,
    UInt,
    Int,
    UInt64,
    Int64,
    TrimBoth,      // each value trimmed of leading and trailing blanks
    TrimTrailing,  // each value trimmed of trailing blanks
    StripBlanks,   // every blank removed from each value
};

struct Cell {
    bool longLength = false;
    Form form = Form::Text;
};

// Zero-initialised before any code runs: every cell starts with the default behaviour.
std::array<Cell, 256 * 256> g_cells;
// Guards the filling of g_cells, so that constructors running on several threads register the
// codes once and wait until that is done.
std::once_flag g_registered;

char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Case is folded first, so "OB" and "ob" share a cell: 14 * 256 + 1 = 3585. A byte that sorts
// below 'a' after folding, such as a digit, blank or NUL, gives -1. The largest byte, 255, gives
// 158, so the highest index is 158 * 256 + 158 = 40606, inside the array.
int CellIndex(const char* code)
{
    int first = static_cast<unsigned char>(Lower(code[0])) - 'a';
    int second = static_cast<unsigned char>(Lower(code[1])) - 'a';
    if (first < 0 || second < 0)
        return -1;
    return first * 256 + second;
}

// The code has to consist of two letters: the index is not checked here, and -1 would become a
// huge size_t.
void Register(const char* code, Form form, bool longLength = false)
{
    Cell& cell = g_cells[static_cast<size_t>(CellIndex(code))];
    cell.form = form;
    cell.longLength = longLength;
}

// A letter pair not listed here keeps the default cell: text left as it is, with a short length.
void RegisterKnownCodes()
{
    Register("AT", Form::Tag);
    Register("OB", Form::HexBytes, true);
    Register("UN", Form::HexBytes, true);
    Register("na", Form::HexBytes);
    Register("OW", Form::HexWords, true);
    Register("OF", Form::Float, true);
    Register("FL", Form::Float);
    Register("FD", Form::Double);
    Register("US", Form::UShort);
    Register("SS", Form::Short);
    Register("UL", Form::UInt);
    Register("SL", Form::Int);
    for (const char* code : {"AE", "CS", "IS", "LO", "SH", "DA", "DT"})
        Register(code, Form::TrimBoth);
    for (const char* code : {"LT", "PN", "ST", "TM"})
        Register(code, Form::TrimTrailing);
    Register("UT", Form::TrimTrailing, true);
    Register("UI", Form::StripBlanks);
    Register("DS", Form::StripBlanks);
    Register("SQ", Form::Text, true);
    // Codes added to the standard since its first editions; their explicit lengths are the long form, and
    // reading them as short ones would lose the place in every file that carries one.
    Register("OD", Form::Double, true);
    Register("OL", Form::UInt, true);
    Register("OV", Form::UInt64, true);
    Register("SV", Form::Int64, true);
    Register("UV", Form::UInt64, true);
    Register("UC", Form::TrimTrailing, true);
    Register("UR", Form::TrimTrailing, true);
}

const Cell* FindCell(const char* code)
{
    int index = CellIndex(code);
    return index < 0 ? nullptr : &g_cells[static_cast<size_t>(index)];
}

// Gives the width of what is swapped as one piece. A tag counts as 2, not 4, because its group and
// element are separate 16-bit numbers; turning all four bytes together would exchange the two.
size_t UnitSize(Form form)
{
    switch (form) {
    case Form::Tag:
    case Form::HexWords:
    case Form::UShort:
    case Form::Short:
        return 2;
    case Form::Float:
    case Form::UInt:
    case Form::Int:
        return 4;
    case Form::Double:
    case Form::UInt64:
    case Form::Int64:
        return 8;
    default:
        return 1;
    }
}

template <typename T>
T Load(const uint8_t* bytes)
{
    // Copied rather than read through a cast pointer, since a value may start at an address not
    // aligned for T.
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

void AppendNumber(std::string& text, Form form, const uint8_t* bytes)
{
    char buffer[64];
    switch (form) {
    case Form::HexBytes:
        std::snprintf(buffer, sizeof buffer, "%02X", bytes[0]);
        break;
    case Form::HexWords:
        std::snprintf(buffer, sizeof buffer, "%04X", Load<uint16_t>(bytes));
        break;
    case Form::Float:
        std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(Load<float>(bytes)));
        break;
    case Form::Double:
        std::snprintf(buffer, sizeof buffer, "%.15g", Load<double>(bytes));
        break;
    case Form::UShort:
        std::snprintf(buffer, sizeof buffer, "%u", static_cast<unsigned>(Load<uint16_t>(bytes)));
        break;
    case Form::Short:
        std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(Load<int16_t>(bytes)));
        break;
    case Form::UInt:
        std::snprintf(buffer, sizeof buffer, "%" PRIu32, Load<uint32_t>(bytes));
        break;
    case Form::Int:
        std::snprintf(buffer, sizeof buffer, "%" PRId32, Load<int32_t>(bytes));
        break;
    case Form::UInt64:
        std::snprintf(buffer, sizeof buffer, "%" PRIu64, Load<uint64_t>(bytes));
        break;
    case Form::Int64:
        std::snprintf(buffer, sizeof buffer, "%" PRId64, Load<int64_t>(bytes));
        break;
    // Reached for Form::Tag only, since ValueToText sends the text forms elsewhere. It reads four
    // bytes.
    default:
        std::snprintf(buffer, sizeof buffer, "(%04X,%04X)", Load<uint16_t>(bytes), Load<uint16_t>(bytes + 2));
        break;
    }
    text += buffer;
}

std::string NumbersToText(Form form, const uint8_t* bytes, uint64_t length)
{
    // A printed tag takes both halves, hence 4 instead of the swap unit 2. Bytes at the end that
    // do not fill a unit are dropped: five bytes of US give two numbers joined by one backslash.
    size_t unit = form == Form::Tag ? 4 : UnitSize(form);
    std::string text;
    for (uint64_t at = 0; at + unit <= length; at += unit) {
        if (at > 0)
            text += '\\';
        AppendNumber(text, form, bytes + at);
    }
    return text;
}

bool IsBlank(char c)
{
    return c == ' ';
}

// Trims one value, appends it to text and empties part for the next value.
void AppendTransformed(std::string& text, std::string& part, Form form)
{
    if (form == Form::StripBlanks) {
        part.erase(std::remove(part.begin(), part.end(), ' '), part.end());
    } else {
        size_t end = part.size();
        while (end > 0 && IsBlank(part[end - 1]))
            --end;
        size_t begin = 0;
        if (form == Form::TrimBoth) {
            while (begin < end && IsBlank(part[begin]))
                ++begin;
        }
        part = part.substr(begin, end - begin);
    }
    text += part;
    part.clear();
}

std::string BytesToText(Form form, const uint8_t* bytes, uint64_t length)
{
    std::string text;
    text.reserve(length);
    bool transform = form == Form::TrimBoth || form == Form::TrimTrailing || form == Form::StripBlanks;
    std::string part;
    for (uint64_t i = 0; i < length; ++i) {
        char c = static_cast<char>(bytes[i]);
        if (c == '\0')
            continue;
        if (!transform) {
            text += c;
            continue;
        }
        if (c == '\\') {
            AppendTransformed(text, part, form);
            text += '\\';
            continue;
        }
        part += c;
    }
    // The last value has no backslash after it to send it off, so it is appended here.
    if (transform && !part.empty())
        AppendTransformed(text, part, form);
    return text;
}

}  // namespace

DicomVRTable::DicomVRTable()
{
    std::call_once(g_registered, RegisterKnownCodes);
}

// Needs no registered table: it tests only the two characters, so a letter pair that was never
// registered passes too.
bool DicomVRTable::IsValidVR(const char* code)
{
    return CellIndex(code) >= 0;
}

bool DicomVRTable::HasLongLength(const char* code)
{
    const Cell* cell = FindCell(code);
    return cell != nullptr && cell->longLength;
}

std::string DicomVRTable::ValueToText(const char* code, const uint8_t* bytes, uint64_t length)
{
    if (bytes == nullptr || length == 0)
        return std::string();
    const Cell* cell = FindCell(code);
    Form form = cell != nullptr ? cell->form : Form::Text;
    switch (form) {
    case Form::Text:
    case Form::TrimBoth:
    case Form::TrimTrailing:
    case Form::StripBlanks:
        return BytesToText(form, bytes, length);
    default:
        return NumbersToText(form, bytes, length);
    }
}

// Works in place and does nothing when the data is already in machine order. With US, the bytes 01
// 02 03 04 05 become 02 01 04 03 05: an incomplete unit at the end stays as it is.
void DicomVRTable::SwapValue(const char* code, uint8_t* bytes, uint64_t length, int32_t byteOrder)
{
    const Cell* cell = FindCell(code);
    if (cell == nullptr || bytes == nullptr || byteOrder == Tools::IFile::GetMachineByteOrder())
        return;
    size_t unit = UnitSize(cell->form);
    if (unit == 1)
        return;
    for (uint64_t at = 0; at + unit <= length; at += unit)
        std::reverse(bytes + at, bytes + at + unit);
}

}  // namespace Tessarin::Medical
