#pragma once

#include "Tools/Box2D.h"
#include "Tools/ProtectWithMutex.h"
#include "Tools/Vector2D.h"
#include "GLUI/IGL/IGL2D.h"
#include "UI/Menu.h"
#include "Workflow/IWorkflow.h"
#include "Workflow/StandardCommands.h"

#include <vector>

TESSARIN_COMMAND(PivraFontSize, MoreInfoPivra, "More Information", "More Information")

namespace Tessarin::Corlune {
class Insight2D;
}
namespace Tessarin::Tools {
class Image2DRgba;
}

namespace Tessarin::UI {

class ToolbarItems;

// The font-size control of the layout technology, in three faces:
// - a GL window with two square buttons side by side (one above the other in a tall window), the smaller-font
//   button on the right (at the bottom), the larger-font one next to it; a left press on a button steps the font
//   size of the application's active screen, and a right-button release anywhere opens a popup menu of the
//   font-size commands once the window's GL context is released;
// - an embedded workflow that Create embeds into a screen's workflow, which enables and carries out the five
//   font-size commands wherever they are submitted;
// - AddToolbarItems, which appends four of them to a toolbar.
// Every size change is a key command (6 default, 7 larger, 8 smaller) handed to the root workflow.
class PivraFontSize : public GL2D {
public:
    // The font-size command handler; its own layout stays empty.
    class EmbeddedWorkflow : public Workflow::IWorkflow {
    public:
        bool BuildLayout(IWindow* host) override;
        // 1 for the five font-size commands, else the workflow's own vote.
        int GetCommandStateHook(const Type::CommandID& id) override;
        void OnCommand(const Type::CommandID& id) override;
    };

    // A right-button release whose menu is still to be shown, in client pixels.
    struct AfterGLHelper {
        Tools::Vector2D<int> position;
    };

    using GL2D::Create;

    PivraFontSize();
    // No frame or end of GL work runs any more and the window is gone before the members are torn down.
    ~PivraFontSize() override;

    // Appends Increase, Decrease, Default and About, each without an image (the toolbar builder gives them the
    // built-in icons).
    static void AddToolbarItems(ToolbarItems& items);

    // Embeds the embedded workflow into the workflow when there is one (the embedding stays, also when the window
    // cannot be made), then makes the window (flags 0); whether the platform window exists.
    virtual bool Create(Workflow::IWorkflow* workflow, IWindow* parent);

    void OnRender() override;
    // Shows the menus of the right-button releases queued so far, each exactly once, in order.
    void OnAfterGLContextEnd() override;
    // The rectangle of the button pressed last, around which the focus frame is drawn.
    Rectangle GetInsetClientRect() override;
    void OnMouseEnter(const Point& position, int32_t flags) override;
    void OnMouseLeave(const Point& position, int32_t flags) override;
    void OnMouseMove(const Point& position, int32_t flags) override;
    void OnLeftButtonDown(const Point& position, int32_t flags) override;
    void OnRightButtonUp(const Point& position, int32_t flags) override;
    // The three font-size codes are taken; every other code as any GL window answers it.
    bool AcceptsNavigationKey(int32_t code) override;
    bool IsTabStop() override { return false; }

    // The buttons of the last frame: [0] smaller font, [1] larger font; empty before the first frame.
    Tools::Box2D<int> GetButton(int index) const { return m_buttons[index]; }
    EmbeddedWorkflow& GetEmbeddedWorkflow() { return m_workflow; }
    Menu& GetPopupMenu() { return m_menu; }

private:
    // Places the buttons in the client rectangle, stores them and draws them.
    void DrawButtons(const Tools::Box2D<int>& client);
    void DrawButtonImage(const Tools::Box2D<int>& button, const Tools::Image2DRgba& image,
                         Corlune::Insight2D& renderer, bool hovered);

    Tools::Box2D<int> m_buttons[2];
    bool m_lastPressed = false;
    EmbeddedWorkflow m_workflow;
    Menu m_menu;
    Tools::ProtectWithMutex<std::vector<AfterGLHelper>> m_pending;
};

}  // namespace Tessarin::UI
