/*
 * Feeds small streams, built by hand, at random or by an encoder, to the pixel decoders and
 * compares the bytes that come out. A CodecBytes holds the block and the length that a decoder
 * replaces in place, and Describe states the image the stream is supposed to hold.
 * SelectPixelCodecs fills a table of decoders from the transfer syntax, and DecodePixelData then
 * works through that table, so the selection has to come first. Streams that are refused matter as
 * much as those that decode: several tests check that a failing call leaves its input as it was.
 * The random RLE streams are judged by a second, simpler unpacker written here.
 */
#include "TestEncoders.h"
#include "TraceRecorder.h"

#include "Medical/DataSet/DicomPixelCodecs.h"
#include "Tools/IFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace Tessarin::Medical;
using Tessarin::Tools::IFile;
using Tessarin::Tools::MemoryBuffer;

namespace {

// Input and output of a decode in one: a decoder reads length bytes from buffer and, on success,
// puts the decoded block and its length in their place. A test that needs the same stream twice
// therefore makes a second CodecBytes from it.
struct CodecBytes {
    MemoryBuffer buffer;
    uint64_t length = 0;

    explicit CodecBytes(const std::string& text)
    {
        length = text.size();
        // An empty text still gets a block of one byte, while length stays 0, so the size of the
        // buffer does not tell how much of it is data.
        buffer.Allocate(std::max<uint64_t>(length, 1));
        std::memcpy(buffer.GetData(), text.data(), text.size());
    }
    // Copies exactly length bytes, zeros included, so it shows the stream before a decode and the
    // samples after it.
    std::string Text() const { return std::string(reinterpret_cast<const char*>(buffer.GetData()), length); }
};

// Takes the samples to fill their whole allocation: 16 bits allocated means 16 stored and high bit
// 15. A test that wants fewer stored bits changes the fields afterwards.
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
    // Sixteen 32-bit words: the number of segments, then up to 15 offsets, unused ones staying 0.
    // More than 15 segments must not be passed in, as the offset of the sixteenth would be written
    // at byte 64, past the end of the header.
    std::string header(64, '\0');
    auto put = [&header](int at, uint32_t value) { std::memcpy(header.data() + at, &value, 4); };
    put(0, static_cast<uint32_t>(segments.size()));
    uint32_t offset = 64;
    std::string body;
    for (size_t s = 0; s < segments.size(); ++s) {
        // Offsets count from the start of the header. Two segments of 3 bytes get 64 and 67;
        // nothing is padded, so a segment may start at an odd offset.
        put(4 + 4 * static_cast<int>(s), offset);
        offset += static_cast<uint32_t>(segments[s].size());
        body += segments[s];
    }
    return header + body;
}

// Handed to the decoders as the byte order wanted, so that decoded samples can be copied straight
// into integers, as the JPEG 2000 test does with int16_t.
int32_t Machine()
{
    return IFile::GetMachineByteOrder();
}

}  // namespace

// One table serves all the calls, so each selection has to replace what the one before it left. A
// syntax without a decoder returns false and sets the table back to pass-through instead of
// keeping the old decoders.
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
        // Pass-through counts as success. The four bytes are just what 2 x 1 samples of 16 bits
        // take.
        EXPECT_TRUE(DecodePixelData(codecs, "OB", Describe(2, 1, 1, 16), bytes.buffer, bytes.length, Machine()));
        EXPECT_EQ(bytes.Text(), "abcd");
    }
    // The loop left the table on pass-through, so RLE is selected again: now it is the VR UN alone
    // that keeps the decoder away. Four bytes are too short for an RLE header, so an attempt to
    // decode them would fail.
    SelectPixelCodecs("1.2.840.10008.1.2.5", codecs);
    CodecBytes other("abcd");
    EXPECT_TRUE(DecodePixelData(codecs, "UN", Describe(2, 1, 1, 16), other.buffer, other.length, Machine()));
    EXPECT_EQ(other.Text(), "abcd");
}

