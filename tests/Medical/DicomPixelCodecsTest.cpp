#include "TestEncoders.h"
#include "TraceRecorder.h"

#include "Medical/DicomPixelCodecs.h"
#include "Tools/IFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tessarin::Medical;
using Tessarin::Tools::IFile;
using Tessarin::Tools::MemoryBuffer;

namespace {

struct CodecBytes {
    MemoryBuffer buffer;
    uint64_t length = 0;

    explicit CodecBytes(const std::string& text)
    {
        length = text.size();
        buffer.Allocate(std::max<uint64_t>(length, 1));
        std::memcpy(buffer.GetData(), text.data(), text.size());
    }
    std::string Text() const { return std::string(reinterpret_cast<const char*>(buffer.GetData()), length); }
};

DicomPixelDescription Describe(int columns, int rows, int samples, int bitsAllocated, bool isSigned = false)
{
    DicomPixelDescription description;
    description.columns = columns;
    description.rows = rows;
    description.samplesPerPixel = samples;
    description.bitsAllocated = bitsAllocated;
    description.bitsStored = bitsAllocated;
    description.highBit = bitsAllocated - 1;
    description.isSigned = isSigned;
    return description;
}

// An RLE header for the segments, followed by them.
std::string Rle(const std::vector<std::string>& segments)
{
    std::string header(64, '\0');
    auto put = [&header](int at, uint32_t value) { std::memcpy(header.data() + at, &value, 4); };
    put(0, static_cast<uint32_t>(segments.size()));
    uint32_t offset = 64;
    std::string body;
    for (size_t s = 0; s < segments.size(); ++s) {
        put(4 + 4 * static_cast<int>(s), offset);
        offset += static_cast<uint32_t>(segments[s].size());
        body += segments[s];
    }
    return header + body;
}

int32_t Machine()
{
    return IFile::GetMachineByteOrder();
}

}  // namespace

TEST(DicomPixelCodecs, SelectionByTransferSyntax)
{
    DicomPixelCodecs codecs;
    EXPECT_TRUE(SelectPixelCodecs("1.2.840.10008.1.2.4.70", codecs));
    EXPECT_EQ(codecs.Decode8, &DecodeJpeg8);
    EXPECT_EQ(codecs.Decode12, &DecodeJpeg12);
    EXPECT_EQ(codecs.Decode16, &DecodeJpeg16);
    EXPECT_FALSE(SelectPixelCodecs("1.2.840.10008.1.2.4.70.", codecs)) << "a trailing character";
    EXPECT_NE(codecs.Decode8, &DecodeJpeg8) << "back to pass-through";
    EXPECT_TRUE(SelectPixelCodecs("1.2.840.10008.1.2.5", codecs));
    EXPECT_EQ(codecs.Decode12, &DecodeRle);
    EXPECT_TRUE(SelectPixelCodecs("1.2.840.10008.1.2.4.91", codecs));
    EXPECT_EQ(codecs.Decode16, &DecodeJpeg2000);

    // MPEG2, MIME and XML pass their bytes through; so do VRs other than OB and OW.
    for (const char* uid : {"1.2.840.10008.1.2.4.100", "1.2.840.10008.1.2.6.1", "1.2.840.10008.1.2.6.2"}) {
        EXPECT_FALSE(SelectPixelCodecs(uid, codecs)) << uid;
        CodecBytes bytes("abcd");
        EXPECT_TRUE(DecodePixelData(codecs, "OB", Describe(2, 1, 1, 16), bytes.buffer, bytes.length, Machine()));
        EXPECT_EQ(bytes.Text(), "abcd");
    }
    SelectPixelCodecs("1.2.840.10008.1.2.5", codecs);
    CodecBytes other("abcd");
    EXPECT_TRUE(DecodePixelData(codecs, "UN", Describe(2, 1, 1, 16), other.buffer, other.length, Machine()));
    EXPECT_EQ(other.Text(), "abcd");
}

TEST(DicomPixelCodecs, JpegPrecisionProbe)
{
    // SOI, a TEM marker, APP0 with a segment, then a lossless start of frame of precision 12.
    std::string stream("\xFF\xD8\xFF\x01\xFF\xE0\x00\x04\x00\x00\xFF\xC3\x00\x0B\x0C\x00\x02", 17);
    int32_t precision = 16;
    EXPECT_TRUE(ProbeJpegPrecision(precision, reinterpret_cast<const uint8_t*>(stream.data()), stream.size()));
    EXPECT_EQ(precision, 12);
    std::string noFrame("\xFF\xD8\xFF\xDB\x00\x04\x00\x00\xFF\xD9\x00\x00", 12);
    precision = 16;
    EXPECT_FALSE(ProbeJpegPrecision(precision, reinterpret_cast<const uint8_t*>(noFrame.data()), noFrame.size()));
    EXPECT_EQ(precision, 16);
}

