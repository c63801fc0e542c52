/*
 * Turns typed values, arrays, strings and text into raw byte transfers on a medium that a derived
 * class supplies. Most typed calls pass through ReadScalar, WriteScalar, ReadArray or WriteArray,
 * which check the stream, set the direction, convert the byte order and call ReadRaw or WriteRaw.
 * SetByteOrder picks the converters they share, and m_scratch holds bytes that must be converted
 * outside the caller's memory. Writes also announce their labels to describing hooks, which record
 * nothing here. Region locks are kept apart, in a table under its own mutex, and Close gives them
 * back.
 */
#include "Tools/IFile.h"

#include "Tools/ColorRgba.h"

#include "Tools/LowMemoryNotice.h"
#include "Tools/StringUtilities.h"
#include "Tools/Trace.h"

#include <algorithm>
#include <climits>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>

namespace Tessarin::Tools {

namespace {

// Converted array writes pass through the scratch buffer in pieces of this size, a multiple of every width.
constexpr uint64_t kConversionPiece = 16ull * 1024 * 1024;
// Copies between streams hold one piece of this size at a time, one that stays in the processor's cache: a
// large piece costs a page fault for each 4 KiB of it on every copy, more than the copy itself.
constexpr uint64_t kCopyPiece = 1ull * 1024 * 1024;

// Stands in for a swap when the stream has the machine's order, so the converters can be called
// without a test.
void Identity(void*) {}

// The bytes go through memcpy because the address need not be aligned for the integer or belong to
// an object of its type. 0x1234 becomes 0x3412.
void Swap16(void* value)
{
    uint16_t v;
    std::memcpy(&v, value, 2);
    v = __builtin_bswap16(v);
    std::memcpy(value, &v, 2);
}

void Swap32(void* value)
{
    uint32_t v;
    std::memcpy(&v, value, 4);
    v = __builtin_bswap32(v);
    std::memcpy(value, &v, 4);
}

void Swap64(void* value)
{
    uint64_t v;
    std::memcpy(&v, value, 8);
    v = __builtin_bswap64(v);
    std::memcpy(value, &v, 8);
}

// Values of m_direction. Close sets it to 0, which is neither, so the next transfer counts as a
// change of direction.
constexpr int32_t kReading = 1;
constexpr int32_t kWriting = 2;

// Shared by every stream of the process, so that a handle names one lock only.
std::atomic<uint32_t> g_nextLockHandle{1};

// A fixed set, independent of the locale; unlike std::isspace it also takes a negative char.
bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

bool IFile::LockData::Overlaps(const LockData& other) const
{
    // Offset 0 with length 0 stands for the whole stream and so meets every other region.
    if ((offset == 0 && length == 0) || (other.offset == 0 && other.length == 0))
        return true;
    // An end that would wrap around is held at the largest offset, so a region reaching past it
    // still compares correctly.
    uint64_t end = offset + length < offset ? UINT64_MAX : offset + length;
    uint64_t otherEnd = other.offset + other.length < other.offset ? UINT64_MAX : other.offset + other.length;
    // Regions are half open: 0 to 10 and 10 to 15 do not overlap. An empty region at a nonzero
    // offset overlaps only a whole-stream one.
    return std::max(offset, other.offset) < std::min(end, otherEnd);
}

IFile::IFile()
{
    SetByteOrder(GetMachineByteOrder());
}

// Starts from the default constructor, so the copy has a mutex and an empty lock table of its own.
IFile::IFile(const IFile& other) : IFile()
{
    CopyStreamState(other);
}

IFile& IFile::operator=(const IFile& other)
{
    if (this != &other)
        CopyStreamState(other);
    return *this;
}

// The lock table and the scratch buffer are left out: a region lock belongs to the stream that
// took it, and copying its handle would have it released twice.
void IFile::CopyStreamState(const IFile& other)
{
    m_mode = other.m_mode;
    // Goes through the setter so that m_swap and the three converters agree with the order.
    SetByteOrder(other.m_byteOrder);
    m_direction = other.m_direction;
    m_name = other.m_name;
    m_classVersions = other.m_classVersions;
}

// The transport of a derived class closes its medium, and with it every region lock, in its own destructor;
// the transport's unlock cannot be called from here.
IFile::~IFile() = default;

// Records the name and mode only after Close has succeeded, so locks and class versions of an
// earlier use do not carry over.
bool IFile::Open(const FilePath& name, int32_t mode)
{
    if (!Close())
        return false;
    m_name = name;
    m_mode = static_cast<uint32_t>(mode);
    return true;
}

bool IFile::Close()
{
    // The handles are copied out first, because UnlockRegion erases from the table and would
    // invalidate a loop running over it.
    std::vector<uint32_t> handles;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lockTableMutex);
        for (const auto& entry : m_lockTable)
            handles.push_back(entry.first);
    }
    for (uint32_t handle : handles) {
        std::string error;
        // A failure here is traced and does not stop the closing; the remaining handles still get
        // their turn.
        UnlockRegion(handle, error);
        if (!error.empty())
            Trace("Tools::IFile::Close() - Error unlocking region [0x%X]: %s\r\n", handle, error.c_str());
    }
    m_name = FilePath();
    m_mode = 0;
    m_classVersions.clear();
    // Back to the machine's order, which ReadEndianMarker relies on when the stream is used again.
    SetByteOrder(GetMachineByteOrder());
    m_direction = 0;
    return true;
}

