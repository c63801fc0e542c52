#pragma once

#include "Corlune/Text/Typeface.h"

namespace Tessarin::Corlune {

// A face with style bits; of these only kBold chooses a glyph atlas of its own.
class FontStyle : public Typeface {
public:
    static constexpr int32_t kVersion = 256;
    static constexpr int32_t kBold = 0x10;

    FontStyle() = default;
    FontStyle(const FontStyle&) = default;
    FontStyle& operator=(const FontStyle&) = default;
    ~FontStyle() override = default;

    bool Read(Tools::IFile& file) override;
    bool Write(Tools::IFile& file) const override;
    virtual void SetStyle(int flags) { m_style = flags; }
    // Every bit of the mask set; a mask of 0 answers true.
    virtual bool HasStyle(int mask) const { return (m_style & mask) == mask; }
    int GetStyle() const { return m_style; }

private:
    int32_t m_style = 0;
};

}  // namespace Tessarin::Corlune