TEST(DicomPixelCodecs, JpegPrecisionProbe)
{
    // SOI, a TEM marker, APP0 with a segment, then a lossless start of frame of precision 12.
    std::string stream("\xFF\xD8\xFF\x01\xFF\xE0\x00\x04\x00\x00\xFF\xC3\x00\x0B\x0C\x00\x02", 17);
    // Set to another value than the 12 in the stream, so the result must have come from the frame
    // header. On the way the probe has to step over FF 01, which has no length field, and over
    // APP0, whose length of 4 includes its own two bytes.
    int32_t precision = 16;
    EXPECT_TRUE(ProbeJpegPrecision(precision, reinterpret_cast<const uint8_t*>(stream.data()), stream.size()));
    EXPECT_EQ(precision, 12);
    std::string noFrame("\xFF\xD8\xFF\xDB\x00\x04\x00\x00\xFF\xD9\x00\x00", 12);
    precision = 16;
    // A quantization table and the end of the image, but no start of frame: the probe fails and
    // leaves the caller's precision alone.
    EXPECT_FALSE(ProbeJpegPrecision(precision, reinterpret_cast<const uint8_t*>(noFrame.data()), noFrame.size()));
    EXPECT_EQ(precision, 16);
}

TEST(DicomPixelCodecs, RleLayouts)
{
    // 8-bit grey: one segment, a literal run and a repeat run.
    CodecBytes grey(Rle({std::string("\x01\x0A\x0B\xFE\x0C", 5)}));
    // Control 01 copies the two bytes after it; FE is -2 and repeats the next byte 1 + 2 = 3
    // times, which makes the five pixels.
    ASSERT_TRUE(DecodeRle(Describe(5, 1, 1, 8), grey.buffer, grey.length, Machine()));
    EXPECT_EQ(grey.Text(), "\x0A\x0B\x0C\x0C\x0C");

    // 16-bit: the most significant bytes first; samples come out little-endian.
    CodecBytes wide(Rle({std::string("\x01\x12\x56", 3), std::string("\x01\x34\x78", 3)}));
    // The first segment holds the high bytes 12 and 56, the second the low bytes 34 and 78, so the
    // samples are 0x1234 and 0x5678.
    ASSERT_TRUE(DecodeRle(Describe(2, 1, 1, 16), wide.buffer, wide.length, Machine()));
    EXPECT_EQ(wide.Text(), "\x34\x12\x78\x56");

    // RGB: the planes one after another; a -128 control byte does nothing.
    CodecBytes rgb(Rle({std::string("\x80\x01\x01\x02", 4), std::string("\xFF\x03", 2), std::string("\x01\x05\x06", 3)}));
    ASSERT_TRUE(DecodeRle(Describe(2, 1, 3, 8), rgb.buffer, rgb.length, Machine()));
    EXPECT_EQ(rgb.Text(), std::string("\x01\x02\x03\x03\x05\x06", 6));

    // A segment cut short, and one whose offset lies outside the data: zeros where bytes are missing.
    std::string cut = Rle({std::string("\x01\x01\x02", 3), std::string("\x03\x07\x08", 3)});
    uint32_t outside = 100000;
    // Byte 4 of the header is the offset of the first segment.
    std::memcpy(cut.data() + 4, &outside, 4);
    CodecBytes damaged(cut);
    // Damage inside the segments does not fail the decode. Each plane has 4 bytes: the first stays
    // 0 throughout, and in the second control 03 asks for four bytes but finds 07 and 08, so two
    // zeros follow.
    ASSERT_TRUE(DecodeRle(Describe(2, 2, 2, 8), damaged.buffer, damaged.length, Machine()));
    EXPECT_EQ(damaged.Text(), std::string("\0\0\0\0\x07\x08\0\0", 8));
}

