#pragma once

#include "VR/ScreenBases/AcquisitionWorkflowBase.h"
#include "VR/IScan.h"

#include <map>
#include <memory>
#include <mutex>

namespace Tessarin::VR {

// The acquisition screen: the device list from the device registry, one device made per registry key the first
// time it is chosen (and reconnected when chosen again), the preview of the current device, Capture and the
// driver commands. Devices live until the screen goes; the preview lets go of a device before it is deleted.
class AcquisitionWorkflowInternal : public AcquisitionWorkflowBase {
public:
    // Makes the device for a registry key, owned by the caller; the Kinect sensor unless a test puts its own.
    using DeviceMaker = std::function<IScan*(int32_t key, Workflow::IWorkflow* owner)>;

    AcquisitionWorkflowInternal();
    ~AcquisitionWorkflowInternal() override;

    void OnChange(const Type::SelectionSet& set, unsigned flags) override;
    bool BuildLayout(UI::IWindow* parent) override;
    // Font-size commands are never this screen's.
    int OnFontSizeCommand(int kind) override;
    int GetCommandStateHook(const Type::CommandID& id) override;
    void OnCommand(const Type::CommandID& id) override;
    int GetSelectionStateHook(const Type::SelectionSet& set, int item, bool* selected) override;
    void OnControlsCreated() override;

    void OnScanDeviceChanged();
    // Every item of the device list is announced: the list is read again from the registry.
    void RefreshDevices();
    void SetViewOptions(const Type::SelectionSet& blackBackgroundSet, int blackBackgroundValue,
                        const Type::SelectionSet& renderBoundsSet, int renderBoundsValue);

    IScan* GetCurrentDevice();
    IScan& GetDeviceList() { return m_deviceList; }
    ScanPreview& GetPreview() { return m_glPreviewScan; }

    // The maker of the devices of every screen made after the call; an empty one restores the Kinect's.
    static DeviceMaker SetDeviceMaker(DeviceMaker maker);

private:
    IScan m_deviceList{nullptr};
    std::mutex m_deviceMutex;
    IScan* m_currentDevice = nullptr;
    std::map<int32_t, std::unique_ptr<IScan>> m_devices;
    DeviceMaker m_maker;
};

}  // namespace Tessarin::VR
