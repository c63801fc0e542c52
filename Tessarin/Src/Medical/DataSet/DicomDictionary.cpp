#include "Medical/DataSet/DicomDictionary.h"

#include "Medical/DataSet/DicomTransferSyntax.h"
#include "Tools/StringUtilities.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace Tessarin::Medical {

namespace {

constexpr int kMaximumSyntaxRows = 5000;
constexpr int kMaximumDictionaryRows = 8000;

struct TagEntry {
    uint32_t key;
    const DicomDictionaryRow* row;
};

// A row whose group or element holds x digits: the tags whose key masked by mask equals value.
struct PatternEntry {
    uint32_t value;
    uint32_t mask;
    const DicomDictionaryRow* row;
};

// Built once, read-only afterwards: the tags of rows without x digits in ascending order, each with the first row
// that names it, and the rows with x digits in table order. Expanding the patterns (over 100,000 tags) and
// sorting them cost the first DICOM read in a process several milliseconds on one thread. The tags are indexed
// at the first look-up of a tag apart from the transfer syntaxes: a file with explicit VRs needs none, and the
// first read of a series in a process would otherwise wait about a millisecond for them.
std::vector<TagEntry> g_tagIndex;
std::vector<PatternEntry> g_patterns;
std::map<std::string, int32_t> g_syntaxIndex;
std::once_flag g_tagsBuilt;
std::once_flag g_syntaxesBuilt;

// The value of a hexadecimal digit, -1 for x (any digit) and -2 for anything else.
int DigitValue(char c)
{
    if (c == 'x' || c == 'X')
        return -1;
    const int digit = Tools::HexDigitValue(c);
    return digit >= 0 ? digit : -2;
}

// The digits one pattern character stands for: itself, or all sixteen for x.
bool DigitRange(char c, int& low, int& high)
{
    const int digit = DigitValue(c);
    if (digit == -2)
        return false;
    low = digit >= 0 ? digit : 0;
    high = digit >= 0 ? digit : 15;
    return true;
}

// The keys of every tag the row names.
void ExpandRow(const DicomDictionaryRow& row, std::vector<uint32_t>& out)
{
    int low[8];
    int high[8];
    for (int i = 0; i < 8; ++i) {
        char c = i < 4 ? row.group[i] : row.element[i - 4];
        if (c == '\0' || !DigitRange(c, low[i], high[i]))
            return;
    }
    int digit[8];
    std::copy(low, low + 8, digit);
    for (;;) {
        uint32_t key = 0;
        for (int i = 0; i < 8; ++i)
            key = (key << 4) | static_cast<uint32_t>(digit[i]);
        out.push_back(key);
        int i = 7;
        while (i >= 0 && digit[i] == high[i]) {
            digit[i] = low[i];
            --i;
        }
        if (i < 0)
            return;
        ++digit[i];
    }
}

// The row's tag as a value and a mask of its fixed digits; false for a row whose tag is not eight digits.
bool ParsePattern(const DicomDictionaryRow& row, PatternEntry& out)
{
    out = {0, 0, &row};
    for (const char* digits : {row.group, row.element})
        for (int i = 0; i < 4; ++i) {
            const int digit = DigitValue(digits[i]);
            if (digit == -2)
                return false;
            out.value = (out.value << 4) | (digit >= 0 ? uint32_t(digit) : 0);
            out.mask = (out.mask << 4) | (digit >= 0 ? 0xFu : 0);
        }
    return true;
}

const DicomDictionaryRow* FirstPattern(uint32_t key, const DicomDictionaryRow* before)
{
    for (const PatternEntry& pattern : g_patterns) {
        if (before != nullptr && pattern.row >= before)
            return nullptr;
        if ((key & pattern.mask) == pattern.value)
            return pattern.row;
    }
    return nullptr;
}

void BuildSyntaxIndex()
{
    for (int i = 0; i < kMaximumSyntaxRows && kDicomTransferSyntaxes[i].uid != nullptr; ++i)
        g_syntaxIndex.emplace(kDicomTransferSyntaxes[i].uid, i);
}

void BuildTagIndex()
{
    int rows = 0;
    while (rows < kMaximumDictionaryRows && kDicomDictionaryRows[rows].group != nullptr)
        ++rows;
    // Fresh memory is dear on first touch: one block for every row rather than a vector grown step by step.
    std::vector<TagEntry> entries;
    entries.reserve(size_t(rows));
    for (int i = 0; i < rows; ++i) {
        PatternEntry pattern;
        if (!ParsePattern(kDicomDictionaryRows[i], pattern))
            continue;
        if (pattern.mask == 0xFFFFFFFFu)
            entries.push_back({pattern.value, pattern.row});
        else
            g_patterns.push_back(pattern);
    }
    // Stable, so that of two rows naming one tag the earlier keeps it. The table lists its tags in order already.
    const auto byKey = [](const TagEntry& a, const TagEntry& b) { return a.key < b.key; };
    if (!std::is_sorted(entries.begin(), entries.end(), byKey))
        std::stable_sort(entries.begin(), entries.end(), byKey);
    auto last = std::unique(entries.begin(), entries.end(),
                            [](const TagEntry& a, const TagEntry& b) { return a.key == b.key; });
    entries.erase(last, entries.end());
    entries.shrink_to_fit();
    // A pattern row listed before a tag's own row names that tag first. Each pattern is held only against the tags
    // between its lowest and highest key, and the patterns come in table order: once a tag is named by a pattern,
    // no later one is listed before it.
    for (const PatternEntry& pattern : g_patterns) {
        const uint32_t highest = pattern.value | ~pattern.mask;
        auto entry = std::lower_bound(entries.begin(), entries.end(), pattern.value,
                                      [](const TagEntry& e, uint32_t k) { return e.key < k; });
        for (; entry != entries.end() && entry->key <= highest; ++entry)
            if ((entry->key & pattern.mask) == pattern.value && pattern.row < entry->row)
                entry->row = pattern.row;
    }
    g_tagIndex = std::move(entries);
}

}  // namespace