// Passes on how the bytes are to be understood, but not the name or mode, which stay the other
// stream's own.
bool IFile::CopyStateTo(IFile& other)
{
    other.SetByteOrder(m_byteOrder);
    other.m_classVersions = m_classVersions;
    // Makes the other stream's next typed transfer flush before it starts.
    other.m_direction = 0;
    return true;
}

// Must be called while the stream is in the machine's order, as ReadUInt would otherwise convert
// the marker before its first byte is examined. A first byte of 1 means little-endian; any other
// value selects big-endian, so a wrong marker is not reported.
bool IFile::ReadEndianMarker()
{
    uint32_t marker = 0;
    if (!ReadUInt(marker))
        return false;
    uint8_t first = 0;
    std::memcpy(&first, &marker, 1);
    SetByteOrder(first == 1 ? kLittleEndian : kBigEndian);
    return true;
}

// The marker is converted like any other value, so the first byte stored shows the order the
// stream was written in.
bool IFile::WriteEndianMarker(std::string_view label, int32_t* outId)
{
    return WriteUInt(kEndianMarker, label, outId);
}

bool IFile::SetClassVersion(const std::string& className, int32_t version)
{
    m_classVersions[className] = version;
    return true;
}

void IFile::RemoveClassVersion(const std::string& className)
{
    m_classVersions.erase(className);
}

// A class without a recorded version gives -1, so -1 cannot be told apart as a version of its own.
int32_t IFile::GetClassVersion(const std::string& className) const
{
    auto found = m_classVersions.find(className);
    return found == m_classVersions.end() ? -1 : found->second;
}

bool IFile::SeekTo(int64_t offset)
{
    return Seek(offset, kFromBeginning);
}

bool IFile::Rewind()
{
    return Seek(0, kFromBeginning);
}

bool IFile::SeekToEnd()
{
    return Seek(0, kFromEnd);
}

bool IFile::SeekRelative(int64_t offset)
{
    return Seek(offset, kFromCurrent);
}

// WriteScalar calls this before the value's bytes are written. Here nothing is described, and the
// id is set to 0 so that the caller never passes on an uninitialised one.
void IFile::DescribeValue(int32_t, std::string_view, int32_t* outId, int32_t)
{
    if (outId != nullptr)
        *outId = 0;
}

void IFile::DescribeArray(int32_t, uint64_t, std::string_view, int32_t, int32_t* outId)
{
    if (outId != nullptr)
        *outId = 0;
}

// Sections, loops, items and objects only group the values written between their begin and end
// calls; they add no bytes here.
void IFile::BeginSection(std::string_view, int32_t* outId)
{
    if (outId != nullptr)
        *outId = 0;
}

void IFile::EndSection(int32_t) {}

void IFile::BeginLoop(std::string_view, int32_t, int32_t* outId)
{
    if (outId != nullptr)
        *outId = 0;
}

void IFile::EndLoop(int32_t) {}

void IFile::BeginLoopItem(int32_t, int32_t* outId)
{
    if (outId != nullptr)
        *outId = 0;
}

void IFile::EndLoopItem(int32_t) {}

void IFile::BeginObject(std::string_view, int32_t* outId)
{
    if (outId != nullptr)
        *outId = 0;
}

void IFile::EndObject(int32_t) {}

