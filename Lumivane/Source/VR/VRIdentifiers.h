#pragma once

#include "Type/BaseID.h"
#include "Type/String.h"

// The identifiers of the scanning devices: the data items every device announces, the selection sets of the depth
// clip, the capture mode and the chosen device, the device registry's class, and the acquisition screen's command
// that installs the device drivers.
namespace Tessarin::VR {

// The bounding box of the live data changed.
TESSARIN_DATUM(IScan, DataBounds)
// The connection state changed.
TESSARIN_DATUM(IScan, Connection)

// The selected item's value is the upper (lower) depth limit in millimetres.
TESSARIN_SELECTION_SET(IScan, MaxDepthClip)
TESSARIN_SELECTION_SET(IScan, MinDepthClip)
// While item 2 is selected the preview records a frame before every live render.
TESSARIN_SELECTION_SET(IScan, CaptureMode)
// The chosen device's registry key, or -1 for none.
TESSARIN_SELECTION_SET(IScan, ScanDevice)

TESSARIN_CLASS_ID(Tessarin_Internal_IScanSingleton)
TESSARIN_CLASS_ID(SensorServerSingleton)

// The acquisition screen's commands.
TESSARIN_COMMAND(AcquisitionWorkflowInternal, RefreshDevices, "", "")
TESSARIN_COMMAND(AcquisitionWorkflowInternal, CaptureScan, "", "")
TESSARIN_COMMAND(AcquisitionWorkflowInternal, Reset3DView, "Reset 3D View", "Reset 3D View")
TESSARIN_COMMAND(AcquisitionWorkflowInternal, InstallScanDeviceDrivers, "Install Scan Device Driver",
                 "Install Scan Device Driver")
TESSARIN_COMMAND(AcquisitionWorkflowInternal, UninstallScanDeviceDrivers, "Uninstall Scan Device Driver",
                 "Uninstall Scan Device Driver")

// String_KinectSensor::Recording: an OpenNI recording (.oni) that the sensor plays in place of the camera when set.
// A session setting, never saved, for demonstrations and tests without a camera.
namespace String_KinectSensor {
inline Type::String Recording()
{
    return Type::String("String_KinectSensor::Recording", __FILE__, __LINE__, Type::String::kSessionStore);
}
}  // namespace String_KinectSensor

// String_AcquisitionWorkflowInternal::SupportEmail: the address a user asks to add a scan format; the one support
// address of the application's settings, which the sign-in screen's tip names too.
namespace String_AcquisitionWorkflowInternal {
inline Type::String SupportEmail()
{
    return Type::String("String_Kelvora::SupportEmail", __FILE__, __LINE__, Type::String::kApplicationStore);
}
}  // namespace String_AcquisitionWorkflowInternal

}  // namespace Tessarin::VR
