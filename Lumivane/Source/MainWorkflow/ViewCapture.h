#pragma once

#include "Tools/FilePath.h"
#include "Tools/Folder.h"

#include <string>

namespace Tessarin::Tools {
class Image2DRgba;
}
namespace Tessarin::UI {
class IWindow;
}

// The capture of a view's picture into a file the user chooses. It remembers, for as long as it lives (the main
// workflow keeps one for the run), the folder last saved to, the file-name stem and a counter, so that each
// capture proposes the next name: image01, image02, ..., and after a save as Front.jpg, Front03 in its folder.
class ViewCapture {
public:
    static constexpr const char* kFirstStem = "image";

    // Asks the view for a picture of its current frame and offers it for saving. An empty picture (a window that
    // does not exist or has no area) ends it silently, and only then is the answer false.
    bool Capture(Tessarin::UI::IWindow& view);
    // Proposes the next name in the remembered folder and shows the picture's save dialog; a save remembers the
    // chosen folder and the chosen name without its extension and trailing digits as the stem. The counter moves
    // on whatever the user does. True when the picture was saved.
    bool Offer(Tessarin::Tools::Image2DRgba& picture);

    // The path the next capture proposes: the stem and the counter in at least two digits, in the remembered
    // folder, or in none when that folder no longer exists.
    Tessarin::Tools::FilePath GetProposal() const;
    const Tessarin::Tools::Folder& GetFolder() const { return m_folder; }
    const std::string& GetStem() const { return m_stem; }
    int GetCounter() const { return m_counter; }

    // The name without its trailing digits.
    static std::string MakeStem(const std::string& name);

private:
    static bool IsEmpty(const Tessarin::Tools::Image2DRgba& picture);

    Tessarin::Tools::Folder m_folder{std::string()};
    std::string m_stem = kFirstStem;
    int m_counter = 1;
};
