// Files in every transfer syntax, made by outside tools (dcmtk, gdcm) from images written here, decode to the
// bytes those tools' own decoders give.
#include "DicomWriter.h"
#include "TempFolder.h"

#include "Medical/Dicom/DicomFile.h"
#include "Medical/DataSet/DicomDataSet.h"
#include "Medical/DataSet/DicomTransferSyntax.h"
#include "Tools/File.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Tessarin::Medical;
using LumivaneTest::DicomWriter;
using Tessarin::Tools::File;
using Tessarin::Tools::FilePath;
using Tessarin::Tools::MemoryBuffer;

namespace {

// Builds small synthetic images, has command-line tools convert them to other transfer syntaxes,
// and compares the pixels decoded here with the tools' own output and, where nothing was lost,
// with the source. An Image describes the format; PixelsOf makes its bytes and FileOf wraps them
// into an uncompressed file. The fixture writes that file to its folder, runs the tools there and
// parses the results. The pixels must be the same on each call, because the tests generate them
// again to get the expected bytes. The tools must be on the path of the shell.
struct Image {
    const char* name;
    int columns;
    int rows;
    int samples;
    int bitsAllocated;
    int bitsStored;
    int pixelRepresentation;
    // Noise over the whole range and a row alternating between the range's ends: the longest codes, and the
    // difference of half the range that has no extra bits.
    bool noisy = false;
};

const Image kGrey8{"grey8", 33, 20, 1, 8, 8, 0};
// Twelve bits stored in sixteen: the high bit is 11, and the top four bits of each sample stay
// zero. This takes a codec through the case where precision and sample size differ.
const Image kGrey12{"grey12", 40, 31, 1, 16, 12, 0};
const Image kSigned16{"signed16", 37, 24, 1, 16, 16, 1};
const Image kRgb{"rgb", 24, 16, 3, 8, 8, 0};
const Image kNoise16{"noise16", 97, 40, 1, 16, 16, 1, true};

// Smooth gradients with some texture, so that lossy codecs have something to round and RLE has runs.
std::string PixelsOf(const Image& image)
{
    std::string bytes;
    // The largest unsigned value of the stored bits: 255 for 8, 4095 for 12 and 65535 for 16.
    int maximum = (1 << image.bitsStored) - 1;
    // This branch writes one 16-bit sample per pixel without looking at the other fields, so a
    // noisy image must be declared with that format.
    if (image.noisy) {
        // A fixed seed gives the same noise on each call. The arithmetic is unsigned, so its
        // overflow wraps in a defined way, and the upper 16 bits are taken because the low bits of
        // such a generator repeat after few steps.
        uint32_t state = 2463534242u;
        for (int y = 0; y < image.rows; ++y) {
            for (int x = 0; x < image.columns; ++x) {
                state = state * 1664525u + 1013904223u;
                const uint16_t value = y == 1 ? uint16_t(x % 2 == 0 ? 0x8000 : 0) : uint16_t(state >> 16);
                bytes += static_cast<char>(value & 0xFF);
                bytes += static_cast<char>(value >> 8);
            }
        }
        return bytes;
    }
    for (int y = 0; y < image.rows; ++y) {
        for (int x = 0; x < image.columns; ++x) {
            for (int s = 0; s < image.samples; ++s) {
                // The dividend's sum stays below the divisor, so the gradient stays below the
                // maximum. With 16 bits the sum times 65535 must fit an int, which limits the sum
                // to 32768; a much larger image would need a wider type. The second term adds a
                // texture from -3 to 3.
                int value = ((x * 37 + y * 11 + s * 50) * maximum / (image.columns * 37 + image.rows * 11 + 100)) +
                            ((x * y) % 7) - 3;
                // Moves the gradient to lie around zero: with 16 bits, 0 becomes -32767.
                if (image.pixelRepresentation == 1)
                    value -= maximum / 2;
                // The texture can leave the range. The first sample is 0 + 0 - 3 = -3, which
                // becomes 0 when unsigned; signed with 16 bits it is -32770 and becomes -32768.
                // Without the clamp, such values would wrap to the other end.
                value = std::clamp(value, image.pixelRepresentation ? -(maximum / 2) - 1 : 0,
                                   image.pixelRepresentation ? maximum / 2 : maximum);
                // Low byte first, to match the little-endian syntax that FileOf declares.
                bytes += static_cast<char>(value & 0xFF);
                if (image.bitsAllocated == 16)
                    bytes += static_cast<char>((value >> 8) & 0xFF);
            }
        }
    }
    return bytes;
}

std::string FileOf(const Image& image)
{
    DicomWriter body;
    body.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7")
        .Text(0x0008, 0x0018, "UI", "1.2.826.0.1.3680043.2.1125.1.1")
        .Text(0x0008, 0x0060, "CS", "OT")
        .Text(0x0010, 0x0010, "PN", "PHANTOM^TEST")
        .Text(0x0020, 0x000D, "UI", "1.2.826.0.1.3680043.2.1125.1.2")
        .Text(0x0020, 0x000E, "UI", "1.2.826.0.1.3680043.2.1125.1.3")
        .UShort(0x0028, 0x0002, static_cast<uint16_t>(image.samples))
        .Text(0x0028, 0x0004, "CS", image.samples == 3 ? "RGB" : "MONOCHROME2");
    // Planar Configuration belongs to colour only; 0 says that the samples of a pixel lie
    // together, as the innermost loop of PixelsOf writes them. It is added at this point to keep
    // the tags in ascending order.
    if (image.samples == 3)
        body.UShort(0x0028, 0x0006, 0);
    body.UShort(0x0028, 0x0010, static_cast<uint16_t>(image.rows))
        .UShort(0x0028, 0x0011, static_cast<uint16_t>(image.columns))
        .UShort(0x0028, 0x0100, static_cast<uint16_t>(image.bitsAllocated))
        .UShort(0x0028, 0x0101, static_cast<uint16_t>(image.bitsStored))
        .UShort(0x0028, 0x0102, static_cast<uint16_t>(image.bitsStored - 1))
        .UShort(0x0028, 0x0103, static_cast<uint16_t>(image.pixelRepresentation));
    // 16-bit samples are written as words and 8-bit ones as bytes.
    body.Bytes(0x7FE0, 0x0010, image.bitsAllocated == 16 ? "OW" : "OB", PixelsOf(image));
    return DicomWriter::Part10(kExplicitLittleEndianUID, body.Data());
}

// What a parse gave. The default stands for failure: when the file cannot be opened, ok is false
// and the texts are empty.
struct Decoded {
    bool ok = false;
    std::string transferSyntax;
    std::string pixels;
    std::string planar;
};

Decoded ParseFile(const std::string& path)
{
    Decoded decoded;
    File file;
    if (!file.OpenForRead(FilePath(path)))
        return decoded;
    DicomDataSet set;
    MemoryBuffer pixels;
    decoded.ok = set.Parse(file, true, pixels);
    decoded.transferSyntax = set.GetTransferSyntax();
    // The size is passed along because pixel data contain zero bytes, which would otherwise end
    // the string.
    decoded.pixels.assign(reinterpret_cast<const char*>(pixels.GetData()), pixels.GetSize());
    set.GetValueText(DicomTag(0x0028, 0x0006), decoded.planar);
    return decoded;
}

// Interleaved samples as planes, as the RLE decoder delivers colour.
std::string ToPlanes(const std::string& interleaved, int samples)
{
    // One byte per sample is assumed, so this serves 8-bit images only. With 3 samples, RGBrgb has
    // a count of 2 and becomes RrGgBb: the g at index 1 * 3 + 1 = 4 goes to 1 * 2 + 1 = 3.
    size_t count = interleaved.size() / samples;
    std::string planes(interleaved.size(), '\0');
    for (size_t i = 0; i < count; ++i)
        for (int s = 0; s < samples; ++s)
            planes[s * count + i] = interleaved[i * samples + s];
    return planes;
}

// Each test gets its own fixture object and with it a folder of its own, so file names such as
// plain.dcm can be used again in other tests.
class DicomFixture : public ::testing::Test {
protected:
    // Returns the bare name and not the path, since Run changes into the folder before the tool
    // starts. A second call for the same image writes the same file again.
    std::string Base(const Image& image)
    {
        std::string name = std::string(image.name) + ".dcm";
        m_folder.Write(name, FileOf(image));
        return name;
    }

