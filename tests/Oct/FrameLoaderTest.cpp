/*
 * Checks the reading and writing of OCT frame files against a ring of frame buffers. Files are
 * assembled record by record with the builder, written to a temporary folder and loaded into the
 * fixture's ring; the save tests fill a ring, write it and look at the bytes or load them again.
 * Each file has a signature, a version, a header of keyed records and then frame blocks, and the
 * version decides which records are needed and how values are interpreted. The pause and the
 * memory limit are static settings of the loader, so the fixture puts them back after each test.
 */
#include "OctFileBuilder.h"

#include "Oct/FrameLoader.h"

#include "TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>

using namespace OctTest;

namespace {

// One ring takes several loads in many of the tests, so values of an earlier load or setter are
// still in it when the next begins; some tests count on that.
class OctFrameLoader : public testing::Test {
protected:
    // No waiting between subframes, which would only slow the tests down.
    void SetUp() override { FrameLoader::SetSubframePause(std::chrono::milliseconds(0)); }
    void TearDown() override
    {
        // Both settings are static and would otherwise reach into the tests that run next.
        FrameLoader::SetSubframePause(std::chrono::milliseconds(33));
        FrameLoader::SetMemoryLimit(0);
    }

    // Writes the file and loads it into ring; the file type Load reported.
    int Load(const File& file, const std::string& name = "scan.oct")
    {
        folder.Write(name, file.Bytes());
        int type = 0;
        bool ok = false;
        // The loader is a temporary bound to the ring, so everything it reads has to be looked up
        // in the ring afterwards.
        FrameLoader(ring).Load(folder.File(name), type, ok, false);
        EXPECT_TRUE(ok);
        return type;
    }

    // The text Load threw; empty when it succeeded.
    std::string LoadError(const File& file) { return LoadError(file.Bytes()); }
    // Takes raw bytes for damage that cannot be expressed as records, such as a cut file or a
    // wrong length field.
    std::string LoadError(const std::string& bytes)
    {
        folder.Write("bad.oct", bytes);
        try {
            int type = 0;
            bool ok = false;
            FrameLoader(ring).Load(folder.File("bad.oct"), type, ok, false);
        } catch (const std::exception& error) {
            return error.what();
        }
        return "";
    }

    // A valid ring of all-complete buffers, as an acquisition leaves it.
    void FillRing(Frames& target, int32_t buffers, bool doppler)
    {
        target.SetDescription("knee");
        target.SetPatientOrientation("HFS");
        target.SetScanOrientation("axial");
        target.SetXCaption("mm");
        target.SetYCaption("depth");
        target.SetXMin(-1.25);
        target.SetXMax(4.0);
        target.SetYMin(-0.5);
        target.SetYMax(3.0);
        target.SetScanPattern(1);
        target.SetScanDepth(2.0);
        target.SetDim1(6.0);
        target.SetDim2(5.0);
        target.SetObjectDistance(1.5);
        target.SetScanAngle(0.75);
        target.SetConfig("device=7");
        target.SetScans(1);
        target.SetVolumes(1);
        target.SetFrames(1);
        // 5 lines of 16 samples with 2 bytes each, so a full buffer holds 160 bytes.
        target.Init(16, 5, 2, doppler, buffers);
        for (int32_t i = 0; i < buffers; ++i) {
            Frame* frame = target.GetNextFrameForWrite();
            for (size_t k = 0; k < frame->GetBufferSize(); ++k) {
                // The pattern depends on the buffer and the position, and differs from the Doppler
                // one, so exchanged frames, shifted lines or mixed-up channels show in a
                // comparison. Values wrap at 256.
                frame->GetBScanData()[k] = uint8_t(i * 13 + k);
                if (doppler)
                    frame->GetDopplerData()[k] = uint8_t(i * 7 + 3 * k);
            }
            // Gives 5, 4, 3 and again 5 valid lines, so saving also meets frames that are only
            // partly filled.
            frame->SetValidLines(5 - i % 3);
            target.FrameWriteComplete(i == buffers - 1);
            // Written after the completion call, so that the known times 0, 0.25, 0.5 are the ones
            // that remain.
            frame->SetTimestamp(0.25 * i);
        }
    }