TEST(DicomPixelCodecs, DecodersUseASpareBlockOfTheirSizeOnly)
{
    // Through the codecs of each syntax, as a parser calls them: the decoded bytes are those of a decode without a
    // spare; a spare of the decoded size holds them and takes the compressed block, any other is left alone.
    std::string grey(64, '\0');
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = char(i * 3);
    struct Case {
        const char* syntax;
        std::string stream;
        DicomPixelDescription description;
        uint64_t decoded;
    };
    const Case cases[] = {
        {"1.2.840.10008.1.2.5", Rle({std::string("\x01\x12\x56", 3), std::string("\x01\x34\x78", 3)}),
         Describe(2, 1, 1, 16), 4},
        {"1.2.840.10008.1.2.4.50", LumivaneTest::EncodeJpeg8(8, 8, 1, grey), Describe(8, 8, 1, 8), 64},
    };
    for (const Case& c : cases) {
        DicomPixelCodecs codecs;
        ASSERT_TRUE(SelectPixelCodecs(c.syntax, codecs)) << c.syntax;
        CodecBytes plain(c.stream);
        ASSERT_TRUE(DecodePixelData(codecs, "OB", c.description, plain.buffer, plain.length, Machine())) << c.syntax;
        // The stated size has to be right before it is used to size the spares below.
        ASSERT_EQ(plain.length, c.decoded) << c.syntax;
        // One byte less and twice as much are both tried, so a spare must fit exactly; being large
        // enough does not do. For the RLE case the sizes are 4, 3 and 8.
        for (uint64_t spareSize : {c.decoded, c.decoded - 1, 2 * c.decoded}) {
            CodecBytes bytes(c.stream);
            // Addresses are noted before the decode, because the test follows which block ends up
            // where and not just what the bytes are.
            const uint8_t* compressed = bytes.buffer.GetData();
            MemoryBuffer spare;
            spare.Allocate(spareSize);
            std::memset(spare.GetData(), 0x5A, spareSize);
            const uint8_t* block = spare.GetData();
            ASSERT_TRUE(DecodePixelData(codecs, "OB", c.description, bytes.buffer, bytes.length, Machine(), &spare))
                << c.syntax << " " << spareSize;
            EXPECT_EQ(bytes.Text(), plain.Text()) << c.syntax << " " << spareSize;
            // The two blocks change places: the buffer now owns the former spare, and the spare
            // owns the block that held the compressed stream.
            if (spareSize == c.decoded) {
                EXPECT_EQ(bytes.buffer.GetData(), block) << c.syntax;
                EXPECT_EQ(spare.GetData(), compressed) << c.syntax << ": the spare takes the compressed block";
            } else {
                EXPECT_EQ(spare.GetData(), block) << c.syntax << " " << spareSize;
                EXPECT_EQ(spare.GetSize(), spareSize);
                // The first byte still has the filling from above, a sign that the decoder did not
                // use the block for scratch work.
                EXPECT_EQ(spare.GetData()[0], 0x5A);
            }
        }
        // A failing decode leaves both blocks where they were.
        CodecBytes wrong(c.stream.substr(0, 40));
        MemoryBuffer kept;
        // This spare has the size that a good decode could use, so it is the failure, not its
        // size, that keeps it in place. The stream is cut to 40 bytes, less than an RLE header,
        // and the description asks for 16 samples per pixel.
        kept.Allocate(c.decoded);
        const uint8_t* keptBlock = kept.GetData();
        const uint8_t* wrongBlock = wrong.buffer.GetData();
        EXPECT_FALSE(DecodePixelData(codecs, "OB", Describe(1, 1, 16, 8), wrong.buffer, wrong.length, Machine(), &kept))
            << c.syntax;
        EXPECT_EQ(kept.GetData(), keptBlock);
        EXPECT_EQ(wrong.buffer.GetData(), wrongBlock);
    }
}