    // Runs a tool in the folder; the names are ours, without blanks or quotes.
    void Run(const std::string& command)
    {
        // Commands chained with && stop at the first that fails, and its status is the one
        // checked. A failed ASSERT leaves only this function, so the calling test goes on; that is
        // why the tests check the parsed result themselves.
        std::string line = "cd '" + m_folder.Path().string() + "' && " + command + " > tool.log 2>&1";
        ASSERT_EQ(std::system(line.c_str()), 0) << command << "\n" << m_folder.Read("tool.log");
    }

    Decoded Read(const std::string& name) { return ParseFile(m_folder.File(name)); }

    LumivaneTest::TempFolder m_folder;
};

}  // namespace

TEST_F(DicomFixture, PlainSyntaxesGiveTheWrittenPixels)
{
    std::string base = Base(kSigned16);
    std::string expected = PixelsOf(kSigned16);
    // An option of dcmconv and the transfer syntax it should produce. The expected pixels are the
    // same bytes for each, so big-endian samples must come out swapped to little-endian and
    // deflated ones inflated.
    struct Case {
        const char* option;
        const char* uid;
    } cases[] = {{"+ti", kImplicitLittleEndianUID},
                 {"+te", kExplicitLittleEndianUID},
                 {"+tb", kExplicitBigEndianUID},
                 {"+td", kDeflatedExplicitLittleEndianUID}};
    for (const Case& c : cases) {
        Run(std::string("dcmconv ") + c.option + " " + base + " out.dcm");
        Decoded decoded = Read("out.dcm");
        EXPECT_TRUE(decoded.ok) << c.option;
        // Proves that the tool did change the syntax; without this, a file passed through
        // unchanged would also give the right pixels.
        EXPECT_EQ(decoded.transferSyntax, c.uid) << c.option;
        EXPECT_EQ(decoded.pixels, expected) << c.option;
    }
}