    std::string Saved(const std::string& name) { return folder.Read(name); }

    LumivaneTest::TempFolder folder;
    Frames ring{false};
};

// Reads four bytes, lowest first: 04 01 00 00 gives 4 + 256 = 260. The offset is not checked, so
// four bytes must follow it.
int32_t IntAt(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    // Each byte goes through uint8_t first; a plain char of 0x80 or more could be negative and
    // would then set all the higher bits.
    for (int i = 0; i < 4; ++i)
        value |= uint32_t(uint8_t(bytes[offset + size_t(i)])) << (8 * i);
    return int32_t(value);
}

}  // namespace

TEST_F(OctFrameLoader, SaveWritesTheSignatureOfTheFormatAndTheHeaderLength)
{
    FillRing(ring, 2, false);
    // Formats 0 and 1 share a signature, and format 2 differs in its second byte.
    for (auto [format, signature] : {std::pair{0, "\xA5\xA7\x7D\x0C"}, {1, "\xA5\xA7\x7D\x0C"}, {2, "\xA5\xB7\x7D\x0C"}}) {
        const std::string name = "f" + std::to_string(format) + ".oct";
        FrameLoader(ring).Save(folder.File(name), format, -1, -1);
        const std::string bytes = Saved(name);
        EXPECT_EQ(bytes.substr(0, 4), std::string(signature, 4));
        // Version 0x010A, low byte first.
        EXPECT_EQ(bytes.substr(4, 2), std::string("\x0A\x01", 2));
        // The key starts with its length: 4 signature bytes, 2 of version, 4 of key length and 11
        // of key put the header length at offset 21 and the first record at 25.
        EXPECT_EQ(bytes.substr(6, 15), Int(11) + "FRAMEHEADER");
        const int32_t length = IntAt(bytes, 21);
        // The header closes with a zero where the next key length would be, and its stated length
        // includes these four bytes. That is why the first frame block begins right at 25 +
        // length.
        EXPECT_EQ(IntAt(bytes, 25 + size_t(length) - 4), 0);
        EXPECT_EQ(bytes.substr(25 + size_t(length), 13), Int(9) + "FRAMEDATA");
    }
}

TEST_F(OctFrameLoader, TheSignatureAndTheExtensionGiveTheFileType)
{
    // The extension matters only with the first signature: .ocu in all lower or all upper case
    // gives type 2, while the mixed .Ocu counts as any other name and gives 1. The second
    // signature gives 2 even without an extension.
    const struct {
        uint32_t signature;
        const char* name;
        int type;
    } cases[] = {{0x0C7DA7A5, "a.ocu", 2}, {0x0C7DA7A5, "a.OCU", 2}, {0x0C7DA7A5, "a.Ocu", 1},
                 {0x0C7DA7A5, "a.oct", 1}, {0x0C7DB7A5, "a.oct", 2}, {0x0C7DB7A5, "noextension", 2}};
    for (const auto& c : cases)
        EXPECT_EQ(Load(StandardFile(0x010A, {}, c.signature), c.name), c.type) << c.name;
    folder.Write("u.ocu", StandardFile(0x0109, {}, 0x0C7DB7A5).Bytes());
    folder.Write("t.oct", StandardFile(0x0109).Bytes());
    // A version comes back for t.oct alone; the file with the other signature and the missing file
    // both give 0.
    EXPECT_EQ(FrameLoader::GetFileVersion(folder.File("u.ocu")), 0);
    EXPECT_EQ(FrameLoader::GetFileVersion(folder.File("t.oct")), 0x0109);
    EXPECT_EQ(FrameLoader::GetFileVersion(folder.File("missing.oct")), 0);
}