namespace {

// The RLE stream unpacked byte by byte, the plain reading of the format: segment s, read from its offset on (to the
// end of the data: a short segment reads on into the next), fills byte s % width (most significant first) of every
// sample of plane s / width; where the data ends or breaks off, zeros.
std::string ReferenceRle(const std::string& rle, size_t segments, uint64_t plane, int width)
{
    // Starts as zeros, so whatever a segment does not reach needs no further step.
    std::string out(plane * segments, '\0');
    for (size_t s = 0; s < segments; ++s) {
        uint32_t offset;
        std::memcpy(&offset, rle.data() + 4 + 4 * s, 4);
        // The offset must not lie beyond the data, or substr throws. Streams made by Rle meet
        // this; the damaged one in RleLayouts would not.
        const std::string in = rle.substr(offset);
        const size_t byte = Machine() == IFile::kLittleEndian ? size_t(width) - 1 - s % size_t(width) : s % size_t(width);
        // Example for 16-bit RGB on a little-endian machine: segment 3 belongs to plane 3 / 2 = 1
        // and is its low byte, so byte is 0 and base is plane * 2. From there the segment fills
        // every second byte.
        const size_t base = (s / size_t(width)) * plane * size_t(width) + byte;
        uint64_t made = 0;
        for (size_t at = 0; at < in.size() && made < plane;) {
            const int control = static_cast<int8_t>(in[at++]);
            if (control >= 0) {
                // A run that crosses the end of the plane is still read to its end, but its
                // surplus bytes are dropped.
                for (int k = 0; k <= control && at < in.size(); ++k, ++at)
                    if (made < plane)
                        out[base + size_t(width) * made++] = in[at];
            } else if (control != -128) {
                // A repeat control as the very last byte has no value to repeat; the rest of the
                // segment stays 0.
                if (at >= in.size())
                    break;
                const char value = in[at++];
                for (int k = 0; k < 1 - control && made < plane; ++k)
                    out[base + size_t(width) * made++] = value;
            }
        }
    }
    return out;
}

}  // namespace

TEST(DicomPixelCodecs, RleMatchesThePlainReadingAcrossRunsAndLayouts)
{
    // Planes longer than the decoder's pieces, runs that cross them, segments too short, too long and cut inside
    // a run, -128 controls; 8-bit, 16-bit, 16-bit RGB and 32-bit samples.
    struct Layout {
        int columns, rows, samples, bits;
    };
    // A fixed seed: the standard lays down the output of mt19937, so a failing trial comes back
    // the same in every run.
    std::mt19937 random(7);
    for (const Layout& layout : {Layout{300, 23, 1, 8}, Layout{517, 9, 1, 16}, Layout{61, 70, 3, 16},
                                 Layout{1000, 5, 1, 32}, Layout{3, 1, 1, 16}}) {
        const uint64_t plane = uint64_t(layout.columns) * uint64_t(layout.rows);
        const int width = layout.bits / 8;
        for (int trial = 0; trial < 4; ++trial) {
            std::vector<std::string> segments;
            // One segment per byte of each sample: 6 for 16-bit RGB, 4 for one 32-bit sample.
            for (int s = 0; s < layout.samples * width; ++s) {
                std::string segment;
                // The first trial aims at the exact plane, the others at a half, a whole or one
                // and a half planes: 3450, 6900 or 10350 bytes for 300 x 23. The last run is not
                // shortened to fit, so even the first trial may overshoot.
                const uint64_t want = trial == 0 ? plane : plane * uint64_t(1 + random() % 3) / 2;
                for (uint64_t made = 0; made < want;) {
                    const int kind = int(random() % 8);
                    if (kind == 0) {
                        segment += '\x80';
                    } else if (kind < 4) {
                        // A literal run of 1 to 128 bytes has the control n - 1, from 0 to 127.
                        const int n = 1 + int(random() % 128);
                        segment += char(n - 1);
                        for (int k = 0; k < n; ++k)
                            segment += char(random());
                        made += uint64_t(n);
                    } else {
                        // Runs of 2 to 128 give controls from -1 to -127, so a repeat can never
                        // turn into the -128 that does nothing.
                        const int n = 2 + int(random() % 127);
                        segment += char(1 - n);
                        segment += char(random());
                        made += uint64_t(n);
                    }
                }
                // Cuts wherever two thirds happen to fall, which may be inside a run. The offsets
                // are computed after this, so the next segment follows at once and the short one
                // reads on into it.
                if (trial == 3)
                    segment.resize(segment.size() * 2 / 3);
                segments.push_back(segment);
            }
            const std::string rle = Rle(segments);
            CodecBytes bytes(rle);
            ASSERT_TRUE(DecodeRle(Describe(layout.columns, layout.rows, layout.samples, layout.bits), bytes.buffer,
                                  bytes.length, Machine()));
            const std::string expected = ReferenceRle(rle, segments.size(), plane, width), decoded = bytes.Text();
            // Must hold before the comparison below: mismatch takes as many bytes from expected as
            // decoded has, and would run past a shorter one.
            ASSERT_EQ(decoded.size(), expected.size());
            const auto differ = std::mismatch(decoded.begin(), decoded.end(), expected.begin());
            EXPECT_EQ(differ.first - decoded.begin(), decoded.end() - decoded.begin())
                << "first different byte; " << layout.columns << "x" << layout.rows << " " << layout.samples << "x"
                << layout.bits << " " << trial;
        }
    }
}

