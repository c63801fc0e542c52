#pragma once

#include "Tools/Box3D.h"
#include "Workflow/DataContext.h"
#include "Workflow/IDataSelectionAccess.h"

#include <cstdint>
#include <string>

namespace Tessarin::Tools {
class TriangleMesh;
}
namespace Tessarin::Workflow {
class IWorkflow;
class SelectionContext;
class SelectionContextState;
}  // namespace Tessarin::Workflow

namespace Tessarin::VR {

// A scanning device as the acquisition screen and its preview drive it: its connection, live cloud, recording,
// mesh, depth clip and drivers. Views listen to it as a data context; the screen's device list is filled from it.
// The base does nothing and answers false, 0 or the unit box: the screen keeps one, without owner, as the source
// of its device list.
class IScan : public Workflow::DataContext, public Workflow::IDataSelectionAccess<std::string> {
public:
    explicit IScan(Workflow::IWorkflow* owner);
    ~IScan() override;

    virtual bool IsConnecting();
    // Called by the screen right after it made the device current.
    virtual void SetSelectionContext(Workflow::SelectionContextState& state);
    virtual Tools::Box3D<float> GetDataBounds();
    virtual void RenderLive();
    virtual void RecordFrame();
    virtual bool BuildMesh(Tools::TriangleMesh& mesh);
    virtual bool StartStreams();
    virtual bool StopStreams();
    virtual uint16_t GetMaxDepth();
    virtual uint16_t GetMinDepth();
    virtual void GetDepthClip(uint16_t& minimum, uint16_t& maximum);
    virtual void SetDepthClip(uint16_t minimum, uint16_t maximum);
    virtual void InstallDriver();
    virtual void UninstallDriver();
    virtual void Reconnect();

    // Answers the device list ("SelectionSet_IScan::ScanDevice") alone: (-1, "none") and each registered device
    // as "maker model", from a registry rebuilt first.
    bool GetSelectionItems(Workflow::SelectionContextState& state, const Type::SelectionSet& set,
                           std::vector<std::pair<int, std::string>>& items) override;

    int32_t GetDeviceIndex() const { return m_deviceIndex; }
    void SetDeviceIndex(int32_t index) { m_deviceIndex = index; }
    bool IsConnectionFailed() const { return m_connectionFailed.load(); }
    Workflow::IWorkflow* GetOwner() const { return m_owner; }

    // The depth clip sets (no item selected) and the capture mode (item 1), single selections.
    static void CreateSelectionSets(Workflow::SelectionContext& selection, const Type::SelectionSet& related);
    static void RefreshDeviceRegistry();
    // Empty output and false for a key the registry does not hold.
    static bool GetDeviceMaker(int32_t key, std::string& maker);
    static bool GetDeviceModel(int32_t key, std::string& model);

protected:
    void SetConnectionFailed(bool failed) { m_connectionFailed.store(failed); }

private:
    int32_t m_deviceIndex = -1;
    // Written by the connection thread, read by the preview and the screen.
    std::atomic<bool> m_connectionFailed{false};
    Workflow::IWorkflow* m_owner;
};

}  // namespace Tessarin::VR
