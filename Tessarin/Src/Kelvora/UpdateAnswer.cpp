#include "Kelvora/UpdateAnswer.h"

#include "Tools/StringUtilities.h"
#include "Tools/Version.h"

#include <cctype>
#include <climits>
#include <cstring>

namespace Tessarin::Kelvora {

namespace {

constexpr std::string_view kBlockBegin = "BEGIN_APP";
constexpr std::string_view kBlockEnd = "END_APP";

bool IsAnswerSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The value after the tag's first occurrence, ending where the stop test says.
template <typename Stop>
std::string ReadTagged(std::string_view tag, std::string_view text, Stop stop)
{
    if (tag.empty() || text.empty())
        return {};
    size_t at = text.find(tag);
    if (at == std::string_view::npos)
        return {};
    at += tag.size();
    while (at < text.size() && IsAnswerSpace(text[at]))
        ++at;
    size_t end = at;
    while (end < text.size() && !stop(text[end]))
        ++end;
    return std::string(text.substr(at, end - at));
}

// The byte order of two versions: the first differing byte decides, as an unsigned value.
bool IsNewerVersion(const std::string& version, const std::string& current)
{
    const size_t common = version.size() < current.size() ? version.size() : current.size();
    const int order = std::memcmp(version.data(), current.data(), common);
    return order != 0 ? order > 0 : version.size() > current.size();
}

}  // namespace

std::vector<std::string_view> FindBlocks(std::string_view answer, std::string_view begin, std::string_view end)
{
    std::vector<std::string_view> blocks;
    if (begin.empty() || end.empty())
        return blocks;
    size_t from = 0;
    for (;;) {
        const size_t start = answer.find(begin, from);
        if (start == std::string_view::npos)
            return blocks;
        const size_t stop = answer.find(end, start + begin.size());
        if (stop == std::string_view::npos)
            return blocks;
        blocks.push_back(answer.substr(start, stop - start));
        from = stop;
    }
}

std::string GetTaggedValue(std::string_view tag, std::string_view text)
{
    return ReadTagged(tag, text, [](char c) { return c == '<' || IsAnswerSpace(c); });
}

std::string GetTaggedText(std::string_view tag, std::string_view text)
{
    return ReadTagged(tag, text, [](char c) { return c == '<'; });
}

UpdateRecord ParseUpdateRecord(std::string_view block)
{
    UpdateRecord record;
    record.distributionID = GetTaggedValue("DID:", block);
    record.appID = GetTaggedValue("AID:", block);
    record.platform = GetTaggedValue("PLA:", block);
    record.bit = GetTaggedValue("BIT:", block);
    record.version = GetTaggedValue("VER:", block);
    record.isLive = GetTaggedValue("LIV:", block);
    record.size = GetTaggedValue("SIZ:", block);
    return record;
}

void ParseUpdateList(std::string_view answer, std::vector<UpdateRecord>& list)
{
    list.clear();
    for (std::string_view block : FindBlocks(answer, kBlockBegin, kBlockEnd))
        list.push_back(ParseUpdateRecord(block));
}

int ReadLeadingInteger(std::string_view text)
{
    size_t at = 0;
    while (at < text.size() && IsAnswerSpace(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    long long value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        value = value * 10 + (text[at] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        return static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

void FilterUpdates(std::vector<UpdateRecord>& list, const std::string& applicationID, const std::string& currentVersion)
{
    const int wanted = ReadLeadingInteger(applicationID);
    const std::string platform = Tools::GetLibraryPlatform();
    const int bits = Tools::GetLibraryBits();
    std::vector<UpdateRecord> kept;
    for (UpdateRecord& record : list) {
        if (ReadLeadingInteger(record.appID) != wanted)
            continue;
        if (!Tools::EqualsIgnoreCase(record.platform, platform))
            continue;
        if (ReadLeadingInteger(record.bit) != bits)
            continue;
        if (!IsNewerVersion(record.version, currentVersion))
            continue;
        kept.push_back(std::move(record));
    }
    list = std::move(kept);
}

std::string ReplaceAll(const std::string& text, const std::string& pattern, const std::string& replacement)
{
    if (pattern.empty())
        return text;
    std::string result;
    size_t start = 0;
    for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, start)) {
        result.append(text, start, at - start);
        result += replacement;
        start = at + pattern.size();
    }
    result.append(text, start, std::string::npos);
    return result;
}

std::string ExtractReleaseNotes(std::string_view answer)
{
    const size_t begin = answer.find(kBlockBegin);
    if (begin == std::string_view::npos)
        return {};
    const size_t start = begin + kBlockBegin.size();
    const size_t end = answer.find(kBlockEnd, start);
    if (end == std::string_view::npos)
        return {};
    const std::string notes(answer.substr(start, end - start));
    return ReplaceAll(ReplaceAll(notes, "&nbsp;", "\r"), "<br />", "\n");
}

}  // namespace Tessarin::Kelvora