bool IFile::IsDescribing()
{
    return false;
}

// False with id 0 tells the caller that no enum was declared; 0 is also what the plain writers
// pass as their enum id.
bool IFile::DeclareEnumType(std::string_view, int32_t* outId)
{
    if (outId != nullptr)
        *outId = 0;
    return false;
}

bool IFile::DeclareEnum(std::string_view, int32_t* outId)
{
    if (outId != nullptr)
        *outId = 0;
    return false;
}

void IFile::DescribeEnumValue(int32_t, int32_t, std::string_view) {}

bool IFile::Peek(void* buffer, uint64_t n)
{
    int64_t position = Tell();
    bool read = ReadRaw(buffer, n);
    // Goes back even after a failed read, so a failure does not leave the stream part of the way
    // on.
    bool back = SeekTo(position);
    return read && back;
}

// Copies n bytes from the source's current position to the destination's. A failure part of the
// way leaves the pieces already written in place, and both streams stay where they stopped.
bool IFile::CopyPieces(IFile& from, IFile& to, uint64_t n)
{
    if (n == 0)
        return true;
    // A short copy allocates just its own length, and the nothrow form turns a lack of memory into
    // a notice and a false result.
    std::unique_ptr<uint8_t[]> piece(new (std::nothrow) uint8_t[std::min(n, kCopyPiece)]);
    if (!piece) {
        ShowLowMemoryNotice();
        return false;
    }
    for (uint64_t remaining = n; remaining > 0;) {
        // A copy of 2.5 MiB passes as pieces of 1, 1 and 0.5 MiB.
        uint64_t length = std::min(remaining, kCopyPiece);
        // The byte readers and writers never swap, so the data arrives unchanged even when the two
        // streams differ in byte order.
        if (!from.ReadUCharArray(piece.get(), length) || !to.WriteBytes(piece.get(), length))
            return false;
        remaining -= length;
    }
    return true;
}

// Copies from the current position and returns to it only after a complete copy; the destination
// is left behind the copied bytes.
bool IFile::ReadIntoBuffer(IFile& destination, uint64_t n)
{
    int64_t position = Tell();
    // A destination that is not open yet is opened only when it lives in memory, where the name merely labels
    // the stream; a closed disk file would otherwise be created under that name in the working folder.
    if (!destination.IsWritable() &&
        (!destination.IsMemoryFile() || !destination.Open(FilePath("IFile::ReadIntoBuffer"), kReadWrite)))
        return false;
    if (!CopyPieces(*this, destination, n))
        return false;
    return SeekTo(position);
}

// Raw bytes, neither converted nor announced to the describing hooks.
bool IFile::WriteBytes(const void* data, uint64_t n)
{
    return WriteRaw(data, n);
}

// Takes the whole source whatever its position was, writes it at this stream's current position
// and leaves the source at its end.
bool IFile::WriteFrom(IFile& source)
{
    if (!source.Rewind())
        return false;
    return CopyPieces(source, *this, source.GetLength());
}

// The order, the swap flag and the converters are set together and must stay in step: the array
// code tests the flag, the scalar code simply calls a converter. Only later transfers are
// affected.
void IFile::SetByteOrder(int32_t order)
{
    m_byteOrder = order;
    m_swap = order != GetMachineByteOrder();
    m_convert16 = m_swap ? Swap16 : Identity;
    m_convert32 = m_swap ? Swap32 : Identity;
    m_convert64 = m_swap ? Swap64 : Identity;
}

int32_t IFile::GetMachineByteOrder()
{
    const uint32_t probe = kEndianMarker;
    uint8_t first = 0;
    // The byte at the lowest address is 1 where the low byte comes first.
    std::memcpy(&first, &probe, 1);
    return first == 1 ? kLittleEndian : kBigEndian;
}

// Flushes between reading and writing, so that buffered bytes of one direction do not mix with the
// other. Further transfers in the same direction cost only the comparison.
void IFile::SetDirection(int32_t direction)
{
    if (direction == m_direction)
        return;
    Flush();
    m_direction = direction;
}

uint64_t IFile::GetBytesLeft()
{
    int64_t position = Tell();
    uint64_t length = GetLength();
    // Covers a failed Tell and a position past the end, where the subtraction would wrap: position
    // 120 in a length of 100 gives 0.
    if (position < 0 || static_cast<uint64_t>(position) >= length)
        return 0;
    return length - static_cast<uint64_t>(position);
}