DicomDictionary::DicomDictionary()
{
    std::call_once(g_syntaxesBuilt, BuildSyntaxIndex);
}

const DicomDictionaryRow* DicomDictionary::Find(DicomTag tag)
{
    std::call_once(g_tagsBuilt, BuildTagIndex);
    uint32_t key = tag.Key();
    auto found = std::lower_bound(g_tagIndex.begin(), g_tagIndex.end(), key,
                                  [](const TagEntry& entry, uint32_t k) { return entry.key < k; });
    return found != g_tagIndex.end() && found->key == key ? found->row : FirstPattern(key, nullptr);
}

const char* DicomDictionary::GetImplicitVR(DicomTag tag)
{
    if (tag.element == 0x0000)
        return "UL";
    if ((tag.group & 1) != 0 && tag.element >= 0x0010 && tag.element <= 0x00FF)
        return "LO";
    const DicomDictionaryRow* row = Find(tag);
    if (row == nullptr || row->vr == nullptr || row->vr[0] == '\0' || row->vr[1] == '\0')
        return "na";
    return row->vr;
}

int32_t DicomDictionary::FindTransferSyntax(const std::string& uid)
{
    DicomDictionary ensureBuilt;
    auto found = g_syntaxIndex.find(uid);
    return found == g_syntaxIndex.end() ? -1 : found->second;
}

int32_t DicomDictionary::GetByteOrder(const std::string& uid)
{
    int32_t row = FindTransferSyntax(uid);
    return row < 0 ? 0 : kDicomTransferSyntaxes[row].byteOrder;
}

bool DicomDictionary::IsExplicitVR(const std::string& uid)
{
    int32_t row = FindTransferSyntax(uid);
    return row >= 0 && kDicomTransferSyntaxes[row].explicitVR == 1;
}

size_t DicomDictionary::GetTagCount()
{
    static const size_t count = [] {
        std::vector<uint32_t> keys;
        for (int i = 0; i < kMaximumDictionaryRows && kDicomDictionaryRows[i].group != nullptr; ++i)
            ExpandRow(kDicomDictionaryRows[i], keys);
        std::sort(keys.begin(), keys.end());
        return size_t(std::unique(keys.begin(), keys.end()) - keys.begin());
    }();
    return count;
}

}  // namespace Tessarin::Medical
