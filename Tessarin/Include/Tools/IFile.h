#pragma once

#include "Tools/FilePath.h"
#include "Tools/MemoryBuffer.h"
#include "Tools/Mutex.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Tessarin::Tools {

template <typename T>
class ColorRgba;
template <typename T>
class ColorRgb;
template <typename T>
class Point3D;
template <typename T>
class Vector2D;
template <typename T>
class Ray2D;
template <typename T>
class Ray3D;
template <typename T>
class Frame3D;
template <typename T>
class Box1D;
template <typename T>
class Box3D;
class Measurement;

// The library's one stream: a byte transport supplied by the derived class (a file, a memory file, a block
// store item) with typed reading and writing in either byte order on top. Stored values carry no names: a
// reader reads the same operations in the same order as the writer wrote them; the labels given to writers
// reach only the annotation hooks, which store nothing.
class IFile {
public:
    // Open modes.
    static constexpr uint32_t kRead = 1;
    static constexpr uint32_t kWrite = 2;
    static constexpr uint32_t kReadWrite = 3;

    // Seek origins, numbered as the stored code of this library numbers them.
    static constexpr int32_t kFromBeginning = 0;
    static constexpr int32_t kFromEnd = 1;
    static constexpr int32_t kFromCurrent = 2;

    static constexpr int32_t kLittleEndian = 0;
    static constexpr int32_t kBigEndian = 1;

    static constexpr uint32_t kEndianMarker = 0x04030201u;
    // The first stored version of every class; readers refuse anything above the version they know.
    static constexpr int32_t kFirstClassVersion = 256;

    // Type codes passed to the annotation hooks.
    enum TypeCode : int32_t {
        kChar = 0, kUChar, kBool, kShort, kUShort, kInt, kUInt, kLong, kULong, kFloat, kDouble, kInt64, kUInt64
    };

    // One region lock: [offset, offset + length), and who holds it.
    struct LockData {
        uint64_t offset = 0;
        uint64_t length = 0;
        std::string owner;
        // A region of offset 0 and length 0 stands for the whole medium; regions that only touch are apart.
        bool Overlaps(const LockData& other) const;
    };

    IFile();
    // A copy takes the stream state (mode, name, byte order, direction, class versions) but no region locks.
    IFile(const IFile& other);
    IFile& operator=(const IFile& other);
    virtual ~IFile();

    virtual bool Open(const FilePath& name, int32_t mode);
    virtual bool Close();
    virtual bool CopyStateTo(IFile& other);

    virtual bool ReadEndianMarker();
    virtual bool WriteEndianMarker(std::string_view label = "Endian Data", int32_t* outId = nullptr);

    virtual bool SetClassVersion(const std::string& className, int32_t version);
    virtual void RemoveClassVersion(const std::string& className);
    // -1 when no version is recorded for the class.
    virtual int32_t GetClassVersion(const std::string& className) const;

    virtual bool Seek(int64_t offset, int32_t origin) = 0;
    virtual bool SeekTo(int64_t offset);
    virtual bool Rewind();
    virtual bool SeekToEnd();
    virtual bool SeekRelative(int64_t offset);

    virtual int64_t Tell() = 0;
    virtual bool IsEOF() = 0;
    virtual uint64_t GetLength() = 0;
    virtual bool SetLength(uint64_t length) = 0;
    virtual bool IsMemoryFile() const = 0;

    // Annotation hooks: every writer announces its structure here. They do nothing in this library; out ids
    // receive 0 and the bool hooks answer false.
    virtual void DescribeValue(int32_t typeCode, std::string_view label, int32_t* outId, int32_t enumId);
    virtual void DescribeArray(int32_t typeCode, uint64_t count, std::string_view label, int32_t countId,
                               int32_t* outId);
    virtual void BeginSection(std::string_view label, int32_t* outId);
    virtual void EndSection(int32_t id);
    virtual void BeginLoop(std::string_view label, int32_t countId, int32_t* outId);
    virtual void EndLoop(int32_t id);
    virtual void BeginLoopItem(int32_t index, int32_t* outId);
    virtual void EndLoopItem(int32_t id);
    virtual void BeginObject(std::string_view className, int32_t* outId);
    virtual void EndObject(int32_t id);
    virtual bool IsDescribing();
    virtual bool DeclareEnumType(std::string_view key, int32_t* outId);
    virtual bool DeclareEnum(std::string_view name, int32_t* outId);
    virtual void DescribeEnumValue(int32_t enumId, int32_t value, std::string_view text);