TEST(DicomPixelCodecs, RleHeadersThatDoNotFitFail)
{
    CodecBytes two(Rle({"\x00\x01", "\x00\x02"}));
    std::string before = two.Text();
    // The header announces two segments, while one 8-bit sample per pixel needs one. The count has
    // to match exactly; the second segment is not just ignored.
    EXPECT_FALSE(DecodeRle(Describe(1, 1, 1, 8), two.buffer, two.length, Machine()));
    EXPECT_EQ(two.Text(), before) << "left as it was";
    CodecBytes sixteen(std::string(64, '\x10'));
    // Sixteen samples of 8 bits need 16 segments, one more than the header has offsets for.
    EXPECT_FALSE(DecodeRle(Describe(1, 1, 16, 8), sixteen.buffer, sixteen.length, Machine()));
    CodecBytes shortHeader(std::string(10, '\0'));
    EXPECT_FALSE(DecodeRle(Describe(1, 1, 1, 8), shortHeader.buffer, shortHeader.length, Machine()));
    CodecBytes huge(Rle({"\x00\x01"}));
    // Holds if the decode is refused, and also if it succeeds with a length within
    // kMaximumDecodedBytes. The image described would take 65535 * 65535 = 4294836225 bytes.
    EXPECT_FALSE(DecodeRle(Describe(65535, 65535, 1, 8), huge.buffer, huge.length, Machine()) &&
                 huge.length > kMaximumDecodedBytes);
}

