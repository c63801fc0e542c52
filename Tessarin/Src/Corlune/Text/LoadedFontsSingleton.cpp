/*
 * Shares one font atlas among all requests with the same face name, boldness and normalised size,
 * building it on the first request and keeping ownership of it. GetFont, Cleanup and GetFontCount
 * hold the lock on the map while they use it.
 */
#include "Corlune/Text/Tessarin_Internal_LoadedFontsSingleton.h"

#include "Tools/MutexLock.h"
#include "Tools/SingletonAccess.h"
#include "Tools/StringUtilities.h"

#include <cmath>
#include <new>

namespace Tessarin::Corlune {

namespace {

constexpr float kLargestCachedSize = 30.0f;

Tools::SingletonCleanup<Tessarin_Internal_LoadedFontsSingleton> g_loadedFontsCleanup;

}  // namespace

// A bold face named Serif at size 12 gets the key 1.Serif.12.0.
Tessarin_Internal_LoadedFontsSingleton::Face::Face(const std::string& name, bool isBold, float size)
    : faceName(name), key(Tools::FormatToString("%c.%s.%1.1f", isBold ? '1' : '0', name.c_str(), double(size))),
      pointSize(size), bold(isBold)
{
}

Tessarin_Internal_LoadedFontsSingleton::~Tessarin_Internal_LoadedFontsSingleton()
{
    Forget(this);
}

Tessarin_Internal_LoadedFontsSingleton* Tessarin_Internal_LoadedFontsSingleton::Get()
{
    return Tessarin_Internal_LoadedFontsSingleton::Obtain();
}

float Tessarin_Internal_LoadedFontsSingleton::NormalizePointSize(float pointSize)
{
    // Sizes without an atlas of their own share size 0, which is rasterised as large as the atlas
    // cells allow: 11.6 gives 12, while 30.5 and NaN give 0.
    if (!std::isfinite(pointSize) || pointSize <= 0 || pointSize > kLargestCachedSize)
        return 0;
    return float(int(pointSize + 0.5f));
}

FontBuffer* Tessarin_Internal_LoadedFontsSingleton::GetFont(const FontStyle& style, float pointSize)
{
    const float size = NormalizePointSize(pointSize);
    const std::string faceName = style.GetFacename();
    const bool bold = style.HasStyle(FontStyle::kBold);
    Tools::MutexLock lock(&m_fonts, "LoadedFonts::GetFont");
    auto [entry, added] = m_fonts.try_emplace(Face(faceName, bold, size));
    if (added) {
        try {
            entry->second = std::make_unique<FontBuffer>();
        } catch (const std::bad_alloc&) {
            // The new entry holds no font yet; left in place, it would hand a null pointer to the
            // next request.
            m_fonts.erase(entry);
            throw;
        }
        // Built under the lock: no caller ever sees a half-built atlas.
        entry->second->Build(faceName, bold, style, size);
    }
    return entry->second.get();
}

void Tessarin_Internal_LoadedFontsSingleton::Cleanup()
{
    // Pointers handed out by GetFont dangle once the map is cleared.
    Tools::MutexLock lock(&m_fonts, "LoadedFonts::Cleanup");
    m_fonts.clear();
}

size_t Tessarin_Internal_LoadedFontsSingleton::GetFontCount()
{
    Tools::MutexLock lock(&m_fonts, "LoadedFonts::GetFontCount");
    return m_fonts.size();
}

}  // namespace Tessarin::Corlune
