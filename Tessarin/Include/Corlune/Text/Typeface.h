#pragma once

#include <cstdint>
#include <string>

namespace Tessarin::Tools {
class IFile;
}

namespace Tessarin::Corlune {

// The face a text is drawn in: one of three known faces, the default dialog face, or a face given by name.
class Typeface {
public:
    static constexpr int32_t kVersion = 256;
    static constexpr int32_t kNamed = 0;
    static constexpr int32_t kArial = 1;
    static constexpr int32_t kTimesNewRoman = 2;
    static constexpr int32_t kCourierNew = 3;
    static constexpr int32_t kDefault = 0x100000;

    Typeface();
    Typeface(const Typeface&) = default;
    Typeface& operator=(const Typeface&) = default;
    virtual ~Typeface() = default;

    // Kept free for a later use; answers false.
    virtual bool OnReserved(void*) { return false; }
    // 1, 2 and 3 name their face; every other type gives the default face.
    virtual bool SetTypeface(int type);
    // Any name; the type becomes kNamed.
    virtual bool SetFacename(const std::string& name);
    virtual int GetTypeface() const { return m_type; }
    virtual std::string GetFacename() const { return m_facename; }
    // The face name is read as stored, never derived again from the type. A version above 256 is refused before
    // anything changes; a read that fails later keeps what it read before.
    virtual bool Read(Tools::IFile& file);
    virtual bool Write(Tools::IFile& file) const;

private:
    int32_t m_type = kNamed;
    std::string m_facename;
};

}  // namespace Tessarin::Corlune
