#pragma once

#include "Corlune/Insight3D.h"
#include "Medical/WindowWidthLevel.h"
#include "Workflow/SelectionRequest.h"

#include <vector>

namespace Tessarin::Corlune {
class RenderingCompanion;
}  // namespace Tessarin::Corlune

namespace Tessarin::Medical {

// One run of parallel slices of a DICOM series as a volume. So far it holds the records of its draw calls.
class DicomSection {
public:
    // What the section adds to a draw call: the window's companion, the landmarks and the DICOM window.
    template <typename Base>
    class RenderParamsOf : public Base {
    public:
        bool IsValid() const override { return Base::IsValid() && companion != nullptr; }

        // Takes the window from the frame's selection snapshot when the context it was taken from holds the
        // window-level behaviour; otherwise the window stays as it is.
        void ApplyWindowWidthLevel() { DicomSection::ReadWindowWidthLevel(this->selectionSnapshot, windowWidthLevel); }

        Corlune::RenderingCompanion* companion = nullptr;
        // Handed unchanged to the drawing of the landmarks.
        std::vector<Workflow::SelectionRequest> selectionRequests;
        bool drawLandmarks = true;
        WindowWidthLevel windowWidthLevel;
    };

    // Writes the window of the snapshot into out when the snapshot's context holds the window-level behaviour.
    static bool ReadWindowWidthLevel(Workflow::SelectionContextSnapshot* snapshot, WindowWidthLevel& out);

    using SliceRenderParams = RenderParamsOf<Corlune::Insight3D::SliceRenderParams>;
    using VolumeRenderParams = RenderParamsOf<Corlune::Insight3D::VolumeRenderParams>;
};

}  // namespace Tessarin::Medical
