#pragma once

#include "Type/BaseID.h"

#include <cstdint>
#include <memory>

namespace Tessarin::Tools {
class IFile;
}

namespace Tessarin::Corlune {

class Landmark2D;
class Landmark3D;

// One marked place on a specimen: a ray with an identifier and the temporary and missing flags. The owning set
// gives out the identifier and listens; every change through the setters is reported to that one listener.
class Landmark {
public:
    class IListener {
    public:
        virtual ~IListener() = default;
        virtual void OnLandmarkChanging(int) {}
        virtual void OnLandmarkMoved(int) {}
        virtual void OnLandmarkChanged(int) {}
    };

    static constexpr int32_t kVersion = 256;

    explicit Landmark(bool temporary = false, bool missing = false);
    Landmark& operator=(const Landmark&) = delete;
    virtual ~Landmark() = default;

    // Takes identifier and flags of other, sets modified and reports the change.
    virtual void Copy(const Landmark& other);
    virtual std::unique_ptr<Landmark> Clone() const = 0;
    virtual Type::ClassID GetClassID() const = 0;
    virtual const Landmark2D* AsLandmark2D() const { return nullptr; }
    virtual Landmark2D* AsLandmark2D() { return nullptr; }
    virtual const Landmark3D* AsLandmark3D() const { return nullptr; }
    virtual Landmark3D* AsLandmark3D() { return nullptr; }
    // A stored version above 256 is refused before anything changes; modified is cleared only when every value
    // was written, so a failed save cannot hide an unsaved change.
    virtual bool Read(Tools::IFile& file);
    virtual bool Write(Tools::IFile& file);
    // Two hooks that kinds of other modules line up behind; they do nothing.
    virtual void OnStoredFormHook(void*, void*) {}
    virtual void OnStoredFormHook2(void*, void*) {}

    int32_t GetIdentifier() const { return m_identifier; }
    void SetIdentifier(int32_t identifier);
    bool IsTemporary() const { return m_temporary; }
    void SetTemporary(bool temporary);
    bool IsMissing() const { return m_missing; }
    void SetMissing(bool missing);
    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }
    void SetListener(IListener* listener) { m_listener = listener; }
    IListener* GetListener() const { return m_listener; }

protected:
    Landmark(const Landmark&) = delete;
    // The base's own section, without touching the modified flag.
    bool WriteLandmarkForm(Tools::IFile& file) const;
    // Reads the base's own section; false with nothing changed for a version above the supported one.
    bool ReadLandmarkForm(Tools::IFile& file);
    // Reads a section's stored version: readable, newer than this library (nothing may change), or unreadable
    // (the read fails like any later value).
    enum class VersionRead { Readable, TooNew, Failed };
    static VersionRead ReadVersion(Tools::IFile& file);
    // Clears modified and reports the change, after every read that got past the version.
    void FinishRead();

    void NotifyChanging() const;
    void NotifyChanged() const;
    void NotifyMoved() const;

private:
    bool m_modified = false;
    IListener* m_listener = nullptr;
    bool m_temporary;
    int32_t m_identifier = -1;
    bool m_missing;
};

}  // namespace Tessarin::Corlune
