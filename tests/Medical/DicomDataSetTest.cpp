/*
 * Builds DICOM streams in memory, byte by byte, and checks what the parser makes of them: which
 * syntax it detects, which elements it keeps and which pixel bytes it delivers. Most tests write a
 * body with DicomWriter, wrap it with Part10 and a transfer syntax UID, run it through Parse and
 * then look at the element texts and the pixel buffer in Parsed. Damaged and shortened streams are
 * made the same way, by declaring lengths the bytes don't match or by cutting the finished string.
 * Pixel data is expected in little-endian order whatever the order in the stream.
 */
#include "DicomWriter.h"

#include "Medical/DataSet/DicomDataSet.h"
#include "Medical/DataSet/DicomTransferSyntax.h"
#include "Tools/MemoryFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

using namespace Tessarin::Medical;
using LumivaneTest::DicomWriter;
using Tessarin::Tools::IFile;
using Tessarin::Tools::MemoryBuffer;
using Tessarin::Tools::MemoryFile;

namespace {

// The rewind matters: detection and parsing start at the current position, which is at the end
// after the write.
MemoryFile StreamOf(const std::string& bytes)
{
    MemoryFile stream;
    stream.OpenForReadWrite("stream");
    stream.WriteBytes(bytes.data(), bytes.size());
    stream.Rewind();
    return stream;
}

// Holds the result of one parse. It is filled by reference so that a test can parse twice into the
// same object and see whether anything of the first image remains.
struct Parsed {
    bool ok = false;
    DicomDataSet set;
    MemoryBuffer pixels;
};

// By default the whole stream is read and the pixel data kept; a test that wants a header read
// passes false, and one that wants an early end passes a stop tag.
void Parse(const std::string& bytes, Parsed& parsed, bool keepPixelData = true, DicomTag stop = kLastTag)
{
    MemoryFile stream = StreamOf(bytes);
    parsed.ok = parsed.set.Parse(stream, keepPixelData, parsed.pixels, stop);
}

// The marker keeps an element that isn't there apart from one whose value is empty.
std::string ValueOf(const DicomDataSet& set, uint16_t group, uint16_t element)
{
    std::string text;
    return set.GetValueText(DicomTag(group, element), text) ? text : "<absent>";
}

std::string PixelBytes(const MemoryBuffer& pixels)
{
    return std::string(reinterpret_cast<const char*>(pixels.GetData()), pixels.GetSize());
}

// A small image body: 2 x 2 16-bit samples, with pixel data of defined length.
DicomWriter ImageBody(bool explicitVR = true, bool bigEndian = false)
{
    DicomWriter body(explicitVR, bigEndian);
    body.Text(0x0008, 0x0060, "CS", "CT")
        .Text(0x0008, 0x1030, "LO", std::string(60, 'd'))
        .UShort(0x0028, 0x0002, 1)
        .UShort(0x0028, 0x0010, 2)
        .UShort(0x0028, 0x0011, 2)
        .UShort(0x0028, 0x0100, 16)
        .UShort(0x0028, 0x0101, 16)
        .UShort(0x0028, 0x0102, 15)
        .UShort(0x0028, 0x0103, 1);
    // Eight bytes are 2 x 2 samples of two bytes. 0x0102 shows a missing byte swap, as its two
    // bytes differ; 0xFFFF would look the same either way.
    body.Header(0x7FE0, 0x0010, "OW", 8).U16(1).U16(2).U16(0x0102).U16(0xFFFF);
    return body;
}

// The length is given because the bytes include zeros, at which a plain C string would end. 0x0102
// appears as 02 01, low byte first.
const std::string kNativePixels = std::string("\x01\x00\x02\x00\x02\x01\xFF\xFF", 8);

std::string Deflate(const std::string& bytes)
{
    z_stream stream{};
    // Negative window bits make zlib write a raw deflate stream without its header and checksum,
    // the form the deflated transfer syntax calls for.
    deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the largest possible output, so the single call with Z_FINISH below can
    // complete without a loop for more space.
    std::string out(deflateBound(&stream, bytes.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // The buffer was sized for the worst case; without the cut, unused zeros would follow the
    // compressed data. total_out is read before deflateEnd frees the stream's state.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

}  // namespace

TEST(DicomStreamDetection, PreambleAndBareStreams)
{
    bool explicitVR = false;
    MemoryFile part10 = StreamOf(DicomWriter::Part10(kExplicitLittleEndianUID, ""));
    ASSERT_TRUE(DetectDicomStream(part10, explicitVR));
    // 128 bytes of preamble and the four letters "DICM" make 132, so parsing can go on at the meta
    // group.
    EXPECT_EQ(part10.Tell(), 132);

    DicomWriter implicit(false);
    implicit.Text(0x0008, 0x0005, "CS", "ISO_IR 100").Raw(std::string(200, '\0'));
    MemoryFile bare = StreamOf(implicit.Data());
    ASSERT_TRUE(DetectDicomStream(bare, explicitVR));
    EXPECT_FALSE(explicitVR);
    // A bare stream has no prefix to skip, so detection must put the position back to where the
    // first element starts.
    EXPECT_EQ(bare.Tell(), 0);
    EXPECT_EQ(GuessTransferSyntax(bare, explicitVR), kImplicitLittleEndianUID);

    // The same layout as the accepted stream above, but the first tag is in group 0018; without a
    // preamble that isn't enough to be taken for DICOM.
    DicomWriter high(false);
    high.Text(0x0018, 0x0050, "DS", "1.0").Raw(std::string(200, '\0'));
    MemoryFile refused = StreamOf(high.Data());
    EXPECT_FALSE(DetectDicomStream(refused, explicitVR));

    DicomWriter big(true, true);
    big.Text(0x0008, 0x0005, "CS", "ISO_IR 100").Raw(std::string(200, '\0'));
    MemoryFile bigStream = StreamOf(big.Data());
    ASSERT_TRUE(DetectDicomStream(bigStream, explicitVR));
    EXPECT_TRUE(explicitVR);
    EXPECT_EQ(GuessTransferSyntax(bigStream, explicitVR), kExplicitBigEndianUID);

    // The four letters count after a full preamble, not at the start of a stream too short to hold
    // one.
    MemoryFile tiny = StreamOf("DICM");
    EXPECT_FALSE(DetectDicomStream(tiny, explicitVR));
}

TEST(DicomDataSet, ReadsEveryPlainSyntax)
{
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"part 10, explicit LE", DicomWriter::Part10(kExplicitLittleEndianUID, ImageBody().Data())},
        {"part 10, implicit LE", DicomWriter::Part10(kImplicitLittleEndianUID, ImageBody(false).Data())},
        {"part 10, explicit BE", DicomWriter::Part10(kExplicitBigEndianUID, ImageBody(true, true).Data())},
        {"part 10, unknown UID read as implicit LE", DicomWriter::Part10("1.2.3.4.5", ImageBody(false).Data())},
        {"bare implicit LE", ImageBody(false).Data()},
        {"bare explicit BE", ImageBody(true, true).Data()},
    };
    // Every case holds the same image, so one set of expected values serves them all. For the
    // big-endian ones this also shows that numbers and pixel samples were swapped.
    for (Case& c : cases) {
        Parsed parsed;
        Parse(c.bytes, parsed);
        EXPECT_TRUE(parsed.ok) << c.name;
        EXPECT_EQ(ValueOf(parsed.set, 0x0008, 0x0060), "CT") << c.name;
        EXPECT_EQ(ValueOf(parsed.set, 0x0028, 0x0010), "2") << c.name;
        EXPECT_EQ(PixelBytes(parsed.pixels), kNativePixels) << c.name;
    }
}

TEST(DicomDataSet, DeflatedDataSetInflatesAfterTheMetaGroup)
{
    DicomWriter body;
    body.Text(0x0008, 0x0060, "CS", "MR").UShort(0x0028, 0x0010, 2).UShort(0x0028, 0x0011, 2);
    // Pixel data longer than the whole compressed file: lengths are held against what the inflation delivers.
    std::string pixels(20000, '\x11');
    body.Bytes(0x7FE0, 0x0010, "OB", pixels);
    std::string file = DicomWriter::Part10(kDeflatedExplicitLittleEndianUID, Deflate(body.Data()));
    // Confirms the premise: equal bytes compress so well that the file is shorter than the pixel
    // value in it. A length check against the file size would refuse this valid image.
    ASSERT_LT(file.size(), pixels.size());
    Parsed parsed;
    Parse(file, parsed);
    EXPECT_TRUE(parsed.ok);
    // The meta group isn't compressed. It has to be read first, as it holds the UID that says the
    // rest must be inflated.
    EXPECT_EQ(ValueOf(parsed.set, 0x0002, 0x0010), kDeflatedExplicitLittleEndianUID);
    EXPECT_EQ(ValueOf(parsed.set, 0x0008, 0x0060), "MR");
    EXPECT_EQ(PixelBytes(parsed.pixels), pixels);

    // A value longer than the inflation delivers fails without reserving its length.
    DicomWriter liar;
    liar.Header(0x0009, 0x1010, "OB", 0x7FFFFFF0u).Raw("abcd");
    Parsed bomb;
    Parse(DicomWriter::Part10(kDeflatedExplicitLittleEndianUID, Deflate(liar.Data())), bomb);
    EXPECT_FALSE(bomb.ok);
}

TEST(DicomDataSet, SequencesNestAndEnd)
{
    DicomWriter body;
    // A sequence of defined length, left by position, without delimiters.
    DicomWriter inner;
    // The item's 18 bytes are 4 for the tag, 2 for the VR, 2 for the length and 10 for the value,
    // whose nine characters are padded to an even length.
    inner.Item(18).Text(0x0008, 0x1150, "UI", "1.2.3.4.5");
    body.Header(0x0008, 0x1140, "SQ", static_cast<uint32_t>(inner.Data().size())).Raw(inner.Data());
    body.Text(0x0008, 0x1030, "LO", "study");
    // A sequence of undefined length with an item of undefined length.
    body.Header(0x0040, 0x0275, "SQ", 0xFFFFFFFFu).Item().Text(0x0040, 0x0009, "SH", "step").ItemEnd().SequenceEnd();
    body.Text(0x0040, 0x0254, "LO", "after");
    Parsed parsed;
    Parse(DicomWriter::Part10(kExplicitLittleEndianUID, body.Data()), parsed);
    ASSERT_TRUE(parsed.ok);
    const DicomDataSet& set = parsed.set;
    // Returns the index of the first element with the tag, or -1 if there is none; where a tag
    // occurs twice, the nested one may come first.
    auto indexOf = [&set](DicomTag tag) {
        for (int i = 0; i < set.GetElementCount(); ++i)
            if (set.GetElement(i)->tag == tag)
                return i;
        return -1;
    };
    int first = indexOf({0x0008, 0x1140});
    int second = indexOf({0x0040, 0x0275});
    // A nested element names its sequence as parent, not the item between them. Elements at the
    // top level have parent 0, also those that follow a sequence, so both kinds of ending were
    // noticed.
    EXPECT_EQ(set.GetParentIndex(indexOf({0x0008, 0x1150})), first);
    EXPECT_EQ(set.GetParentIndex(indexOf({0x0008, 0x1030})), 0);
    EXPECT_EQ(set.GetParentIndex(indexOf({0x0040, 0x0009})), second);
    EXPECT_EQ(set.GetParentIndex(indexOf({0x0040, 0x0254})), 0);
    EXPECT_EQ(ValueOf(set, 0x0040, 0x0254), "after");
    // An index one past the end gives -1, not an access outside the elements.
    EXPECT_EQ(set.GetParentIndex(set.GetElementCount()), -1);
}

TEST(DicomDataSet, StopTagEndsAfterTheFirstTopLevelElementAtOrAfterIt)
{
    DicomWriter body;
    body.Text(0x0010, 0x0010, "PN", "DOE^JOHN");
    // The nested 0028,0010 lies beyond the stop tag, but the test for stopping counts at the top
    // level only; otherwise the read would end inside the sequence and lose 0020,0013.
    body.Header(0x0020, 0x1200, "SQ", 0xFFFFFFFFu).Item().UShort(0x0028, 0x0010, 7).ItemEnd().SequenceEnd();
    body.Text(0x0020, 0x0013, "IS", "4");
    body.UShort(0x0028, 0x0002, 1).UShort(0x0028, 0x0010, 9);
    Parsed parsed;
    // No element has the tag 0020,FFFF itself. Reading ends with the first top-level one beyond
    // it, 0028,0002, so the 9 in the next element is never reached.
    Parse(DicomWriter::Part10(kExplicitLittleEndianUID, body.Data()), parsed, false, DicomTag(0x0020, 0xFFFF));
    EXPECT_TRUE(parsed.ok);
    EXPECT_EQ(ValueOf(parsed.set, 0x0020, 0x0013), "4");
    EXPECT_EQ(ValueOf(parsed.set, 0x0028, 0x0002), "1") << "the stop element itself is stored";
    EXPECT_EQ(ValueOf(parsed.set, 0x0028, 0x0010), "7") << "only the one inside the sequence";
}

TEST(DicomDataSet, HeaderOnlyStopsAtTopLevelPixelDataNotAtAnIcon)
{
    DicomWriter body;
    body.UShort(0x0028, 0x0010, 2);
    body.Header(0x0088, 0x0200, "SQ", 0xFFFFFFFFu).Item().UShort(0x0028, 0x0010, 1);
    body.Bytes(0x7FE0, 0x0010, "OB", "ic").ItemEnd().SequenceEnd();
    // Placed after the icon on purpose: its value can only be found if the icon's pixel data
    // didn't end the header read.
    body.Text(0x0008, 0x0060, "CS", "CT");
    body.Header(0x7FE0, 0x0010, "OW", 0x100000u);  // the bytes are never looked at
    Parsed parsed;
    Parse(DicomWriter::Part10(kExplicitLittleEndianUID, body.Data()), parsed, false);
    EXPECT_TRUE(parsed.ok);
    EXPECT_EQ(ValueOf(parsed.set, 0x0008, 0x0060), "CT");
    EXPECT_EQ(parsed.pixels.GetSize(), 0u);
    int pixelElements = 0;
    // The comparison adds 1 for each match. The image's own pixel element must not be stored in a
    // header read, which leaves the one in the icon.
    for (int i = 0; i < parsed.set.GetElementCount(); ++i)
        pixelElements += parsed.set.GetElement(i)->tag == kPixelDataTag;
    EXPECT_EQ(pixelElements, 1) << "the icon's only";
}

TEST(DicomDataSet, UncompressedIconInACompressedFileIsNative)
{
    DicomWriter body;
    body.UShort(0x0028, 0x0010, 1).UShort(0x0028, 0x0011, 1).UShort(0x0028, 0x0100, 8);
    // The icon's pixel data has a defined length, which marks it as uncompressed although the
    // file's syntax is RLE. Decoding it, or taking it for the image, would spoil the result.
    body.Header(0x0088, 0x0200, "SQ", 0xFFFFFFFFu).Item().Bytes(0x7FE0, 0x0010, "OB", "ic").ItemEnd().SequenceEnd();
    // RLE pixel data: an empty offset table and one fragment of one segment holding one byte, 0x2A.
    std::string rle(64, '\0');
    // The 64-byte RLE header starts with the number of segments, followed by their offsets; the
    // first segment begins right behind the header, at 64.
    rle[0] = 1;
    rle[4] = 64;
    // A control byte of 0 means that one literal byte follows. The 1 x 1 image with 8 bits
    // therefore decodes to 0x2A.
    rle += std::string("\x00\x2A", 2);
    body.Header(0x7FE0, 0x0010, "OB", 0xFFFFFFFFu).Item(0).Bytes(0xFFFE, 0xE000, "", rle).SequenceEnd();
    Parsed parsed;
    Parse(DicomWriter::Part10("1.2.840.10008.1.2.5", body.Data()), parsed);
    EXPECT_TRUE(parsed.ok);
    EXPECT_EQ(PixelBytes(parsed.pixels), "\x2A");
}

TEST(DicomDataSet, RleSlicesParsedIntoOneBlockReuseItAndKeepNothingOfTheLast)
{
    // 2 x 1 16-bit RLE images: the high-byte segment, then the low-byte one; the second image's low-byte segment
    // lies outside its data, so its low bytes are zero, not the first image's.
    auto image = [](const std::string& high, const std::string& low, uint32_t lowOffset) {
        std::string rle(64, '\0');
        rle[0] = 2;
        rle[4] = 64;
        // An offset of 0 asks for the proper place, right after the high bytes: 64 + 3 = 67 for
        // the first image. Any other value is written as given, so a test can point outside the
        // data.
        const uint32_t second = lowOffset != 0 ? lowOffset : uint32_t(64 + high.size());
        std::memcpy(rle.data() + 8, &second, 4);
        rle += high + low;
        DicomWriter body;
        body.UShort(0x0028, 0x0002, 1).UShort(0x0028, 0x0010, 1).UShort(0x0028, 0x0011, 2);
        body.UShort(0x0028, 0x0100, 16).UShort(0x0028, 0x0101, 16).UShort(0x0028, 0x0102, 15);
        body.Header(0x7FE0, 0x0010, "OB", 0xFFFFFFFFu).Item(0).Bytes(0xFFFE, 0xE000, "", rle).SequenceEnd();
        return DicomWriter::Part10("1.2.840.10008.1.2.5", body.Data());
    };
    Parsed parsed;
    // Control byte 1 copies two literals, giving high bytes 12 56 and low bytes 34 78. The samples
    // are 0x1234 and 0x5678, stored low byte first as 34 12 78 56.
    Parse(image(std::string("\x01\x12\x56", 3), std::string("\x01\x34\x78", 3), 0), parsed);
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(PixelBytes(parsed.pixels), "\x34\x12\x78\x56");
    const uint8_t* block = parsed.pixels.GetData();
    // Control byte 0xFF repeats the next byte twice, so both high bytes are 0x21. The low segment
    // at 5000 is missing, which must not fail the image.
    Parse(image(std::string("\xFF\x21", 2), std::string(), 5000), parsed);
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(PixelBytes(parsed.pixels), std::string("\0\x21\0\x21", 4));
    // Both images need four bytes, so the buffer should be reused and not allocated again for each
    // slice. That is why stale low bytes, 34 and 78 here, would show if it weren't cleared.
    EXPECT_EQ(parsed.pixels.GetData(), block) << "the last slice's block holds the next";
    Parsed fresh;
    // The same image parsed into a new buffer has to give the same bytes, so the result can't
    // depend on what was read before.
    Parse(image(std::string("\xFF\x21", 2), std::string(), 5000), fresh);
    EXPECT_EQ(PixelBytes(fresh.pixels), PixelBytes(parsed.pixels));
}

TEST(DicomDataSet, FragmentsAreCollectedWithoutTheOffsetTable)
{
    // "1.2.840.10008.1.2.4.100" (MPEG2) passes its collected bytes unchanged.
    for (const std::string& offsets : {std::string(), std::string("\0\0\0\0", 4)}) {
        // The first item is the offset table, empty or with one entry. It must be left out in both
        // forms, or its four zeros would lead the collected bytes.
        DicomWriter body;
        body.Header(0x7FE0, 0x0010, "OB", 0xFFFFFFFFu);
        body.Bytes(0xFFFE, 0xE000, "", offsets).Bytes(0xFFFE, 0xE000, "", "ab").Bytes(0xFFFE, 0xE000, "", "cd");
        body.Bytes(0xFFFE, 0xE000, "", "ef").SequenceEnd();
        Parsed parsed;
        Parse(DicomWriter::Part10("1.2.840.10008.1.2.4.100", body.Data()), parsed);
        EXPECT_TRUE(parsed.ok);
        EXPECT_EQ(PixelBytes(parsed.pixels), "abcdef");
        // Items and the closing delimiter are stored as elements too: one table, three fragments
        // and one delimiter follow the pixel element, which puts it sixth from the end.
        const DicomElement* pixel = parsed.set.GetElement(parsed.set.GetElementCount() - 6);
        ASSERT_EQ(pixel->tag, kPixelDataTag);
        // The count includes the offset table, while the length is that of the collected
        // fragments, three times two bytes, in place of the undefined length from the stream.
        EXPECT_EQ(pixel->itemCount, 4);
        EXPECT_EQ(pixel->length, 6);
    }
}

// Each body starts with a sound element and breaks in the second one, 0008,0070. The parse must
// fail, keep the first value and name the damaged element in its error.
TEST(DicomDataSet, DamagedStreamsFailKeepingWhatWasRead)
{
    struct Case {
        const char* name;
        std::string body;
    };
    DicomWriter odd;
    odd.Text(0x0008, 0x0060, "CS", "CT").Header(0x0008, 0x0070, "LO", 3).Raw("abc");
    DicomWriter invalidVR;
    invalidVR.Text(0x0008, 0x0060, "CS", "CT").Header(0x0008, 0x0070, "1?", 2).Raw("ab");
    DicomWriter tooLong;
    tooLong.Text(0x0008, 0x0060, "CS", "CT").Header(0x0008, 0x0070, "OB", 0x7FFF0000u).Raw("ab");
    // A 16-bit length of 0xFFFF is 65,535 bytes, not an undefined length.
    DicomWriter shortMax;
    shortMax.Text(0x0008, 0x0060, "CS", "CT").Header(0x0008, 0x0070, "LO", 0xFFFF).Raw(std::string(64, 'a'));
    DicomWriter cut;
    cut.Text(0x0008, 0x0060, "CS", "CT").Header(0x0008, 0x0070, "LO", 8).Raw("abcd");
    DicomWriter cutHeader;
    // The stream ends after the tag and one of the two VR letters, so not even the length can be
    // read.
    cutHeader.Text(0x0008, 0x0060, "CS", "CT").U16(0x0008).U16(0x0070).Raw("L");
    Case cases[] = {{"odd length", odd.Data()},     {"invalid VR", invalidVR.Data()},
                    {"beyond the stream", tooLong.Data()}, {"0xFFFF", shortMax.Data()},
                    {"value cut short", cut.Data()}, {"header cut short", cutHeader.Data()}};
    for (Case& c : cases) {
        Parsed parsed;
        Parse(DicomWriter::Part10(kExplicitLittleEndianUID, c.body), parsed);
        EXPECT_FALSE(parsed.ok) << c.name;
        EXPECT_EQ(ValueOf(parsed.set, 0x0008, 0x0060), "CT") << c.name;
        // The damage is named by its element.
        EXPECT_EQ(parsed.set.GetError().rfind("element (0008,0070) at byte ", 0), 0u) << c.name << ": " << parsed.set.GetError();
        EXPECT_FALSE(parsed.set.IsPixelDataCutShort()) << c.name;
    }
    Parsed oddOne;
    Parse(DicomWriter::Part10(kExplicitLittleEndianUID, odd.Data()), oddOne);
    EXPECT_NE(oddOne.set.GetError().find("its length 3 is odd"), std::string::npos) << oddOne.set.GetError();
    Parsed notDicom;
    // Long enough for a preamble but without the letters behind it, and with no plausible first
    // tag, so it is refused before any element is stored.
    Parse(std::string(300, 'x'), notDicom);
    EXPECT_FALSE(notDicom.ok);
    EXPECT_EQ(notDicom.set.GetElementCount(), 0);
}

// A file that ends inside its image's pixel data is read with the bytes it holds, native or encapsulated; a cut
// anywhere else, or in pixel data nested in a sequence, still fails.
TEST(DicomDataSet, AFileEndingInsideItsPixelDataKeepsTheBytesItHolds)
{
    const std::string whole = DicomWriter::Part10(kExplicitLittleEndianUID, ImageBody().Data());
    Parsed cut;
    // Five of the eight pixel bytes remain. Half a sample is of no use, so the result is rounded
    // down to two samples, four bytes.
    Parse(whole.substr(0, whole.size() - 3), cut);
    ASSERT_TRUE(cut.ok) << cut.set.GetError();
    EXPECT_TRUE(cut.set.IsPixelDataCutShort());
    EXPECT_EQ(PixelBytes(cut.pixels), kNativePixels.substr(0, 4)) << "whole samples only";
    EXPECT_EQ(ValueOf(cut.set, 0x0028, 0x0010), "2");
    Parsed header;
    Parse(whole.substr(0, whole.size() - 3), header, false);
    EXPECT_TRUE(header.ok);
    EXPECT_FALSE(header.set.IsPixelDataCutShort()) << "a header read stops before the pixel data";

    // A declared length far beyond the file takes no more memory than the file holds.
    DicomWriter hostile;
    hostile.UShort(0x0028, 0x0010, 2).UShort(0x0028, 0x0011, 2).UShort(0x0028, 0x0100, 16);
    // The header claims almost 2 GB and the 2 x 2 image would need 8 bytes, but one sample is
    // there. The buffer must hold just those two bytes, neither the claim nor a padded image.
    hostile.Header(0x7FE0, 0x0010, "OW", 0x7FFFFFF0u).U16(7);
    Parsed claimed;
    Parse(DicomWriter::Part10(kExplicitLittleEndianUID, hostile.Data()), claimed);
    ASSERT_TRUE(claimed.ok);
    EXPECT_EQ(claimed.pixels.GetSize(), 2u);

    // Fragments: the collected bytes so far are decoded (MPEG2 passes them unchanged).
    DicomWriter fragments;
    fragments.Header(0x7FE0, 0x0010, "OB", 0xFFFFFFFFu).Bytes(0xFFFE, 0xE000, "", "");
    fragments.Bytes(0xFFFE, 0xE000, "", "ab").Bytes(0xFFFE, 0xE000, "", "cdef").SequenceEnd();
    const std::string encapsulated = DicomWriter::Part10("1.2.840.10008.1.2.4.100", fragments.Data());
    Parsed cutFragment;
    // The closing delimiter takes 8 bytes, 4 for the tag and 4 for the length. Cutting 2 more
    // takes "ef" off the last fragment and leaves "ab" and "cd".
    Parse(encapsulated.substr(0, encapsulated.size() - 8 - 2), cutFragment);
    ASSERT_TRUE(cutFragment.ok) << cutFragment.set.GetError();
    EXPECT_TRUE(cutFragment.set.IsPixelDataCutShort());
    EXPECT_EQ(PixelBytes(cutFragment.pixels), "abcd");

    DicomWriter icon;
    // The value is cut short like the ones above, but it belongs to an icon in a sequence. The
    // image itself was never reached, so there is nothing worth keeping and the parse fails.
    icon.Header(0x0088, 0x0200, "SQ", 0xFFFFFFFFu).Item().Header(0x7FE0, 0x0010, "OB", 8).Raw("ic");
    Parsed cutIcon;
    Parse(DicomWriter::Part10(kExplicitLittleEndianUID, icon.Data()), cutIcon);
    EXPECT_FALSE(cutIcon.ok);
    EXPECT_FALSE(cutIcon.set.IsPixelDataCutShort());
}

TEST(DicomDataSet, TwelveBitSamplesAreUnpacked)
{
    DicomWriter body;
    body.UShort(0x0028, 0x0010, 1).UShort(0x0028, 0x0011, 2).UShort(0x0028, 0x0100, 16);
    body.UShort(0x0028, 0x0101, 12).UShort(0x0028, 0x0102, 15).UShort(0x0028, 0x0103, 0);
    // With 12 bits stored and the high bit at 15, the sample sits in the upper bits and is shifted
    // down by 4: 0xFFF0 becomes 0x0FFF and 0x0120 becomes 0x0012.
    body.Header(0x7FE0, 0x0010, "OW", 4).U16(0xFFF0).U16(0x0120);
    Parsed parsed;
    Parse(DicomWriter::Part10(kExplicitLittleEndianUID, body.Data()), parsed);
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(PixelBytes(parsed.pixels), std::string("\xFF\x0F\x12\x00", 4));
    // After the shift the top bit of a sample is bit 11, and the description has to say so, or a
    // caller would shift a second time. The element itself keeps the value from the file.
    EXPECT_EQ(parsed.set.GetLastPixelDescription().highBit, 11);
    EXPECT_EQ(ValueOf(parsed.set, 0x0028, 0x0102), "15") << "the element text stays";
}
