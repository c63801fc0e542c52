/*
 * Carries the choice of a scan device from the list to the preview and to Capture. A change of the
 * ScanDevice selection runs OnScanDeviceChanged, which, when no other device is current, makes or
 * reconnects the chosen one under m_deviceMutex, gives it to the preview and then announces the
 * device list so that listening controls look again. Command states, driver commands and Capture
 * read the current device through the locked GetCurrentDevice. The preview is always detached
 * before the current device changes or the devices are deleted.
 */
#include "VR/AcquisitionWorkflowInternal.h"

#include "App/IWindow.h"
#include "VR/ScanCapture.h"
#include "VR/ScanDevices.h"
#include "VR/VRIdentifiers.h"
#include "Workflow/ControlFlow.h"

namespace Tessarin::VR {

namespace {

constexpr int kDeviceTipIdleSeconds = 1;
constexpr const char* kDeviceTipText = "Make sure your scanning device is powered on and connected to your "
                                       "computer.\r\nThen, select your device from this list to capture scans.";

std::mutex& AcquisitionMakerMutex()
{
    // A function-local static exists from its first use, so a screen or SetDeviceMaker can take
    // the lock whatever the order of static initialisation.
    static std::mutex mutex;
    return mutex;
}

AcquisitionWorkflowInternal::DeviceMaker& AcquisitionMaker()
{
    static AcquisitionWorkflowInternal::DeviceMaker maker;
    return maker;
}

// No announcement reaches the control any more, and one under way on a listener's thread is finished; the
// messages such an update sends to this thread are served meanwhile.
void CloseUpdates(UI::IWindow& control)
{
    // The control is a listener through two bases, each with its own deliveries, so both have to
    // be closed.
    static_cast<Workflow::DataContextListener&>(control).CloseDeliveries(&App::IWindow::ServeWaitingThreads);
    static_cast<Workflow::SelectionContextListener&>(control).CloseDeliveries(&App::IWindow::ServeWaitingThreads);
}

}  // namespace

AcquisitionWorkflowInternal::AcquisitionWorkflowInternal()
{
    std::lock_guard<std::mutex> lock(AcquisitionMakerMutex());
    // The screen takes its own copy, so m_maker can be called later without this lock and a later
    // SetDeviceMaker does not change it.
    m_maker = AcquisitionMaker();
    if (!m_maker)
        m_maker = &ConnectKinect;
}

AcquisitionWorkflowInternal::~AcquisitionWorkflowInternal()
{
    // The controls outlive this part of the screen, and their updates run on their listeners' threads: one of them
    // may still be refreshing Capture through the device list, or asking this screen for its state. None may
    // run once the device list, the devices and their lock start to go.
    for (UI::IWindow* control : std::initializer_list<UI::IWindow*>{&m_butCapture, &m_butRefresh, &m_comboDevices,
                                                                    &m_glPreviewScan, &m_staticDevices})
        CloseUpdates(*control);
    // The preview's timer and passes let go of the device before any device goes.
    m_glPreviewScan.SetScanner(nullptr);
    // The devices are moved out under the lock and destroyed after it is released, so no device
    // destructor runs while m_deviceMutex is held. Whoever asks GetCurrentDevice in between gets
    // null, not a pointer to a device being deleted.
    std::map<int32_t, std::unique_ptr<IScan>> devices;
    {
        std::lock_guard<std::mutex> lock(m_deviceMutex);
        m_currentDevice = nullptr;
        devices.swap(m_devices);
    }
    devices.clear();
}

AcquisitionWorkflowInternal::DeviceMaker AcquisitionWorkflowInternal::SetDeviceMaker(DeviceMaker maker)
{
    std::lock_guard<std::mutex> lock(AcquisitionMakerMutex());
    // After the swap the parameter holds the previous maker, which the caller can pass back to
    // restore it. The first call returns an empty one, and passing that back brings ConnectKinect
    // into use again.
    std::swap(AcquisitionMaker(), maker);
    return maker;
}

IScan* AcquisitionWorkflowInternal::GetCurrentDevice()
{
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    return m_currentDevice;
}

bool AcquisitionWorkflowInternal::BuildLayout(UI::IWindow* parent)
{
    // The clip and capture-mode sets and the preview's workflow are in place before the base
    // builds the layout.
    IScan::CreateSelectionSets(*this, Type::SelectionSet());
    m_glPreviewScan.AttachWorkflow(this);
    return AcquisitionWorkflowBase::BuildLayout(parent);
}

void AcquisitionWorkflowInternal::OnControlsCreated()
{
    AcquisitionWorkflowBase::OnControlsCreated();
    // Item -1 is the "none" entry that IScan::GetSelectionItems puts at the head of the list.
    CreateSelectionSet(SelectionSet_IScan::ScanDevice(), true, -1, true, true).IsTrue();

    using Flow = UI::IControl::ControlFlow;
    // The controls are bound to m_deviceList, not to the chosen device, so their bindings stay
    // valid while the current device changes.
    Flow devices(this, &m_deviceList);
    devices.SetSelection(&m_deviceList, SelectionSet_IScan::ScanDevice(), Type::SelectionSet(), Type::BaseID());
    m_comboDevices.SetControlFlow(devices);

    Flow refresh(this, &m_deviceList);
    refresh.SetCommand(Command_AcquisitionWorkflowInternal::RefreshDevices(), Type::SelectionSet());
    m_butRefresh.SetControlFlow(refresh);
    Flow capture(this, &m_deviceList);
    capture.SetCommand(Command_AcquisitionWorkflowInternal::CaptureScan(), SelectionSet_IScan::ScanDevice());
    m_butCapture.SetControlFlow(capture);
    // Any announcement of the device list refreshes Capture's state.
    static_cast<Workflow::DataContextListener&>(m_butCapture).ListenToAll().IsTrue();

    TutorialTip tip;
    tip.m_window = &m_comboDevices;
    tip.m_idleSeconds = kDeviceTipIdleSeconds;
    tip.m_text = kDeviceTipText;
    tip.m_selectionInSet = SelectionSet_IScan::ScanDevice();
    // The tip is tied to item -1, the state in which no device is chosen.
    tip.m_selectionInItems = {-1};
    AddTutorialTip(tip);

    // A screen built again in the same place finds the device chosen before: it shows that device.
    if (GetSelection(SelectionSet_IScan::ScanDevice()) != -1)
        OnScanDeviceChanged();
}

void AcquisitionWorkflowInternal::OnChange(const Type::SelectionSet& set, unsigned flags)
{
    if (set == SelectionSet_IScan::ScanDevice()) {
        OnScanDeviceChanged();
        return;
    }
    AcquisitionWorkflowBase::OnChange(set, flags);
}

void AcquisitionWorkflowInternal::OnScanDeviceChanged()
{
    // The preview lets go first, so it does not hold the old device while the current pointer is
    // changed or the device reconnects.
    m_glPreviewScan.SetScanner(nullptr);
    const int key = GetSelection(SelectionSet_IScan::ScanDevice());
    IScan* shown = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_deviceMutex);
        const bool other = m_currentDevice != nullptr && m_currentDevice->GetDeviceIndex() != key;
        if (key == -1 || other) {
            m_currentDevice = nullptr;
        } else {
            auto found = m_devices.find(key);
            if (found == m_devices.end()) {
                // The map takes ownership at once. A null from the maker is stored as well: the
                // key is then found on later choices and the maker is not called for it again,
                // which is why the next branch tests for null.
                std::unique_ptr<IScan> made(m_maker(key, this));
                found = m_devices.emplace(key, std::move(made)).first;
            } else if (found->second != nullptr) {
                found->second->Reconnect();
            }
            m_currentDevice = found->second.get();
            shown = m_currentDevice;
        }
    }
    // This runs after the lock is released: m_deviceMutex is not recursive, so a call from here
    // that came back to GetCurrentDevice on this thread would otherwise block for ever. The device
    // gets its selection context before the preview starts to use it.
    if (shown != nullptr) {
        m_glPreviewScan.SetFocus();
        m_glPreviewScan.ResetContext(false);
        shown->SetSelectionContext(*this);
        m_glPreviewScan.SetScanner(shown);
    }
    // Announced on every path, also when nothing is shown, because Capture's state depends on
    // whether a device is current.
    m_deviceList.UpdateAllListeners().IsTrue();
}

