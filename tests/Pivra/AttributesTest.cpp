/*
 * Checks how an attribute set is written to and read from a memory file, when its changed flag is
 * set or cleared, and how font sizes and scales are worked out. A record is a version, a count and
 * that many pairs of name and value strings. Fill runs the writing step, after which the tests
 * read from the start of the file, either field by field or with Read.
 */
#include "LayoutStreams.h"
#include "Pivra/Attributes.h"
#include "Pivra/LayoutUnits.h"

#include <gtest/gtest.h>

using namespace Tessarin::Pivra;
using Tessarin::Tools::MemoryFile;
using LumivaneTest::Fill;

TEST(Attributes, StoredFormIsVersionCountAndPairsInByteOrderOfTheNames)
{
    MemoryFile empty;
    Fill(empty, [](MemoryFile& file) { EXPECT_TRUE(Attributes().Write(file)); });
    EXPECT_EQ(empty.GetLength(), 8u);
    int32_t version = 0;
    // Differs from the expected 0, so a read that stored nothing would show.
    int32_t count = -1;
    ASSERT_TRUE(empty.ReadInt(version) && empty.ReadInt(count));
    EXPECT_EQ(version, 256);
    EXPECT_EQ(count, 0);

    MemoryFile named;
    Fill(named, [](MemoryFile& file) { EXPECT_TRUE(Attributes("AboutBase").Write(file)); });
    // 8 bytes of version and count, then 4 + 22 for the entry's name and 4 + 9 for its value: each
    // string takes four bytes besides its text.
    EXPECT_EQ(named.GetLength(), 47u);

    Attributes region("m_staticTitle");
    // Set in the reverse of the stored order; with the name there are three entries.
    region.Set(Datum_Region2D::NormalFontSize(), "16").Set(Datum_Region2D::BigFontSize(), "36");
    MemoryFile ordered;
    Fill(ordered, [&](MemoryFile& file) { EXPECT_TRUE(region.Write(file)); });
    // Writing clears the flag, so a write also changes the object's state.
    EXPECT_FALSE(region.IsAttributesChanged());
    ASSERT_TRUE(ordered.ReadInt(version) && ordered.ReadInt(count));
    ASSERT_EQ(count, 3);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        std::string name;
        std::string value;
        ASSERT_TRUE(ordered.ReadString(name) && ordered.ReadString(value));
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Datum_Attributes::Name", "Datum_Region2D::BigFontSize",
                                               "Datum_Region2D::NormalFontSize"}));
}

TEST(Attributes, AWrittenRecordReadsBackWithTheFlagClear)
{
    Attributes written("Configuration 1");
    written.Set(Datum_Configuration2D::TabOrder(), "3");
    MemoryFile file;
    Fill(file, [&](MemoryFile& stream) { written.Write(stream); });
    Attributes read;
    // The record lacks this entry, so Read has to replace the whole set rather than merge into it.
    read.Set(Datum_Region2D::BigFontSize(), "old");
    ASSERT_TRUE(read.Read(file));
    EXPECT_FALSE(read.IsAttributesChanged());
    EXPECT_EQ(read.GetName(), "Configuration 1");
    EXPECT_FALSE(read.Has(Datum_Region2D::BigFontSize()));
    std::string order;
    EXPECT_TRUE(read.Get(Datum_Configuration2D::TabOrder(), order));
    EXPECT_EQ(order, "3");
}

TEST(Attributes, ANewerVersionIsRefusedAndChangesNothing)
{
    MemoryFile file;
    Fill(file, [](MemoryFile& stream) {
        // One above the version 256 that Write stores.
        stream.WriteInt(257, "version");
        stream.WriteInt(0, "count");
    });
    Attributes kept("kept");
    EXPECT_FALSE(kept.Read(file));
    EXPECT_EQ(kept.GetName(), "kept");
    // A refused read ends with the flag set, unlike a successful one, which clears it.
    EXPECT_TRUE(kept.IsAttributesChanged());
}

TEST(Attributes, TruncatedHugeAndNegativeCountsAreRefused)
{
    struct Case {
        const char* what;
        int32_t count;
        int stringsWritten;
    };
    // The truncated case promises two pairs, which need four strings, but only three follow, so
    // the second value is missing.
    for (const Case& c : {Case{"huge", 0x7fffffff, 0}, Case{"negative", -1, 0}, Case{"truncated", 2, 3}}) {
        MemoryFile file;
        Fill(file, [&](MemoryFile& stream) {
            stream.WriteInt(256, "version");
            stream.WriteInt(c.count, "count");
            for (int i = 0; i < c.stringsWritten; ++i)
                stream.WriteString("Datum_Attributes::Name", "name");
        });
        Attributes read;
        EXPECT_FALSE(read.Read(file)) << c.what;
    }
}

TEST(Attributes, ChangesSetTheFlagAndQueriesLeaveOutputsAlone)
{
    Attributes attributes;
    EXPECT_FALSE(attributes.IsAttributesChanged());
    std::string untouched = "before";
    EXPECT_FALSE(attributes.Get(Datum_Attributes::Name(), untouched));
    EXPECT_EQ(untouched, "before");
    // Removing an entry that is not there still counts as a change.
    attributes.Remove(Datum_Attributes::Name());
    EXPECT_TRUE(attributes.IsAttributesChanged());

    // The second Set replaces the first value, so one entry remains.
    attributes.Set(Datum_Attributes::Name(), "a").Set(Datum_Attributes::Name(), "b");
    EXPECT_EQ(attributes.GetNumberOfEntries(), 1u);
    EXPECT_EQ(attributes.GetName(), "b");
    attributes.SetAttributesChanged(false);
    Attributes& self = attributes;
    // Assigning the object to itself must neither lose entries nor set the flag.
    attributes = self;
    EXPECT_FALSE(attributes.IsAttributesChanged());

    std::vector<Attributes::Entry> list;
    attributes.Set(Datum_Region2D::NormalFontSize(), "12").ToList(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].first.GetName(), "Datum_Attributes::Name");
    EXPECT_EQ(list[0].first.GetLine(), -1);
    Attributes copy;
    copy.FromList(list);
    EXPECT_TRUE(copy.IsAttributesChanged());
    EXPECT_EQ(copy.GetName(), "b");
}

TEST(LayoutUnits, FontSizesScalesAndBlend)
{
    EXPECT_EQ(GetDefaultNormalFontSize(), 9.0f);
    EXPECT_EQ(GetDefaultBigFontSize(), 27.0f);
    EXPECT_EQ(Lerp(0.5f, 9, 27), 18.0f);
    // The factor is not clamped: 9 + 2 x 18 = 45.
    EXPECT_EQ(Lerp(2.0f, 9, 27), 45.0f);
    EXPECT_EQ(GetFontScaleForDotsPerInch(96), 0.0f);
    // The checked scales fit (dots - 96) / 192: 24 / 192 = 0.125 here, 192 / 192 = 1 at 288, and a
    // negative value below 96.
    EXPECT_EQ(GetFontScaleForDotsPerInch(120), 0.125f);
    EXPECT_EQ(GetFontScaleForDotsPerInch(288), 1.0f);
    EXPECT_LT(GetFontScaleForDotsPerInch(72), 0.0f);
    // The platform's screen has 96 dots per inch.
    EXPECT_EQ(GetScreenFontScale(), 0.0f);
}