    // Raw helpers that leave the direction alone. Peek restores the position.
    virtual bool Peek(void* buffer, uint64_t n);
    // Copies n bytes from here to the destination (opened read-write first when it is not writable) and
    // returns this stream to where it was.
    virtual bool ReadIntoBuffer(IFile& destination, uint64_t n);
    virtual bool WriteBytes(const void* data, uint64_t n);
    // Appends the whole source, from its start, to this stream.
    virtual bool WriteFrom(IFile& source);

    // The transport. Each raw transfer succeeds only when all n bytes moved.
    virtual bool ReadRaw(void* buffer, uint64_t n) = 0;
    // Whether ReadRawAt reads here.
    virtual bool CanReadAt() const { return false; }
    // Reads n bytes at offset of the medium without moving the position, and may be called from several threads
    // at once; false (the buffer's bytes undefined) when not all n bytes are there or where CanReadAt is false.
    virtual bool ReadRawAt(uint64_t offset, void* buffer, uint64_t n);
    virtual bool WriteRaw(const void* data, uint64_t n) = 0;
    virtual void Flush() = 0;
    // Lock or unlock a byte range of the medium without waiting; the handle is informative.
    virtual bool LockBytes(uint64_t offset, uint64_t length, uint32_t handle) = 0;
    virtual bool UnlockBytes(uint64_t offset, uint64_t length, uint32_t handle) = 0;

    uint32_t GetMode() const { return m_mode; }
    bool IsReadable() const { return (m_mode & kRead) != 0; }
    bool IsWritable() const { return (m_mode & kWrite) != 0; }
    const FilePath& GetName() const { return m_name; }
    int32_t GetByteOrder() const { return m_byteOrder; }
    void SetByteOrder(int32_t order);
    static int32_t GetMachineByteOrder();
    // Flushes the transport when the stream turns from reading to writing or back.
    void SetDirection(int32_t direction);
    int32_t GetDirection() const { return m_direction; }

    // Bytes between the position and the end: every length or count read from the stream is held against it
    // before anything is allocated.
    uint64_t GetBytesLeft();

    bool ReadChar(char& value);
    bool ReadUChar(uint8_t& value);
    bool ReadBool(bool& value);
    bool ReadShort(int16_t& value);
    bool ReadUShort(uint16_t& value);
    bool ReadInt(int32_t& value);
    bool ReadUInt(uint32_t& value);
    // Stored longs are 32-bit on every platform.
    bool ReadLong(int32_t& value);
    bool ReadULong(uint32_t& value);
    bool ReadFloat(float& value);
    bool ReadDouble(double& value);
    bool ReadInt64(int64_t& value);
    bool ReadUInt64(uint64_t& value);

    bool WriteChar(char value, std::string_view label, int32_t* outId = nullptr);
    bool WriteUChar(uint8_t value, std::string_view label, int32_t* outId = nullptr);
    bool WriteBool(bool value, std::string_view label, int32_t* outId = nullptr);
    bool WriteShort(int16_t value, std::string_view label, int32_t* outId = nullptr);
    bool WriteUShort(uint16_t value, std::string_view label, int32_t* outId = nullptr);
    bool WriteInt(int32_t value, std::string_view label, int32_t* outId = nullptr, int32_t enumId = 0);
    bool WriteUInt(uint32_t value, std::string_view label, int32_t* outId = nullptr);
    bool WriteLong(int32_t value, std::string_view label, int32_t* outId = nullptr);
    bool WriteULong(uint32_t value, std::string_view label, int32_t* outId = nullptr);
    bool WriteFloat(float value, std::string_view label, int32_t* outId = nullptr);
    bool WriteDouble(double value, std::string_view label, int32_t* outId = nullptr);
    bool WriteInt64(int64_t value, std::string_view label, int32_t* outId = nullptr);
    bool WriteUInt64(uint64_t value, std::string_view label, int32_t* outId = nullptr);