TEST(DicomPixelCodecs, Jpeg2000ClampsToTheSampleSize)
{
    // The outer two do not fit 16 bits, which end at -32768 and 32767, but do fit the signed 17
    // bits they are encoded with. Cut to their low 16 bits instead of clamped, -40000 would come
    // out as 25536.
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
    // In 8 bits -200 and 300 are out of range as well, so the result is -128, -128, 127, 127.
    EXPECT_EQ(narrow.Text(), std::string("\x80\x80\x7F\x7F", 4));

    // Has to exist before the failing decode, whose message it is to catch.
    LumivaneTest::TraceRecorder trace;
    CodecBytes garbage(std::string("\xFF\x4F\xFF\x51garbage", 11));
    EXPECT_FALSE(DecodeJpeg2000(Describe(2, 2, 1, 16), garbage.buffer, garbage.length, Machine()));
    EXPECT_EQ(garbage.length, 11u);
    // Stops the test when nothing was traced, as the next line reads the first message.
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
    // JPEG is lossy even for a single colour, through the conversion to luminance and chrominance
    // and back, so a difference of up to 3 is allowed.
    for (int i = 0; i < 24; ++i)
        EXPECT_NEAR(static_cast<uint8_t>(small.Text()[i]), static_cast<uint8_t>(rgb[i]), 3) << i;

    LumivaneTest::TraceRecorder trace;
    CodecBytes two(LumivaneTest::EncodeJpeg8(4, 2, 2, std::string(16, '\x40')));
    std::string before = two.Text();
    // Two components are neither grey nor colour; the stream itself is whole, yet it is refused
    // and left as it was.
    EXPECT_FALSE(DecodeJpeg8(Describe(4, 2, 2, 8), two.buffer, two.length, Machine()));
    EXPECT_EQ(two.Text(), before);

    // Cut in its entropy-coded data, a stream still decodes, to the rows its data reached: the rows the decoder
    // would make up after the end are not handed out, so the image is short like any other cut image.
    std::string grey;
    // Mixing in the row number i >> 6 keeps rows distinct that would otherwise repeat: four rows
    // on, i * 13 has grown by 3328 = 13 * 256, which leaves the low byte the same. A row handed
    // out in the wrong place would thus be noticed.
    for (int i = 0; i < 64 * 64; ++i)
        grey += static_cast<char>((i * 13) ^ (i >> 6));
    std::string whole = LumivaneTest::EncodeJpeg8(64, 64, 1, grey);
    CodecBytes full(whole);
    ASSERT_TRUE(DecodeJpeg8(Describe(64, 64, 1, 8), full.buffer, full.length, Machine()));
    ASSERT_EQ(full.length, 64u * 64u);
    CodecBytes cut(whole.substr(0, whole.size() * 2 / 3));
    // Success here does not mean a full image: a caller has to look at length to learn how many
    // rows there are.
    ASSERT_TRUE(DecodeJpeg8(Describe(64, 64, 1, 8), cut.buffer, cut.length, Machine()));
    EXPECT_GT(cut.length, 0u);
    EXPECT_LT(cut.length, 64u * 64u);
    EXPECT_EQ(cut.length % 64, 0u) << "whole rows";
    EXPECT_EQ(cut.Text().substr(0, cut.length), full.Text().substr(0, cut.length));

    CodecBytes larger(whole);
    EXPECT_FALSE(DecodeJpeg8(Describe(32, 32, 1, 8), larger.buffer, larger.length, Machine()))
        << "a frame larger than the image";
    CodecBytes garbage(std::string("not a jpeg at all"));
    // The same bytes go to both decoders, which works because the first failure leaves them in
    // place.
    EXPECT_FALSE(DecodeJpeg12(Describe(4, 4, 1, 16), garbage.buffer, garbage.length, Machine()));
    EXPECT_FALSE(DecodeJpeg16(Describe(4, 4, 1, 16), garbage.buffer, garbage.length, Machine()));
    bool traced = false;
    // Searches every line, since the recorder has been running since the two-component stream and
    // the order of the messages does not matter here.
    for (const std::string& line : trace.Lines())
        traced = traced || line.rfind("DICOM JPEG ERROR/WARNING: ", 0) == 0;
    EXPECT_TRUE(traced);
}

TEST(DicomPixelCodecs, TwelveBitUnpacking)
{
    // Stored high in 16 bits: shifted right by 4, keeping the sign of signed samples.
    CodecBytes high(std::string("\x10\x00\xF0\xFF", 4));
    DicomPixelDescription description = Describe(2, 1, 1, 16, true);
    // The high bit stays at 15, so the 12 bits sit at the top of each word: 0x0010 becomes 1, and
    // 0xFFF0, which is -16, becomes -1 and not 0x0FFF.
    description.bitsStored = 12;
    ASSERT_TRUE(UnpackPixelBits(high.buffer, high.length, description));
    EXPECT_EQ(high.Text(), std::string("\x01\x00\xFF\xFF", 4));
    // The description is changed along with the samples; left at 15, it would still call for the
    // shift that has been done.
    EXPECT_EQ(description.highBit, 11);

    // Packed: three bytes hold two samples.
    CodecBytes packed(std::string("\x23\xF1\x45", 3));
    DicomPixelDescription packing = Describe(2, 1, 1, 12);
    // The middle byte F1 is shared: its low half goes on top of 23 to give 0x123, its high half
    // goes below 45 to give 0x45F. Each sample then takes two bytes, so the length grows from 3 to
    // 4.
    ASSERT_TRUE(UnpackPixelBits(packed.buffer, packed.length, packing));
    EXPECT_EQ(packed.Text(), std::string("\x23\x01\x5F\x04", 4));
    EXPECT_EQ(packing.bitsAllocated, 16);

    CodecBytes other(std::string("\x10\x00", 2));
    DicomPixelDescription plain = Describe(1, 1, 1, 16);
    // The first two bytes are those of the shifted case, but with 16 bits stored there is nothing
    // to unpack: the call succeeds and changes nothing.
    ASSERT_TRUE(UnpackPixelBits(other.buffer, other.length, plain));
    EXPECT_EQ(other.Text(), std::string("\x10\x00", 2));
}
