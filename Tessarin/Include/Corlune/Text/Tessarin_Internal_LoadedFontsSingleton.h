#pragma once

#include "Corlune/Text/FontBuffer.h"
#include "Tools/SingletonAccess.h"
#include "Tools/ProtectWithMutex.h"

#include <map>
#include <memory>
#include <string>

namespace Tessarin::Corlune {

TESSARIN_CLASS_ID(Tessarin_Internal_LoadedFontsSingleton)

// Every glyph atlas of the process, by face name, weight and point size: built on first request under the cache
// lock, shared by every caller and kept until the end of the process.
class Tessarin_Internal_LoadedFontsSingleton
    : public Tools::Singleton<Tessarin_Internal_LoadedFontsSingleton, ClassID_Tessarin_Internal_LoadedFontsSingleton,
                              -100> {
public:
    struct Face {
        Face(const std::string& faceName, bool bold, float pointSize);

        std::string faceName;
        // "%c.%s.%1.1f": '1' for bold, else '0', the face name and the point size, as in "0.Arial.12.0".
        std::string key;
        float pointSize = 0;
        bool bold = false;

        bool operator<(const Face& other) const { return key < other.key; }
    };

    Tessarin_Internal_LoadedFontsSingleton() = default;
    ~Tessarin_Internal_LoadedFontsSingleton() override;

    static Tessarin_Internal_LoadedFontsSingleton* Get();
    // The size a request is filed under: 0 for sizes of 0 or less, above 30 or not finite (the default atlas),
    // else the nearest whole size, halves up.
    static float NormalizePointSize(float pointSize);

    void OnCreate() override {}
    void OnDestroy() override { Cleanup(); }

    // Never null.
    FontBuffer* GetFont(const FontStyle& style, float pointSize);
    // Deletes every atlas.
    void Cleanup();
    size_t GetFontCount();

private:
    Tools::ProtectWithMutex<std::map<Face, std::unique_ptr<FontBuffer>>> m_fonts;
};

}  // namespace Tessarin::Corlune