    // Arrays are the values back to back; whoever writes one writes its count first in a value of its own.
    bool ReadCharArray(char* values, uint64_t n);
    bool ReadUCharArray(uint8_t* values, uint64_t n);
    bool ReadBoolArray(bool* values, uint64_t n);
    bool ReadShortArray(int16_t* values, uint64_t n);
    // Reads count arrays of n shorts each that follow one another in the stream, into targets[0] to
    // targets[count - 1]: as that many ReadShortArray calls. A stream that reads its bytes at given places on
    // several threads at once (a store's item read where it lies) reads them so.
    virtual bool ReadShortArrays(int16_t* const* targets, size_t count, uint64_t n);
    bool ReadUShortArray(uint16_t* values, uint64_t n);
    bool ReadIntArray(int32_t* values, uint64_t n);
    bool ReadUIntArray(uint32_t* values, uint64_t n);
    bool ReadLongArray(int32_t* values, uint64_t n);
    bool ReadULongArray(uint32_t* values, uint64_t n);
    bool ReadFloatArray(float* values, uint64_t n);
    bool ReadDoubleArray(double* values, uint64_t n);
    bool ReadInt64Array(int64_t* values, uint64_t n);
    bool ReadUInt64Array(uint64_t* values, uint64_t n);

    bool WriteCharArray(const char* values, uint64_t n, std::string_view label, int32_t countId = 0,
                        int32_t* outId = nullptr);
    bool WriteUCharArray(const uint8_t* values, uint64_t n, std::string_view label, int32_t countId = 0,
                         int32_t* outId = nullptr);
    bool WriteBoolArray(const bool* values, uint64_t n, std::string_view label, int32_t countId = 0,
                        int32_t* outId = nullptr);
    bool WriteShortArray(const int16_t* values, uint64_t n, std::string_view label, int32_t countId = 0,
                         int32_t* outId = nullptr);
    bool WriteUShortArray(const uint16_t* values, uint64_t n, std::string_view label, int32_t countId = 0,
                          int32_t* outId = nullptr);
    bool WriteIntArray(const int32_t* values, uint64_t n, std::string_view label, int32_t countId = 0,
                       int32_t* outId = nullptr);
    bool WriteUIntArray(const uint32_t* values, uint64_t n, std::string_view label, int32_t countId = 0,
                        int32_t* outId = nullptr);
    bool WriteLongArray(const int32_t* values, uint64_t n, std::string_view label, int32_t countId = 0,
                        int32_t* outId = nullptr);
    bool WriteULongArray(const uint32_t* values, uint64_t n, std::string_view label, int32_t countId = 0,
                         int32_t* outId = nullptr);
    bool WriteFloatArray(const float* values, uint64_t n, std::string_view label, int32_t countId = 0,
                         int32_t* outId = nullptr);
    bool WriteDoubleArray(const double* values, uint64_t n, std::string_view label, int32_t countId = 0,
                          int32_t* outId = nullptr);
    bool WriteInt64Array(const int64_t* values, uint64_t n, std::string_view label, int32_t countId = 0,
                         int32_t* outId = nullptr);
    bool WriteUInt64Array(const uint64_t* values, uint64_t n, std::string_view label, int32_t countId = 0,
                          int32_t* outId = nullptr);

    // An int32 length and the bytes. maxLength -1 sets no limit of the format's own; the bytes left in the
    // stream always bound the length. The text ends at the first zero byte, but every stored byte is consumed.
    bool ReadString(std::string& text, int32_t maxLength = -1);
    bool WriteString(const std::string& text, std::string_view label, int32_t* outId = nullptr);

    // An unsigned 64-bit count and the elements, each in its own stored form. A failed read leaves the vector
    // as it was.
    template <typename T>
    bool ReadVector(std::vector<T>& values);
    // Attempts every write, and answers false when any failed.
    template <typename T>
    bool WriteVector(const std::vector<T>& values, std::string_view label, int32_t* countOutId = nullptr,
                     int32_t* outId = nullptr);

    // Red, green, blue and alpha as four floats.
    bool ReadColorRgba(ColorRgba<float>& colour);
    bool WriteColorRgba(const ColorRgba<float>& colour, std::string_view label, int32_t* outId = nullptr);

