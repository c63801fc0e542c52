#pragma once

#include "GLUI/ScreenBases/GeneratedLayout.h"

namespace Tessarin::Kelvora {

// The generated layouts of the account screens name the builder's hooks after the workflows they embed; this
// class gives them those names once, and the builder's own hooks answer through them.
class AccountScreenLayout : public UI::GeneratedLayout {
public:
    explicit AccountScreenLayout(const Type::SelectionSet& configurationSet);
    ~AccountScreenLayout() override;

    // The hooks of the generated builder, in their order.
    virtual bool AcceptEmbeddedWorkflow(::Tessarin::Workflow::IWorkflow* workflow);
    virtual ::Tessarin::Workflow::IWorkflow* GetEmbeddedWorkflow1();
    virtual ::Tessarin::Workflow::IWorkflow* GetEmbeddedWorkflow2();
    virtual ::Tessarin::Workflow::IWorkflow* GetEmbeddedWorkflow3();
    virtual ::Tessarin::Workflow::IWorkflow* GetEmbeddedWorkflow4();
    virtual void ConnectEmbeddedWorkflow(::Tessarin::Workflow::IWorkflow* first,
                                         ::Tessarin::Workflow::IWorkflow* fourth);
    virtual void ConnectEmbeddedWorkflows(::Tessarin::Workflow::IWorkflow* first,
                                          ::Tessarin::Workflow::IWorkflow* second,
                                          ::Tessarin::Workflow::IWorkflow* third);
    // Connects the embedded workflows there are; a derived screen binds its controls here.
    virtual void OnControlsCreated();

    bool AcceptLinkedWorkflow(::Tessarin::Workflow::IWorkflow* workflow) override;
    ::Tessarin::Workflow::IWorkflow* GetLinkedWorkflow() override;
    ::Tessarin::Workflow::IWorkflow* GetLinkedWorkflow2() override;
    ::Tessarin::Workflow::IWorkflow* GetLinkedWorkflow3() override;
    ::Tessarin::Workflow::IWorkflow* GetLinkedWorkflow4() override;
    void ConnectLinkedPair(::Tessarin::Workflow::IWorkflow* first, ::Tessarin::Workflow::IWorkflow* fourth) override;
    void ConnectLinkedTriple(::Tessarin::Workflow::IWorkflow* first, ::Tessarin::Workflow::IWorkflow* second,
                             ::Tessarin::Workflow::IWorkflow* third) override;
    void ConnectControls() override;
};

}  // namespace Tessarin::Kelvora