int AcquisitionWorkflowInternal::OnFontSizeCommand(int)
{
    return 0;
}

int AcquisitionWorkflowInternal::GetCommandStateHook(const Type::CommandID& id)
{
    if (id == Command_AcquisitionWorkflowInternal::RefreshDevices() ||
        id == Command_AcquisitionWorkflowInternal::Reset3DView())
        return 1;
    // Controls may ask from their listeners' threads, hence the locked getter and not
    // m_currentDevice itself.
    if (id == Command_AcquisitionWorkflowInternal::CaptureScan())
        return GetCurrentDevice() != nullptr ? 1 : 2;
    return AcquisitionWorkflowBase::GetCommandStateHook(id);
}

int AcquisitionWorkflowInternal::GetSelectionStateHook(const Type::SelectionSet& set, int item, bool* selected)
{
    if (set == SelectionSet_IScan::ScanDevice())
        return 1;
    return AcquisitionWorkflowBase::GetSelectionStateHook(set, item, selected);
}

void AcquisitionWorkflowInternal::RefreshDevices()
{
    // The registry is not touched here; it is refreshed when a listener asks the list for its
    // items and so reaches IScan::GetSelectionItems.
    m_deviceList.UpdateAllListeners().IsTrue();
}

void AcquisitionWorkflowInternal::SetViewOptions(const Type::SelectionSet& blackBackgroundSet,
                                                 int blackBackgroundValue, const Type::SelectionSet& renderBoundsSet,
                                                 int renderBoundsValue)
{
    m_glPreviewScan.SetViewOptions(blackBackgroundSet, blackBackgroundValue, renderBoundsSet, renderBoundsValue);
}

void AcquisitionWorkflowInternal::OnCommand(const Type::CommandID& id)
{
    if (id == Command_AcquisitionWorkflowInternal::Reset3DView()) {
        m_glPreviewScan.ResetContext(false);
        return;
    }
    const bool install = id == Command_AcquisitionWorkflowInternal::InstallScanDeviceDrivers();
    const bool uninstall = id == Command_AcquisitionWorkflowInternal::UninstallScanDeviceDrivers();
    if (install || uninstall) {
        if (IScan* device = GetCurrentDevice()) {
            if (install)
                device->InstallDriver();
            else
                device->UninstallDriver();
            // With key -1 OnScanDeviceChanged drops the current device but leaves the object in
            // m_devices. Choosing device 3 again after a driver command therefore finds the same
            // object and calls Reconnect on it.
            Select(SelectionSet_IScan::ScanDevice(), -1, false).IsTrue();
        }
    } else if (id == Command_AcquisitionWorkflowInternal::RefreshDevices()) {
        RefreshDevices();
        return;
    } else if (id == Command_AcquisitionWorkflowInternal::CaptureScan()) {
        ScanCapture::Capture(GetCurrentDevice(), *this);
        return;
    }
    // Driver commands arrive here too after their own work, with or without a current device;
    // reset, refresh and capture have already returned.
    AcquisitionWorkflowBase::OnCommand(id);
}

}  // namespace Tessarin::VR
