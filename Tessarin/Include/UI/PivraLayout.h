#pragma once

#include "Pivra/IWidget2D.h"
#include "Pivra/Specification2D.h"
#include "Tools/Box2D.h"
#include "Tools/Vector2D.h"
#include "UI/IWindowBehavior.h"

namespace Tessarin::UI {

class IWindow;

// The layout that every screen controller is: a specification with one active configuration, placed as one
// widget in its window or in a cell of an enclosing layout. Only the widgets of the active configuration are
// visible, and a widget of the active configuration is never hidden on the way when other configurations hold it
// too. An active index outside the list is accepted: nothing is laid out and every widget is hidden.
class PivraLayout : public Pivra::Specification2D, public Pivra::IWidget2D {
public:
    // Lets the user drag the grid dividers of the layout's active configuration in a window that a host adds it
    // to: a press on a divider grabs it, a move with the button held follows the pointer and lays the
    // configuration out again. Only the runtime designs change; the next Finalize restores them. Hovering only
    // writes the divider under the pointer to the developer trace.
    class DynamicLayoutBehavior : public IWindowBehavior {
    public:
        DynamicLayoutBehavior() = default;
        ~DynamicLayoutBehavior() override = default;

        // Null makes every handler do nothing.
        void SetLayout(PivraLayout* layout) { m_layout = layout; }
        const Pivra::Specification2D::DividerHit& GetGrab() const { return m_grab; }

        // Hover moves feed the trace.
        bool WantsHoverMoves(IWindow* window) override;
        void OnMouseMove(const MouseEvent& event, bool& redraw) override;
        // Takes the drag only when the press is on a divider.
        bool OnStartDrag(const MouseEvent& event, bool& redraw) override;
        void OnEndDrag(const MouseEvent& event, bool& redraw) override;

    private:
        PivraLayout* m_layout = nullptr;
        Pivra::Specification2D::DividerHit m_grab;
    };

    PivraLayout();
    PivraLayout(const PivraLayout& other);
    // The specification, the active index, the area and the font scale; not the visible flag.
    PivraLayout& operator=(const PivraLayout& other);
    ~PivraLayout() override;

    virtual void AttachWindow(IWindow* host);
    virtual void LayoutActiveConfiguration();
    virtual bool SetActiveConfiguration(int32_t index);
    virtual int32_t GetActiveConfiguration() { return m_activeConfiguration; }
    virtual int32_t GetNextConfiguration() { return m_activeConfiguration + 1; }
    virtual int32_t GetPreviousConfiguration() { return m_activeConfiguration - 1; }
    virtual bool IsValidConfiguration(int32_t index) { return index >= 0 && index < GetNumberOfConfigurations(); }
    virtual void OnActiveConfigurationChanged(int32_t oldIndex, int32_t newIndex);
    // Index 0 and 1 the active configuration's two reference sizes (2 the same as 1), -1 their midpoint.
    virtual bool GetReferenceSize(Tools::Vector2D<float>& size, int32_t index);

    bool OnShow(bool show) override;
    void OnSetRectangle(const Tools::Box2D<int>& rectangle) override;

    void SetRectangle(const Tools::Box2D<int>& rectangle) { IWidget2D::SetRectangle(rectangle); }
    void SetFontScale(float scale);
    float GetFontScale() const { return IWidget2D::GetFontScale(); }
    void SetVisible(bool visible) { IWidget2D::SetVisible(visible); }
    // Shows or hides the layout's widget, which runs its OnShow.
    void SetRootWidgetFlag(bool show) { SetVisible(show); }
    const Tools::Box2D<float>& GetArea() const { return m_area; }
    // The divider drag of this layout, for a host to add to its window.
    DynamicLayoutBehavior& GetDynamicLayoutBehavior() { return m_dragBehavior; }

private:
    bool HasValidActiveConfiguration() { return IsValidConfiguration(m_activeConfiguration); }

    int32_t m_activeConfiguration = -1;
    Tools::Box2D<float> m_area = Tools::Box2D<float>(0, 0, 0, 0);
    // Bound to this layout, never copied from another.
    DynamicLayoutBehavior m_dragBehavior;
};

// The value at key k on the line through (ka, a) and (kb, b), rounded half up; nothing is clamped.
int32_t InterpolateInt(int32_t a, int32_t b, int32_t ka, int32_t kb, int32_t k);

}  // namespace Tessarin::UI