TEST_F(DicomFixture, RleDecodesAsDcmdrleDoes)
{
    for (const Image* image : {&kGrey8, &kSigned16, &kRgb}) {
        std::string base = Base(*image);
        Run("dcmcrle " + base + " rle.dcm && dcmdrle rle.dcm plain.dcm");
        Decoded ours = Read("rle.dcm");
        Decoded theirs = Read("plain.dcm");
        ASSERT_TRUE(ours.ok) << image->name;
        ASSERT_TRUE(theirs.ok) << image->name;
        EXPECT_EQ(ours.transferSyntax, "1.2.840.10008.1.2.5");
        // Colour comes out of the RLE decoder here as planes. The tool's output is rearranged only
        // if its Planar Configuration is not already 1; grey images compare directly.
        std::string expected = image->samples == 3 && theirs.planar != "1" ? ToPlanes(theirs.pixels, 3) : theirs.pixels;
        EXPECT_EQ(ours.pixels, expected) << image->name;
        // RLE loses nothing, so the source is a second measure that does not depend on the tool.
        EXPECT_EQ(ours.pixels, image->samples == 3 ? ToPlanes(PixelsOf(*image), 3) : PixelsOf(*image)) << image->name;
    }
}

TEST_F(DicomFixture, JpegDecodesAsDcmdjpegDoes)
{
    // The image, the encoder's options and whether the result must equal the source. Lossy codes
    // and point transforms, which drop low bits, are false: +pt 3 removes the lowest three bits,
    // so only the tool's decoder can tell what is right.
    struct Case {
        const Image* image;
        const char* option;
        bool lossless;
    } cases[] = {
        {&kGrey8, "+eb", false},    // baseline, 8-bit build
        {&kRgb, "+eb", false},      // YCbCr comes out as RGB
        {&kGrey12, "+ee", false},   // extended 12-bit, 12-bit build
        {&kGrey12, "+e1", true},    // lossless SV1 at precision 12 with Bits Allocated 16: 12-bit build
        {&kSigned16, "+e1", true},  // lossless at precision 16: 16-bit build
        {&kSigned16, "+el", true},  // lossless process 14, any predictor
        {&kGrey8, "+e1", true},
        // Every predictor, with point transforms, over noise and gradients at each build's precision.
        {&kNoise16, "+e1", true},
        {&kNoise16, "+el +sv 2", true},
        {&kNoise16, "+el +sv 3", true},
        {&kNoise16, "+el +sv 4", true},
        {&kNoise16, "+el +sv 5", true},
        {&kNoise16, "+el +sv 6", true},
        {&kNoise16, "+el +sv 7", true},
        {&kSigned16, "+el +sv 4 +pt 3", false},
        {&kGrey12, "+el +sv 5 +pt 1", false},
        {&kGrey12, "+el +sv 7", true},
        {&kGrey8, "+el +sv 2", true},
        {&kGrey8, "+el +sv 6 +pt 2", false},
    };
    for (const Case& c : cases) {
        std::string base = Base(*c.image);
        // With +px the tool stores colour pixel by pixel, the order in which the samples come out
        // here, so the RGB case needs no rearranging.
        Run(std::string("dcmcjpeg ") + c.option + " " + base + " jpeg.dcm && dcmdjpeg +px jpeg.dcm plain.dcm");
        Decoded ours = Read("jpeg.dcm");
        Decoded theirs = Read("plain.dcm");
        std::string label = std::string(c.image->name) + " " + c.option;
        ASSERT_TRUE(ours.ok) << label;
        ASSERT_TRUE(theirs.ok) << label;
        // Compared ahead of the content, so that a wrong length is reported as two numbers as well
        // as two long strings.
        EXPECT_EQ(ours.pixels.size(), theirs.pixels.size()) << label;
        EXPECT_EQ(ours.pixels, theirs.pixels) << label;
        if (c.lossless) {
            EXPECT_EQ(ours.pixels, PixelsOf(*c.image)) << label;
        }
    }
}

