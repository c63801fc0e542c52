#pragma once

#include "Corlune/Text/FontFormat.h"
#include "Corlune/Volume/Insight2D.h"
#include "Tools/Box2D.h"
#include "Tools/Image2DRgba.h"
#include "Type/BaseID.h"
#include "GLUI/IGL/IGL2D.h"
#include "Workflow/SelectionRequest.h"

#include <mutex>
#include <string>
#include <vector>

namespace Tessarin::Workflow {
class IWorkflow;
}

namespace Tessarin::UI {

// A tab strip drawn with OpenGL: one tab per item of a workflow selection set, the selected item's tab in front.
// A click on another tab selects its item; with a close command the selected tab carries a small cross that
// submits it. The strip keeps no tab list: every frame asks the workflow. Tabs run along the top or the bottom of
// a strip wider than high, and along the left or right side of one higher than wide (rotated), whichever side of
// its parent's middle it lies on.
class Tab : public GL2D {
public:
    // Sides of the strip.
    static constexpr int32_t kTop = 0;
    static constexpr int32_t kBottom = 1;
    static constexpr int32_t kLeft = 2;
    static constexpr int32_t kRight = 3;

    // One tab as a frame draws it.
    struct TabEntry {
        // What makes this tab the current one.
        std::vector<Workflow::SelectionRequest> requests;
        std::string text;
        // The text box, in the drawing's coordinates (along the drawing's x axis).
        Tools::Box2D<float> rectangle;
        Corlune::FontFormat format;
        bool selected = false;
        bool enabled = true;
    };

    Tab();
    ~Tab() override;

    // Keeps the workflow (not owned) and the identifiers; with a close command, builds the two close icons. The
    // strip's window follows the workflow and listens to the tab set; the GL window is made for the parent.
    virtual bool Create(Workflow::IWorkflow* workflow, IWindow* parent, const Type::SelectionSet& tabSet,
                        const Type::CommandID& closeCommand);
    // One entry per item of the tab set (its selection request and text); nothing without a workflow.
    virtual void GetTabs(std::vector<TabEntry>& tabs);

    void OnRender() override;
    // The selected tab's rectangle of the last frame, in window pixels; the inset client rectangle when none was
    // drawn selected.
    Rectangle GetInsetClientRect() override;
    void OnDataChange(const Type::BaseID& identifier) override;
    void OnSelectionChange(const Type::SelectionSet& set, int flags) override;

    // The side the last frame was drawn for.
    int32_t GetSide() const;

private:
    // The plain window's form makes no tab strip: callers take the form above.
    using GL2D::Create;

    struct Frame;

    void DrawTabs(Frame& frame);
    void DrawTab(const Frame& frame, const TabEntry& tab);
    void DrawCloseIcon(const Frame& frame, const TabEntry& tab);
    // The box in window pixels (top-left origin) under the current matrices.
    Tools::Box2D<float> ProjectToWindow(const Tools::Box2D<float>& box) const;

    Workflow::IWorkflow* m_workflow = nullptr;
    Type::SelectionSet m_tabSet;
    Type::CommandID m_closeCommand;
    mutable std::mutex m_frameMutex;
    Tools::Box2D<float> m_selectedRectangle;
    bool m_selectedDrawn = false;
    int32_t m_side = kTop;
    Tools::Image2DRgba m_closeIcon;
    Tools::Image2DRgba m_closeIconDisabled;
    Corlune::Insight2D m_closeRenderer;
    Corlune::Insight2D m_closeRendererDisabled;
};

}  // namespace Tessarin::UI
