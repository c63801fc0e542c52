#pragma once

#include "GL/ISlicing3D.h"
#include "Tools/Box3D.h"
#include "Tools/Point3D.h"

#include <vector>

namespace MedicalTest {

using namespace Tessarin;

// A volume of given section boxes whose handles are the indices plus 10, so that a mix-up of the two shows.
class BoxVolume : public GL::ISlicing3D {
public:
    bool GetDefaultSliceAvatar(Workflow::SelectionContextState&, Tools::Point3D<float>&) override { return false; }
    int32_t GetNumberOfSlicingSections(Workflow::SelectionContextState&) override { return int32_t(boxes.size()); }
    bool GetSectionBoundingBox(Workflow::SelectionContextState&, int32_t index, Tools::Box3D<float>& box) override
    {
        if (index < 0 || index >= int32_t(boxes.size()))
            return false;
        box = boxes[size_t(index)];
        return true;
    }
    int32_t MapIndexToHandle(Workflow::SelectionContextState&, int32_t index) override { return index + 10; }
    int32_t MapHandleToIndex(Workflow::SelectionContextState&, int32_t handle) override { return handle - 10; }

    std::vector<Tools::Box3D<float>> boxes;
};

}  // namespace MedicalTest
