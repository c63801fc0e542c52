#pragma once

#include "Tellarion/Database/PatientRecord.h"

// One isosurface without its meshes: id, iso value, name and colour, as a project's patient record and the
// scan's undo records keep it.
using IsoSurfaceSetting = Tessarin::Tellarion::PatientRecord::SurfaceEntry;

// What the program's main workflow offers the scan for replaying isosurface settings: an extraction queued on
// its worker, which makes the surface with the setting's id, name and colour and records no undo step. The
// scan finds it on the workflow of the application's main window.
class IIsoSurfaceExtractionQueue {
public:
    virtual ~IIsoSurfaceExtractionQueue() = default;
    virtual void QueueIsosurfaceExtraction(float isoValue, bool throttle, const IsoSurfaceSetting& setting) = 0;
};