TEST_F(OctFrameLoader, OldOctLinesKeepTheirSecondHalf)
{
    const struct {
        uint16_t version;
        uint32_t signature;
        int32_t samples;
    } cases[] = {{0x0108, 0x0C7DA7A5, 512}, {0x0109, 0x0C7DA7A5, 1024}, {0x0108, 0x0C7DB7A5, 1024}};
    for (const auto& c : cases) {
        Geometry g{2, 3, 1024, 2, false};
        const File file = StandardFile(c.version, g, c.signature);
        Load(file);
        ASSERT_EQ(ring.GetSamplesPerLine(), c.samples);
        const std::string stored = Find(file.frames[1], "FRAMESAMPLES");
        // For the halved case a stored line has 2048 bytes, of which 1024 are kept from offset
        // 1024 on; in the other two cases the offset is 0 and the whole line is compared.
        const size_t line = 1024 * 2, kept = size_t(c.samples) * 2, offset = line - kept;
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(std::memcmp(ring.GetFrame(1)->GetBScanData() + k * kept, stored.data() + k * line + offset, kept),
                      0)
                << c.version << " line " << k;
    }
}

TEST_F(OctFrameLoader, TheVersionDecidesTheKeysAndDefaults)
{
    // Version 0x0100 may leave out the axis records, which 0x0101 already insists on.
    File v100 = StandardFile(0x0100);
    for (const char* key : {"XMIN", "XMAX", "XCAPTION", "YMIN", "YMAX", "YCAPTION"})
        Remove(v100.header, key);
    // Old values are planted on purpose: the load has to reset them to 0 and an empty text, not
    // just leave them out.
    ring.SetXMax(9.0);
    ring.SetXCaption("old");
    Load(v100);
    EXPECT_EQ(ring.GetXMax(), 0.0);
    EXPECT_EQ(ring.GetYMin(), 0.0);
    EXPECT_EQ(ring.GetXCaption(), "");
    EXPECT_EQ(ring.GetPatientOrientation(), "UNKNOWN");
    EXPECT_EQ(ring.GetScanOrientation(), "UNKNOWN");

    File v101 = StandardFile(0x0101);
    Remove(v101.header, "YCAPTION");
    EXPECT_EQ(LoadError(v101), "LoadBuffer: Couldn't find all header info!");

    File v108 = StandardFile(0x0108);
    Remove(v108.header, "SCANS");
    // FRAMESPERVOLUME is accepted in the 0x0105 file further down, but does not replace a missing
    // SCANS at 0x0108.
    v108.header.push_back({"FRAMESPERVOLUME", Int(3)});
    EXPECT_EQ(LoadError(v108), "LoadBuffer: Couldn't find all header info!");

    File v107 = StandardFile(0x0107);
    Remove(v107.header, "CONFIG");
    EXPECT_EQ(LoadError(v107), "LoadBuffer: Couldn't find all header info!");
}

TEST_F(OctFrameLoader, HeaderRecordsLoadInAnyOrderAndTheLaterOfTwoWins)
{
    File file = StandardFile(0x0109);
    Load(file);
    // The ring's text form stands for all loaded header values, so one comparison covers the new
    // order.
    const std::string loaded = ring.ToString();
    // Moved as a block, so that SCANLENGTH still comes before AZSCANLENGTH, which overrides it.
    std::rotate(file.header.begin(), file.header.begin() + 5, file.header.end());
    Load(file);
    EXPECT_EQ(ring.ToString(), loaded);
    // XMAX is now in the header twice and the second one must win, while the unknown key has to be
    // skipped without an error.
    file.header.push_back({"XMAX", Double(11.0)});
    file.header.push_back({"UNKNOWNKEY", "whatever"});
    Load(file);
    EXPECT_EQ(ring.GetXMax(), 11.0);
    // Below 0x0109 XMIN is not kept and the scan depth is halved.
    Load(StandardFile(0x0108));
    EXPECT_EQ(ring.GetXMin(), 0.0);
    EXPECT_EQ(ring.GetScanDepth(), 1.5);
    EXPECT_EQ(ring.GetConfig(), "CFG");
    EXPECT_EQ(ring.GetDim1(), 6.5);
    EXPECT_EQ(ring.GetDim2(), 4.5);
}

