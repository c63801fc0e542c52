#pragma once

#include "UI/IGL3D.h"

#include <cstdint>

class OrbelleSource;
namespace Tessarin::Workflow {
class IWorkflow;
}

// One of the main screen's three slice views: the plane it shows is fixed when it is made (0 XY, axial; 1 XZ,
// coronal; 2 ZY, sagittal). The window, its listeners and its layout widget come with the 3-D GL window; the view
// draws nothing of the specimen yet.
class SliceWindow : public Tessarin::UI::GL3D {
public:
    explicit SliceWindow(int32_t plane);
    ~SliceWindow() override;

    int32_t GetPlane() const { return m_plane; }

    // Interim for the main screen's binding: the data source (null before it is destroyed) and the workflow
    // whose selections the view follows.
    void SetSource(OrbelleSource* source);
    virtual void AttachWorkflow(Tessarin::Workflow::IWorkflow* workflow, OrbelleSource* source);

private:
    const int32_t m_plane;
};
