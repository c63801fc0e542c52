/*
 * Checks the stored form of the themes: which bytes a default theme writes, that Read restores
 * them, and that damaged input is refused. Each theme and each nested part starts with its own
 * version number, so a read can fail at any depth. The helpers turn a value into its bytes, which
 * the tests then compare, patch or cut short before reading them into another object.
 */
#include "CorluneTestSupport.h"

#include "Corlune/Themes/AngleTheme.h"
#include "Corlune/Themes/LengthTheme.h"
#include "Corlune/Themes/LineTheme.h"
#include "Corlune/Themes/SinglePointTheme.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace CorluneTest;
using Tessarin::Tools::ColorRgba;

namespace {

std::string ThemeFloat(float value)
{
    // The four bytes of the float as they lie in memory, so comparing them checks for the exact
    // bit pattern and not just a near value.
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

template <typename T>
std::string StoredBytes(const T& value)
{
    auto file = Stream();
    EXPECT_TRUE(value.Write(*file));
    return Contents(*file);
}

ColorRgba<float> ByteColour(int r, int g, int b, float alpha)
{
    // Divides in float exactly as the expected defaults require, because the tests compare these
    // colours with == and allow no tolerance.
    return ColorRgba<float>(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, alpha);
}

}  // namespace

TEST(CorluneThemes, ADefaultSinglePointThemeStoresItsStateColoursTypeAndSize)
{
    // The first 256 is the version of the theme, the second that of the state colours nested in
    // it.
    std::string expected = Int(256) + Int(256);
    const int rgb[4][3] = {{0, 0, 0}, {108, 146, 195}, {186, 129, 16}, {249, 205, 80}};
    for (const auto& c : rgb)
        expected += ThemeFloat(float(c[0]) / 255.0f) + ThemeFloat(float(c[1]) / 255.0f) +
                    ThemeFloat(float(c[2]) / 255.0f) + ThemeFloat(1.0f);
    expected += Int(0) + ThemeFloat(1.0f);
    const std::string bytes = StoredBytes(SinglePointTheme());
    EXPECT_EQ(bytes, expected);
    // 8 bytes of versions, 4 colours of 16 bytes, 4 for the type and 4 for the size: 8 + 64 + 8 =
    // 80.
    EXPECT_EQ(bytes.size(), 80u);
    EXPECT_EQ(ThemeFloat(0.42352942f), ThemeFloat(108.0f / 255.0f));
}

TEST(CorluneThemes, ADefaultLengthThemeReadsBackItsFaceFormatsAndNumberFormat)
{
    LengthTheme stored;
    auto file = Stream(StoredBytes(stored));
    LengthTheme theme;
    // Moved away from the defaults first, so that a read which skips a member can't pass by
    // leaving the default in place.
    theme.fontStyle.SetFacename("Other");
    theme.textFormats.SetAlignment(1);
    theme.preferredUnits = 9;
    theme.digits = 4;
    ASSERT_TRUE(theme.Read(*file));
    EXPECT_EQ(uint64_t(file->Tell()), file->GetLength()) << "every byte read";
    EXPECT_EQ(theme.fontStyle.GetTypeface(), 2);
    EXPECT_EQ(theme.fontStyle.GetFacename(), "Times New Roman");
    const ColorRgba<float> backgrounds[4] = {ByteColour(255, 255, 255, 0.5f), ByteColour(108, 146, 195, 0.5f),
                                             ByteColour(186, 129, 16, 0.5f), ByteColour(249, 205, 80, 0.5f)};
    for (int state = 0; state < 4; ++state) {
        EXPECT_EQ(theme.textFormats[state].alignment, 2) << state;
        EXPECT_EQ(theme.textFormats[state].backgroundColor, backgrounds[state]) << state;
    }
    EXPECT_EQ(theme.preferredUnits, 3);
    EXPECT_EQ(theme.digits, 1);

    AngleTheme angle;
    EXPECT_EQ(angle.arcPosition, 0.75f);
    EXPECT_EQ(angle.lineWidthMultiplier, 1.0f);
    EXPECT_EQ(angle.preferredUnits, 2);
    EXPECT_EQ(angle.digits, 1);
    EXPECT_EQ(angle.textFormats[3].alignment, 2);
    EXPECT_EQ(angle.fontStyle.GetFacename(), "Times New Roman");
}

TEST(CorluneThemes, DigitCountsTakeTwoBytes)
{
    LengthTheme length;
    // The largest value two unsigned bytes can hold; reading them as signed would give -1.
    length.digits = 65535;
    const std::string bytes = StoredBytes(length);
    // The digits are the last thing written, right after the four bytes of the preferred units,
    // which hold their default of 3.
    ASSERT_EQ(bytes.substr(bytes.size() - 2), std::string("\xFF\xFF", 2));
    EXPECT_EQ(bytes.substr(bytes.size() - 6, 4), Int(3));
    LengthTheme back;
    auto file = Stream(bytes);
    ASSERT_TRUE(back.Read(*file));
    EXPECT_EQ(back.digits, 65535);

    AngleTheme angle;
    angle.digits = 65535;
    AngleTheme angleBack;
    auto angleFile = Stream(StoredBytes(angle));
    ASSERT_TRUE(angleBack.Read(*angleFile));
    EXPECT_EQ(angleBack.digits, 65535);
}

TEST(CorluneThemes, ANewerNestedVersionFailsTheWholeRead)
{
    LineTheme line;
    line.fixedExtension = 2;
    std::string bytes = StoredBytes(line);
    // Bytes 4 to 7 hold the version of the nested colours, just behind the theme's own; 257 is one
    // above the version that is written.
    bytes.replace(4, 4, Int(257));
    LineTheme back;
    back.colors[0] = ColorRgba<float>(1, 0, 0, 1);
    auto file = Stream(bytes);
    EXPECT_FALSE(back.Read(*file));
    // The version is checked before any colour is stored, so the red set above survives. Reading
    // also stops there, so the extension of 2 that follows in the stream never arrives.
    EXPECT_EQ(back.colors[0], ColorRgba<float>(1, 0, 0, 1));
    EXPECT_EQ(back.fixedExtension, 0.0f);

    // The FontFormat of state 2 inside an angle theme.
    AngleTheme angle;
    std::string angleBytes = StoredBytes(angle);
    // Counts up to the first FontFormat: the theme version, two sets of state colours at 4 + 64
    // bytes, 8 bytes, the font style, and the version of the text formats, 187 in all. The 15 is
    // the length of "Times New Roman", so another default face name moves the offset.
    const size_t formats = 4 + 68 + 68 + 8 + (4 + (4 + 4 + 4 + 15) + 4) + 4;
    // Each FontFormat takes 48 bytes, so the one of state 2 starts at 187 + 96 = 283 with its
    // version.
    angleBytes.replace(formats + 2 * 48, 4, Int(257));
    AngleTheme angleBack;
    auto angleFile = Stream(angleBytes);
    EXPECT_FALSE(angleBack.Read(*angleFile));
}

// Every stored form read from each shorter prefix of its bytes fails; the whole form reads.
TEST(CorluneThemes, AStreamEndingAnywhereFailsTheRead)
{
    struct Case {
        const char* name;
        std::string bytes;
        // Reads into a new object on each call, so nothing from a failed attempt carries over to
        // the next.
        std::function<bool(Tessarin::Tools::IFile&)> read;
    };
    FontStyle style;
    style.SetFacename("Named face");
    const std::vector<Case> cases = {
        {"Typeface", StoredBytes(Typeface()), [](auto& f) { Typeface v; return v.Read(f); }},
        {"FontStyle", StoredBytes(style), [](auto& f) { FontStyle v; return v.Read(f); }},
        {"FontFormat", StoredBytes(FontFormat()), [](auto& f) { FontFormat v; return v.Read(f); }},
        {"StateColors", StoredBytes(StateColors()), [](auto& f) { StateColors v; return v.Read(f); }},
        {"StateTextFormats", StoredBytes(StateTextFormats()), [](auto& f) { StateTextFormats v; return v.Read(f); }},
        {"SinglePointTheme", StoredBytes(SinglePointTheme()), [](auto& f) { SinglePointTheme v; return v.Read(f); }},
        {"LineTheme", StoredBytes(LineTheme()), [](auto& f) { LineTheme v; return v.Read(f); }},
        {"LengthTheme", StoredBytes(LengthTheme()), [](auto& f) { LengthTheme v; return v.Read(f); }},
        {"AngleTheme", StoredBytes(AngleTheme()), [](auto& f) { AngleTheme v; return v.Read(f); }},
    };
    for (const Case& c : cases) {
        // Starts with an empty stream and ends one byte short of the whole.
        for (size_t length = 0; length < c.bytes.size(); ++length) {
            auto file = Stream(c.bytes.substr(0, length));
            EXPECT_FALSE(c.read(*file)) << c.name << " cut at " << length;
        }
        // Without this check, a Read that always fails would pass the loop above.
        auto whole = Stream(c.bytes);
        EXPECT_TRUE(c.read(*whole)) << c.name;
    }
}

TEST(CorluneThemes, AFaceNameLongerThanTheBytesLeftFails)
{
    Typeface face;
    // Version, typeface and a name length of 1000000 with only five bytes behind it. The length
    // comes from the stream, so it has to be checked against what is left there.
    auto file = Stream(Int(256) + Int(1) + Int(1000000) + "Arial");
    EXPECT_FALSE(face.Read(*file));
    // A failed read leaves the default face name in place.
    EXPECT_EQ(face.GetFacename(), "MS Shell Dlg 2");
}
