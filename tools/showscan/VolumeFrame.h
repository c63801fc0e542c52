#pragma once

#include "Tools/Image2DRgba.h"
#include "Tools/ProgressManager.h"
#include "Tools/Vector2D.h"

#include <string>

namespace Tessarin::Medical {
class DicomSection;
}

namespace SampleView {

// The volume rendering of a section: seen from the front, a little from the right and from above, grey with an
// opacity that rises from air to bone, lit from the data gradient, on the surface frame's dark background.
struct VolumeFrame {
    Tessarin::Tools::Image2DRgba image;
};

// Uploads the section's voxels into the section's own volume renderer, draws one frame of the size off screen
// through it and frees the texture again; false, with the reason, when the voxels could not be uploaded or no GL
// context could be made.
bool RenderVolumeFrame(Tessarin::Medical::DicomSection& section, const Tessarin::Tools::Vector2D<int>& size,
                       Tessarin::Tools::ProgressManager& progress, VolumeFrame& frame, std::string& error);

}  // namespace SampleView