// Other widths, single bytes among them, are left as they are.
void IFile::ConvertInPlace(void* value, size_t width) const
{
    if (width == 2)
        m_convert16(value);
    else if (width == 4)
        m_convert32(value);
    else if (width == 8)
        m_convert64(value);
}

// The caller's value changes only when the whole value was read.
template <typename T>
bool IFile::ReadScalar(T& value)
{
    if (!IsReadable())
        return false;
    SetDirection(kReading);
    T read;
    if (!ReadRaw(&read, sizeof(T)))
        return false;
    ConvertInPlace(&read, sizeof(T));
    value = read;
    return true;
}

// The value is the function's own copy, so converting it in place leaves the caller's untouched.
// It is described before it is written, and the description stands even when the write then fails.
template <typename T>
bool IFile::WriteScalar(T value, int32_t typeCode, std::string_view label, int32_t* outId, int32_t enumId)
{
    if (!IsWritable())
        return false;
    DescribeValue(typeCode, label, outId, enumId);
    SetDirection(kWriting);
    ConvertInPlace(&value, sizeof(T));
    return WriteRaw(&value, sizeof(T));
}

template <typename T>
bool IFile::ReadArray(T* values, uint64_t n)
{
    // An empty read succeeds before the stream is looked at, even if that stream is not readable.
    if (n == 0)
        return true;
    // The division keeps n * sizeof(T) from wrapping round to a small byte count that would seem
    // to succeed.
    if (!IsReadable() || n > UINT64_MAX / sizeof(T))
        return false;
    SetDirection(kReading);
    // Reads straight into the caller's array, so unlike ReadScalar a failure gives no promise
    // about its contents.
    if (!ReadRaw(values, n * sizeof(T)))
        return false;
    if (m_swap && sizeof(T) > 1) {
        for (uint64_t i = 0; i < n; ++i)
            ConvertInPlace(&values[i], sizeof(T));
    }
    return true;
}

template <typename T>
bool IFile::WriteArray(const T* values, uint64_t n, int32_t typeCode, std::string_view label, int32_t countId,
                       int32_t* outId)
{
    if (!IsWritable())
        return false;
    // An empty array is still described, though it writes no bytes.
    DescribeArray(typeCode, n, label, countId, outId);
    if (n == 0)
        return true;
    if (n > UINT64_MAX / sizeof(T))
        return false;
    SetDirection(kWriting);
    // Without a swap the caller's memory can go out in one write, with no copy.
    if (!m_swap || sizeof(T) == 1)
        return WriteRaw(values, n * sizeof(T));
    return WriteSwappedArray(values, n, sizeof(T));
}

// The caller's array is never changed: each piece is converted in the scratch buffer.
bool IFile::WriteSwappedArray(const void* values, uint64_t n, size_t width)
{
    // Cannot overflow, as WriteArray has checked n against the width.
    uint64_t total = n * width;
    if (!m_scratch.Allocate(std::min(total, kConversionPiece)))
        return false;
    const uint8_t* source = static_cast<const uint8_t*>(values);
    for (uint64_t done = 0; done < total;) {
        // Five million doubles, 40000000 bytes, pass as two pieces of 16777216 and one of 6445568.
        // A full piece ends between two values, so none is split across a conversion.
        uint64_t length = std::min(total - done, kConversionPiece);
        uint8_t* piece = m_scratch.GetData();
        std::memcpy(piece, source + done, length);
        for (uint64_t i = 0; i < length; i += width)
            ConvertInPlace(piece + i, width);
        if (!WriteRaw(piece, length))
            return false;
        done += length;
    }
    return true;
}

// The type of the argument alone sets the width read and the converter used.
bool IFile::ReadChar(char& value) { return ReadScalar(value); }
bool IFile::ReadUChar(uint8_t& value) { return ReadScalar(value); }
bool IFile::ReadShort(int16_t& value) { return ReadScalar(value); }
bool IFile::ReadUShort(uint16_t& value) { return ReadScalar(value); }
bool IFile::ReadInt(int32_t& value) { return ReadScalar(value); }
bool IFile::ReadUInt(uint32_t& value) { return ReadScalar(value); }
// Long means 32 bits in the stream, whatever width the platform gives its own long.
bool IFile::ReadLong(int32_t& value) { return ReadScalar(value); }
bool IFile::ReadULong(uint32_t& value) { return ReadScalar(value); }
bool IFile::ReadFloat(float& value) { return ReadScalar(value); }
bool IFile::ReadDouble(double& value) { return ReadScalar(value); }
bool IFile::ReadInt64(int64_t& value) { return ReadScalar(value); }
bool IFile::ReadUInt64(uint64_t& value) { return ReadScalar(value); }