    // The geometry values as their bare fields in order (IFileGeometry.cpp). A writer opens a section under the
    // label and stops at the first failed field; a reader stops at the first failed field and keeps what it read.
    bool WritePoint3D(const Point3D<float>& position, std::string_view label, int32_t* outId = nullptr);
    bool WriteDirection3D(const Point3D<float>& direction, std::string_view label, int32_t* outId = nullptr);
    bool WritePosition2D(const Vector2D<float>& position, std::string_view label, int32_t* outId = nullptr);
    bool WriteDirection2D(const Vector2D<float>& direction, std::string_view label, int32_t* outId = nullptr);
    bool WriteRay2D(const Ray2D<float>& ray, std::string_view label, int32_t* outId = nullptr);
    bool WriteRay3D(const Ray3D<float>& ray, std::string_view label, int32_t* outId = nullptr);
    bool WriteFrame3D(const Frame3D<float>& frame, std::string_view label, int32_t* outId = nullptr);
    bool WriteBox3D(const Box3D<float>& box, std::string_view label, int32_t* outId = nullptr);
    bool WriteBox1D(const Box1D<int>& box, std::string_view label, int32_t* outId = nullptr);
    bool WriteSize2D(const Vector2D<int>& size, std::string_view label, int32_t* outId = nullptr);
    bool WriteMeasurement(const Measurement& measurement, std::string_view label, int32_t* outId = nullptr);
    bool WriteColorRgb(const ColorRgb<unsigned char>& colour, std::string_view label, int32_t* outId = nullptr);
    // Positions and directions alike.
    bool ReadPoint3D(Point3D<float>& point);
    bool ReadRay2D(Ray2D<float>& ray);
    bool ReadRay3D(Ray3D<float>& ray);
    bool ReadFrame3D(Frame3D<float>& frame);
    bool ReadBox3D(Box3D<float>& box);
    // A range and an integer size share their stored form.
    bool ReadBox1D(Box1D<int>& box);
    bool ReadBox1D(Vector2D<int>& size);
    // Both fields are stored whether or not the reads succeeded; after a failure they carry no meaning.
    bool ReadMeasurement(Measurement& measurement);
    bool ReadColorRgb(ColorRgb<unsigned char>& colour);

    // Text on the byte stream. Words end at a blank, tab or line feed; tokens at the separator or a line feed;
    // carriage returns are dropped.
    bool ReadWord(std::string& text);
    bool ReadToken(std::string& text, char separator);
    bool ReadLine(std::string& text);
    bool WriteWord(const std::string& text, std::string_view label, int32_t* outId = nullptr);
    bool WriteWord(const std::string& text, char separator, std::string_view label, int32_t* outId = nullptr);
    bool WriteLine(const std::string& text, std::string_view label, int32_t* outId = nullptr,
                   bool carriageReturn = false);

    // Region locks, filed under handles unique in the process (the first is 1). A refused lock answers handle 0
    // and names in error the owner of an overlapping lock taken through this stream.
    bool LockRegion(uint64_t offset, uint64_t length, uint32_t* handle, const std::string& owner, std::string& error);
    bool UnlockRegion(uint32_t handle, std::string& error);
    size_t GetRegionLockCount() const;

    // The element readers and writers the vector templates use: the scalar operation for arithmetic types,
    // ReadString for strings, and the element's own Read(IFile&) and Write(IFile&) otherwise.
    template <typename T>
    bool ReadItem(T& value);
    template <typename T>
    bool WriteItem(const T& value, std::string_view label);

private:
    using Converter = void (*)(void* value);

    template <typename T>
    bool ReadScalar(T& value);
    template <typename T>
    bool WriteScalar(T value, int32_t typeCode, std::string_view label, int32_t* outId, int32_t enumId);
    template <typename T>
    bool ReadArray(T* values, uint64_t n);
    template <typename T>
    bool WriteArray(const T* values, uint64_t n, int32_t typeCode, std::string_view label, int32_t countId,
                    int32_t* outId);
    bool WriteSwappedArray(const void* values, uint64_t n, size_t width);
    void ConvertInPlace(void* value, size_t width) const;
    bool ReadTextChar(char& c, bool& failed);
    bool CopyPieces(IFile& from, IFile& to, uint64_t n);
    void CopyStreamState(const IFile& other);
    bool CopyOverlappingOwner(const LockData& region, uint32_t skipHandle, std::string& error) const;

