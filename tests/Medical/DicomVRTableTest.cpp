/*
 * Checks how a DICOM tag finds its dictionary row and its value representation (VR), and how the
 * raw bytes of a value become text or change byte order. The dictionary tests start with chosen
 * tags and go on to a pass over the whole row table, compared with a plain search for the first
 * row that fits. The value tests feed bytes through one helper and compare the text. A tag that no
 * row names still gets a VR, so the two lookups are checked apart.
 */
#include "Medical/DataSet/DicomDictionary.h"
#include "Medical/DataSet/DicomVRTable.h"
#include "Tools/IFile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>

#include <string>
#include <thread>
#include <vector>

using namespace Tessarin::Medical;

namespace {

// The length comes from the string, so zero bytes inside a value count. A case with such bytes
// must give std::string its length, as a bare literal would end at the first zero.
std::string Text(const char* vr, const std::string& bytes)
{
    DicomVRTable table;
    return DicomVRTable::ValueToText(vr, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

TEST(DicomDictionary, ImplicitVRs)
{
    DicomDictionary dictionary;
    struct Case {
        DicomTag tag;
        const char* vr;
    } cases[] = {
        {{0x0008, 0x0000}, "UL"},  // a group length the registry does not list
        {{0x0009, 0x0010}, "LO"},  // private creator
        {{0x0009, 0x1010}, "na"},  // private, unknown
        {{0x6000, 0x3000}, "OB"},  // overlay data, "60xx" and "OB or OW"
        {{0x6002, 0x3000}, "OB"},
        {{0x0028, 0x0010}, "US"},
        {{0x0028, 0x0106}, "US"},  // "US or SS": the first
        {{0x7FE0, 0x0010}, "OB"},
        {{0x0010, 0x0010}, "PN"},
        {{0x0019, 0x10BB}, "DS"},  // the private diffusion rows
        {{0x0043, 0x1039}, "IS"},
        {{0x0020, 0x3105}, "CS"},  // "002031xx"
        {{0x0008, 0x1140}, "SQ"},
        {{0x0028, 0x0400}, "LO"},  // its own row comes before "002804x0"
        {{0x0028, 0x0410}, "US"},  // "002804x0" alone
        {{0x1010, 0x1234}, "US"},  // "1010xxxx"
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(DicomDictionary::GetImplicitVR(c.tag), 2), c.vr)
            << std::hex << c.tag.group << "," << c.tag.element;
    EXPECT_GT(DicomDictionary::GetTagCount(), 100000u);
}

// Of two rows naming one tag the one listed first names it, whether that is a pattern or the tag's own row.
TEST(DicomDictionary, FirstListedRowNamesATag)
{
    const struct {
        DicomTag tag;
        const char* name;
    } cases[] = {
        {{0x7FE0, 0x0010}, "Variable Pixel Data"},  // "7Fxx0010" is listed before "7FE00010"
        {{0x7F00, 0x0010}, "Variable Pixel Data"},
        {{0x0028, 0x0402}, "Number of Transform Steps"},  // listed before "002804x2"
        {{0x0028, 0x0412}, "Coefficient Coding"},
    };
    for (const auto& c : cases) {
        const DicomDictionaryRow* row = DicomDictionary::Find(c.tag);
        ASSERT_NE(row, nullptr) << std::hex << c.tag.group << "," << c.tag.element;
        EXPECT_STREQ(row->name, c.name) << std::hex << c.tag.group << "," << c.tag.element;
    }
    // The same tag gets the VR na from GetImplicitVR above, so a caller of Find has to expect null
    // where the VR lookup still answers.
    EXPECT_EQ(DicomDictionary::Find({0x0009, 0x1010}), nullptr);
}

// Every tag a row names, held against the rows read in table order: the first row whose digits fit it names it.
// The pattern rows are probed at both ends of what their x digits span.
TEST(DicomDictionary, EveryTagIsNamedByTheFirstRowThatFitsIt)
{
    // A row as a bit test: value holds the fixed digits with 0 for each x, mask has F for each
    // fixed digit, and a key fits when (key & mask) == value. 7Fxx0010 gives value 7F000010 and
    // mask FF00FFFF, so its probes are 7F000010 and 7FFF0010.
    struct Pattern {
        uint32_t value = 0, mask = 0;
        const DicomDictionaryRow* row = nullptr;
    };
    std::vector<Pattern> rows;
    for (const DicomDictionaryRow* row = kDicomDictionaryRows; row->group != nullptr; ++row) {
        Pattern pattern{0, 0, row};
        const std::string digits = std::string(row->group) + row->element;
        // A row that is not eight hex or x digits is left out. Once hex is false the digits count
        // as 0, which keeps std::stoul from throwing on a character it cannot read.
        bool hex = digits.size() == 8;
        for (char c : digits) {
            const bool any = c == 'x' || c == 'X';
            hex = hex && (any || std::isxdigit(static_cast<unsigned char>(c)));
            pattern.value = pattern.value << 4 | (any || !hex ? 0u : uint32_t(std::stoul(std::string(1, c), nullptr, 16)));
            pattern.mask = pattern.mask << 4 | (any ? 0u : 0xFu);
        }
        if (hex)
            rows.push_back(pattern);
    }
    ASSERT_GT(rows.size(), 4000u);
    const auto firstFitting = [&](uint32_t key) -> const DicomDictionaryRow* {
        for (const Pattern& row : rows)
            if ((key & row.mask) == row.value)
                return row.row;
        return nullptr;
    };
    int checked = 0;
    // A row without x digits has the same key at both ends and is probed twice, hence exactly two
    // checks per row in the final count.
    for (const Pattern& row : rows)
        for (uint32_t key : {row.value, row.value | ~row.mask}) {
            const DicomTag tag(uint16_t(key >> 16), uint16_t(key & 0xFFFF));
            ASSERT_EQ(DicomDictionary::Find(tag), firstFitting(key)) << std::hex << key << " " << row.row->name;
            ++checked;
        }
    EXPECT_EQ(checked, int(2 * rows.size()));
}

TEST(DicomDictionary, FirstConstructionOnManyThreadsBuildsOnce)
{
    std::vector<std::thread> threads;
    // Sized before the threads start, so that each writes to its own element and nothing moves or
    // needs a lock. The strings are read after all threads have been joined.
    std::vector<std::string> vrs(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&vrs, i] { vrs[i] = std::string(DicomDictionary::GetImplicitVR({0x0028, 0x0030}), 2); });
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& vr : vrs)
        EXPECT_EQ(vr, "DS");
}

TEST(DicomDictionary, TransferSyntaxLookups)
{
    EXPECT_EQ(DicomDictionary::GetByteOrder("1.2.840.10008.1.2.2"), 1);
    EXPECT_EQ(DicomDictionary::GetByteOrder("1.2.840.10008.1.2.1"), 0);
    EXPECT_TRUE(DicomDictionary::IsExplicitVR("1.2.840.10008.1.2.4.70"));
    EXPECT_FALSE(DicomDictionary::IsExplicitVR("1.2.840.10008.1.2"));
    // An unknown transfer syntax is no error: it answers as implicit VR and little-endian (0).
    EXPECT_FALSE(DicomDictionary::IsExplicitVR("1.2.3.4"));
    EXPECT_EQ(DicomDictionary::GetByteOrder("1.2.3.4"), 0);
}

TEST(DicomVRTable, ValueTexts)
{
    // Trimming depends on the VR: DS and LO lose the blanks around each value, LT just those at
    // the end. Numbers need whole values, so the fifth byte of the US case is dropped, and OW
    // shows the bytes 34 12 as the word 1234.
    struct Case {
        const char* vr;
        std::string bytes;
        const char* text;
    } cases[] = {
        {"DS", " 1.5\\ 2.25 ", "1.5\\2.25"},
        {"UI", std::string("1.2.3\0", 6), "1.2.3"},
        {"PN", "DOE^JOHN  ", "DOE^JOHN"},
        {"CS", "  AXIAL ", "AXIAL"},
        {"LO", " a \\ b ", "a\\b"},
        {"LT", "  text  ", "  text"},
        {"OB", "\x01\xFF", "01\\FF"},
        {"na", "\x01\xFF", "01\\FF"},
        {"AT", std::string("\x28\x00\x10\x00", 4), "(0028,0010)"},
        {"US", std::string("\x05\x00\x06\x00\x07", 5), "5\\6"},
        {"SS", "\xFF\xFF", "-1"},
        {"UL", std::string("\x01\x00\x00\x00", 4), "1"},
        {"SL", "\xFE\xFF\xFF\xFF", "-2"},
        {"OW", std::string("\x34\x12", 2), "1234"},
        {"US", "", ""},
        {"SQ", "ab", "ab"},
        {"xs", "  keep  ", "  keep  "},  // valid code, default behaviour
        {"lt", "x  ", "x"},              // shares the cell of LT
        {"1X", std::string("a\0b", 3), "ab"},  // invalid code: bytes as text
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.vr, c.bytes), c.text) << c.vr;

