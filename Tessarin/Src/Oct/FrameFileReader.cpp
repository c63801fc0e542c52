/*
 * Turns a frame file's key, length and data records into a ring of frames. ReadHeader must run
 * first: it sets the ring's geometry, the stored line length and the subframe line counts, which
 * ReadFrames then uses to check memory, size the buffers and cut the samples. Both walk the file
 * with NextRecord, and whoever takes a record must consume its whole data length, or the next key
 * is read from the wrong place. Found header keys pile up in the object, so one object serves one
 * file. Bad header values throw, while a file that ends early keeps the frames read so far.
 */
#include "FrameFileReader.h"

#include "Oct/FrameAllocationError.h"
#include "Oct/FrameLoader.h"
#include "Oct/SystemTime.h"
#include "Oct/Trace.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace {

using Loader = FrameLoader;

constexpr uint16_t kVersionWithXRange = 0x0101;
constexpr uint16_t kVersionWithScanLengths = 0x0102;
constexpr uint16_t kVersionWithFramesPerVolume = 0x0103;
constexpr uint16_t kVersionWithDoppler = 0x0104;
constexpr uint16_t kVersionWithSubframes = 0x0105;
constexpr uint16_t kVersionWithFrameLines = 0x0106;
constexpr uint16_t kVersionWithConfig = 0x0107;
constexpr uint16_t kVersionWithScans = 0x0108;
constexpr uint16_t kVersionWithFullLines = 0x0109;
constexpr uint16_t kVersionWithOrientations = 0x010A;
constexpr int32_t kScanPatternWithLongerFrames = 6;

// The split loop loads this again after each subframe, so a change made from another thread takes
// effect while a split is still running.
std::atomic<int> g_subframePauseMilliseconds{33};
// Zero means that no limit was set, and GetMemoryLimit then answers with the physical memory.
std::atomic<uint64_t> g_memoryLimit{0};

// A header key and the versions that must carry it.
struct RequiredKey {
    const char* key;
    uint16_t from;
    uint16_t to;
};

// Both version bounds are inclusive: kFramesPerVolume is demanded from 0x0103 to 0x0107, and
// kScans with kFrames take over from 0x0108. Versions 0x0109 and 0x010A demand no further header
// key, but change how the line length, scan depth, lower x bound and description are interpreted.
constexpr RequiredKey kRequiredHeaderKeys[] = {
    {Loader::kFrameCount, 0, 0xFFFF},
    {Loader::kLineCount, 0, 0xFFFF},
    {Loader::kLineLength, 0, 0xFFFF},
    {Loader::kSampleFormat, 0, 0xFFFF},
    {Loader::kDescription, 0, 0xFFFF},
    {Loader::kScanType, 0, 0xFFFF},
    {Loader::kScanDepth, 0, 0xFFFF},
    {Loader::kScanLength, 0, 0xFFFF},
    {Loader::kObjectDistance, 0, 0xFFFF},
    {Loader::kScanAngle, 0, 0xFFFF},
    {Loader::kXMin, kVersionWithXRange, 0xFFFF},
    {Loader::kXMax, kVersionWithXRange, 0xFFFF},
    {Loader::kXCaption, kVersionWithXRange, 0xFFFF},
    {Loader::kYMin, kVersionWithXRange, 0xFFFF},
    {Loader::kYMax, kVersionWithXRange, 0xFFFF},
    {Loader::kYCaption, kVersionWithXRange, 0xFFFF},
    {Loader::kAzScanLength, kVersionWithScanLengths, 0xFFFF},
    {Loader::kElScanLength, kVersionWithScanLengths, 0xFFFF},
    {Loader::kFramesPerVolume, kVersionWithFramesPerVolume, kVersionWithConfig},
    {Loader::kDopplerFlag, kVersionWithDoppler, 0xFFFF},
    {Loader::kSubframes, kVersionWithSubframes, kVersionWithSubframes},
    {Loader::kConfig, kVersionWithConfig, 0xFFFF},
    {Loader::kScans, kVersionWithScans, 0xFFFF},
    {Loader::kFrames, kVersionWithScans, 0xFFFF},
};