    int32_t m_direction = 0;
    uint32_t m_mode = 0;
    FilePath m_name;
    int32_t m_byteOrder = 0;
    std::map<std::string, int32_t> m_classVersions;
    bool m_swap = false;
    Converter m_convert16;
    Converter m_convert32;
    Converter m_convert64;
    MemoryBuffer m_scratch;
    // A standard mutex, not the library's: every stream has one, scratch streams in memory included, and this one
    // needs neither an allocation nor the library's lock records.
    mutable std::recursive_mutex m_lockTableMutex;
    std::map<uint32_t, LockData> m_lockTable;
};

namespace Detail {

// A lower bound of the stored size of one element, so a vector count can be held against the bytes left.
template <typename T>
constexpr uint64_t MinimumStoredSize()
{
    if constexpr (std::is_arithmetic_v<T>)
        return sizeof(T);
    else if constexpr (std::is_same_v<T, std::string>)
        return 4;
    else
        return 1;
}

}  // namespace Detail

template <typename T>
bool IFile::ReadItem(T& value)
{
    if constexpr (std::is_same_v<T, bool>)
        return ReadBool(value);
    else if constexpr (std::is_same_v<T, char>)
        return ReadChar(value);
    else if constexpr (std::is_same_v<T, uint8_t>)
        return ReadUChar(value);
    else if constexpr (std::is_same_v<T, int16_t>)
        return ReadShort(value);
    else if constexpr (std::is_same_v<T, uint16_t>)
        return ReadUShort(value);
    else if constexpr (std::is_same_v<T, int32_t>)
        return ReadInt(value);
    else if constexpr (std::is_same_v<T, uint32_t>)
        return ReadUInt(value);
    else if constexpr (std::is_same_v<T, float>)
        return ReadFloat(value);
    else if constexpr (std::is_same_v<T, double>)
        return ReadDouble(value);
    else if constexpr (std::is_same_v<T, int64_t>)
        return ReadInt64(value);
    else if constexpr (std::is_same_v<T, uint64_t>)
        return ReadUInt64(value);
    else if constexpr (std::is_same_v<T, std::string>)
        return ReadString(value);
    else
        return value.Read(*this);
}

template <typename T>
bool IFile::WriteItem(const T& value, std::string_view label)
{
    if constexpr (std::is_same_v<T, bool>)
        return WriteBool(value, label);
    else if constexpr (std::is_same_v<T, char>)
        return WriteChar(value, label);
    else if constexpr (std::is_same_v<T, uint8_t>)
        return WriteUChar(value, label);
    else if constexpr (std::is_same_v<T, int16_t>)
        return WriteShort(value, label);
    else if constexpr (std::is_same_v<T, uint16_t>)
        return WriteUShort(value, label);
    else if constexpr (std::is_same_v<T, int32_t>)
        return WriteInt(value, label);
    else if constexpr (std::is_same_v<T, uint32_t>)
        return WriteUInt(value, label);
    else if constexpr (std::is_same_v<T, float>)
        return WriteFloat(value, label);
    else if constexpr (std::is_same_v<T, double>)
        return WriteDouble(value, label);
    else if constexpr (std::is_same_v<T, int64_t>)
        return WriteInt64(value, label);
    else if constexpr (std::is_same_v<T, uint64_t>)
        return WriteUInt64(value, label);
    else if constexpr (std::is_same_v<T, std::string>)
        return WriteString(value, label);
    else
        return value.Write(*this);
}

template <typename T>
bool IFile::ReadVector(std::vector<T>& values)
{
    uint64_t count = 0;
    if (!ReadUInt64(count))
        return false;
    if (count == 0) {
        values.clear();
        return true;
    }
    if (count >= (uint64_t(1) << 32) || count > GetBytesLeft() / Detail::MinimumStoredSize<T>())
        return false;
    std::vector<T> read;
    try {
        read.resize(count);
    } catch (...) {
        return false;
    }
    for (T& value : read) {
        if (!ReadItem(value))
            return false;
    }
    values = std::move(read);
    return true;
}

template <typename T>
bool IFile::WriteVector(const std::vector<T>& values, std::string_view label, int32_t* countOutId, int32_t* outId)
{
    BeginSection(label, outId);
    bool ok = WriteUInt64(values.size(), "Vector Length", countOutId);
    for (const T& value : values)
        ok = WriteItem(value, "Vector Item") && ok;
    EndSection(outId != nullptr ? *outId : 0);
    return ok;
}

}  // namespace Tessarin::Tools
