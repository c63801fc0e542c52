/*
 * Gives scan devices their do-nothing defaults and turns the shared device registry into list
 * entries and names. Because a plain IScan opens no hardware, the acquisition screen can use one
 * merely as the source of its device list. Reading the list refreshes the registry first, whereas
 * the maker and model lookups take it as it stands. A missing registry is tolerated throughout.
 */
#include "VR/IScan.h"

#include "Tools/StringUtilities.h"
#include "VR/Tessarin_Internal_IScanSingleton.h"
#include "VR/VRIdentifiers.h"
#include "Workflow/SelectionContext.h"

namespace Tessarin::VR {

IScan::IScan(Workflow::IWorkflow* owner) : m_owner(owner)
{
    CreateConnectionPoint(Datum_IScan::DataBounds()).IsTrue();
    CreateConnectionPoint(Datum_IScan::Connection()).IsTrue();
}

IScan::~IScan() = default;

bool IScan::IsConnecting()
{
    return false;
}

void IScan::SetSelectionContext(Workflow::SelectionContextState&) {}

Tools::Box3D<float> IScan::GetDataBounds()
{
    // The default box has sides of one unit, not zero, so a view scaled to it has a size to work
    // with.
    return Tools::Box3D<float>(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
}

void IScan::RenderLive() {}

void IScan::RecordFrame() {}

bool IScan::BuildMesh(Tools::TriangleMesh&)
{
    return false;
}

bool IScan::StartStreams()
{
    return false;
}

bool IScan::StopStreams()
{
    return false;
}

uint16_t IScan::GetMaxDepth()
{
    return 0;
}

uint16_t IScan::GetMinDepth()
{
    return 0;
}

// Both arguments are left as they were, so a caller must set them before asking.
void IScan::GetDepthClip(uint16_t&, uint16_t&) {}

void IScan::SetDepthClip(uint16_t, uint16_t) {}

void IScan::InstallDriver() {}

void IScan::UninstallDriver() {}

void IScan::Reconnect() {}

bool IScan::GetSelectionItems(Workflow::SelectionContextState&, const Type::SelectionSet& set,
                              std::vector<std::pair<int, std::string>>& items)
{
    // False means that the set is not answered here, and items is left untouched.
    if (!(set == SelectionSet_IScan::ScanDevice()))
        return false;
    RefreshDeviceRegistry();
    // Entries are appended without clearing items. "none" is added before the registry is looked
    // up, so the list offers it even when there is no registry.
    items.emplace_back(-1, "none");
    Tessarin_Internal_IScanSingleton* registry = Tessarin_Internal_IScanSingleton::Get();
    if (registry == nullptr)
        return true;
    // The loop walks a local copy of the map. Each key becomes the item number, the same number
    // that later reaches the device maker.
    const std::map<int32_t, ScanDeviceInfo> devices = registry->GetDevices();
    for (const auto& [key, info] : devices)
        items.emplace_back(key, Tools::FormatToString("%s %s", info.maker.c_str(), info.model.c_str()));
    return true;
}

void IScan::CreateSelectionSets(Workflow::SelectionContext& selection, const Type::SelectionSet& related)
{
    const std::pair<Type::SelectionSet, int> sets[] = {
        {SelectionSet_IScan::MaxDepthClip(), -1},
        {SelectionSet_IScan::MinDepthClip(), -1},
        {SelectionSet_IScan::CaptureMode(), 1},
    };
    for (const auto& [set, defaultItem] : sets)
        selection.CreateSelectionSet(set, true, related, defaultItem, true, true).IsTrue();
}

void IScan::RefreshDeviceRegistry()
{
    // This runs on each reading of the list, so RegisterKinectSensor must bear being called
    // repeatedly.
    if (Tessarin_Internal_IScanSingleton* registry = Tessarin_Internal_IScanSingleton::Get())
        registry->RegisterKinectSensor();
}

namespace {

// The member pointer selects which text is copied, so maker and model share one lookup. The output
// is cleared first: an unknown key gives false and an empty string, never the text of an earlier
// call.
bool CopyScanDeviceText(int32_t key, std::string& out, std::string ScanDeviceInfo::*field)
{
    out.clear();
    Tessarin_Internal_IScanSingleton* registry = Tessarin_Internal_IScanSingleton::Get();
    if (registry == nullptr)
        return false;
    const auto& devices = registry->GetDevices();
    const auto found = devices.find(key);
    if (found == devices.end())
        return false;
    out = found->second.*field;
    return true;
}

}  // namespace

bool IScan::GetDeviceMaker(int32_t key, std::string& maker)
{
    return CopyScanDeviceText(key, maker, &ScanDeviceInfo::maker);
}

bool IScan::GetDeviceModel(int32_t key, std::string& model)
{
    return CopyScanDeviceText(key, model, &ScanDeviceInfo::model);
}

}  // namespace Tessarin::VR
