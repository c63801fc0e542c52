#include "VR/ScreenBases/AcquisitionWorkflowBase.h"

#include "GLUI/ScreenBases/LayoutMember.h"

namespace Tessarin::VR {

namespace {

using AcquisitionBox = Tools::Box2D<float>;

const UI::GeneratedLayout::Placement kChooseDevicePlacements[] = {
    {"m_staticDevices", "0", {AcquisitionBox(8, 8, 68, 20), AcquisitionBox(8, 8, 68, 20), AcquisitionBox(8, 8, 204, 60)},
     "9", "27"},
    {"m_comboDevices", "1",
     {AcquisitionBox(80, 8, 212, 20), AcquisitionBox(80, 8, 456, 20), AcquisitionBox(216, 8, 352, 60)}, "9", "27"},
    {"m_butRefresh", "2",
     {AcquisitionBox(296, 8, 68, 20), AcquisitionBox(540, 8, 68, 20), AcquisitionBox(572, 8, 204, 60)}, "9", "27"},
    {"m_glPreviewScan", "3",
     {AcquisitionBox(8, 32, 484, 232), AcquisitionBox(8, 32, 784, 532), AcquisitionBox(8, 72, 780, 452)}, "9", "27"},
    {"m_butCapture", "4",
     {AcquisitionBox(216, 272, 68, 20), AcquisitionBox(364, 572, 68, 20), AcquisitionBox(296, 532, 204, 60)}, "9",
     "27"},
};

const UI::GeneratedLayout::ConfigurationTable kAcquisitionConfigurations[] = {
    {"ChooseDevice", Tools::Vector2D<float>(500, 300), Tools::Vector2D<float>(800, 600), kChooseDevicePlacements,
     std::size(kChooseDevicePlacements)},
};

constexpr int32_t kPreviewWindowFlags = 1;

}  // namespace

AcquisitionWorkflowBase::AcquisitionWorkflowBase()
    : UI::GeneratedWorkflowBase(SelectionSet_AcquisitionWorkflowBase::ActiveConfiguration(),
                                int(std::size(kAcquisitionConfigurations)))
{
}

AcquisitionWorkflowBase::~AcquisitionWorkflowBase() = default;

bool AcquisitionWorkflowBase::BuildLayout(UI::IWindow* parent)
{
    // The generated creation order: by control class, then by member name.
    const UI::LayoutMember members[] = {
        {"m_butCapture", m_butCapture, "Capture"},
        {"m_butRefresh", m_butRefresh, "Refresh"},
        {"m_comboDevices", m_comboDevices},
        {"m_glPreviewScan", m_glPreviewScan, kPreviewWindowFlags},
        {"m_staticDevices", m_staticDevices, "Devices:"},
    };
    const LayoutTables tables{"AcquisitionWorkflowBase", kAcquisitionConfigurations,
                              std::size(kAcquisitionConfigurations), members, std::size(members)};
    return BuildFromTables(parent, tables);
}

}  // namespace Tessarin::VR
