#include "UI/Dialog.h"

#include "App/IWindow.h"
#include "Platform/User.h"
#include "UI/PlatformFactory.h"

namespace Tessarin::UI {

namespace {

constexpr int32_t kShiftMask = 2;
constexpr int32_t kTabCode = 2;
constexpr int32_t kShiftTabCode = 3;

}  // namespace

Dialog::Dialog()
{
    SetBridge(CreateDialogImp(this), true);
}

Dialog::~Dialog() = default;

bool Dialog::ShowModeless(Workflow::IWorkflow* workflow, const std::string& title, IWindow* parent,
                          const Point& size, const Point& position)
{
    if (IsValid()) {
        Show(true);
        return false;
    }
    m_workflow = workflow;
    m_requestedSize = size;
    if (!Create(workflow, parent, title, position, size)) {
        m_workflow = nullptr;
        return false;
    }
    SetWorkflow(workflow);
    Show(true);
    // The keyboard goes to the box that was asked for, also while its page has no control to take it (Escape
    // closes a box that shows only its progress).
    Activate();
    SetFocus();
    if (workflow != nullptr)
        workflow->MoveFocus(kFirst);
    return true;
}

Type::CommandID Dialog::DoModal(Workflow::IWorkflow* workflow, const std::string& title, IWindow* parent,
                                const Point& size, const Point& position)
{
    ModalWorkflow modal(this, workflow);
    m_workflow = &modal;
    m_requestedSize = size;
    if (auto* implementation = dynamic_cast<IDialog*>(GetImplementation()))
        implementation->DoModal(workflow, title, ImplementationOf(parent), position, size);
    m_workflow = nullptr;
    if (parent != nullptr)
        parent->Activate();
    else if (IWindow* main = App::GetMainWindow())
        main->Activate();
    return modal.GetClosingCommand();
}

void Dialog::OnCreate()
{
    if (m_workflow != nullptr) {
        m_workflow->SetActiveConfiguration(0);
        m_workflow->RemoveAllConfigurations();
        m_workflow->UpdateLayout(this);
        Tools::Vector2D<float> reference;
        if (m_requestedSize == Point(0, 0) && m_workflow->GetReferenceSize(reference, -1)) {
            const Rectangle client = GetClientRectangle();
            SetClientRectangle(Rectangle(client.GetX(), client.GetY(), static_cast<int>(reference.x),
                                         static_cast<int>(reference.y)));
        }
    }
    SetFocus();
}

// The workflow this dialog lays out: the one shown through ShowModeless or DoModal, else, for the main window of
// a dialog application, the application's main workflow, which the application laid out in it.
Workflow::IWorkflow* Dialog::GetLaidOutWorkflow()
{
    if (m_workflow != nullptr)
        return m_workflow;
    auto* application = dynamic_cast<App::IWindow*>(App::IApp::GetApplication());
    if (application == nullptr || application->GetMainWindow() != this)
        return nullptr;
    return application->GetMainWorkflow();
}

void Dialog::OnSize()
{
    if (Workflow::IWorkflow* workflow = GetLaidOutWorkflow())
        workflow->SetRectangle(GetClientRectangle());
    RequestRedraw();
}

void Dialog::OnKeyDown(int32_t key)
{
    if (m_workflow == nullptr || key != VK_TAB)
        return;
    const bool backwards = IsKeyMaskSet(kShiftMask);
    if (m_workflow->MoveFocus(backwards ? kPrevious : kNext) != kMoved)
        m_workflow->MoveFocus(backwards ? kLast : kFirst);
}

bool Dialog::AcceptsNavigationKey(int32_t code)
{
    return m_workflow == nullptr || (code != kTabCode && code != kShiftTabCode);
}

}  // namespace Tessarin::UI