    float f = 0.1f;
    double d = 1.0 / 3.0;
    EXPECT_EQ(Text("FL", std::string(reinterpret_cast<const char*>(&f), 4)), "0.1");
    EXPECT_EQ(Text("FD", std::string(reinterpret_cast<const char*>(&d), 8)), "0.333333333333333");
}

TEST(DicomVRTable, ValidityLongLengthAndSwap)
{
    DicomVRTable table;
    for (const char* code : {"OB", "ow", "UN", "UT", "SQ", "OF"})
        EXPECT_TRUE(DicomVRTable::HasLongLength(code)) << code;
    for (const char* code : {"US", "LO", "na", "xs", "1X"})
        EXPECT_FALSE(DicomVRTable::HasLongLength(code)) << code;
    EXPECT_TRUE(DicomVRTable::IsValidVR("ox"));
    EXPECT_TRUE(DicomVRTable::IsValidVR("up"));
    EXPECT_FALSE(DicomVRTable::IsValidVR("  "));
    EXPECT_FALSE(DicomVRTable::IsValidVR("A1"));

    uint8_t words[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
    // The order passed is that of the data. On a little-endian machine big-endian words are
    // swapped in pairs, 12 34 56 78 to 34 12 78 56, and the fifth byte has no partner.
    DicomVRTable::SwapValue("US", words, 5, Tessarin::Tools::IFile::kBigEndian);
    EXPECT_EQ(words[0], 0x34);
    EXPECT_EQ(words[3], 0x56);
    EXPECT_EQ(words[4], 0x9A) << "a remainder stays";
    uint8_t same[] = {1, 2, 3, 4};
    DicomVRTable::SwapValue("UL", same, 4, Tessarin::Tools::IFile::GetMachineByteOrder());
    EXPECT_EQ(same[0], 1);
    // Must return without touching the null pointer, although the length says 8 bytes.
    DicomVRTable::SwapValue("FD", nullptr, 8, Tessarin::Tools::IFile::kBigEndian);
}
