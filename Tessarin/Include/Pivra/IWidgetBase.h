#pragma once

#include "Pivra/Attributes.h"

#include <cstdint>

namespace Tessarin::Pivra {

// What the layout knows of anything in a layout cell: it shows and hides it, moves the keyboard focus through
// it and tells it the font scale. It keeps whether it was last shown, the attributes its region gave it and its
// font scale. Focus directions: 0 next, 1 previous, 2 first, 3 last; results: 0 moved, 1 nothing done here,
// 2 the focus left past its end.
class IWidgetBase {
public:
    enum FocusDirection : int32_t { kNext = 0, kPrevious = 1, kFirst = 2, kLast = 3 };
    enum FocusResult : int32_t { kMoved = 0, kNotInside = 1, kPassedEnd = 2 };

    IWidgetBase();
    // For widgets made before a screen can be asked, and for tests: the font scale of a screen of that many
    // dots per inch.
    explicit IWidgetBase(int dotsPerInch);
    IWidgetBase(const IWidgetBase&) = default;
    IWidgetBase& operator=(const IWidgetBase&) = default;
    virtual ~IWidgetBase() = default;

    virtual bool IsTabStop() { return true; }
    virtual bool OnShow(bool show) = 0;
    virtual int32_t OnMoveFocus(int32_t direction) = 0;
    virtual bool OnHasFocus() = 0;
    virtual void OnFontScale(float scale) = 0;

    void SetVisible(bool visible);
    void Hide() { SetVisible(false); }
    bool IsVisible() const { return m_visible; }
    int32_t MoveFocus(int32_t direction) { return OnMoveFocus(direction); }
    bool HasFocus() { return OnHasFocus(); }
    void SetFontScale(float scale);
    float GetFontScale() const { return m_fontScale; }
    // The blend of the normal and the big font size (from the attributes, else the defaults) at the font scale.
    float GetFontSize() const;
    Attributes& SetAttributes(const Attributes& attributes);
    Attributes& GetAttributes() { return m_attributes; }
    const Attributes& GetAttributes() const { return m_attributes; }

protected:
    // For widgets whose OnShow decides the flag itself, and for copies that take a scale without telling anyone.
    void StoreVisibleFlag(bool visible) { m_visible = visible; }
    void StoreFontScale(float scale) { m_fontScale = scale; }

private:
    bool m_visible = false;
    Attributes m_attributes;
    float m_fontScale;
};

}  // namespace Tessarin::Pivra