TEST(DicomPixelCodecs, RleLayouts)
{
    // 8-bit grey: one segment, a literal run and a repeat run.
    CodecBytes grey(Rle({std::string("\x01\x0A\x0B\xFE\x0C", 5)}));
    ASSERT_TRUE(DecodeRle(Describe(5, 1, 1, 8), grey.buffer, grey.length, Machine()));
    EXPECT_EQ(grey.Text(), "\x0A\x0B\x0C\x0C\x0C");

    // 16-bit: the most significant bytes first; samples come out little-endian.
    CodecBytes wide(Rle({std::string("\x01\x12\x56", 3), std::string("\x01\x34\x78", 3)}));
    ASSERT_TRUE(DecodeRle(Describe(2, 1, 1, 16), wide.buffer, wide.length, Machine()));
    EXPECT_EQ(wide.Text(), "\x34\x12\x78\x56");

    // RGB: the planes one after another; a -128 control byte does nothing.
    CodecBytes rgb(Rle({std::string("\x80\x01\x01\x02", 4), std::string("\xFF\x03", 2), std::string("\x01\x05\x06", 3)}));
    ASSERT_TRUE(DecodeRle(Describe(2, 1, 3, 8), rgb.buffer, rgb.length, Machine()));
    EXPECT_EQ(rgb.Text(), std::string("\x01\x02\x03\x03\x05\x06", 6));

    // A segment cut short, and one whose offset lies outside the data: zeros where bytes are missing.
    std::string cut = Rle({std::string("\x01\x01\x02", 3), std::string("\x03\x07\x08", 3)});
    uint32_t outside = 100000;
    std::memcpy(cut.data() + 4, &outside, 4);
    CodecBytes damaged(cut);
    ASSERT_TRUE(DecodeRle(Describe(2, 2, 2, 8), damaged.buffer, damaged.length, Machine()));
    EXPECT_EQ(damaged.Text(), std::string("\0\0\0\0\x07\x08\0\0", 8));
}

TEST(DicomPixelCodecs, RleHeadersThatDoNotFitFail)
{
    CodecBytes two(Rle({"\x00\x01", "\x00\x02"}));
    std::string before = two.Text();
    EXPECT_FALSE(DecodeRle(Describe(1, 1, 1, 8), two.buffer, two.length, Machine()));
    EXPECT_EQ(two.Text(), before) << "left as it was";
    CodecBytes sixteen(std::string(64, '\x10'));
    EXPECT_FALSE(DecodeRle(Describe(1, 1, 16, 8), sixteen.buffer, sixteen.length, Machine()));
    CodecBytes shortHeader(std::string(10, '\0'));
    EXPECT_FALSE(DecodeRle(Describe(1, 1, 1, 8), shortHeader.buffer, shortHeader.length, Machine()));
    CodecBytes huge(Rle({"\x00\x01"}));
    EXPECT_FALSE(DecodeRle(Describe(65535, 65535, 1, 8), huge.buffer, huge.length, Machine()) &&
                 huge.length > kMaximumDecodedBytes);
}

TEST(DicomPixelCodecs, Jpeg2000ClampsToTheSampleSize)
{
    const int32_t values[4] = {-40000, -200, 300, 40000};
    std::string stream = LumivaneTest::EncodeJ2k(2, 2, 17, true, values);
    ASSERT_FALSE(stream.empty());

    CodecBytes wide(stream);
    ASSERT_TRUE(DecodeJpeg2000(Describe(2, 2, 1, 16, true), wide.buffer, wide.length, Machine()));
    ASSERT_EQ(wide.length, 8u);
    int16_t samples[4];
    std::memcpy(samples, wide.buffer.GetData(), 8);
    EXPECT_EQ(samples[0], -32768);
    EXPECT_EQ(samples[1], -200);
    EXPECT_EQ(samples[2], 300);
    EXPECT_EQ(samples[3], 32767);

    CodecBytes narrow(stream);
    ASSERT_TRUE(DecodeJpeg2000(Describe(2, 2, 1, 8, true), narrow.buffer, narrow.length, Machine()));
    EXPECT_EQ(narrow.Text(), std::string("\x80\x80\x7F\x7F", 4));

    LumivaneTest::TraceRecorder trace;
    CodecBytes garbage(std::string("\xFF\x4F\xFF\x51garbage", 11));
    EXPECT_FALSE(DecodeJpeg2000(Describe(2, 2, 1, 16), garbage.buffer, garbage.length, Machine()));
    EXPECT_EQ(garbage.length, 11u);
    ASSERT_GT(trace.Count(), 0u);
    EXPECT_EQ(trace.Lines()[0].rfind("JPEG2000: ", 0), 0u);
}

