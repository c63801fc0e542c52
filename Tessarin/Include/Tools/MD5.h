#pragma once

#include <cstdint>
#include <string>

namespace Tessarin::Tools {

class IFile;

// One MD5 digest (RFC 1321) as a plain 16-byte value. A computation in progress keeps its working state in a
// process-wide table keyed by the object's address, so a copy carries the finished digest only. Byte counts are
// 64-bit, so items of 4 GiB and more digest correctly.
class MD5 {
public:
    struct Internal;

    MD5();
    MD5(const MD5& other);
    MD5& operator=(const MD5& other);
    virtual ~MD5();

    // Update then Finalize; continues a computation already in progress.
    virtual bool Compute(const void* data, uint64_t n);
    virtual bool Update(const void* data, uint64_t n);
    virtual bool Finalize();
    // Exactly 32 hexadecimal digits, else false with the digest unchanged; other characters count as 0.
    virtual bool FromString(const std::string& text);
    // 32 upper-case hexadecimal digits.
    virtual std::string ToString() const;
    virtual bool operator==(const MD5& other) const;
    virtual bool operator!=(const MD5& other) const;
    virtual bool operator<(const MD5& other) const;
    virtual void Reset();

    // Stored form: an int32 version (256) and the text form as a string.
    bool Read(IFile& file);
    bool Write(IFile& file) const;

    const uint8_t* GetDigest() const { return m_digest; }

private:
    Internal* GetInternal();
    void FreeInternal();

    uint8_t m_digest[16];
};

}  // namespace Tessarin::Tools