TEST_F(OctFrameLoader, SubframesOf0105BecomeFramesOfTheirOwn)
{
    // Two frames of 6 lines, with 8 samples of one byte in each line.
    Geometry g{2, 6, 8, 1, false};
    File file = StandardFile(0x0105, g, 0x0C7DB7A5);
    Remove(file.header, "SUBFRAMES");
    Remove(file.header, "FRAMESPERVOLUME");
    file.header.push_back({"FRAMESPERVOLUME", Int(1)});
    file.header.push_back({"SUBFRAMES", Int(2)});
    file.header.push_back({"SUBFRAMELINES", Ints({2, 3})});
    file.header.push_back({"SUBFRAMEOFFSETS", Ints({0, 0})});
    file.header.push_back({"SUBFRAMERADII", Ints({1, 1})});
    Load(file);
    ASSERT_TRUE(ring.IsValid());
    // Two frames with two subframes each give four buffers, all sized for the longer subframe of 3
    // lines.
    EXPECT_EQ(ring.GetFrameBuffers(), 4);
    EXPECT_EQ(ring.GetLinesPerFrame(), 3);
    EXPECT_EQ(ring.GetScans(), 2);
    EXPECT_EQ(ring.GetDim1(), 4.5);
    EXPECT_EQ(ring.GetDim2(), 6.5);
    const std::string stored = Find(file.frames[1], "FRAMESAMPLES");
    EXPECT_EQ(ring.GetFrame(2)->GetValidLines(), 2);
    EXPECT_EQ(ring.GetFrame(3)->GetValidLines(), 3);
    // Buffers 2 and 3 come from stored frame 1: first 2 lines of 8 bytes, then 3 lines starting
    // behind them at byte 16. The sixth stored line belongs to no subframe.
    EXPECT_EQ(std::memcmp(ring.GetFrame(2)->GetBScanData(), stored.data(), 16), 0);
    EXPECT_EQ(std::memcmp(ring.GetFrame(3)->GetBScanData(), stored.data() + 16, 24), 0);

    File missing = file;
    Remove(missing.header, "SUBFRAMERADII");
    EXPECT_EQ(LoadError(missing), "LoadBuffer: Didn't find all subframe data.");
    // A frame has 6 lines, so besides the negative count the sums 4 + 3 = 7 and 4 + 4 = 8 must be
    // refused too.
    for (const std::vector<int32_t>& lines : {std::vector<int32_t>{-1, 3}, {4, 3}, {4, 4}}) {
        File bad = file;
        Remove(bad.header, "SUBFRAMELINES");
        bad.header.push_back({"SUBFRAMELINES", Ints(lines)});
        EXPECT_EQ(LoadError(bad), "LoadBuffer: Invalid value in record SUBFRAMELINES!") << lines[0];
    }
}

TEST_F(OctFrameLoader, OnlyCompleteFrameBlocksAreCounted)
{
    Geometry g{3, 4, 8, 2, true};
    File file = StandardFile(0x010A, g);
    Records broken = StandardFrame(0x010A, g, 9);
    Remove(broken, "FRAMETIMESTAMP");
    // The file now holds the first good frame, one without its timestamp, one with nothing but a
    // line count, the other two good frames and a complete extra one. The header still announces
    // three.
    file.frames.insert(file.frames.begin() + 1, broken);
    file.frames.insert(file.frames.begin() + 2, {{"FRAMELINES", Int(1)}});
    file.frames.push_back(StandardFrame(0x010A, g, 5));
    Load(file);
    EXPECT_EQ(ring.CountCompleteFrames(), 3);
    // The broken blocks use up no buffer and no number, so the second good frame lands in buffer
    // 1, and the extra frame finds no room.
    EXPECT_EQ(ring.GetFrame(1)->GetNumber(), 1);
    EXPECT_EQ(ring.GetFrame(1)->GetTimestamp(), 0.5);
    EXPECT_EQ(ring.GetFrame(2)->GetTimestamp(), 1.0);
    // The third good frame has moved to index 4 because of the two insertions before it.
    const std::string doppler = Find(file.frames[4], "DOPPLERSAMPLES");
    EXPECT_EQ(std::memcmp(ring.GetFrame(2)->GetDopplerData(), doppler.data(), doppler.size()), 0);

    // Leaves one good and one broken block. Fewer frames than announced is no error: the ring
    // stays valid and the remaining buffers are simply not complete.
    file.frames.resize(2);
    Load(file);
    EXPECT_EQ(ring.CountCompleteFrames(), 1);
    EXPECT_FALSE(ring.GetFrame(2)->IsComplete());
    EXPECT_TRUE(ring.IsValid());
}