bool IFile::ReadBool(bool& value)
{
    // Read as a byte first, since a bool may not hold any value but 0 or 1; every nonzero byte
    // counts as true.
    uint8_t byte = 0;
    if (!ReadScalar(byte))
        return false;
    value = byte != 0;
    return true;
}

bool IFile::WriteChar(char value, std::string_view label, int32_t* outId)
{
    return WriteScalar(value, kChar, label, outId, 0);
}

bool IFile::WriteUChar(uint8_t value, std::string_view label, int32_t* outId)
{
    return WriteScalar(value, kUChar, label, outId, 0);
}

bool IFile::WriteBool(bool value, std::string_view label, int32_t* outId)
{
    // Stored as one byte, but described as a bool.
    return WriteScalar(static_cast<uint8_t>(value ? 1 : 0), kBool, label, outId, 0);
}

bool IFile::WriteShort(int16_t value, std::string_view label, int32_t* outId)
{
    return WriteScalar(value, kShort, label, outId, 0);
}

bool IFile::WriteUShort(uint16_t value, std::string_view label, int32_t* outId)
{
    return WriteScalar(value, kUShort, label, outId, 0);
}

// The only scalar writer that takes an enum id from its caller; the others pass 0.
bool IFile::WriteInt(int32_t value, std::string_view label, int32_t* outId, int32_t enumId)
{
    return WriteScalar(value, kInt, label, outId, enumId);
}

bool IFile::WriteUInt(uint32_t value, std::string_view label, int32_t* outId)
{
    return WriteScalar(value, kUInt, label, outId, 0);
}

bool IFile::WriteLong(int32_t value, std::string_view label, int32_t* outId)
{
    // The same four bytes as WriteInt; only the type code given to the description differs.
    return WriteScalar(value, kLong, label, outId, 0);
}

bool IFile::WriteULong(uint32_t value, std::string_view label, int32_t* outId)
{
    return WriteScalar(value, kULong, label, outId, 0);
}

bool IFile::WriteFloat(float value, std::string_view label, int32_t* outId)
{
    return WriteScalar(value, kFloat, label, outId, 0);
}

bool IFile::WriteDouble(double value, std::string_view label, int32_t* outId)
{
    return WriteScalar(value, kDouble, label, outId, 0);
}

bool IFile::WriteInt64(int64_t value, std::string_view label, int32_t* outId)
{
    return WriteScalar(value, kInt64, label, outId, 0);
}

bool IFile::WriteUInt64(uint64_t value, std::string_view label, int32_t* outId)
{
    return WriteScalar(value, kUInt64, label, outId, 0);
}

bool IFile::ReadCharArray(char* values, uint64_t n) { return ReadArray(values, n); }
bool IFile::ReadUCharArray(uint8_t* values, uint64_t n) { return ReadArray(values, n); }
bool IFile::ReadShortArray(int16_t* values, uint64_t n) { return ReadArray(values, n); }

// The arrays lie one after another in the stream, n values each. The first failure ends the
// reading, with the earlier targets already filled.
bool IFile::ReadShortArrays(int16_t* const* targets, size_t count, uint64_t n)
{
    for (size_t i = 0; i < count; ++i)
        if (!ReadShortArray(targets[i], n))
            return false;
    return true;
}

// Reading at a given offset is not offered at this level, and false tells the caller so.
bool IFile::ReadRawAt(uint64_t, void*, uint64_t)
{
    return false;
}
bool IFile::ReadUShortArray(uint16_t* values, uint64_t n) { return ReadArray(values, n); }
bool IFile::ReadIntArray(int32_t* values, uint64_t n) { return ReadArray(values, n); }
bool IFile::ReadUIntArray(uint32_t* values, uint64_t n) { return ReadArray(values, n); }
bool IFile::ReadLongArray(int32_t* values, uint64_t n) { return ReadArray(values, n); }
bool IFile::ReadULongArray(uint32_t* values, uint64_t n) { return ReadArray(values, n); }
bool IFile::ReadFloatArray(float* values, uint64_t n) { return ReadArray(values, n); }
bool IFile::ReadDoubleArray(double* values, uint64_t n) { return ReadArray(values, n); }
bool IFile::ReadInt64Array(int64_t* values, uint64_t n) { return ReadArray(values, n); }
bool IFile::ReadUInt64Array(uint64_t* values, uint64_t n) { return ReadArray(values, n); }

