/*
 * Checks the defaults of font styles and formats and the exact bytes they are stored as. The
 * expected streams are put together by hand from integers, floats and text with its length in
 * front, so a change of field order, width or version shows as a difference. Reading is tested
 * with the same kind of bytes, including newer versions, which have to be refused without altering
 * the object.
 */
#include "CorluneTestSupport.h"

#include "Corlune/Text/FontFormat.h"
#include "Corlune/Text/FontStyle.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace CorluneTest;

namespace {

// Gives the four bytes of the float as they lie in memory, so the expectation compares bit
// patterns and not rounded values.
std::string FontFloat(float value)
{
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

// Text is stored as its length and then its characters, without a terminator: "Arial" is the
// integer 5 followed by five bytes.
std::string FontText(const std::string& text)
{
    return Int(int32_t(text.size())) + text;
}

}  // namespace

TEST(CorluneFontStyle, ANewStyleIsTheDefaultFaceWithoutStyleBits)
{
    FontStyle style;
    EXPECT_EQ(style.GetTypeface(), 0x100000);
    EXPECT_EQ(style.GetFacename(), "MS Shell Dlg 2");
    EXPECT_EQ(style.GetStyle(), 0);
    EXPECT_FALSE(style.HasStyle(16));
    // HasStyle is true only if all the bits asked for are set. Asking for 0 asks for none and
    // succeeds even on an empty style; after 16 | 1 is set, 16 | 2 fails because 2 is missing.
    EXPECT_TRUE(style.HasStyle(0));
    style.SetStyle(16 | 1);
    EXPECT_TRUE(style.HasStyle(16));
    EXPECT_FALSE(style.HasStyle(16 | 2));
}

TEST(CorluneFontStyle, TypesNameTheirFacesAndEveryOtherTypeIsTheDefault)
{
    struct Case {
        int type;
        int expectedType;
        const char* face;
    };
    const Case cases[] = {{1, 1, "Arial"},        {2, 2, "Times New Roman"},         {3, 3, "Courier New"},
                          {0, 0x100000, "MS Shell Dlg 2"}, {7, 0x100000, "MS Shell Dlg 2"}, {-1, 0x100000, "MS Shell Dlg 2"}};
    for (const Case& c : cases) {
        Typeface face;
        // Another name is put in first, so the check proves that SetTypeface writes the face name
        // for the default as well.
        face.SetFacename("Other");
        EXPECT_TRUE(face.SetTypeface(c.type));
        EXPECT_EQ(face.GetTypeface(), c.expectedType) << c.type;
        EXPECT_EQ(face.GetFacename(), c.face) << c.type;
    }
}

TEST(CorluneFontStyle, StoresVersionsTypeNameAndStyleAndReadsTheNameAsStored)
{
    FontStyle style;
    style.SetFacename("Wingdings");
    style.SetStyle(16);
    auto file = Stream();
    ASSERT_TRUE(style.Write(*file));
    // The first version belongs to the style and the second to the typeface nested in it. The type
    // is 0 after SetFacename, and the style bits follow the typeface.
    EXPECT_EQ(Contents(*file), Int(256) + Int(256) + Int(0) + FontText("Wingdings") + Int(16));

    FontStyle back;
    // Writing left the position at the end of the stream, where there would be nothing to read.
    file->Rewind();
    ASSERT_TRUE(back.Read(*file));
    EXPECT_EQ(back.GetTypeface(), 0);
    EXPECT_EQ(back.GetFacename(), "Wingdings");
    EXPECT_TRUE(back.HasStyle(16));

    // The type is not used to name the face again.
    Typeface stored;
    // Type 1 would be Arial if the name were derived from it, so the mismatched name shows which
    // of the two fields is used.
    auto arial = Stream(Int(256) + Int(1) + FontText("Courier New"));
    ASSERT_TRUE(stored.Read(*arial));
    EXPECT_EQ(stored.GetTypeface(), 1);
    EXPECT_EQ(stored.GetFacename(), "Courier New");
}

TEST(CorluneFontFormat, ANewFormatStoresItsDefaultsIn48Bytes)
{
    FontFormat format;
    auto file = Stream();
    ASSERT_TRUE(format.Write(*file));
    // The version, the point size and the alignment, followed by nine floats, make 12 fields of 4
    // bytes, or 48.
    std::string expected = Int(256) + FontFloat(12.0f) + Int(1);
    for (float value : {0.0f, 0.0f, 0.0f, 0.85f, 1.0f, 1.0f, 1.0f, 0.5f, 1.1f})
        expected += FontFloat(value);
    EXPECT_EQ(Contents(*file), expected);
    EXPECT_EQ(expected.size(), 48u);
}

TEST(CorluneFontFormat, ANewerVersionChangesNothing)
{
    FontFormat changed;
    changed.pointSize = 30;
    changed.alignment = 14;
    auto file = Stream();
    ASSERT_TRUE(changed.Write(*file));
    std::string bytes = Contents(*file);

    FontFormat format;
    FontStyle style;
    // Only the version in the first four bytes is replaced. The rest still holds 30 and 14, which
    // would show up if any field were taken over despite the version.
    const std::string newer = Int(257) + bytes.substr(4);
    auto newerFormat = Stream(newer);
    EXPECT_FALSE(format.Read(*newerFormat));
    EXPECT_EQ(format.pointSize, 12.0f);
    EXPECT_EQ(format.alignment, 1);
    // Here the style's own version is current and the nested typeface's is newer, so the inner
    // refusal has to make the whole read fail.
    auto newerStyle = Stream(Int(256) + Int(257) + Int(1) + FontText("Arial") + Int(16));
    EXPECT_FALSE(style.Read(*newerStyle));
    EXPECT_EQ(style.GetFacename(), "MS Shell Dlg 2");
    EXPECT_FALSE(style.HasStyle(16));

    // The same bytes with their own version are accepted, which shows that the version alone
    // caused the refusal.
    auto current = Stream(bytes);
    ASSERT_TRUE(format.Read(*current));
    EXPECT_EQ(format.pointSize, 30.0f);
    EXPECT_EQ(format.alignment, 14);
}