// A header read without pixel data keeps where they lie, and reading them from there later gives what a read of
// the whole file gives, in every syntax; a deflated file has no place to go back to and says so.
TEST_F(DicomFixture, AHeaderReadAloneReadsItsPixelDataLaterAsAWholeReadDoes)
{
    std::string base = Base(kSigned16);
    // The command, and whether the pixel data can be found again later. In a deflated file the
    // data set is one compressed stream, so its pixel data have no offset in the file to return
    // to.
    struct Case {
        const char* command;
        bool knows;
    } cases[] = {{"dcmconv +ti", true},  {"dcmconv +te", true}, {"dcmconv +tb", true},
                 {"dcmconv +td", false}, {"dcmcrle", true},     {"dcmcjpeg +e1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Run(std::string(c.command) + " " + base + " out.dcm");
        const FilePath path(m_folder.File("out.dcm"));
        DicomFile whole;
        ASSERT_TRUE(whole.Read(path, true));
        DicomFileLight light;
        ASSERT_TRUE(light.Read(path));
        EXPECT_EQ(light.KnowsPixelData(), c.knows);
        MemoryBuffer later;
        // Starts as true so that the check below proves the call sets it, also when it returns
        // false for the deflated file.
        bool cutShort = true;
        EXPECT_EQ(light.ReadKnownPixelData(later, cutShort), c.knows);
        EXPECT_FALSE(cutShort);
        if (!c.knows)
            continue;
        // Must hold before the contents are compared, because the later size is used as the length
        // of both strings.
        ASSERT_EQ(later.GetSize(), whole.GetPixelData().GetSize());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(later.GetData()), later.GetSize()),
                  std::string(reinterpret_cast<const char*>(whole.GetPixelData().GetData()), later.GetSize()));
        // The file cut inside its pixel data reads later as the whole read reads it, and is named cut short alike.
        const std::string bytes = m_folder.Read("out.dcm");
        // The light header keeps the place it noted in the uncut file, and the path is the same,
        // so it now reads from a file that has become 64 bytes shorter.
        m_folder.Write("out.dcm", bytes.substr(0, bytes.size() - 64));
        DicomFile cut;
        // The two results are compared with each other and not with true: whether a cut compressed
        // image still decodes depends on the syntax, but both ways of reading must agree.
        EXPECT_EQ(light.ReadKnownPixelData(later, cutShort), cut.Read(path, true));
        EXPECT_EQ(cutShort, cut.IsPixelDataCutShort());
    }
}

TEST_F(DicomFixture, Jpeg2000DecodesAsGdcmDoes)
{
    for (const Image* image : {&kSigned16, &kGrey8}) {
        std::string base = Base(*image);
        // The first command compresses and the second lets the same tool decode its own file,
        // which gives the pixels to compare with.
        Run("gdcmconv --j2k " + base + " j2k.dcm && gdcmconv --raw j2k.dcm plain.dcm");
        Decoded ours = Read("j2k.dcm");
        Decoded theirs = Read("plain.dcm");
        ASSERT_TRUE(ours.ok) << image->name;
        ASSERT_TRUE(theirs.ok) << image->name;
        // This UID is JPEG 2000 in its lossless-only form. It justifies the last check, which
        // demands the exact source pixels and not just agreement with the tool.
        EXPECT_EQ(ours.transferSyntax, "1.2.840.10008.1.2.4.90");
        EXPECT_EQ(ours.pixels, theirs.pixels) << image->name;
        EXPECT_EQ(ours.pixels, PixelsOf(*image)) << image->name;
    }
}