bool IFile::ReadBoolArray(bool* values, uint64_t n)
{
    if (n == 0)
        return true;
    if (!IsReadable() || !m_scratch.Allocate(n))
        return false;
    // Reading bytes does not itself use the scratch buffer, so its contents last until the loop
    // below has turned them into bools.
    if (!ReadArray(m_scratch.GetData(), n))
        return false;
    for (uint64_t i = 0; i < n; ++i)
        values[i] = m_scratch.GetData()[i] != 0;
    return true;
}

// In the array writers countId is the id of a count described earlier, as WriteString passes for
// its length; 0 means there is none.
bool IFile::WriteCharArray(const char* values, uint64_t n, std::string_view label, int32_t countId, int32_t* outId)
{
    return WriteArray(values, n, kChar, label, countId, outId);
}

bool IFile::WriteUCharArray(const uint8_t* values, uint64_t n, std::string_view label, int32_t countId,
                            int32_t* outId)
{
    return WriteArray(values, n, kUChar, label, countId, outId);
}

bool IFile::WriteBoolArray(const bool* values, uint64_t n, std::string_view label, int32_t countId, int32_t* outId)
{
    // Keeps the order of WriteArray: check, describe, and only then leave for an empty array.
    if (!IsWritable())
        return false;
    DescribeArray(kBool, n, label, countId, outId);
    if (n == 0)
        return true;
    if (!m_scratch.Allocate(n))
        return false;
    // The bytes stored are exactly 0 or 1, however the compiler represents a bool.
    for (uint64_t i = 0; i < n; ++i)
        m_scratch.GetData()[i] = values[i] ? 1 : 0;
    SetDirection(kWriting);
    return WriteRaw(m_scratch.GetData(), n);
}

bool IFile::WriteShortArray(const int16_t* values, uint64_t n, std::string_view label, int32_t countId,
                            int32_t* outId)
{
    return WriteArray(values, n, kShort, label, countId, outId);
}

bool IFile::WriteUShortArray(const uint16_t* values, uint64_t n, std::string_view label, int32_t countId,
                             int32_t* outId)
{
    return WriteArray(values, n, kUShort, label, countId, outId);
}

bool IFile::WriteIntArray(const int32_t* values, uint64_t n, std::string_view label, int32_t countId,
                          int32_t* outId)
{
    return WriteArray(values, n, kInt, label, countId, outId);
}

bool IFile::WriteUIntArray(const uint32_t* values, uint64_t n, std::string_view label, int32_t countId,
                           int32_t* outId)
{
    return WriteArray(values, n, kUInt, label, countId, outId);
}

bool IFile::WriteLongArray(const int32_t* values, uint64_t n, std::string_view label, int32_t countId,
                           int32_t* outId)
{
    return WriteArray(values, n, kLong, label, countId, outId);
}

bool IFile::WriteULongArray(const uint32_t* values, uint64_t n, std::string_view label, int32_t countId,
                            int32_t* outId)
{
    return WriteArray(values, n, kULong, label, countId, outId);
}

bool IFile::WriteFloatArray(const float* values, uint64_t n, std::string_view label, int32_t countId,
                            int32_t* outId)
{
    return WriteArray(values, n, kFloat, label, countId, outId);
}

bool IFile::WriteDoubleArray(const double* values, uint64_t n, std::string_view label, int32_t countId,
                             int32_t* outId)
{
    return WriteArray(values, n, kDouble, label, countId, outId);
}

bool IFile::WriteInt64Array(const int64_t* values, uint64_t n, std::string_view label, int32_t countId,
                            int32_t* outId)
{
    return WriteArray(values, n, kInt64, label, countId, outId);
}

bool IFile::WriteUInt64Array(const uint64_t* values, uint64_t n, std::string_view label, int32_t countId,
                             int32_t* outId)
{
    return WriteArray(values, n, kUInt64, label, countId, outId);
}