TEST(DicomPixelCodecs, BaselineJpeg)
{
    // One colour throughout, so that chroma subsampling changes nothing but rounding.
    std::string rgb;
    for (int i = 0; i < 8; ++i)
        rgb += std::string{static_cast<char>(40), static_cast<char>(150), static_cast<char>(220)};
    CodecBytes small(LumivaneTest::EncodeJpeg8(4, 2, 3, rgb));
    ASSERT_TRUE(DecodeJpeg8(Describe(4, 2, 3, 8), small.buffer, small.length, Machine()));
    ASSERT_EQ(small.length, 24u);
    for (int i = 0; i < 24; ++i)
        EXPECT_NEAR(static_cast<uint8_t>(small.Text()[i]), static_cast<uint8_t>(rgb[i]), 3) << i;

    LumivaneTest::TraceRecorder trace;
    CodecBytes two(LumivaneTest::EncodeJpeg8(4, 2, 2, std::string(16, '\x40')));
    std::string before = two.Text();
    EXPECT_FALSE(DecodeJpeg8(Describe(4, 2, 2, 8), two.buffer, two.length, Machine()));
    EXPECT_EQ(two.Text(), before);

    // Cut in its entropy-coded data, a stream still decodes, to the rows its data reached: the rows the decoder
    // would make up after the end are not handed out, so the image is short like any other cut image.
    std::string grey;
    for (int i = 0; i < 64 * 64; ++i)
        grey += static_cast<char>((i * 13) ^ (i >> 6));
    std::string whole = LumivaneTest::EncodeJpeg8(64, 64, 1, grey);
    CodecBytes full(whole);
    ASSERT_TRUE(DecodeJpeg8(Describe(64, 64, 1, 8), full.buffer, full.length, Machine()));
    ASSERT_EQ(full.length, 64u * 64u);
    CodecBytes cut(whole.substr(0, whole.size() * 2 / 3));
    ASSERT_TRUE(DecodeJpeg8(Describe(64, 64, 1, 8), cut.buffer, cut.length, Machine()));
    EXPECT_GT(cut.length, 0u);
    EXPECT_LT(cut.length, 64u * 64u);
    EXPECT_EQ(cut.length % 64, 0u) << "whole rows";
    EXPECT_EQ(cut.Text().substr(0, cut.length), full.Text().substr(0, cut.length));

    CodecBytes larger(whole);
    EXPECT_FALSE(DecodeJpeg8(Describe(32, 32, 1, 8), larger.buffer, larger.length, Machine()))
        << "a frame larger than the image";
    CodecBytes garbage(std::string("not a jpeg at all"));
    EXPECT_FALSE(DecodeJpeg12(Describe(4, 4, 1, 16), garbage.buffer, garbage.length, Machine()));
    EXPECT_FALSE(DecodeJpeg16(Describe(4, 4, 1, 16), garbage.buffer, garbage.length, Machine()));
    bool traced = false;
    for (const std::string& line : trace.Lines())
        traced = traced || line.rfind("DICOM JPEG ERROR/WARNING: ", 0) == 0;
    EXPECT_TRUE(traced);
}

TEST(DicomPixelCodecs, TwelveBitUnpacking)
{
    // Stored high in 16 bits: shifted right by 4, keeping the sign of signed samples.
    CodecBytes high(std::string("\x10\x00\xF0\xFF", 4));
    DicomPixelDescription description = Describe(2, 1, 1, 16, true);
    description.bitsStored = 12;
    ASSERT_TRUE(UnpackPixelBits(high.buffer, high.length, description));
    EXPECT_EQ(high.Text(), std::string("\x01\x00\xFF\xFF", 4));
    EXPECT_EQ(description.highBit, 11);

    // Packed: three bytes hold two samples.
    CodecBytes packed(std::string("\x23\xF1\x45", 3));
    DicomPixelDescription packing = Describe(2, 1, 1, 12);
    ASSERT_TRUE(UnpackPixelBits(packed.buffer, packed.length, packing));
    EXPECT_EQ(packed.Text(), std::string("\x23\x01\x5F\x04", 4));
    EXPECT_EQ(packing.bitsAllocated, 16);

    CodecBytes other(std::string("\x10\x00", 2));
    DicomPixelDescription plain = Describe(1, 1, 1, 16);
    ASSERT_TRUE(UnpackPixelBits(other.buffer, other.length, plain));
    EXPECT_EQ(other.Text(), std::string("\x10\x00", 2));
}