TEST_F(OctFrameLoader, LoadHeaderKeepsOnlyTheHeaderValues)
{
    folder.Write("h.oct", StandardFile(0x010A).Bytes());
    FrameLoader(ring).LoadHeader(folder.File("h.oct"));
    // The sizes from the header are known, but no buffers are allocated, so the ring does not
    // count as valid.
    EXPECT_FALSE(ring.IsValid());
    EXPECT_EQ(ring.GetFrameArray(), nullptr);
    EXPECT_EQ(ring.GetFrameBuffers(), 3);
    EXPECT_EQ(ring.GetLinesPerFrame(), 4);
    EXPECT_EQ(ring.GetXCaption(), "mm");
}

TEST_F(OctFrameLoader, DescriptionFieldsOf010A)
{
    File file = StandardFile(0x010A);
    Remove(file.header, "DESCRIPTION");
    // In this version one DESCRIPTION record carries several fields, each a NAME=value line ending
    // in a carriage return and line feed.
    file.header.push_back({"DESCRIPTION", "DESCRIPTION=knee\r\nSCAN_ORIENTATION=axial\r\n"});
    // The record names no patient orientation, so this earlier value has to survive the load.
    ring.SetPatientOrientation("HFS");
    Load(file);
    EXPECT_EQ(ring.GetDescription(), "knee");
    EXPECT_EQ(ring.GetScanOrientation(), "axial");
    EXPECT_EQ(ring.GetPatientOrientation(), "HFS");

    FillRing(ring, 1, false);
    // An empty description gets no line of its own, so the record's text must start with the next
    // field.
    ring.SetDescription("");
    FrameLoader(ring).Save(folder.File("d.oct"), 0, -1, -1);
    const std::string bytes = Saved("d.oct");
    const size_t at = bytes.find("DESCRIPTION");
    ASSERT_NE(at, std::string::npos);
    // Skips the 11 characters of the key and the 4 bytes of data length to reach the text.
    EXPECT_EQ(bytes.substr(at + 11 + 4, 20), "PATIENT_ORIENTATION=");
    // Loaded into a fresh ring, so the orientations can only have come from the file.
    Frames loaded(false);
    int type = 0;
    bool ok = false;
    FrameLoader(loaded).Load(folder.File("d.oct"), type, ok, false);
    EXPECT_EQ(loaded.GetPatientOrientation(), "HFS");
    EXPECT_EQ(loaded.GetScanOrientation(), "axial");
}

TEST_F(OctFrameLoader, AnEmptyConfigurationIsAcceptedWithATrace)
{
    File file = StandardFile(0x010A, {}, 0x0C7DB7A5);
    Remove(file.header, "CONFIG");
    file.header.push_back({"CONFIG", ""});
    // The trace goes to standard output, so capturing must start before the load and end before
    // the text is examined.
    testing::internal::CaptureStdout();
    Load(file, "c.ocu");
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_NE(trace.find("Error: No configuration data in version 10a OCU image file."), std::string::npos) << trace;
    EXPECT_EQ(ring.GetConfig(), "");
    EXPECT_TRUE(ring.IsValid());
}

