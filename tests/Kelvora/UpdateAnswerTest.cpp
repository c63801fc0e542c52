#include "Kelvora/UpdateAnswer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Tessarin::Kelvora;

std::string Block(const std::string& fields)
{
    return "<p>BEGIN_APP " + fields + " END_APP</p>\n";
}

std::vector<std::string> OfferedVersions(const std::string& answer)
{
    std::vector<UpdateRecord> list;
    ParseUpdateList(answer, list);
    FilterUpdates(list, "2", "2012-07-12");
    std::vector<std::string> versions;
    for (const UpdateRecord& record : list)
        versions.push_back(record.version);
    return versions;
}

TEST(UpdateAnswer, TaggedValuesEndWhereTheirKindSays)
{
    EXPECT_EQ(GetTaggedText("TAG:", "TAG: two words  <"), "two words  ");
    EXPECT_EQ(GetTaggedValue("TAG:", "TAG: two words  <"), "two");
    EXPECT_EQ(GetTaggedValue("VER:", "VER:\t\r\n2012-08-01<br />"), "2012-08-01");
    EXPECT_EQ(GetTaggedValue("VER:", "x VER: 1 VER: 2"), "1") << "the first occurrence counts";
    EXPECT_EQ(GetTaggedValue("VER:", "nothing here"), "");
    EXPECT_EQ(GetTaggedValue("", "VER: 1"), "");
    EXPECT_EQ(GetTaggedText("VER:", ""), "");
    EXPECT_EQ(GetTaggedText("VER:", "VER:"), "") << "a tag at the very end";

    const UpdateRecord record =
        ParseUpdateRecord("SIZ: 123 LIV:1 VER: 2012-09-01<br />BIT: 64 PLA: LINUX AID: 2 DID: d7 XYZ: other");
    EXPECT_EQ(record.distributionID, "d7");
    EXPECT_EQ(record.appID, "2");
    EXPECT_EQ(record.platform, "LINUX");
    EXPECT_EQ(record.bit, "64");
    EXPECT_EQ(record.version, "2012-09-01");
    EXPECT_EQ(record.isLive, "1");
    EXPECT_EQ(record.size, "123");
}

TEST(UpdateAnswer, OnlyNewerBuildsOfThisApplicationPlatformAndWidthFit)
{
    struct Case {
        std::string fields;
        bool fits;
    };
    const Case cases[] = {
        {"AID: 2 PLA: LINUX BIT: 64 VER: 2012-08-01", true},
        {"AID: 02 PLA: LINUX BIT: 64 VER: 2012-08-01", true},
        {"AID: 2 PLA: linux BIT: 64 VER: 2012-08-01", true},
        {"AID: 2 PLA: WIN BIT: 64 VER: 2012-08-01", false},
        {"AID: 2 PLA: LINUX BIT: 32 VER: 2012-08-01", false},
        {"AID: 3 PLA: LINUX BIT: 64 VER: 2012-08-01", false},
        {"AID: 2 PLA: LINUX BIT: 64 VER: 2012-7-20", true},
        {"AID: 2 PLA: LINUX BIT: 64 VER: 2012-07-12.1", true},
        {"AID: 2 PLA: LINUX BIT: 64 VER: 2012-07-12", false},
        {"AID: 2 PLA: LINUX BIT: 64 VER: 2012-07-11", false},
        {"AID: 2 PLA: LINUX BIT: 64", false},
        {"AID: 99999999999999999999 PLA: LINUX BIT: 64 VER: 2013", false},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.fields);
        EXPECT_EQ(OfferedVersions(Block(item.fields)).size(), item.fits ? 1u : 0u);
    }
    EXPECT_EQ(ReadLeadingInteger("  -12x"), -12);
    EXPECT_EQ(ReadLeadingInteger("+7"), 7);
    EXPECT_EQ(ReadLeadingInteger("x1"), 0);
}

TEST(UpdateAnswer, TheFirstFittingBlockOfTheAnswerIsOffered)
{
    const std::string later = Block("AID: 2 PLA: LINUX BIT: 64 VER: 2012-09-01 DID: a");
    const std::string earlier = Block("AID: 2 PLA: LINUX BIT: 64 VER: 2012-08-01 DID: b");
    EXPECT_EQ(OfferedVersions(later + earlier), (std::vector<std::string>{"2012-09-01", "2012-08-01"}));
    EXPECT_EQ(OfferedVersions(earlier + later).front(), "2012-08-01");

    std::vector<UpdateRecord> list(3);
    ParseUpdateList(later + "BEGIN_APP VER: 2013-01-01 no end " + earlier.substr(0, 20), list);
    ASSERT_EQ(list.size(), 1u) << "an unclosed block ends the reading; the blocks before it count";
    EXPECT_EQ(list[0].distributionID, "a");
    ParseUpdateList("no blocks at all", list);
    EXPECT_TRUE(list.empty());

    // A long answer of blocks that never close is read once through, not again from every block start.
    std::string unclosed;
    while (unclosed.size() < (64u << 20))
        unclosed += "BEGIN_APP AID: 2 VER: 2099 ";
    ParseUpdateList(unclosed, list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(ExtractReleaseNotes(unclosed), "");
}

TEST(UpdateAnswer, ReleaseNotesComeFromTheFirstBlock)
{
    EXPECT_EQ(ExtractReleaseNotes("BEGIN_APPa&nbsp;<br />bEND_APP"), "a\r\nb");
    EXPECT_EQ(ExtractReleaseNotes("x BEGIN_APP<b>keep</b>END_APP BEGIN_APPnotEND_APP"), "<b>keep</b>");
    EXPECT_EQ(ExtractReleaseNotes("BEGIN_APP no end"), "");
    EXPECT_EQ(ExtractReleaseNotes("no start END_APP"), "");
    EXPECT_EQ(ReplaceAll("aaaa", "aa", "a"), "aa") << "left to right, never overlapping, not searched again";
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(ReplaceAll("a.b.c", ".", "::"), "a::b::c");
}

}  // namespace
