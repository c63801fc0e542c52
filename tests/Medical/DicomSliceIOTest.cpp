// The slice reader: sample types by Bits Allocated and Pixel Representation, each slice's own rescale, short and
// missing pixel data, slices from disk and from a study archive.
#include "DicomSliceFiles.h"
#include "TestEncoders.h"
#include "TempFolder.h"

#include "Medical/Dicom/DicomSection.h"
#include "Medical/Dicom/DicomSliceIO.h"
#include "Tools/MemoryFile.h"
#include "Tools/ZipArchive.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

using namespace Tessarin::Medical;
using LumivaneTest::CtTags;
using LumivaneTest::MakeSlice;
using LumivaneTest::SliceTag;
using LumivaneTest::TempFolder;
using LumivaneTest::Words;
using Tessarin::Tools::FilePath;
using Tessarin::Tools::MemoryFile;
using Tessarin::Tools::ZipArchive;

namespace {

// Bits Allocated is 8 for up to 8 stored bits, else 16.
std::vector<SliceTag> Tags(int bits, int representation, const std::string& slope = "", const std::string& intercept = "")
{
    // The base tags describe a 2 x 2 slice, so callers pass four samples. The loop replaces values
    // in place, since adding an element would leave two with the same tag.
    std::vector<SliceTag> tags = CtTags(2, 2, 0, 1);
    for (SliceTag& tag : tags) {
        if (tag.group == 0x0028 && tag.element == 0x0100)
            tag.value = bits > 8 ? "16" : "8";
        if (tag.group == 0x0028 && tag.element == 0x0101)
            tag.value = std::to_string(bits);
        if (tag.group == 0x0028 && tag.element == 0x0102)
            tag.value = std::to_string(bits - 1);
        if (tag.group == 0x0028 && tag.element == 0x0103)
            tag.value = std::to_string(representation);
    }
    // An empty text leaves the element out instead of writing it empty. A slice without either is
    // read with slope 1 and intercept 0.
    if (!slope.empty())
        tags.push_back({0x0028, 0x1053, "DS", slope});
    if (!intercept.empty())
        tags.push_back({0x0028, 0x1052, "DS", intercept});
    return tags;
}

// Flattens row by row, so (x, y) lands at y * width + x, the order in which the tests write
// samples. A slice of the wrong size gives a list of the wrong length and fails too.
std::vector<int> Voxels(const DicomSliceIO::Slice& slice)
{
    std::vector<int> values;
    for (int y = 0; y < slice.GetHeight(); ++y)
        for (int x = 0; x < slice.GetWidth(); ++x)
            values.push_back(slice[y][x].gray);
    return values;
}

}  // namespace

TEST(DicomSliceIO, SampleTypeFollowsBitsAndRepresentation)
{
    TempFolder folder;
    // Values are limited to signed 16 bits. With representation 0 the sample 40000 stops at 32767;
    // with representation 1 the same bits mean 40000 - 65536 = -25536, which fits.
    struct Case {
        int bits, representation;
        std::string pixels;
        std::vector<int> expected;
    } cases[] = {
        {8, 0, std::string("\x00\x7f\x80\xff", 4), {0, 127, 128, 255}},
        {8, 1, std::string("\x00\x7f\x80\xff", 4), {0, 127, -128, -1}},
        {16, 0, Words({0, 1000, 40000, 65535}), {0, 1000, 32767, 32767}},
        {16, 1, Words({0, 1000, 40000, 65535}), {0, 1000, 40000 - 65536, -1}},
        {12, 0, Words({0, 4095, 1, 2}), {0, 4095, 1, 2}},
    };
    for (const Case& c : cases) {
        folder.Write("s.dcm", MakeSlice(Tags(c.bits, c.representation), c.pixels, c.bits > 8));
        DicomSliceIO reader;
        DicomSliceIO::Slice slice;
        ASSERT_TRUE(reader.ReadSlice(FilePath(folder.File("s.dcm")), slice, 0)) << c.bits << "/" << c.representation;
        EXPECT_EQ(slice.GetWidth(), 2);
        EXPECT_EQ(slice.GetHeight(), 2);
        EXPECT_EQ(Voxels(slice), c.expected) << c.bits << "/" << c.representation;
    }
}

