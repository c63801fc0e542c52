#pragma once

#include "Kelvora/UpdateRecord.h"

#include <string>
#include <string_view>
#include <vector>

namespace Tessarin::Kelvora {

// The readers of the account service's tagged answers. A value follows its tag after any white space; a missing
// tag, or an empty tag or text, gives an empty value. Every reader goes through its text once.

// The records of an answer: each runs from a begin marker up to, not including, the next end marker after it,
// and the next is looked for from that end marker on. The first begin marker without an end marker after it
// ends the list. The views point into the answer.
std::vector<std::string_view> FindBlocks(std::string_view answer, std::string_view begin, std::string_view end);

// The value up to the next white space, "<" or the end.
std::string GetTaggedValue(std::string_view tag, std::string_view text);
// The value up to the next "<" or the end: blanks and line breaks inside it stay.
std::string GetTaggedText(std::string_view tag, std::string_view text);

// The seven tags of one block ("DID:", "AID:", "PLA:", "BIT:", "VER:", "LIV:", "SIZ:"), the first of each.
UpdateRecord ParseUpdateRecord(std::string_view block);
// One record per "BEGIN_APP" ... "END_APP" block, in order; a block that is never closed ends the reading.
void ParseUpdateList(std::string_view answer, std::vector<UpdateRecord>& list);
// Keeps, in order, the builds of this application, platform and bit width (GetLibraryPlatform and
// GetLibraryBits) whose version is greater, byte by byte, than the current one.
void FilterUpdates(std::vector<UpdateRecord>& list, const std::string& applicationID, const std::string& currentVersion);
// Every occurrence of the pattern, left to right and not overlapping, replaced; an empty pattern changes nothing.
std::string ReplaceAll(const std::string& text, const std::string& pattern, const std::string& replacement);
// The text of the first block, "&nbsp;" made a carriage return and then "<br />" a line feed; empty without a
// whole block.
std::string ExtractReleaseNotes(std::string_view answer);
// The number at the start of the text as atoi reads it (white space, a sign, digits), held within int's range.
int ReadLeadingInteger(std::string_view text);

}  // namespace Tessarin::Kelvora
