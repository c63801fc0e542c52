#pragma once

#include "Tools/IFile.h"

#include <cstdint>
#include <string>

namespace Tessarin::Medical {

// Which anatomical direction lies at each end of a volume's three axes, as direction codes 1 to 14 in pairs of
// opposites (Left/Right, Anterior/Posterior, Top/Bottom, Dorsal/Ventral, Superior/Inferior, Proximal/Distal,
// Medial/Lateral). Each axis holds a code and its opposite, or 0 at both ends.
class AnatomicalOrientation {
public:
    // +X Left, +Y Anterior, +Z Top.
    AnatomicalOrientation();

    int GetPositiveX() const { return m_positiveX; }
    int GetNegativeX() const { return m_negativeX; }
    int GetPositiveY() const { return m_positiveY; }
    int GetNegativeY() const { return m_negativeY; }
    int GetPositiveZ() const { return m_positiveZ; }
    int GetNegativeZ() const { return m_negativeZ; }

    // The code at the positive end, its opposite at the negative end; 0 at both for an unknown code.
    void SetX(int code);
    void SetY(int code);
    void SetZ(int code);
    void FlipX();
    void FlipY();
    void FlipZ();

    // The code and its opposite; both 0 for an unknown code.
    static void GetOpposite(int code, int& same, int& opposite);
    // "Unknown" for an unknown code; lower-cased first letter unless capitalised.
    static std::string GetName(int code, bool capitalised);
    // Empty for an unknown code.
    static std::string GetLetter(int code);

    // Version 256 and the six codes as int32 in the stream's byte order.
    bool Write(Tools::IFile& file) const;
    // Refuses a version above 256; codes are taken as stored.
    bool Read(Tools::IFile& file);

    static constexpr int32_t kVersion = 256;

private:
    int32_t m_positiveX = 0;
    int32_t m_negativeX = 0;
    int32_t m_positiveY = 0;
    int32_t m_negativeY = 0;
    int32_t m_positiveZ = 0;
    int32_t m_negativeZ = 0;
};

}  // namespace Tessarin::Medical