TEST_F(OctFrameLoader, BrokenFilesGiveTheirTexts)
{
    const std::string good = StandardFile(0x010A).Bytes();
    File wrongKey = StandardFile(0x010A);
    std::string renamed = good;
    // Offset 10 lies behind the signature, the version and the key length. The new name is just as
    // long, so only the key itself is wrong.
    renamed.replace(10, 11, "FRAMEHEADEX");
    File negativeCount = StandardFile(0x010A);
    negativeCount.header[0].second = Int(-3);
    File negativeLines = StandardFile(0x010A);
    negativeLines.header[1].second = Int(-1);
    File negativeLineLength = StandardFile(0x010A);
    negativeLineLength.header[2].second = Int(-1024);
    File huge = StandardFile(0x010A);
    // Each count is positive and valid by itself; only their product, 2^50 lines, is too much.
    // This reaches the memory check and not the value checks.
    huge.header[0].second = Int(1 << 30);
    huge.header[1].second = Int(1 << 20);
    std::string negativeLength = good;
    // The first record begins at 25; its key length takes 4 bytes and FRAMECOUNT 10, so its data
    // length is at 39.
    negativeLength.replace(25 + 4 + 10, 4, Int(-5));
    // A file of three bytes cannot fill the signature and gets the same text as a wrong one. One
    // cut at 200 bytes ends inside the header and is reported by its missing records.
    const std::pair<std::string, std::string> cases[] = {
        {"\x01\x02\x03\x04" + good.substr(4), "FrameLoader::Load(): File has unrecognized magic number: "},
        {good.substr(0, 6) + Int(0) + good.substr(10), "LoadBuffer: Error reading header = incorrect key length!"},
        {good.substr(0, 6) + Int(300) + good.substr(10), "LoadBuffer: Error reading header = incorrect key length!"},
        {renamed, "LoadBuffer: Error reading header key!"},
        {good.substr(0, 3), "FrameLoader::Load(): File has unrecognized magic number: "},
        {good.substr(0, 200), "LoadBuffer: Couldn't find all header info!"},
        {negativeCount.Bytes(), "LoadBuffer: Invalid value in record FRAMECOUNT!"},
        {negativeLines.Bytes(), "LoadBuffer: Invalid value in record LINECOUNT!"},
        {negativeLineLength.Bytes(), "LoadBuffer: Invalid value in record LINELENGTH!"},
        {huge.Bytes(), "LoadBuffer: Frames of record FRAMECOUNT do not fit in memory!"},
        {negativeLength, "LoadBuffer: Negative data length in record FRAMECOUNT!"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(LoadError(bytes), text);
    int type = 0;
    bool ok = false;
    // The inner catch compares the text and throws again, so the outer macro can still check the
    // type.
    EXPECT_THROW(
        {
            try {
                FrameLoader(ring).Load(folder.File("none.oct"), type, ok, false);
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(std::string(error.what()), "FrameLoader::Load(): Unable to open file: " + folder.File("none.oct"));
                throw;
            }
        },
        std::runtime_error);
}

TEST_F(OctFrameLoader, RecordsOfOtherWidthsAndRecordsPastTheEndAreHarmless)
{
    File file = StandardFile(0x010A);
    // A longer record is read only as far as its value goes, so the padding after the 8 bytes is
    // ignored, and a single byte still gives the number 1.
    for (Record& r : file.header)
        if (r.first == "XMAX")
            r.second = Double(2.0) + "padding";
        else if (r.first == "SCANTYPE")
            r.second = "\x01";
    Load(file);
    EXPECT_EQ(ring.GetXMax(), 2.0);
    EXPECT_EQ(ring.GetScanPattern(), 1);
    EXPECT_EQ(ring.CountCompleteFrames(), 3);

    // Lines longer than the longest frame line are cut to it.
    const Geometry wide{1, 2, 5000, 1, false};
    const File long_ = StandardFile(0x010A, wide);
    Load(long_);
    // Of each 5000 samples the first 4096 are kept. The second line therefore starts at 4096 in
    // the ring but at 5000 in the file, which the comparison below uses.
    ASSERT_EQ(ring.GetSamplesPerLine(), 4096);
    const std::string stored = Find(long_.frames[0], "FRAMESAMPLES");
    EXPECT_EQ(std::memcmp(ring.GetFrame(0)->GetBScanData() + 4096, stored.data() + 5000, 4096), 0);

    std::string bytes = StandardFile(0x010A).Bytes();
    // Searching from the end finds the last frame's samples. Their length field follows the 12
    // characters of the key and now claims 2^30 bytes, far past the end of the file.
    const size_t samples = bytes.rfind("FRAMESAMPLES");
    bytes.replace(samples + 12, 4, Int(1 << 30));
    // An empty text means the load succeeded; the last frame is dropped and the two before it are
    // kept.
    EXPECT_EQ(LoadError(bytes), "");
    EXPECT_EQ(ring.CountCompleteFrames(), 2);
}

TEST_F(OctFrameLoader, ARoundTripGivesBackTheRing)
{
    Frames source(false);
    FillRing(source, 4, true);
    FrameLoader(source).Save(folder.File("r.oct"), 0, -1, -1);
    int type = 0;
    bool ok = false;
    FrameLoader(ring).Load(folder.File("r.oct"), type, ok, false);
    EXPECT_EQ(type, 1);
    for (auto getter : {&Frames::GetSamplesPerLine, &Frames::GetLinesPerFrame, &Frames::GetPixelFormat,
                        &Frames::GetFrameBuffers, &Frames::GetScanPattern, &Frames::GetScans})
        EXPECT_EQ((ring.*getter)(), (source.*getter)());
    // Exact comparison is right here, as the stored doubles must come back bit for bit.
    for (auto getter : {&Frames::GetXMin, &Frames::GetXMax, &Frames::GetYMin, &Frames::GetYMax, &Frames::GetScanDepth,
                        &Frames::GetDim1, &Frames::GetDim2, &Frames::GetObjectDistance, &Frames::GetScanAngle})
        EXPECT_EQ((ring.*getter)(), (source.*getter)());
    EXPECT_EQ(ring.GetDescription(), "knee");
    EXPECT_EQ(ring.GetXCaption(), "mm");
    EXPECT_EQ(ring.GetYCaption(), "depth");
    EXPECT_EQ(ring.GetConfig(), "device=7");
    EXPECT_TRUE(ring.GetDoppler());
    for (int32_t i = 0; i < 4; ++i) {
        const Frame& a = *source.GetFrame(i);
        const Frame& b = *ring.GetFrame(i);
        EXPECT_EQ(b.GetDateTime(), a.GetDateTime());
        EXPECT_EQ(b.GetTimestamp(), a.GetTimestamp());
        EXPECT_EQ(b.GetValidLines(), a.GetValidLines());
        // Only the valid lines are compared, at 16 samples of 2 bytes each: 160, 128, 96 and 160
        // bytes for the four frames.
        const size_t valid = size_t(a.GetValidLines()) * 16 * 2;
        EXPECT_EQ(std::memcmp(a.GetBScanData(), b.GetBScanData(), valid), 0) << i;
        EXPECT_EQ(std::memcmp(a.GetDopplerData(), b.GetDopplerData(), valid), 0) << i;
    }

    struct stat status {};
    ASSERT_EQ(stat(folder.File("r.oct").c_str(), &status), 0);
    // Save leaves the file readable by everyone and writable by no one, and the two attempts below
    // to write it again depend on that.
    EXPECT_EQ(status.st_mode & 0777, 0444u);
    try {
        FrameLoader(source).Save(folder.File("r.oct"), 0, -1, -1);
        ADD_FAILURE();
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "SaveBuffer: Error opening output file: " + folder.File("r.oct"));
    }
    EXPECT_THROW(FrameLoader(source).SaveRawData(folder.File("r.oct"), -1, -1, -1, -1), std::runtime_error);
}

TEST_F(OctFrameLoader, SaveChoosesFramesAndChecksBeforeWriting)
{
    Frames empty(false);
    try {
        FrameLoader(empty).Save(folder.File("e.oct"), 0, -1, -1);
        ADD_FAILURE();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "SaveBuffer: No valid data in frame buffer!");
    }
    FillRing(ring, 3, false);
    // The unknown format has to be noticed before the output is opened, or the old contents would
    // already be gone.
    folder.Write("keep.oct", "old contents");
    try {
        FrameLoader(ring).Save(folder.File("keep.oct"), 3, -1, -1);
        ADD_FAILURE();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "FrameLoader::Save(): Unrecognized data format specified.");
    }
    EXPECT_EQ(Saved("keep.oct"), "old contents");

    // The last index 9 is cut to the ring's end, which leaves frames 1 and 2 of the three.
    FrameLoader(ring).Save(folder.File("two.oct"), 0, 1, 9);
    Frames two(false);
    int type = 0;
    bool ok = false;
    FrameLoader(two).Load(folder.File("two.oct"), type, ok, false);
    EXPECT_EQ(two.GetFrameBuffers(), 2);
    EXPECT_EQ(two.GetFrame(0)->GetDateTime(), ring.GetFrame(1)->GetDateTime());

    // Frames without acquired lines are not written, so the file consists of a header alone with a
    // count of 0.
    for (int32_t i = 0; i < 3; ++i)
        ring.GetFrame(i)->SetLinesAcquired(0);
    FrameLoader(ring).Save(folder.File("none.oct"), 0, -1, -1);
    const std::string bytes = Saved("none.oct");
    EXPECT_EQ(bytes.substr(25, 4 + 10 + 4), Int(10) + "FRAMECOUNT" + Int(4));
    // The record's key length, key and data length take 4 + 10 + 4 = 18 bytes, so the count itself
    // stands at 43.
    EXPECT_EQ(IntAt(bytes, 25 + 18), 0);
    EXPECT_EQ(bytes.find("FRAMEDATA"), std::string::npos);
    EXPECT_EQ(IntAt(bytes, bytes.size() - 4), 0);
}

