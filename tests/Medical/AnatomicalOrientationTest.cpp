/*
 * Checks the axis codes an orientation keeps for the two ends of X, Y and Z. The first test sets
 * and flips codes and reads them back as numbers, names and letters. The second sends them through
 * a memory file, which must be rewound between writing and reading, and shows when a read is
 * refused.
 */
#include "Medical/Dicom/AnatomicalOrientation.h"
#include "Tools/MemoryFile.h"

#include <gtest/gtest.h>

#include <cstring>

using Tessarin::Medical::AnatomicalOrientation;
using Tessarin::Tools::MemoryFile;

TEST(AnatomicalOrientation, CodesNamesAndLetters)
{
    AnatomicalOrientation orientation;
    int codes[] = {orientation.GetPositiveX(), orientation.GetNegativeX(), orientation.GetPositiveY(),
                   orientation.GetNegativeY(), orientation.GetPositiveZ(), orientation.GetNegativeZ()};
    std::string letters;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(codes[i], i + 1);
        letters += AnatomicalOrientation::GetLetter(codes[i]);
    }
    EXPECT_EQ(letters, "LRAPTB");

    // Setting the positive end sets the opposite end as well. Partners are neighbouring odd and
    // even codes, so 14 on Z gives 13 here and 7 on X gives 8 in the stored form.
    orientation.SetY(9);
    EXPECT_EQ(AnatomicalOrientation::GetName(orientation.GetPositiveY(), true), "Superior");
    EXPECT_EQ(AnatomicalOrientation::GetName(orientation.GetNegativeY(), true), "Inferior");
    orientation.SetZ(14);
    EXPECT_EQ(orientation.GetPositiveZ(), 14);
    EXPECT_EQ(orientation.GetNegativeZ(), 13);
    EXPECT_EQ(AnatomicalOrientation::GetName(13, false), "medial");
    // A code outside 1 to 14 clears both ends to 0 rather than keeping the previous pair.
    for (int code : {0, 15, -3}) {
        orientation.SetX(code);
        EXPECT_EQ(orientation.GetPositiveX(), 0);
        EXPECT_EQ(orientation.GetNegativeX(), 0);
    }
    EXPECT_EQ(AnatomicalOrientation::GetLetter(0), "");
    EXPECT_EQ(AnatomicalOrientation::GetName(99, true), "Unknown");

    AnatomicalOrientation flipped;
    flipped.FlipX();
    EXPECT_EQ(flipped.GetPositiveX(), 2);
    EXPECT_EQ(flipped.GetNegativeX(), 1);
}

TEST(AnatomicalOrientation, StoredForm)
{
    AnatomicalOrientation orientation;
    orientation.SetX(7);
    orientation.FlipZ();
    MemoryFile file;
    file.OpenForReadWrite("orientation");
    ASSERT_TRUE(orientation.Write(file));
    EXPECT_EQ(file.GetLength(), 28u);
    file.Rewind();
    AnatomicalOrientation read;
    // Y gets a value other than the stored 3, so that the read is seen to replace it.
    read.SetY(11);
    ASSERT_TRUE(read.Read(file));
    EXPECT_EQ(read.GetPositiveX(), 7);
    EXPECT_EQ(read.GetNegativeX(), 8);
    EXPECT_EQ(read.GetPositiveY(), 3);
    EXPECT_EQ(read.GetPositiveZ(), 6);
    EXPECT_EQ(read.GetNegativeZ(), 5);

    // The leading four bytes decide whether the data is accepted. With 257 there the read fails
    // and X keeps its 9.
    int32_t newer = 257;
    std::memcpy(file.GetData(), &newer, 4);
    file.Rewind();
    AnatomicalOrientation refused;
    refused.SetX(9);
    EXPECT_FALSE(refused.Read(file));
    EXPECT_EQ(refused.GetPositiveX(), 9);

    MemoryFile cut;
    cut.OpenForReadWrite("cut");
    cut.WriteBytes(file.GetData(), 10);
    cut.Rewind();
    EXPECT_FALSE(read.Read(cut));
}