TEST(DicomSliceIO, EachSliceKeepsItsOwnRescale)
{
    TempFolder folder;
    folder.Write("plain.dcm", MakeSlice(Tags(16, 0), Words({0, 1, 2, 3})));
    // Stored 1000 gives 1000 * 2 - 1024 = 976, and 40000 gives 78976, which is limited to 32767.
    // The samples 0 and 1 give -1024 and -1022.
    folder.Write("ct.dcm", MakeSlice(Tags(16, 0, "2", "-1024"), Words({1000, 40000, 0, 1})));
    folder.Write("zero.dcm", MakeSlice(Tags(16, 0, "0", "5"), Words({1, 2, 3, 4})));
    DicomSliceIO reader;
    DicomSliceIO::Slice slice;
    ASSERT_TRUE(reader.ReadSlice(FilePath(folder.File("plain.dcm")), slice, 0));
    EXPECT_EQ(Voxels(slice), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(reader.GetRescaleSlope(), 1);
    ASSERT_TRUE(reader.ReadSlice(FilePath(folder.File("ct.dcm")), slice, 1));
    EXPECT_EQ(Voxels(slice), (std::vector<int>{976, 32767, -1024, -1022}));
    // The cache keeps the first slice's values for whoever reads them back.
    EXPECT_EQ(reader.GetRescaleSlope(), 1);
    EXPECT_EQ(reader.GetRescaleIntercept(), 0);
    EXPECT_EQ(reader.GetBitsAllocated(), 16);
    // A slope of zero counts as one.
    ASSERT_TRUE(reader.ReadSlice(FilePath(folder.File("zero.dcm")), slice, 2));
    // With slope 1 and intercept 5 the samples 1 to 4 become 6 to 9. A slope of zero taken
    // literally would give 5 for all four.
    EXPECT_EQ(Voxels(slice), (std::vector<int>{6, 7, 8, 9}));
}

// A false answer from ReadSlice does not mean an empty slice: with short data the samples present
// are kept and the rest are 0. GetLastFill tells Part, when some samples arrived, from Nothing.
TEST(DicomSliceIO, ShortMissingAndUnreadablePixelData)
{
    TempFolder folder;
    folder.Write("short.dcm", MakeSlice(Tags(16, 0), Words({7, 8, 9})));
    folder.Write("one.dcm", MakeSlice(Tags(16, 0), Words({7})));
    folder.Write("none.dcm", MakeSlice(Tags(16, 0), "", true, true));
    folder.Write("junk.dcm", std::string(400, 'j'));
    // A file cut inside its pixel data: the samples it holds, as if the element had been short.
    const std::string whole = MakeSlice(Tags(16, 0), Words({7, 8, 9, 10}));
    // The four samples take the last 8 bytes. Without 3 of them there remain 5, two whole samples
    // and half of a third; the odd byte is dropped.
    folder.Write("cut.dcm", whole.substr(0, whole.size() - 3));
    DicomSliceIO reader;
    DicomSliceIO::Slice slice;
    EXPECT_FALSE(reader.ReadSlice(FilePath(folder.File("short.dcm")), slice, 0));
    EXPECT_EQ(Voxels(slice), (std::vector<int>{7, 8, 9, 0}));
    EXPECT_EQ(reader.GetLastFill(), DicomSliceIO::SliceFill::Part);
    // The slice still holds 7, 8, 9, 0 from the read before, so the zeros expected after the 7
    // show that old voxels are cleared.
    EXPECT_FALSE(reader.ReadSlice(FilePath(folder.File("one.dcm")), slice, 0));
    EXPECT_EQ(Voxels(slice), (std::vector<int>{7, 0, 0, 0}));
    EXPECT_FALSE(reader.ReadSlice(FilePath(folder.File("cut.dcm")), slice, 0));
    EXPECT_EQ(Voxels(slice), (std::vector<int>{7, 8, 0, 0})) << "whole samples only";
    EXPECT_EQ(reader.GetLastFill(), DicomSliceIO::SliceFill::Part);
    DicomSliceIO::Slice resized;
    EXPECT_FALSE(reader.ReadSlice(FilePath(folder.File("none.dcm")), resized, 0));
    EXPECT_EQ(resized.GetWidth(), 2);
    EXPECT_EQ(resized.GetHeight(), 2);
    EXPECT_EQ(reader.GetLastFill(), DicomSliceIO::SliceFill::Nothing);
    EXPECT_FALSE(reader.ReadSlice(FilePath(folder.File("junk.dcm")), slice, 0));
    EXPECT_EQ(reader.GetLastFill(), DicomSliceIO::SliceFill::Nothing);
    EXPECT_FALSE(reader.ReadSlice(FilePath(folder.File("absent.dcm")), slice, 0));
}

// A JPEG stream cut after a third of its bytes is a slice cut short like any other: the rows decoded from its
// data are kept and the reader answers false.
TEST(DicomSliceIO, AJpegStreamCutShortIsAnIncompleteSlice)
{
    // i >> 6 is the row, as a row has 64 pixels, and the cast keeps the low 8 bits: row 0 starts
    // with 0, row 1 with (832 ^ 1) & 255 = 65. The picture varies, so decoded rows stand out from
    // rows left at 0.
    std::string grey;
    for (int i = 0; i < 64 * 64; ++i)
        grey += static_cast<char>((i * 13) ^ (i >> 6));
    const std::string stream = LumivaneTest::EncodeJpeg8(64, 64, 1, grey);
    const auto file = [](std::string jpeg) {
        // An item in DICOM has an even length, so an odd stream gets one zero byte. The parameter
        // is taken by value to allow this.
        if (jpeg.size() % 2 != 0)
            jpeg += '\0';
        LumivaneTest::DicomWriter body;
        for (const SliceTag& tag : CtTags(64, 64, 0, 1)) {
            const bool bits = tag.group == 0x0028 && tag.element >= 0x0100 && tag.element <= 0x0103;
            const std::string value = !bits ? tag.value : tag.element == 0x0100 || tag.element == 0x0101 ? "8"
                                                      : tag.element == 0x0102                             ? "7"
                                                                                                          : "0";
            if (tag.vr == "US")
                body.UShort(tag.group, tag.element, static_cast<uint16_t>(std::atoi(value.c_str())));
            else
                body.Text(tag.group, tag.element, tag.vr.c_str(), value);
        }
        // Encapsulated pixel data has undefined length: an empty item in the place of the offset
        // table, one item with the whole stream, then the end mark, without which nothing would
        // close the element.
        body.Header(0x7FE0, 0x0010, "OB", 0xFFFFFFFFu).Bytes(0xFFFE, 0xE000, "", "").Bytes(0xFFFE, 0xE000, "", jpeg);
        body.SequenceEnd();
        return LumivaneTest::DicomWriter::Part10("1.2.840.10008.1.2.4.50", body.Data());
    };
    TempFolder folder;
    folder.Write("whole.dcm", file(stream));
    // The stream is cut before it is wrapped, so the DICOM file around it is complete and its
    // lengths agree. The shortage lies in the JPEG data alone.
    folder.Write("third.dcm", file(stream.substr(0, stream.size() / 3)));
    DicomSliceIO reader;
    DicomSliceIO::Slice whole;
    ASSERT_TRUE(reader.ReadSlice(FilePath(folder.File("whole.dcm")), whole, 0));
    DicomSliceIO::Slice cut;
    EXPECT_FALSE(reader.ReadSlice(FilePath(folder.File("third.dcm")), cut, 0));
    EXPECT_EQ(reader.GetLastFill(), DicomSliceIO::SliceFill::Part);
    ASSERT_EQ(cut.GetWidth(), 64);
    ASSERT_EQ(cut.GetHeight(), 64);
    int kept = 0;
    // Counts the top rows that match the whole picture in their first and last pixel; a row
    // decoded halfway could still match in the first. The bounds below demand that some rows
    // survived and some were lost, or the check for zeros would prove nothing.
    while (kept < 64 && cut[kept][0].gray == whole[kept][0].gray && cut[kept][63].gray == whole[kept][63].gray)
        ++kept;
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 64);
    for (int y = kept; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(cut[y][x].gray, 0) << "rows past the data are 0, not made up: " << x << " " << y;
}

TEST(DicomSliceIO, ReadsEntriesOfAStudyArchive)
{
    TempFolder folder;
    ZipArchive archive;
    ASSERT_TRUE(archive.Open(FilePath(folder.File("study.zip"))));
    for (int i = 0; i < 2; ++i) {
        // Entry i has intercept -i and first sample i. Entry 1 thus stores 1, 1, 2, 3 and reads as
        // 0, 0, 1, 2, while entry 0 comes back unchanged.
        std::string bytes = MakeSlice(Tags(16, 1, "1", std::to_string(-i)), Words({i, 1, 2, 3}));
        MemoryFile entry;
        ASSERT_TRUE(entry.OpenForReadWrite("entry"));
        ASSERT_TRUE(entry.WriteRaw(bytes.data(), bytes.size()));
        ASSERT_TRUE(archive.AddEntry(entry, FilePath("CT2/IM000" + std::to_string(i)), 32));
    }
    DicomSection section;
    ASSERT_TRUE(section.Allocate(Tessarin::Tools::Box3D<float>(0, 0, 0, 1, 1, 1), {2, 2, 2}));
    DicomSliceIO reader(&archive, &section);
    // The clone is the caller's to delete. It shares the reader's archive and section, so what it
    // reads shows up in the section examined below.
    std::unique_ptr<DicomSliceIO> clone(reader.Clone());
    DicomSliceIO::Slice slice;
    // Slice 1 is read before slice 0, yet the section's header ends up with intercept 0, that of
    // slice 0. The index passed to ReadSlice decides here, not the order of reading.
    ASSERT_TRUE(clone->ReadSlice(FilePath("CT2/IM0001"), slice, 1));
    EXPECT_EQ(Voxels(slice), (std::vector<int>{0, 0, 1, 2}));
    ASSERT_TRUE(clone->ReadSlice(FilePath("CT2/IM0000"), slice, 0));
    EXPECT_EQ(Voxels(slice), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(clone->ReadSlice(FilePath("CT2/IM0009"), slice, 2));
    // Each slice read from the archive hands its header to the section: the first becomes the section's.
    EXPECT_EQ(section.GetHeader().GetRescaleInterceptText(), "0");
    DicomFile second;
    ASSERT_TRUE(section.GetSlice(1, second));
    EXPECT_EQ(second.GetRescaleInterceptText(), "-1");
    EXPECT_EQ(second.GetNumberOfTags(), section.GetHeader().GetNumberOfTags());
    // A file on disk of the same name is not what an archive reader reads.
    folder.Write("IM0000", MakeSlice(Tags(16, 1), Words({9, 9, 9, 9})));
    EXPECT_FALSE(clone->ReadSlice(FilePath(folder.File("IM0000")), slice, 0));
}

TEST(DicomSliceIO, CloneCopiesTheSettingsAndWriteSliceWritesNothing)
{
    TempFolder folder;
    folder.Write("ct.dcm", MakeSlice(Tags(16, 0, "2", "-1024"), Words({1, 2, 3, 4})));
    ZipArchive archive;
    DicomSection real;
    DicomSection* section = &real;
    DicomSliceIO reader(&archive, section);
    DicomSliceIO onDisk;
    DicomSliceIO::Slice slice;
    ASSERT_TRUE(onDisk.ReadSlice(FilePath(folder.File("ct.dcm")), slice, 0));
    // Cloned after a read, so the values cached from ct.dcm go along: slope 2, intercept -1024 and
    // the bit layout.
    std::unique_ptr<DicomSliceIO> clone(onDisk.Clone());
    EXPECT_EQ(clone->GetArchive(), nullptr);
    EXPECT_EQ(clone->GetSection(), nullptr);
    EXPECT_EQ(clone->GetRescaleSlope(), 2);
    EXPECT_EQ(clone->GetRescaleIntercept(), -1024);
    EXPECT_EQ(clone->GetBitsAllocated(), 16);
    EXPECT_EQ(clone->GetBitsStored(), 16);
    EXPECT_EQ(clone->GetHighBit(), 15);
    std::unique_ptr<DicomSliceIO> shared(reader.Clone());
    EXPECT_EQ(shared->GetArchive(), &archive);
    EXPECT_EQ(shared->GetSection(), section);
    // This reader has read no slice, so its clone carries the slope from before the first read, 0
    // and not 1.
    EXPECT_EQ(shared->GetRescaleSlope(), 0);

    struct stat before {}, after {};
    ASSERT_EQ(stat(folder.File("ct.dcm").c_str(), &before), 0);
    // WriteSlice answers true but leaves the disk alone: the existing file keeps its size and time
    // stamp, and no file appears under the new name.
    EXPECT_TRUE(onDisk.WriteSlice(FilePath(folder.File("ct.dcm")), slice));
    EXPECT_TRUE(onDisk.WriteSlice(FilePath(folder.File("new.dcm")), slice));
    ASSERT_EQ(stat(folder.File("ct.dcm").c_str(), &after), 0);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    EXPECT_EQ(before.st_size, after.st_size);
    EXPECT_FALSE(FilePath(folder.File("new.dcm")).Exists());
}
