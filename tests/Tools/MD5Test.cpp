#include "TempFolder.h"

#include "Tools/File.h"
#include "Tools/MD5.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessarin::Tools;

namespace {

std::string Digest(const std::string& text)
{
    MD5 md5;
    EXPECT_TRUE(md5.Compute(text.data(), text.size()));
    return md5.ToString();
}

}  // namespace

TEST(MD5, RfcTestSuite)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& [text, digest] : cases)
        EXPECT_EQ(Digest(text), digest) << text;

    MD5 empty;
    EXPECT_EQ(empty.ToString(), std::string(32, '0'));
    ASSERT_TRUE(empty.Finalize());
    EXPECT_EQ(empty.ToString(), "D41D8CD98F00B204E9800998ECF8427E");
}

TEST(MD5, PiecesGiveTheDigestOfTheWhole)
{
    std::string data;
    for (int i = 0; i < 1000; ++i)
        data += static_cast<char>(i * 7 + 3);
    MD5 whole;
    ASSERT_TRUE(whole.Compute(data.data(), data.size()));
    for (size_t piece : {0u, 1u, 55u, 56u, 63u, 64u, 65u}) {
        MD5 pieces;
        size_t done = 0;
        ASSERT_TRUE(pieces.Update(data.data(), 0));
        while (piece > 0 && done + piece <= data.size()) {
            ASSERT_TRUE(pieces.Update(data.data() + done, piece));
            done += piece;
        }
        ASSERT_TRUE(pieces.Update(data.data() + done, data.size() - done));
        ASSERT_TRUE(pieces.Finalize());
        EXPECT_EQ(pieces, whole) << piece;
    }

    // Compute continues a computation in progress; Reset starts afresh.
    MD5 continued;
    ASSERT_TRUE(continued.Update("ab", 2));
    ASSERT_TRUE(continued.Compute("c", 1));
    EXPECT_EQ(continued.ToString(), "900150983CD24FB0D6963F7D28E17F72");
    ASSERT_TRUE(continued.Update("ab", 2));
    continued.Reset();
    ASSERT_TRUE(continued.Compute("a", 1));
    EXPECT_EQ(continued.ToString(), "0CC175B9C0F1B6A831C399E269772661");
}

TEST(MD5, TextFormAndOrder)
{
    MD5 md5;
    ASSERT_TRUE(md5.FromString("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(md5.ToString(), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_FALSE(md5.FromString(std::string(31, '1')));
    EXPECT_FALSE(md5.FromString(std::string(33, '1')));
    EXPECT_EQ(md5.ToString(), "900150983CD24FB0D6963F7D28E17F72");
    ASSERT_TRUE(md5.FromString("G1" + std::string(30, '0')));
    EXPECT_EQ(md5.GetDigest()[0], 0x01);

    MD5 low, high;
    ASSERT_TRUE(low.FromString("7F" + std::string(30, 'F')));
    ASSERT_TRUE(high.FromString("80" + std::string(30, '0')));
    EXPECT_TRUE(low < high);
    EXPECT_FALSE(high < low);
    MD5 copy(high);
    EXPECT_EQ(copy, high);
    EXPECT_NE(copy, low);
}

TEST(MD5, StoredForm)
{
    LumivaneTest::TempFolder folder;
    FilePath path(folder.File("md5.bin"));
    MD5 md5;
    ASSERT_TRUE(md5.Compute("abc", 3));
    File file;
    ASSERT_TRUE(file.OpenForWrite(path));
    ASSERT_TRUE(md5.Write(file));
    file.Close();
    std::string bytes = folder.Read("md5.bin");
    EXPECT_EQ(bytes, std::string("\x00\x01\x00\x00\x20\x00\x00\x00", 8) + md5.ToString());

    ASSERT_TRUE(file.OpenForRead(path));
    MD5 back;
    ASSERT_TRUE(back.Read(file));
    EXPECT_EQ(back, md5);

    bytes[1] = '\x01';
    bytes[0] = '\x01';
    folder.Write("md5.bin", bytes);
    ASSERT_TRUE(file.OpenForRead(path));
    EXPECT_FALSE(back.Read(file)) << "version 257";
}

TEST(MD5, BitCountCarriesPastThirtyTwoBits)
{
    // 512 MiB are 2^32 bits: the bit count's high word must take the carry.
    std::vector<uint8_t> block(64u * 1024 * 1024, 0);
    MD5 md5;
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(md5.Update(block.data(), block.size()));
    ASSERT_TRUE(md5.Update("abc", 3));
    ASSERT_TRUE(md5.Finalize());
    EXPECT_EQ(md5.ToString(), "A3CCF7C5CF278A179E6BF3514B6931B2");
}
