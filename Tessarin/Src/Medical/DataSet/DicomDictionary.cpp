#include "Medical/DataSet/DicomDictionary.h"

#include "Medical/DataSet/DicomTransferSyntax.h"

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
// sorting them cost the first DICOM read in a process several milliseconds on one thread.
std::vector<TagEntry> g_tagIndex;
std::vector<PatternEntry> g_patterns;
std::map<std::string, int32_t> g_syntaxIndex;
std::once_flag g_built;

// The digits one pattern character stands for: itself, or all sixteen for x.
bool DigitRange(char c, int& low, int& high)
{
    if (c == 'x' || c == 'X') {
        low = 0;
        high = 15;
        return true;
    }
    if (c >= '0' && c <= '9')
        low = c - '0';
    else if (c >= 'a' && c <= 'f')
        low = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        low = c - 'A' + 10;
    else
        return false;
    high = low;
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
    for (int i = 0; i < 8; ++i) {
        char c = i < 4 ? row.group[i] : row.element[i - 4];
        int low = 0, high = 0;
        if (c == '\0' || !DigitRange(c, low, high))
            return false;
        const bool fixed = low == high;
        out.value = (out.value << 4) | (fixed ? uint32_t(low) : 0);
        out.mask = (out.mask << 4) | (fixed ? 0xFu : 0);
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

void BuildIndexes()
{
    for (int i = 0; i < kMaximumSyntaxRows && kDicomTransferSyntaxes[i].uid != nullptr; ++i)
        g_syntaxIndex.emplace(kDicomTransferSyntaxes[i].uid, i);
    std::vector<TagEntry> entries;
    for (int i = 0; i < kMaximumDictionaryRows && kDicomDictionaryRows[i].group != nullptr; ++i) {
        PatternEntry pattern;
        if (!ParsePattern(kDicomDictionaryRows[i], pattern))
            continue;
        if (pattern.mask == 0xFFFFFFFFu)
            entries.push_back({pattern.value, pattern.row});
        else
            g_patterns.push_back(pattern);
    }
    // Stable, so that of two rows naming one tag the earlier keeps it.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TagEntry& a, const TagEntry& b) { return a.key < b.key; });
    auto last = std::unique(entries.begin(), entries.end(),
                            [](const TagEntry& a, const TagEntry& b) { return a.key == b.key; });
    entries.erase(last, entries.end());
    entries.shrink_to_fit();
    // A pattern row listed before a tag's own row names that tag first.
    for (TagEntry& entry : entries)
        if (const DicomDictionaryRow* earlier = FirstPattern(entry.key, entry.row))
            entry.row = earlier;
    g_tagIndex = std::move(entries);
}

}  // namespace

DicomDictionary::DicomDictionary()
{
    std::call_once(g_built, BuildIndexes);
}

const DicomDictionaryRow* DicomDictionary::Find(DicomTag tag)
{
    DicomDictionary ensureBuilt;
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
