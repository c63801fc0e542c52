#pragma once

#include "GLUI/ScreenBases/GeneratedLayout.h"

namespace Tessarin::UI {

// The generated bases of the product's screens: a generated layout whose set-up step, once the controls exist, is
// OnControlsCreated. By default it connects the linked workflows: with a first one, the second or third joins it
// as a triple, then a fourth as a pair with the first.
class GeneratedWorkflowBase : public GeneratedLayout {
public:
    using GeneratedLayout::GeneratedLayout;

    virtual void OnControlsCreated();

private:
    void ConnectControls() final { OnControlsCreated(); }
};

}  // namespace Tessarin::UI
