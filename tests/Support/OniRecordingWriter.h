/*
 * Gathers depth and colour frames in memory and lays them out as one complete recording when
 * asked. The Add calls only append to two parallel lists, and Write then builds the whole file in
 * a string before it touches the disk. The frame count and the last timestamp stand in records
 * ahead of the frame data, so frames must be added before Write; one added later shows up only in
 * another Write. The property, node and data helpers put their fields together as bytes and pass
 * them to Record, which frames them. Numbers are copied as the host holds them, so the layout
 * relies on a little-endian host.
 */
#pragma once

// Writes small OpenNI 1.x recordings (.oni) of a depth and a colour stream, so the sensor tests can play frames
// through the real OpenNI context without a camera. The file is a 24-byte header followed by records, each with a
// 28-byte record header (magic "NIR\0", type, node id, size of header and fields, payload size, undo position); all
// numbers are little-endian and packed. The nodes are added with their properties, declared ready, and then carry
// one data record per frame; an end record closes the file.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace LumivaneTest {

struct OniDepthFrame {
    std::vector<uint16_t> depth;  // width x height millimetres, row after row
};

struct OniColourFrame {
    std::vector<uint8_t> rgb;  // width x height x 3 bytes, row after row
};

class OniRecordingWriter {
public:
    // The field of view of the depth camera the sensor expects (radians).
    static constexpr double kHorizontalFov = 1.0144686707507438;
    static constexpr double kVerticalFov = 0.78980943449644714;

    // The sizes describe the streams in the node records and size the constant frames. AddFrame
    // does not compare its vectors with them, so a caller must pass width x height depth values
    // and width x height x 3 colour bytes.
    OniRecordingWriter(uint32_t depthWidth, uint32_t depthHeight, uint32_t colourWidth, uint32_t colourHeight)
        : m_depthWidth(depthWidth), m_depthHeight(depthHeight), m_colourWidth(colourWidth),
          m_colourHeight(colourHeight)
    {
    }

    void AddFrame(const std::vector<uint16_t>& depth, const std::vector<uint8_t>& rgb)
    {
        // Both lists grow together, so index i means the same frame in each. Write loops over the
        // depth list alone and relies on this when it indexes the colour list.
        m_depth.push_back(depth);
        m_colour.push_back(rgb);
    }

    // One frame of a constant depth and colour.
    void AddConstantFrame(uint16_t depth, uint8_t r, uint8_t g, uint8_t b)
    {
        // The cast makes the whole product size_t, so large sizes do not wrap at 32 bits. The
        // length is a multiple of three, which keeps i + 2 in range: 2 x 2 pixels give 12 bytes
        // and i takes 0, 3, 6 and 9.
        std::vector<uint8_t> rgb(size_t(m_colourWidth) * m_colourHeight * 3);
        for (size_t i = 0; i < rgb.size(); i += 3) {
            rgb[i] = r;
            rgb[i + 1] = g;
            rgb[i + 2] = b;
        }
        AddFrame(std::vector<uint16_t>(size_t(m_depthWidth) * m_depthHeight, depth), rgb);
    }

    bool Write(const std::string& path) const
    {
        std::string out;
        // Frames start at time 0, so three frames end at 2 x 33333 = 66666. The empty case is
        // taken apart because size() - 1 would wrap round to a huge unsigned number.
        const uint64_t lastTime = m_depth.empty() ? 0 : (m_depth.size() - 1) * kFrameMicroseconds;
        // The header fields add up to 4 + 1 + 1 + 2 + 4 + 8 + 4 = 24 bytes, so a changed width
        // here would move every record behind it.
        out.append("NI10", 4);
        PutU8(out, 1);  // format version 1.0.1.0
        PutU8(out, 0);
        PutU16(out, 1);
        PutU32(out, 0);
        PutU64(out, lastTime);
        PutU32(out, kImageNode);  // the largest node id

        AddNode(out, kDepthNode, "Depth1", kTypeDepth, m_depthWidth, m_depthHeight, lastTime);
        AddNode(out, kImageNode, "Image1", kTypeImage, m_colourWidth, m_colourHeight, lastTime);
        // Data begins only after both nodes are declared and ready; each node repeats its frame
        // count and last timestamp here.
        for (uint32_t node : {kDepthNode, kImageNode}) {
            std::string fields;
            PutU32(fields, uint32_t(m_depth.size()));
            PutU64(fields, lastTime);
            Record(out, kRecordDataBegin, node, fields);
        }
        // The two records of a frame share one timestamp. Times count from 0 but frame numbers
        // from 1: i = 1 gives time 33333 and frame 2.
        for (size_t i = 0; i < m_depth.size(); ++i) {
            const uint64_t time = i * kFrameMicroseconds;
            // The payload size is in bytes, hence two for each depth value.
            NewData(out, kDepthNode, time, uint32_t(i + 1), m_depth[i].data(), m_depth[i].size() * 2);
            NewData(out, kImageNode, time, uint32_t(i + 1), m_colour[i].data(), m_colour[i].size());
        }
        Record(out, kRecordEnd, 0xFFFFFFFFu, {});

        // An existing file is replaced. A path that cannot be opened leaves the stream failed, so
        // the answer is false.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(out.data(), std::streamsize(out.size()));
        return bool(file);
    }

private:
    // A thirtieth of a second, rounded down to whole microseconds, to agree with the 30 frames per
    // second in AddNode's output mode.
    static constexpr uint64_t kFrameMicroseconds = 33333;
    static constexpr uint32_t kDepthNode = 0;
    static constexpr uint32_t kImageNode = 1;
    static constexpr uint32_t kTypeDepth = 2;
    static constexpr uint32_t kTypeImage = 3;
    static constexpr uint32_t kRecordIntProperty = 0x03;
    static constexpr uint32_t kRecordGeneralProperty = 0x06;
    static constexpr uint32_t kRecordDataBegin = 0x08;
    static constexpr uint32_t kRecordStateReady = 0x09;
    static constexpr uint32_t kRecordNewData = 0x0A;
    static constexpr uint32_t kRecordEnd = 0x0B;
    static constexpr uint32_t kRecordNodeAdded = 0x0D;
    // The first letter sits in the lowest byte, so the stored bytes read N, O, N, E in file order.
    static constexpr uint32_t kCodecNone = 'N' | ('O' << 8) | ('N' << 16) | ('E' << 24);
    static constexpr uint32_t kPixelFormatRgb24 = 1;

