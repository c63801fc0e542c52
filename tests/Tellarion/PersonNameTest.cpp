/*
 * Checks how a caret-separated name becomes five parts and how those parts are rendered as DICOM,
 * display, tab and compact text. Parsing trims and capitalises each part, and the four forms are
 * then read back from the same object. An object that was never filled differs from one filled
 * with nothing, and copying keeps that difference.
 */
#include "Tellarion/Database/PersonName.h"

#include <gtest/gtest.h>

using Tessarin::Tellarion::PersonName;
using Tessarin::Tellarion::TruncateWithEllipsis;

TEST(PersonName, PartsAndForms)
{
    PersonName name;
    name.Parse("DOE^JOHN");
    EXPECT_EQ(name.GetLast(), "Doe");
    EXPECT_EQ(name.GetFirst(), "John");
    EXPECT_EQ(name.GetMiddle(), "");
    // The text up to the last caret has 11 characters, so one space pads it to the even length 12.
    EXPECT_EQ(name.GetDicomForm(), "DOE^JOHN^^^ ");
    EXPECT_EQ(name.GetDicomForm().size(), 12u);
    EXPECT_EQ(name.GetDisplayForm(), "Doe, John");
    EXPECT_EQ(name.GetTabForm(), "Doe\tJohn\t\t\t");
    EXPECT_EQ(name.GetCompactForm(), "doejohn");

    name.Parse("  smith  ^ anna maria ");
    EXPECT_EQ(name.GetLast(), "Smith");
    EXPECT_EQ(name.GetFirst(), "Anna Maria");

    name.Parse("A^B^C^D^E^F^G");
    // Parts after the fifth, here F and G, are dropped.
    EXPECT_EQ(name.GetDisplayForm(), "A, B, C, D, E");
    EXPECT_EQ(name.GetSuffix(), "E");

    name.Parse("VAN DER BERG^O'NEIL=x\\y");
    EXPECT_EQ(name.GetLast(), "Van Der Berg");
    EXPECT_EQ(name.GetFirst(), "O'neil=x\\y");

    name.Parse("DOE^^PAUL");
    // An empty part between filled ones keeps its place; only trailing empty parts vanish.
    EXPECT_EQ(name.GetDisplayForm(), "Doe, , Paul");
}

TEST(PersonName, EmptyValuesAndCopies)
{
    PersonName fresh;
    PersonName copy;
    copy.Parse("DOE");
    copy = fresh;
    EXPECT_EQ(copy.GetDicomForm(), "") << "copied as they are, not rebuilt";
    EXPECT_EQ(copy.GetTabForm(), "");

    for (int way = 0; way < 2; ++way) {
        PersonName name;
        if (way == 0)
            name.Parse("");
        else
            name.Clear();
        EXPECT_EQ(name.GetDicomForm(), "^^^^");
        EXPECT_EQ(name.GetDisplayForm(), "");
        EXPECT_EQ(name.GetTabForm(), "\t\t\t\t");
        EXPECT_EQ(name.GetCompactForm(), "");
    }
}

TEST(PersonName, TabColumnsAndHighBytes)
{
    PersonName name;
    name.Set(std::string(25, 'a'), std::string(20, 'b'), "", "", "");
    // 25 letters exceed the column limit of 20, so 17 stay and "..." fills the rest; exactly 20
    // letters pass uncut.
    EXPECT_EQ(name.GetTabForm(), std::string(1, 'A') + std::string(16, 'a') + "...\tB" + std::string(19, 'b') + "\t\t\t");
    EXPECT_EQ(TruncateWithEllipsis("abcdef", 5), "ab...");
    EXPECT_EQ(TruncateWithEllipsis("abcde", 5), "abcde");

    name.Parse("M\xC3\xBCLLER^\xC3\x89VA");
    EXPECT_EQ(name.GetLast(), "M\xC3\xBCller");
    EXPECT_EQ(name.GetFirst(), "\xC3\x89va") << "the letter after a high byte is lower-cased";
}