// sysconf answers -1 when it cannot tell; the result is then UINT64_MAX, which amounts to no
// limit, rather than a huge number made from a negative one.
uint64_t PhysicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : UINT64_MAX;
}

[[noreturn]] void ThrowInvalid(const char* key)
{
    throw std::runtime_error(std::string("LoadBuffer: Invalid value in record ") + key + "!");
}

}  // namespace

FrameFileReader::FrameFileReader(Frames& frames, RecordFile& file, int fileType, uint32_t signature,
                                 uint16_t version)
    : m_frames(frames), m_file(file), m_fileType(fileType), m_signature(signature), m_version(version)
{
}

void FrameFileReader::SetSubframePause(int milliseconds)
{
    g_subframePauseMilliseconds = milliseconds;
}

void FrameFileReader::SetMemoryLimit(uint64_t bytes)
{
    g_memoryLimit = bytes;
}

uint64_t FrameFileReader::GetMemoryLimit()
{
    const uint64_t limit = g_memoryLimit;
    return limit != 0 ? limit : PhysicalMemory();
}

// A record is a 4-byte key length, the key, a 4-byte data length and the data. On true the file
// stands at the first data byte, and the caller has to read or skip exactly dataLength bytes
// before the next call.
bool FrameFileReader::NextRecord(std::string& key, int32_t& dataLength)
{
    int32_t keyLength = 0;
    // Blocks end with a key length of 0, so the terminator takes the same exit as a failed read or
    // a length outside 1 to 254.
    if (!m_file.ReadInt32(keyLength) || keyLength < 1 || keyLength > 254)
        return false;
    key.resize(size_t(keyLength));
    if (!m_file.Read(key.data(), key.size()) || !m_file.ReadInt32(dataLength))
        return false;
    // A negative length would turn into an enormous size_t in the readers that take it, so it
    // stops the load instead of ending the block quietly.
    if (dataLength < 0)
        throw std::runtime_error("LoadBuffer: Negative data length in record " + key + "!");
    if (dataLength <= m_file.Remaining())
        return true;
    // Moving to the end makes the enclosing loops stop too; otherwise they would go on to read the
    // middle of the cut record as keys.
    m_file.Skip(m_file.Remaining());
    return false;
}

// Accepts records shorter or longer than the wanted value. With size 4, a 2-byte record 05 01
// gives 05 01 00 00, which ReadInt decodes as 0x0105, and an 8-byte record gives its first 4 bytes
// while the other 4 are skipped.
void FrameFileReader::ReadValue(uint8_t* value, size_t size, int32_t dataLength)
{
    std::memset(value, 0, size);
    const size_t taken = std::min(size, size_t(dataLength));
    if (m_file.Read(value, taken))
        m_file.Skip(int64_t(dataLength) - int64_t(taken));
}

int32_t FrameFileReader::ReadInt(int32_t dataLength)
{
    uint8_t bytes[4];
    ReadValue(bytes, sizeof bytes, dataLength);
    return int32_t(uint32_t(DecodeLittleEndian(bytes, sizeof bytes)));
}