// Reads an int32 length and then that many bytes. The caller's text changes only on success, but a
// refusal leaves the stream behind the length. A negative maxLength sets no limit.
bool IFile::ReadString(std::string& text, int32_t maxLength)
{
    if (!IsReadable())
        return false;
    SetDirection(kReading);
    int32_t length = 0;
    if (!ReadInt(length))
        return false;
    if (length < 0 || (maxLength >= 0 && length > maxLength))
        return false;
    // Checked before the allocation, so a damaged length cannot ask for up to 2 GiB that the
    // stream does not hold.
    if (static_cast<uint64_t>(length) > GetBytesLeft())
        return false;
    if (!m_scratch.Allocate(static_cast<uint64_t>(length) + 1))
        return false;
    uint8_t* bytes = m_scratch.GetData();
    if (!ReadUCharArray(bytes, static_cast<uint64_t>(length)))
        return false;
    // The stored text has no terminator, and the extra byte allocated above makes room for one.
    // The assignment takes a C string, so the text ends at the first zero byte.
    bytes[length] = 0;
    text.assign(reinterpret_cast<const char*>(bytes));
    return true;
}

// "abc" takes seven bytes, four for the length and three for the text; an empty text is the length
// alone.
bool IFile::WriteString(const std::string& text, std::string_view label, int32_t* outId)
{
    // The stored length is an int32: a longer text cannot be stored without being read back as another.
    if (!IsWritable() || text.size() > static_cast<size_t>(INT32_MAX))
        return false;
    SetDirection(kWriting);
    int32_t length = static_cast<int32_t>(text.size());
    BeginSection(label, outId);
    int32_t lengthId = 0;
    bool ok = WriteInt(length, "String length", &lengthId, 0);
    // The id of the length goes with the data, so a description can tie the array to its count.
    if (ok && length > 0)
        ok = WriteUCharArray(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint64_t>(length),
                             "String data", lengthId, nullptr);
    // Reached on failure too, so the section begun above is always ended.
    EndSection(outId != nullptr ? *outId : 0);
    return ok;
}

