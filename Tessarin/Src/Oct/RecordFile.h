#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// A frame file opened through stdio in byte mode, read and written in little-endian fields. The reader knows the
// file's size, so that no length read from the file can send it past the end.
class RecordFile {
public:
    // Opens for reading; none when the file cannot be opened.
    static std::unique_ptr<RecordFile> OpenForRead(const std::string& path);
    // Takes over a stream opened for writing.
    explicit RecordFile(FILE* stream, int64_t size = 0) : m_stream(stream), m_size(size) {}
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile();

    // False when the stream failed at any point or cannot be closed.
    bool Close();

    bool Read(void* data, size_t size);
    bool ReadUInt16(uint16_t& value);
    bool ReadUInt32(uint32_t& value);
    bool ReadInt32(int32_t& value);
    bool Skip(int64_t size);
    int64_t Remaining() const { return m_size - m_position; }
    bool AtEnd() const { return m_position >= m_size; }

    void Write(const void* data, size_t size);
    void WriteUInt16(uint16_t value);
    void WriteUInt32(uint32_t value);
    void WriteInt32(int32_t value);
    void WriteDouble(double value);
    int64_t Tell() const { return m_position; }
    // Overwrites the int32 at an earlier position and comes back to the end.
    void PatchInt32(int64_t position, int32_t value);
    bool Failed() const;

private:
    FILE* m_stream;
    int64_t m_size;
    int64_t m_position = 0;
    bool m_failed = false;
};

// Little-endian decoding of stored values of up to 8 bytes.
uint64_t DecodeLittleEndian(const uint8_t* bytes, size_t size);