// The bytes are assembled into an integer first and its bits are then copied into the double, so
// the result does not depend on the host's byte order.
double FrameFileReader::ReadDouble(int32_t dataLength)
{
    uint8_t bytes[8];
    ReadValue(bytes, sizeof bytes, dataLength);
    const uint64_t bits = DecodeLittleEndian(bytes, sizeof bytes);
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The text ends at its first NUL even when the record is longer, so padded records come out
// without their padding. A failed read gives an empty string.
std::string FrameFileReader::ReadText(int32_t dataLength)
{
    std::string text(size_t(dataLength), '\0');
    if (!m_file.Read(text.data(), text.size()))
        return "";
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Returns exactly count values whatever the record holds: missing ones are zero and surplus data
// is skipped. Callers can therefore index up to count without looking at dataLength.
std::vector<int32_t> FrameFileReader::ReadInts(int32_t dataLength, size_t count)
{
    std::vector<uint8_t> bytes(count * 4);
    ReadValue(bytes.data(), bytes.size(), dataLength);
    std::vector<int32_t> values(count);
    for (size_t i = 0; i < count; ++i)
        values[i] = int32_t(uint32_t(DecodeLittleEndian(&bytes[i * 4], 4)));
    return values;
}

// Gives fixed values to properties whose records an older version need not carry. It runs before
// the header is read, so that a record which is present and accepted still replaces the default.
void FrameFileReader::ApplyVersionDefaults()
{
    if (m_version < kVersionWithXRange) {
        m_frames.SetXMin(0.0);
        m_frames.SetXMax(0.0);
        m_frames.SetYMin(0.0);
        m_frames.SetYMax(0.0);
        m_frames.SetXCaption("");
        m_frames.SetYCaption("");
    }
    if (m_version < kVersionWithScanLengths) {
        m_frames.SetDim1(0.0);
        m_frames.SetDim2(0.0);
    }
    if (m_version < kVersionWithDoppler)
        m_frames.SetDoppler(false);
    if (m_version < kVersionWithConfig)
        m_frames.SetConfig("");
    // Below 0x0108 a kFrames record is skipped, so this 1 stays and the ring's layout is counted
    // in scans alone.
    if (m_version < kVersionWithScans)
        m_frames.SetFrames(1);
    if (m_version < kVersionWithOrientations) {
        m_frames.SetPatientOrientation("UNKNOWN");
        m_frames.SetScanOrientation("UNKNOWN");
    }
}

void FrameFileReader::ReadHeader()
{
    m_frames.Release();
    ApplyVersionDefaults();
    int32_t keyLength = 0;
    m_file.ReadInt32(keyLength);
    if (keyLength < 1 || keyLength > 254)
        throw std::runtime_error("LoadBuffer: Error reading header = incorrect key length!");
    std::string key(size_t(keyLength), '\0');
    int32_t dataLength = 0;
    if (!m_file.Read(key.data(), key.size()) || key != FrameLoader::kFrameHeader)
        throw std::runtime_error("LoadBuffer: Error reading header key!");
    // The length of the header block is read just to get past it. The loop below stops at the
    // block's terminator, and NextRecord overwrites the variable with the length of the first
    // inner record.
    m_file.ReadInt32(dataLength);
    while (NextRecord(key, dataLength)) {
        // A known key in a version that does not use it is skipped and not noted as found, for
        // example kScans in a 0x0107 file.
        if (ReadHeaderRecord(key, dataLength))
            m_foundHeaderKeys.insert(key);
        else
            m_file.Skip(dataLength);
    }
    // The order matters: CheckSubframes takes the last element of the subframe line counts, and
    // CheckHeaderComplete is what guarantees that they were read.
    CheckHeaderComplete();
    CheckSubframes();
}

// Reads the record when its key belongs to the header of this version; false leaves it to be skipped.
bool FrameFileReader::ReadHeaderRecord(const std::string& key, int32_t dataLength)
{
    Frames& f = m_frames;
    const bool belowFullLines = m_version < kVersionWithFullLines;
    if (key == Loader::kFrameCount) {
        // A count of zero is accepted and leads to a ring without frames; a negative one would
        // become a huge number in CheckMemory.
        const int32_t count = ReadInt(dataLength);
        if (count < 0)
            ThrowInvalid(Loader::kFrameCount);
        f.SetFrameBuffers(count);
    } else if (key == Loader::kLineCount) {
        const int32_t lines = ReadInt(dataLength);
        if (lines < 0)
            ThrowInvalid(Loader::kLineCount);
        f.SetLinesPerFrame(lines);
    } else if (key == Loader::kLineLength) {
        m_storedLineLength = ReadInt(dataLength);
        // A negative length would give frames of no samples that still count as loaded.
        if (m_storedLineLength < 0)
            ThrowInvalid(Loader::kLineLength);
        // Files of this type below 0x0109 store twice the samples that are kept: a stored length
        // of 2048 gives frame lines of 1024. The stored length is remembered unhalved because
        // ReadSamples needs it to step from line to line.
        const bool halved = m_fileType == FrameLoader::kTypeOct && belowFullLines;
        f.SetSamplesPerLine(halved ? m_storedLineLength / 2 : m_storedLineLength);
    } else if (key == Loader::kSampleFormat) {
        f.SetPixelFormat(ReadInt(dataLength));
    } else if (key == Loader::kDescription) {
        ParseDescription(ReadText(dataLength));
    } else if (key == Loader::kXMin) {
        // The value is read even where 0.0 replaces it, since the record's bytes have to be
        // consumed either way.
        const double value = ReadDouble(dataLength);
        f.SetXMin(belowFullLines ? 0.0 : value);
    } else if (key == Loader::kXMax) {
        f.SetXMax(ReadDouble(dataLength));
    } else if (key == Loader::kXCaption) {
        f.SetXCaption(ReadText(dataLength));
    } else if (key == Loader::kYMin) {
        f.SetYMin(ReadDouble(dataLength));
    } else if (key == Loader::kYMax) {
        f.SetYMax(ReadDouble(dataLength));
    } else if (key == Loader::kYCaption) {
        f.SetYCaption(ReadText(dataLength));
    } else if (key == Loader::kScanType) {
        f.SetScanPattern(ReadInt(dataLength));
    } else if (key == Loader::kScanDepth) {
        const double value = ReadDouble(dataLength);
        f.SetScanDepth(belowFullLines ? value / 2.0 : value);
    } else if (key == Loader::kScanLength) {
        f.SetDim1(ReadDouble(dataLength));
    } else if (key == Loader::kAzScanLength) {
        // Shares its target with kScanLength, so a zero or negative value is ignored and leaves
        // the length from that record in place.
        const double value = ReadDouble(dataLength);
        if (value > 0.0)
            f.SetDim1(value);
    } else if (key == Loader::kElScanLength) {
        f.SetDim2(ReadDouble(dataLength));
    } else if (key == Loader::kObjectDistance) {
        f.SetObjectDistance(ReadDouble(dataLength));
    } else if (key == Loader::kScanAngle) {
        f.SetScanAngle(ReadDouble(dataLength));
    } else if (key == Loader::kFramesPerVolume && m_version < kVersionWithScans) {
        // Below 0x0108 this record fills the same property as kScans does later, so code further
        // on need not tell the versions apart.
        f.SetScans(ReadInt(dataLength));
    } else if (key == Loader::kScans && m_version >= kVersionWithScans) {
        f.SetScans(ReadInt(dataLength));
    } else if (key == Loader::kFrames && m_version >= kVersionWithScans) {
        f.SetFrames(ReadInt(dataLength));
    } else if (key == Loader::kDopplerFlag) {
        f.SetDoppler(ReadInt(dataLength) != 0);
    } else if (key == Loader::kSubframes && m_version == kVersionWithSubframes) {
        // Four bytes per line count bound the value: with 400 bytes left in the file, at most 100
        // subframes are accepted. This comes before ReadInts allocates memory by that number.
        m_subframes = ReadInt(dataLength);
        // Each subframe needs its line count in the file, so a count the file cannot hold is not believed.
        if (m_subframes < 0 || m_subframes > m_file.Remaining() / 4)
            ThrowInvalid(Loader::kSubframes);
        f.SetVolumes(f.GetFrameBuffers());
        // A new count invalidates arrays sized by an earlier one. Forgetting their keys forces the
        // three arrays to appear after the last count, so m_subframeLines has m_subframes elements
        // whenever the header passes.
        m_subframeLines.clear();
        for (const char* array : {Loader::kSubframeLines, Loader::kSubframeOffsets, Loader::kSubframeRadii})
            m_foundHeaderKeys.erase(array);
    } else if (m_subframes > 0 && m_version == kVersionWithSubframes &&
               (key == Loader::kSubframeLines || key == Loader::kSubframeOffsets ||
                key == Loader::kSubframeRadii)) {
        // Offsets and radii are read to consume their records and to mark them as found, but just
        // the line counts are kept.
        std::vector<int32_t> values = ReadInts(dataLength, size_t(m_subframes));
        if (key == Loader::kSubframeLines)
            m_subframeLines = std::move(values);
    } else if (key == Loader::kConfig && m_version >= kVersionWithConfig) {
        // An empty record still counts as found, so the completeness check accepts it; the
        // signature changes nothing but the trace message.
        if (dataLength == 0) {
            if (m_signature == FrameLoader::kOcuSignature)
                OCT_TRACE("Error: No configuration data in version " << std::hex << m_version << " OCU image file.");
            else
                OCT_TRACE("S'Ok: No configuration data expected in version " << std::hex << m_version
                                                                             << " OCT image file.");
            f.SetConfig("");
        } else {
            // FrameFileWriter::WriteHeader passes the text through the same function, so a change
            // to one call needs the matching change to the other.
            f.SetConfig(FrameLoader::MaskConfig(ReadText(dataLength)));
        }
    } else {
        return false;
    }
    return true;
}

void FrameFileReader::CheckHeaderComplete() const
{
    for (const RequiredKey& required : kRequiredHeaderKeys)
        if (m_version >= required.from && m_version <= required.to && !m_foundHeaderKeys.count(required.key))
            throw std::runtime_error("LoadBuffer: Couldn't find all header info!");
    if (m_version != kVersionWithSubframes || m_subframes <= 0)
        return;
    // The arrays are demanded just when there are subframes. A 0x0105 file with a count of 0 needs
    // none of them and is loaded like one without a split.
    for (const char* array : {Loader::kSubframeLines, Loader::kSubframeOffsets, Loader::kSubframeRadii})
        if (!m_foundHeaderKeys.count(array))
            throw std::runtime_error("LoadBuffer: Didn't find all subframe data.");
}

// Subframes are cut out of the loaded frames one after another into frames of the last subframe's size.
void FrameFileReader::CheckSubframes() const
{
    if (m_version != kVersionWithSubframes || m_subframes <= 0)
        return;
    // The last subframe sets the line count of the split frames, so a longer one would not fit its
    // target. Counts of 100, 100 and 200 pass with a total of 400, while 200 followed by 100 is
    // rejected.
    const int32_t last = m_subframeLines.back();
    int64_t total = 0;
    for (int32_t lines : m_subframeLines) {
        if (lines < 0 || lines > last)
            ThrowInvalid(Loader::kSubframeLines);
        total += lines;
    }
    // SplitSubframes reads the subframes back to back from one loaded frame, so their sum must not
    // exceed that frame's lines.
    if (total > m_frames.GetLinesPerFrame())
        ThrowInvalid(Loader::kSubframeLines);
}

// Estimates the ring's size before anything is allocated, so that an absurd count in the header
// ends in a clear error. 1000 lines of 1024 two-byte samples take 2,048,000 bytes per buffer, or
// 4,096,000 with doppler, plus the Frame object itself.
void FrameFileReader::CheckMemory(int64_t buffers, int64_t lines) const
{
    // The factors come from the file and their product can pass 64 bits, where it would wrap round
    // to a small number and slip under the limit; hence the 128-bit type. Samples count as two
    // bytes at least.
    const unsigned __int128 perFrame = (unsigned __int128)(uint64_t(std::max(lines, int64_t(0)))) *
                                       uint64_t(m_frames.GetSamplesPerLine()) *
                                       uint64_t(std::max(m_frames.GetBytesPerPixel(), 2)) *
                                       (m_frames.GetDoppler() ? 2u : 1u) +
                                   sizeof(Frame);
    if (perFrame * uint64_t(buffers) > GetMemoryLimit())
        throw std::runtime_error("LoadBuffer: Frames of record FRAMECOUNT do not fit in memory!");
}

void FrameFileReader::ReadFrames()
{
    const double started = ElapsedSeconds();
    Frames& f = m_frames;
    // Both checks come before Init: the split needs a second ring of buffers times subframes, and
    // its size should be known to fit before any frame is read.
    CheckMemory(f.GetFrameBuffers(), f.GetLinesPerFrame());
    if (m_subframes > 0)
        CheckMemory(int64_t(f.GetFrameBuffers()) * m_subframes, m_subframeLines.back());
    OCT_TRACE("Load: initializing frames.");
    f.Init(f.GetSamplesPerLine(), f.GetLinesPerFrame(), f.GetPixelFormat(), f.GetDoppler(), f.GetFrameBuffers());
    // Scan pattern 6 counts a volume in scans alone, others in scans times frames. With 128 scans,
    // 2 frames and 512 buffers, n is 256 and the ring has 2 volumes. The product is 64-bit so that
    // two large counts cannot overflow it, and an n of zero or less never becomes a divisor.
    const int64_t n = f.GetScanPattern() == kScanPatternWithLongerFrames ? int64_t(f.GetScans())
                                                                          : int64_t(f.GetScans()) * f.GetFrames();
    if (n > 0 && f.GetFrameBuffers() >= n)
        f.SetVolumes(int32_t(f.GetFrameBuffers() / n));

    OCT_TRACE("Load: loading " << f.GetFrameBuffers() << " frames.");
    // Counts complete frames, not blocks, and is also the index of the buffer being filled.
    int32_t i = 0;
    std::string key;
    int32_t dataLength = 0;
    while (!m_file.AtEnd() && i < f.GetFrameBuffers()) {
        Frame& frame = *f.GetFrame(i);
        // False here means the terminator after the last frame or a block that runs past the end
        // of the file; such a cut block is dropped whole.
        if (!NextRecord(key, dataLength))
            break;
        if (key != FrameLoader::kFrameData) {
            OCT_TRACE("Unknown key [" << key << "], keylen = " << key.size() << ", datalen = " << dataLength
                                      << " encountered.");
            m_file.Skip(dataLength);
            continue;
        }
        std::set<std::string> found;
        // Takes the block's records up to its terminator; the length of the block itself is not
        // used.
        while (NextRecord(key, dataLength))
            ReadFrameRecord(frame, key, dataLength, found);
        // An incomplete frame does not advance i, so the next block is read into the same buffer
        // and the numbering has no gaps.
        if (!FrameComplete(found))
            continue;
        frame.SetNumber(i);
        frame.SetLinesAcquired(-1);
        ++i;
    }
    if (i < f.GetFrameBuffers())
        OCT_TRACE("Load: the file ends after " << i << " of " << f.GetFrameBuffers() << " m_frames.");
    else
        OCT_TRACE("Load: successfully loaded " << f.GetFrameBuffers() << " m_frames.");

    // These versions need not say how many scans make a volume, so the frames read are taken as
    // the scans: 40 frames give 40 scans.
    if (m_version < kVersionWithFramesPerVolume)
        f.SetScans(i);
    // The split replaces the ring's contents, so it has to follow the loading loop and come before
    // Validate, which then sees the final layout.
    if (m_version == kVersionWithSubframes && m_subframes > 0)
        SplitSubframes();
    // Line counts per frame are demanded from 0x0106 and subframes set them in 0x0105; frames of
    // older files count as filled to their last line.
    if (m_version < kVersionWithSubframes)
        for (int32_t k = 0; k < f.GetFrameBuffers(); ++k)
            f.GetFrame(k)->SetValidLines(f.GetLinesPerFrame());
    f.Validate(true);
    OCT_TRACE("Loaded " << f.GetFrameBuffers() << " frames in " << ElapsedSeconds() - started << " seconds");
    f.SetValid(true);
}

// Decides whether a frame block is kept. Doppler samples are demanded just when the header
// announced them, and the line count from version 0x0106 on.
bool FrameFileReader::FrameComplete(const std::set<std::string>& found) const
{
    for (const char* key : {Loader::kFrameDateTime, Loader::kFrameTimestamp, Loader::kFrameSamples})
        if (!found.count(key))
            return false;
    if (m_version >= kVersionWithFrameLines && !found.count(Loader::kFrameLines))
        return false;
    return !m_frames.GetDoppler() || found.count(Loader::kDopplerSamples);
}

// Consumes one record of a frame block and adds its key to found once it has been stored. Skipped
// records, and samples whose read failed, stay out of the set, which is how FrameComplete learns
// of them.
void FrameFileReader::ReadFrameRecord(Frame& frame, const std::string& key, int32_t dataLength,
                                      std::set<std::string>& found)
{
    if (key == Loader::kFrameDateTime) {
        uint8_t bytes[16];
        ReadValue(bytes, sizeof bytes, dataLength);
        // Eight 16-bit fields in the order in which FrameFileWriter::WriteFrame writes them, from
        // the year to the milliseconds. Decoding each one first keeps the copy into SystemTime
        // independent of the host's byte order.
        uint16_t fields[8];
        for (size_t i = 0; i < 8; ++i)
            fields[i] = uint16_t(DecodeLittleEndian(&bytes[i * 2], 2));
        SystemTime time;
        std::memcpy(&time, fields, sizeof time);
        frame.SetDateTime(time);
    } else if (key == Loader::kFrameTimestamp) {
        frame.SetTimestamp(ReadDouble(dataLength));
    } else if (key == Loader::kFrameLines) {
        frame.SetValidLines(ReadInt(dataLength));
    } else if (key == Loader::kFrameSamples) {
        // Samples cut short by the end of the file leave the frame incomplete rather than half read.
        if (!ReadSamples(frame, frame.GetBScanData(), dataLength))
            return;
    } else if (key == Loader::kDopplerSamples && frame.GetDopplerData() != nullptr) {
        if (!ReadSamples(frame, frame.GetDopplerData(), dataLength))
            return;
    } else {
        m_file.Skip(dataLength);
        return;
    }
    found.insert(key);
}

// Stored lines of old OCT files hold twice the samples of a frame line, of which the second half is kept; lines
// longer than a frame line are cut to it and a short record fills the lines it holds. False when the file ends
// before the record does.
bool FrameFileReader::ReadSamples(Frame& frame, uint8_t* target, int32_t dataLength)
{
    const int64_t b = m_frames.GetBytesPerPixel();
    const int64_t storedLine = b * std::max(m_storedLineLength, 0);
    const int64_t frameLine = b * frame.GetSamples();
    // Taken from the frame as it stands now, so a kFrameLines record has to precede the samples to
    // have a say in how many lines are copied.
    const int64_t lines = frame.GetValidLines();
    const bool halved = m_fileType == FrameLoader::kTypeOct && m_version < kVersionWithFullLines;
    const int64_t offset = halved ? b * (std::max(m_storedLineLength, 0) / 2) : 0;
    const int64_t taken = std::min(halved ? offset : storedLine, frameLine);
    // When the stored layout matches the frame's exactly, the samples go straight into the target
    // without the detour through m_samples.
    if (!halved && storedLine == frameLine && dataLength == lines * frameLine)
        return m_file.Read(target, size_t(dataLength));
    // The scratch buffer is a member so that its memory is reused from frame to frame.
    m_samples.resize(size_t(dataLength));
    if (!m_file.Read(m_samples.data(), m_samples.size()))
        return false;
    for (int64_t k = 0; taken > 0 && k < lines && k * storedLine + offset + taken <= dataLength; ++k)
        std::memcpy(target + k * frameLine, m_samples.data() + k * storedLine + offset, size_t(taken));
    return true;
}

// Builds a second ring in which each loaded frame has become a volume of m_subframes scans, then
// assigns it to the original. It relies on CheckSubframes: no subframe is longer than the last,
// and together they fit into one loaded frame.
void FrameFileReader::SplitSubframes()
{
    Frames& f = m_frames;
    const int32_t subframes = m_subframes;
    const int32_t last = m_subframeLines.back();
    const int32_t loaded = f.GetFrameBuffers();
    const int64_t b = f.GetBytesPerPixel();
    Frames split(false);
    split.Init(f.GetSamplesPerLine(), last, f.GetPixelFormat(), f.GetDoppler(), loaded * subframes);
    int64_t totalLines = 0, totalBytes = 0;
    for (int32_t frameIndex = 0; frameIndex < loaded; ++frameIndex) {
        const Frame& source = *f.GetFrame(frameIndex);
        int64_t offset = 0;
        for (int32_t s = 0; s < subframes; ++s) {
            // With 3 subframes, subframe 2 of loaded frame 1 becomes frame 1 * 3 + 2 = 5.
            const int32_t number = frameIndex * subframes + s;
            const int32_t lines = m_subframeLines[size_t(s)];
            Frame& target = *split.GetFrame(number);
            target.SetNumber(number);
            target.SetValidLines(lines);
            target.SetLinesAcquired(-1);
            // The timestamp is the time of the split, not the one stored in the file, and the
            // pause at the end of the loop is what spaces the values.
            target.SetTimestamp(ElapsedSeconds());
            // Just the subframe's own lines are copied, and offset moves on by the same amount, so
            // the next subframe starts where this one ended.
            const int64_t bytes = int64_t(f.GetSamplesPerLine()) * lines * b;
            OCT_TRACE("frame = " << frameIndex << ", fn = " << number << ", subf = " << s << ", lines = " << lines
                                 << ", bytes = " << bytes);
            std::memcpy(target.GetBScanData(), source.GetBScanData() + offset, size_t(bytes));
            if (f.GetDoppler())
                std::memcpy(target.GetDopplerData(), source.GetDopplerData() + offset, size_t(bytes));
            offset += bytes;
            totalLines += lines;
            totalBytes += bytes;
            // The pause adds up: 100 loaded frames of 3 subframes at the default of 33 ms keep the
            // load waiting for about 9.9 seconds.
            std::this_thread::sleep_for(std::chrono::milliseconds(g_subframePauseMilliseconds.load()));
        }
    }
    split.SetVolumes(loaded);
    split.SetFrameBuffers(subframes * f.GetVolumes());
    split.SetLinesPerFrame(last);
    split.SetScans(subframes);
    split.SetScanPattern(f.GetScanPattern());
    split.SetDescription(f.GetDescription());
    split.SetXCaption(f.GetXCaption());
    split.SetYCaption(f.GetYCaption());
    split.SetXMin(f.GetXMin());
    split.SetXMax(f.GetXMax());
    split.SetYMin(f.GetYMin());
    split.SetYMax(f.GetYMax());
    split.SetScanDepth(f.GetScanDepth());
    split.SetObjectDistance(f.GetObjectDistance());
    split.SetScanAngle(f.GetScanAngle());
    // The two dimensions change places, because what were the lines of one frame are now spread
    // over the scans of a volume.
    split.SetDim2(f.GetDim1());
    split.SetDim1(f.GetDim2());
    // Comes last, since the lines above still read their values from the ring that is replaced
    // here.
    f = split;
    OCT_TRACE("totlines = " << totalLines << ", totbytes = " << totalBytes << ", datasize = "
                            << b * f.GetSamplesPerLine() * f.GetLinesPerFrame());
}

// From version 0x010A the description is a series of labelled fields, each value followed by two separator
// characters that are not part of it.
void FrameFileReader::ParseDescription(const std::string& text)
{
    if (m_version < kVersionWithOrientations) {
        m_frames.SetDescription(text);
        return;
    }
    constexpr std::string_view description = "DESCRIPTION=", patient = "PATIENT_ORIENTATION=",
                               scan = "SCAN_ORIENTATION=";
    const size_t d = text.find(description), p = text.find(patient), s = text.find(scan);
    // Cuts a value from its start to two characters before the next label. In "DESCRIPTION=Eye",
    // two separators and "PATIENT_ORIENTATION=", the value starts at 12 and the next label at 17,
    // so 17 - 2 - 12 = 3 characters remain.
    const auto field = [&text](size_t start, size_t next) {
        // Signed, because a last label with fewer than two characters after it gives a negative
        // count; what follows the label is then taken as it is.
        const int64_t count = int64_t(next) - 2 - int64_t(start);
        return count < 0 ? text.substr(start) : text.substr(start, size_t(count));
    };
    const size_t end = text.size();
    if (d != std::string::npos)
        m_frames.SetDescription(field(description.size(), p != std::string::npos ? p : s != std::string::npos ? s : end));
    if (p != std::string::npos)
        m_frames.SetPatientOrientation(field(p + patient.size(), s != std::string::npos ? s : end));
    if (s != std::string::npos)
        m_frames.SetScanOrientation(field(s + scan.size(), end));
}