bool IFile::ReadColorRgba(ColorRgba<float>& colour)
{
    // Gathered apart from the colour, which therefore changes only when all four channels were
    // read.
    float channels[4];
    for (float& channel : channels) {
        if (!ReadFloat(channel))
            return false;
    }
    colour.Set(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

bool IFile::WriteColorRgba(const ColorRgba<float>& colour, std::string_view label, int32_t* outId)
{
    BeginSection(label, outId);
    // Red, green, blue, alpha, the order ReadColorRgba expects; the first failed write skips the
    // rest.
    bool ok = WriteFloat(colour.red, "Red value") && WriteFloat(colour.green, "Green value") &&
              WriteFloat(colour.blue, "Blue value") && WriteFloat(colour.alpha, "Alpha value");
    EndSection(outId != nullptr ? *outId : 0);
    return ok;
}

// One character of text; a failed read sets failed, a stream at its end answers false without failing.
bool IFile::ReadTextChar(char& c, bool& failed)
{
    // Asked before the read, since a read at the end would look the same as a failed one.
    if (IsEOF())
        return false;
    if (!ReadChar(c)) {
        failed = true;
        return false;
    }
    return true;
}

// Skips white space before the word and consumes the character that ends it. From "  ab\r\ncd" two
// calls give "ab" and "cd". The result says only whether anything was gathered, so a word cut
// short by the end of the stream still counts.
bool IFile::ReadWord(std::string& text)
{
    text.clear();
    bool failed = false;
    char c = 0;
    while (ReadTextChar(c, failed)) {
        if (text.empty() && IsWhiteSpace(c))
            continue;
        if (c == '\n' || c == ' ' || c == '\t')
            break;
        if (c != '\r')
            text += c;
    }
    return !text.empty();
}

// Separators ahead of a token are skipped, so ",,a,b" split at commas gives "a" and then "b", with
// no empty tokens between. An empty line does give an empty token.
bool IFile::ReadToken(std::string& text, char separator)
{
    text.clear();
    bool failed = false;
    char c = 0;
    while (ReadTextChar(c, failed)) {
        if (text.empty() && c == separator)
            continue;
        if (c == '\n' || c == separator)
            return true;
        if (c != '\r')
            text += c;
    }
    // The end of the stream answers true even with nothing gathered, so a loop over tokens has to
    // test IsEOF itself.
    return !failed;
}

bool IFile::ReadLine(std::string& text)
{
    size_t previous = text.size();
    text.clear();
    // A string reused from line to line gets room for twice its last length, which spares regrowth
    // while characters are added one at a time.
    text.reserve(previous * 2);
    bool failed = false;
    char c = 0;
    while (ReadTextChar(c, failed)) {
        if (c == '\n')
            return true;
        // Carriage returns are dropped wherever they stand, so lines ending in "\r\n" and in "\n"
        // read alike.
        if (c != '\r')
            text += c;
    }
    // As with ReadToken, the end of the stream is no failure, and a last line without a newline is
    // returned whole.
    return !failed;
}

// A space is one of the characters that end a word in ReadWord; another separator calls for
// ReadToken with the same character.
bool IFile::WriteWord(const std::string& text, std::string_view label, int32_t* outId)
{
    return WriteWord(text, ' ', label, outId);
}

bool IFile::WriteWord(const std::string& text, char separator, std::string_view label, int32_t* outId)
{
    return WriteCharArray(text.data(), text.size(), label, 0, outId) && WriteChar(separator, "Word Seperator");
}

// "ab" becomes "ab\r\n" with carriageReturn and "ab\n" without it.
bool IFile::WriteLine(const std::string& text, std::string_view label, int32_t* outId, bool carriageReturn)
{
    bool ok = WriteCharArray(text.data(), text.size(), label, 0, outId);
    if (ok && carriageReturn)
        ok = WriteChar('\r', "Carriage Return");
    return ok && WriteChar('\n', "Newline");
}

// The transport's lock is non-blocking, so it is taken with the table's mutex held: a check and a grant cannot
// interleave with another thread's. A disk lock never conflicts with one of its own descriptor, so a region that
// overlaps one filed here is refused before the transport is asked, as a lock on one handle excludes the others.
bool IFile::LockRegion(uint64_t offset, uint64_t length, uint32_t* handle, const std::string& owner,
                       std::string& error)
{
    LockData data{offset, length, owner};
    // Cleared first, so that every refusal below leaves the caller with 0, which is not a granted
    // handle.
    if (handle != nullptr)
        *handle = 0;
    std::lock_guard<std::recursive_mutex> lock(m_lockTableMutex);
    // For a memory stream the decision is left to LockBytes alone.
    if (!IsMemoryFile() && CopyOverlappingOwner(data, 0, error))
        return false;
    if (!LockBytes(offset, length, g_nextLockHandle.load())) {
        // The transport's refusal may come from a lock held elsewhere; error gets an owner only
        // when this table holds an overlapping region.
        CopyOverlappingOwner(data, 0, error);
        return false;
    }
    uint32_t granted = g_nextLockHandle.fetch_add(1);
    if (handle != nullptr)
        *handle = granted;
    m_lockTable.emplace(granted, std::move(data));
    return true;
}

bool IFile::UnlockRegion(uint32_t handle, std::string& error)
{
    std::lock_guard<std::recursive_mutex> lock(m_lockTableMutex);
    error.clear();
    auto found = m_lockTable.find(handle);
    if (found == m_lockTable.end()) {
        // An unknown handle, such as one already released, is reported and changes nothing.
        error = FormatToString("Invalid lock handle - not found: 0x%X", handle);
        return false;
    }
    // The entry goes only once the transport has released the bytes; after a failure it stays, so
    // the same handle can be tried again.
    if (UnlockBytes(found->second.offset, found->second.length, handle)) {
        m_lockTable.erase(found);
        return true;
    }
    // Skips the region's own entry, which would otherwise match itself and name its own owner as
    // the obstacle.
    CopyOverlappingOwner(found->second, handle, error);
    return false;
}

size_t IFile::GetRegionLockCount() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lockTableMutex);
    return m_lockTable.size();
}

// Called with the lock table's mutex held.
bool IFile::CopyOverlappingOwner(const LockData& region, uint32_t skipHandle, std::string& error) const
{
    for (const auto& [handle, data] : m_lockTable) {
        // Handles start at 1, so LockRegion passes 0 to skip none; the first overlapping entry
        // supplies the owner, and error is left alone when there is no match.
        if (handle != skipHandle && data.Overlaps(region)) {
            error = data.owner;
            return true;
        }
    }
    return false;
}

}  // namespace Tessarin::Tools
