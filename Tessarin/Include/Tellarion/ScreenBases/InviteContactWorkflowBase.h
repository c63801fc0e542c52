#pragma once

#include "UI/Button.h"
#include "UI/Edit.h"
#include "GLUI/ScreenBases/GeneratedWorkflowBase.h"
#include "GLUI/ScreenBases/LayoutMember.h"
#include "UI/Static.h"

TESSARIN_SELECTION_SET(InviteContactWorkflowBase, ActiveConfiguration)

// The generated layout of the invite-contact dialog: first and last name side by side, institution and e-mail
// address below them, each under its label, and OK and Cancel in the bottom-right corner, in one configuration,
// "Configuration 1". The set SelectionSet_InviteContactWorkflowBase::ActiveConfiguration names the shown
// configuration. The layout binds nothing; the dialog workflow does.
class InviteContactWorkflowBase : public Tessarin::UI::GeneratedWorkflowBase {
public:
    // The objects the generated hooks may link to the layout; the layout links none.
    using LinkedObject = Tessarin::Workflow::IWorkflow*;

    InviteContactWorkflowBase();
    ~InviteContactWorkflowBase() override;

    // Creates the set, lays out the ten regions and makes the controls in the parent; the creations stop at the
    // first failure, the rest always runs. The answer is whether everything succeeded.
    bool BuildLayout(Tessarin::UI::IWindow* parent) override;

    // The hooks of the generated layout under this layout's own names, in their order.
    // Whether a linked object may join the layout; true.
    virtual bool AcceptLinkedObject(LinkedObject object);
    // The objects linked to the layout; none.
    virtual LinkedObject GetLinkedObject1();
    virtual LinkedObject GetLinkedObject2();
    virtual LinkedObject GetLinkedObject3();
    virtual LinkedObject GetLinkedObject4();
    // Connect the linked objects; nothing here.
    virtual void ConnectLinkedObjects(LinkedObject first, LinkedObject fourth);
    virtual void ConnectLinkedObjects(LinkedObject first, LinkedObject second, LinkedObject third);

protected:
    Tessarin::UI::Static m_staticFirstName;
    Tessarin::UI::Static m_staticLastName;
    Tessarin::UI::Edit m_editFirstName;
    Tessarin::UI::Edit m_editLastName;
    Tessarin::UI::Static m_staticInstitution;
    Tessarin::UI::Edit m_editInstitution;
    Tessarin::UI::Static m_staticEmail;
    Tessarin::UI::Edit m_editEmail;
    Tessarin::UI::Button m_butOK;
    Tessarin::UI::Button m_butCancel;

private:
    bool AcceptLinkedWorkflow(Tessarin::Workflow::IWorkflow* workflow) final { return AcceptLinkedObject(workflow); }
    Tessarin::Workflow::IWorkflow* GetLinkedWorkflow() final { return GetLinkedObject1(); }
    Tessarin::Workflow::IWorkflow* GetLinkedWorkflow2() final { return GetLinkedObject2(); }
    Tessarin::Workflow::IWorkflow* GetLinkedWorkflow3() final { return GetLinkedObject3(); }
    Tessarin::Workflow::IWorkflow* GetLinkedWorkflow4() final { return GetLinkedObject4(); }
    void ConnectLinkedPair(Tessarin::Workflow::IWorkflow* first, Tessarin::Workflow::IWorkflow* fourth) final
    {
        ConnectLinkedObjects(first, fourth);
    }
    void ConnectLinkedTriple(Tessarin::Workflow::IWorkflow* first, Tessarin::Workflow::IWorkflow* second,
                             Tessarin::Workflow::IWorkflow* third) final
    {
        ConnectLinkedObjects(first, second, third);
    }
};
