/*
 * Assembles frame files in memory as byte strings. The small encoders turn numbers into bytes,
 * lowest byte first, StandardHeader and StandardFrame gather them into ordered key and value
 * records, and File::Bytes wraps those records in blocks with their lengths. Lengths are worked
 * out only when Bytes runs, so a test can start from StandardFile, edit the header or the frames,
 * and still get blocks whose sizes match their content.
 */
#pragma once

// Builds OCT and OCU frame files record by record for the tests, independently of the product's writer, so that
// any version can be made and any key left out, given twice or moved.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace OctTest {

using Record = std::pair<std::string, std::string>;
using Records = std::vector<Record>;

// The cast to unsigned keeps the shifts free of sign bits; 0x0102 gives the bytes 02 01 00 00.
inline std::string Int(int32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = char(uint32_t(value) >> (8 * i));
    return bytes;
}

inline std::string UInt16(uint16_t value)
{
    return std::string{char(value & 0xFF), char(value >> 8)};
}

inline std::string Double(double value)
{
    uint64_t bits = 0;
    // Copying the bits avoids reading a double through an integer pointer, which the language does
    // not allow.
    std::memcpy(&bits, &value, sizeof bits);
    std::string bytes(8, '\0');
    for (int i = 0; i < 8; ++i)
        bytes[size_t(i)] = char(bits >> (8 * i));
    return bytes;
}

inline std::string Ints(const std::vector<int32_t>& values)
{
    std::string bytes;
    for (int32_t value : values)
        bytes += Int(value);
    return bytes;
}

// Key length, key, value length, value: a one-letter key with an Int value takes 4 + 1 + 4 + 4 =
// 13 bytes.
inline std::string RecordBytes(const Record& record)
{
    return Int(int32_t(record.first.size())) + record.first + Int(int32_t(record.second.size())) + record.second;
}

// Drops every record with the key, duplicates included, and keeps the order of the others.
inline void Remove(Records& records, const std::string& key)
{
    records.erase(std::remove_if(records.begin(), records.end(), [&](const Record& r) { return r.first == key; }),
                  records.end());
}

// The first match wins; a missing key and an empty value look the same to the caller.
inline std::string Find(const Records& records, const std::string& key)
{
    for (const Record& record : records)
        if (record.first == key)
            return record.second;
    return "";
}

struct Geometry {
    int32_t frames = 3;
    int32_t lines = 4;
    int32_t lineLength = 8;  // as stored
    int32_t format = 2;
    bool doppler = false;
};

// Every header key the version must carry, with plain values.
inline Records StandardHeader(uint16_t version, const Geometry& g)
{
    Records h = {{"FRAMECOUNT", Int(g.frames)},   {"LINECOUNT", Int(g.lines)},
                 {"LINELENGTH", Int(g.lineLength)}, {"SAMPLEFORMAT", Int(g.format)},
                 {"DESCRIPTION", "scan"},          {"SCANTYPE", Int(1)},
                 {"SCANDEPTH", Double(3.0)},       {"SCANLENGTH", Double(6.0)},
                 {"OBJECTDISTANCE", Double(1.5)},  {"SCANANGLE", Double(0.25)}};
    if (version >= 0x0101)
        for (Record r : Records{{"XMIN", Double(-1.0)},
                                {"XMAX", Double(5.0)},
                                {"XCAPTION", "mm"},
                                {"YMIN", Double(-2.0)},
                                {"YMAX", Double(7.0)},
                                {"YCAPTION", "depth"}})
            h.push_back(r);
    if (version >= 0x0102) {
        h.push_back({"AZSCANLENGTH", Double(6.5)});
        h.push_back({"ELSCANLENGTH", Double(4.5)});
    }
    // The upper bound matters: from 0x0108 on the header carries SCANS and FRAMES instead.
    if (version >= 0x0103 && version <= 0x0107)
        h.push_back({"FRAMESPERVOLUME", Int(g.frames)});
    if (version >= 0x0104)
        h.push_back({"DOPPLERFLAG", Int(g.doppler ? 1 : 0)});
    if (version == 0x0105)
        h.push_back({"SUBFRAMES", Int(0)});
    if (version >= 0x0107)
        h.push_back({"CONFIG", std::string("\xE6\xE3\xE2", 3)});
    if (version >= 0x0108) {
        h.push_back({"SCANS", Int(g.frames)});
        h.push_back({"FRAMES", Int(1)});
    }
    return h;
}

// A frame of the given stored line length whose sample bytes are (frame x 31 + position) mod 251.
inline Records StandardFrame(uint16_t version, const Geometry& g, int32_t index, int32_t validLines = -1)
{
    // Only a negative count means all lines; 0 gives a frame with empty samples.
    const int32_t lines = validLines < 0 ? g.lines : validLines;
    const int32_t b = g.format >= 2 ? 2 : 1;
    std::string samples(size_t(lines) * size_t(g.lineLength) * size_t(b), '\0');
    // Frame 1 starts with 31 and wraps to 0 at position 220, since 31 + 220 = 251.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = char((size_t(index) * 31 + i) % 251);
    std::string time = UInt16(2026) + UInt16(12) + UInt16(4) + UInt16(17) + UInt16(3) + UInt16(4) + UInt16(5) +
                       UInt16(uint16_t(index));
    Records f = {{"FRAMEDATETIME", time}, {"FRAMETIMESTAMP", Double(0.5 * index)}};
    if (version >= 0x0106)
        f.push_back({"FRAMELINES", Int(lines)});
    f.push_back({"FRAMESAMPLES", samples});
    // The samples in reverse order: the same length, but normally different content.
    if (g.doppler)
        f.push_back({"DOPPLERSAMPLES", std::string(samples.rbegin(), samples.rend())});
    return f;
}

struct File {
    uint32_t signature = 0x0C7DA7A5;
    uint16_t version = 0x010A;
    Records header;
    std::vector<Records> frames;

    std::string Bytes() const
    {
        std::string bytes = Int(int32_t(signature)) + UInt16(version);
        std::string block;
        for (const Record& r : header)
            block += RecordBytes(r);
        // A zero where the next key length would stand ends the block, and its four bytes count in
        // the block size.
        block += Int(0);
        bytes += Int(11) + "FRAMEHEADER" + Int(int32_t(block.size())) + block;
        for (const Records& frame : frames) {
            std::string data;
            for (const Record& r : frame)
                data += RecordBytes(r);
            data += Int(0);
            bytes += Int(9) + "FRAMEDATA" + Int(int32_t(data.size())) + data;
        }
        // The same zero, in place of a section name's length, ends the file.
        return bytes + Int(0);
    }
};

// FRAMECOUNT and the number of frames agree here; adding or dropping a frame later leaves the
// header as it was.
inline File StandardFile(uint16_t version, const Geometry& g = {}, uint32_t signature = 0x0C7DA7A5)
{
    File file{signature, version, StandardHeader(version, g), {}};
    for (int32_t i = 0; i < g.frames; ++i)
        file.frames.push_back(StandardFrame(version, g, i));
    return file;
}

}  // namespace OctTest