    static void PutU8(std::string& out, uint8_t v) { out.push_back(char(v)); }
    static void PutU16(std::string& out, uint16_t v) { PutBytes(out, &v, 2); }
    static void PutU32(std::string& out, uint32_t v) { PutBytes(out, &v, 4); }
    static void PutU64(std::string& out, uint64_t v) { PutBytes(out, &v, 8); }
    static void PutBytes(std::string& out, const void* data, size_t size)
    {
        out.append(static_cast<const char*>(data), size);
    }
    // The length counts the closing zero, which is written too: "Depth1" becomes the number 7 and
    // seven bytes, 11 in all.
    static void PutString(std::string& out, const std::string& text)
    {
        PutU32(out, uint32_t(text.size() + 1));
        out.append(text.c_str(), text.size() + 1);
    }

    // The first size covers the 28 header bytes and the fields but not the payload, which has a
    // size of its own. A record without fields therefore says 28, and a frame's record, with 12
    // bytes of fields, says 40. The undo position is always written as 0.
    static void Record(std::string& out, uint32_t type, uint32_t node, const std::string& fields,
                       const void* payload = nullptr, size_t payloadSize = 0)
    {
        PutU32(out, 0x0052494Eu);  // "NIR\0"
        PutU32(out, type);
        PutU32(out, node);
        PutU32(out, uint32_t(28 + fields.size()));
        PutU32(out, uint32_t(payloadSize));
        PutU64(out, 0);
        out += fields;
        if (payloadSize != 0)
            PutBytes(out, payload, payloadSize);
    }

    // The value is always stored as 64 bits, so the size in front of it is fixed at 8.
    static void IntProperty(std::string& out, uint32_t node, const std::string& name, uint64_t value)
    {
        std::string fields;
        PutString(fields, name);
        PutU32(fields, 8);
        PutU64(fields, value);
        Record(out, kRecordIntProperty, node, fields);
    }

    static void GeneralProperty(std::string& out, uint32_t node, const std::string& name, const void* data,
                                size_t size)
    {
        std::string fields;
        PutString(fields, name);
        PutU32(fields, uint32_t(size));
        PutBytes(fields, data, size);
        Record(out, kRecordGeneralProperty, node, fields);
    }

    // Emits a node's records in the order they are to be played: the node itself, its properties,
    // then the ready state. The frame count comes from the depth list for the colour node as well.
    void AddNode(std::string& out, uint32_t node, const std::string& name, uint32_t type, uint32_t width,
                 uint32_t height, uint64_t lastTime) const
    {
        std::string fields;
        PutString(fields, name);
        PutU32(fields, type);
        PutU32(fields, kCodecNone);
        PutU32(fields, uint32_t(m_depth.size()));
        PutU64(fields, 0);
        PutU64(fields, lastTime);
        PutU64(fields, 0);  // no seek table
        Record(out, kRecordNodeAdded, node, fields);

        // Three 32-bit numbers without padding, 12 bytes. The same block serves as the one-entry
        // list of supported modes, whose count is written first, and as the mode in use.
        const uint32_t mode[3] = {width, height, 30};
        IntProperty(out, node, "xnSupportedMapOutputModesCount", 1);
        GeneralProperty(out, node, "xnSupportedMapOutputModes", mode, sizeof mode);
        GeneralProperty(out, node, "xnMapOutputMode", mode, sizeof mode);
        if (type == kTypeDepth) {
            IntProperty(out, node, "xnDeviceMaxDepth", 10000);
            // Horizontal comes first; the two doubles go out as one 16-byte block.
            const double fov[2] = {kHorizontalFov, kVerticalFov};
            GeneralProperty(out, node, "xnFOV", fov, sizeof fov);
        } else {
            IntProperty(out, node, "xnPixelFormat", kPixelFormatRgb24);
        }
        IntProperty(out, node, "xnIsGenerating", 1);
        Record(out, kRecordStateReady, node, {});
    }

    static void NewData(std::string& out, uint32_t node, uint64_t time, uint32_t frame, const void* data, size_t size)
    {
        std::string fields;
        PutU64(fields, time);
        PutU32(fields, frame);
        Record(out, kRecordNewData, node, fields, data, size);
    }

    uint32_t m_depthWidth;
    uint32_t m_depthHeight;
    uint32_t m_colourWidth;
    uint32_t m_colourHeight;
    std::vector<std::vector<uint16_t>> m_depth;
    std::vector<std::vector<uint8_t>> m_colour;
};

}  // namespace LumivaneTest
