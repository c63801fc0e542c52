#include "RecordFile.h"

#include <sys/stat.h>

#include <cstring>

namespace {

template <typename T>
void EncodeLittleEndian(T value, uint8_t* bytes)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<uint8_t>(uint64_t(value) >> (8 * i));
}

}  // namespace

uint64_t DecodeLittleEndian(const uint8_t* bytes, size_t size)
{
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i)
        value |= uint64_t(bytes[i]) << (8 * i);
    return value;
}

std::unique_ptr<RecordFile> RecordFile::OpenForRead(const std::string& path)
{
    FILE* stream = std::fopen(path.c_str(), "rb");
    if (stream == nullptr)
        return nullptr;
    struct stat status {};
    if (fstat(fileno(stream), &status) != 0 || !S_ISREG(status.st_mode)) {
        std::fclose(stream);
        return nullptr;
    }
    return std::make_unique<RecordFile>(stream, int64_t(status.st_size));
}

RecordFile::~RecordFile()
{
    if (m_stream != nullptr)
        std::fclose(m_stream);
}

bool RecordFile::Close()
{
    if (m_stream == nullptr)
        return !m_failed;
    const bool ok = !Failed() && std::fclose(m_stream) == 0;
    m_stream = nullptr;
    m_failed = !ok;
    return ok;
}

bool RecordFile::Read(void* data, size_t size)
{
    if (int64_t(size) > Remaining() || std::fread(data, 1, size, m_stream) != size) {
        m_position = m_size;
        return false;
    }
    m_position += int64_t(size);
    return true;
}

bool RecordFile::ReadUInt16(uint16_t& value)
{
    uint8_t bytes[2];
    if (!Read(bytes, sizeof bytes))
        return false;
    value = uint16_t(DecodeLittleEndian(bytes, sizeof bytes));
    return true;
}

bool RecordFile::ReadUInt32(uint32_t& value)
{
    uint8_t bytes[4];
    if (!Read(bytes, sizeof bytes))
        return false;
    value = uint32_t(DecodeLittleEndian(bytes, sizeof bytes));
    return true;
}

bool RecordFile::ReadInt32(int32_t& value)
{
    uint32_t bits = 0;
    if (!ReadUInt32(bits))
        return false;
    value = int32_t(bits);
    return true;
}

bool RecordFile::Skip(int64_t size)
{
    if (size < 0 || size > Remaining() || std::fseek(m_stream, long(size), SEEK_CUR) != 0) {
        m_position = m_size;
        return false;
    }
    m_position += size;
    return true;
}

void RecordFile::Write(const void* data, size_t size)
{
    if (size > 0 && std::fwrite(data, 1, size, m_stream) != size)
        m_failed = true;
    m_position += int64_t(size);
}

void RecordFile::WriteUInt16(uint16_t value)
{
    uint8_t bytes[2];
    EncodeLittleEndian(value, bytes);
    Write(bytes, sizeof bytes);
}

void RecordFile::WriteUInt32(uint32_t value)
{
    uint8_t bytes[4];
    EncodeLittleEndian(value, bytes);
    Write(bytes, sizeof bytes);
}

void RecordFile::WriteInt32(int32_t value)
{
    WriteUInt32(uint32_t(value));
}

void RecordFile::WriteDouble(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    uint8_t bytes[8];
    EncodeLittleEndian(bits, bytes);
    Write(bytes, sizeof bytes);
}

void RecordFile::PatchInt32(int64_t position, int32_t value)
{
    const int64_t end = m_position;
    if (std::fseek(m_stream, long(position), SEEK_SET) != 0) {
        m_failed = true;
        return;
    }
    m_position = position;
    WriteInt32(value);
    if (std::fseek(m_stream, long(end), SEEK_SET) != 0)
        m_failed = true;
    m_position = end;
}

bool RecordFile::Failed() const
{
    return m_failed || (m_stream != nullptr && std::ferror(m_stream) != 0);
}
