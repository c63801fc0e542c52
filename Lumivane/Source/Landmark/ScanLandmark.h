#pragma once

#include "Corlune/Landmark/Landmark3D.h"

#include <cstdint>
#include <memory>
#include <string>

// The landmark point a user places on a specimen: a 3-D landmark with a name, the id of the surface it was
// placed on and a set of characteristic bits.
class ScanLandmark : public Tessarin::Corlune::Landmark3D {
public:
    // Characteristic bits. Pinned: placed, moved, combined or split by the user. Unpinned: a patch control point
    // released to follow its curve. Other bits are stored and read back but mean nothing.
    static constexpr int32_t Pinned = 8;
    static constexpr int32_t Unpinned = 16;
    static constexpr int32_t kVersion = 256;

    ScanLandmark();
    ScanLandmark(const ScanLandmark& other);
    ~ScanLandmark() override;

    // The 3-D landmark's copy; the name, characteristics and surface id too when other is a ScanLandmark.
    void Copy(const Tessarin::Corlune::Landmark& other) override;
    std::unique_ptr<Tessarin::Corlune::Landmark> Clone() const override;
    Tessarin::Type::ClassID GetClassID() const override;
    // A version above 256 fails before anything changes; fields read before a later failure keep their values.
    // The surface id is taken as stored.
    bool Read(Tessarin::Tools::IFile& file) override;
    bool Write(Tessarin::Tools::IFile& file) override;

    // Identifier and flags, the ray as it is (no notifications of its own), then the three own fields.
    virtual ScanLandmark& Assign(const ScanLandmark& other);
    virtual std::string GetName() const;

    void SetName(const std::string& name);
    // "Mark <identifier>".
    void SetDefaultName();
    int32_t GetCharacteristics() const { return m_characteristics; }
    void SetCharacteristics(int32_t characteristics);
    void SetCharacteristic(int32_t bits);
    void ClearCharacteristic(int32_t bits);
    bool IsPinned() const { return (m_characteristics & Pinned) != 0; }
    bool IsUnpinned() const { return (m_characteristics & Unpinned) != 0; }
    int32_t GetSurfaceID() const { return m_surfaceID; }
    // A negative id is stored as 0; the landmark is not marked modified.
    void SetSurfaceID(int32_t id);

private:
    int32_t m_characteristics = 0;
    int32_t m_surfaceID = 0;
    std::string m_name;
};