TEST_F(OctFrameLoader, SaveRawDataWritesLinesOrTheirWindow)
{
    ring.Init(2049, 2, 2, false, 1);
    ring.GetNextFrameForWrite();
    ring.FrameWriteComplete(true);
    for (size_t k = 0; k < ring.GetFrame(0)->GetBufferSize(); ++k)
        ring.GetFrame(0)->GetBScanData()[k] = uint8_t(k);
    // A first sample of -1 asks for whole lines, and the 5 after it is then ignored.
    FrameLoader(ring).SaveRawData(folder.File("whole.raw"), -1, -1, -1, 5);
    // Whole lines are limited to 2048 samples, one fewer than the buffer has: 2 lines of 4096
    // bytes.
    EXPECT_EQ(Saved("whole.raw").size(), size_t(2 * 2048 * 2));
    // The second line starts at byte 4096 of the file but at 4098 of the buffer, so its first byte
    // is 4098 modulo 256 = 2; copying without the line stride would give 0.
    EXPECT_EQ(uint8_t(Saved("whole.raw")[2048 * 2]), uint8_t(2049 * 2));

    FrameLoader(ring).SaveRawData(folder.File("window.raw"), -1, -1, 10, 5);
    const std::string window = Saved("window.raw");
    // The bounds 10 and 5 are put in order and both are included, which gives samples 5 to 10, six
    // in each line. Sample 5 starts at byte 10, hence the first value below.
    ASSERT_EQ(window.size(), size_t(2 * 6 * 2));
    EXPECT_EQ(uint8_t(window[0]), 10);
    EXPECT_EQ(uint8_t(window[12]), uint8_t(2049 * 2 + 10));

    FrameLoader(ring).SaveRawData(folder.File("cut.raw"), -1, -1, 2040, 5000);
    // An end past the line is cut to its last sample, so 2040 to 2048 leaves nine samples a line.
    EXPECT_EQ(Saved("cut.raw").size(), size_t(2 * 9 * 2));
}
