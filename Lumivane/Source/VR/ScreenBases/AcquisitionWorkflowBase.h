#pragma once

#include "UI/Button.h"
#include "UI/ComboBox.h"
#include "GLUI/ScreenBases/GeneratedWorkflowBase.h"
#include "UI/Static.h"
#include "VR/ScanPreview.h"

TESSARIN_SELECTION_SET(AcquisitionWorkflowBase, ActiveConfiguration)

namespace Tessarin::VR {

// The generated base of the scan-acquisition screen: the label "Devices:", the device list and "Refresh" in the
// top row, the live preview below them and "Capture" centred at the bottom, in the one configuration
// "ChooseDevice" (500 x 300 and 800 x 600).
class AcquisitionWorkflowBase : public UI::GeneratedWorkflowBase {
public:
    AcquisitionWorkflowBase();
    ~AcquisitionWorkflowBase() override;

    bool BuildLayout(UI::IWindow* parent) override;

protected:
    UI::Static m_staticDevices;
    UI::ComboBox m_comboDevices;
    UI::Button m_butRefresh;
    ScanPreview m_glPreviewScan;
    UI::Button m_butCapture;
};

}  // namespace Tessarin::VR
