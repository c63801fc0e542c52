#pragma once

#include "Tools/FileFilter.h"
#include "Tools/FilePath.h"
#include "Tools/Folder.h"

#include <string>
#include <vector>

namespace Tessarin::Workflow {
class IWorkflow;
}

namespace Tessarin::VR {

class IScan;

// The acquisition screen's capture: the device's mesh of a fresh frame, saved where the user chooses as PLY, OBJ
// or STL. The folder, the extension and the number of the last capture are kept for the whole run, so that the
// next capture proposes "Scan%02d" with the format and the folder used last.
class ScanCapture {
public:
    struct History {
        Tools::Folder lastFolder{std::string()};
        std::string lastExtension = ".ply";
        int counter = 1;
    };

    // Builds the mesh (nothing happens when that fails), asks for the file, writes it by its extension, tells
    // the user of an unknown format or a failed write, and has the workflow's root refresh the patient folder.
    // On the thread that submitted the command; a cancelled dialog still uses up the number.
    static void Capture(IScan* device, Workflow::IWorkflow& workflow);

    static History GetHistory();
    // PLY, OBJ, STL, with the filter of the default path's format moved to the front.
    static std::vector<Tools::FileFilter> OrderFilters(const Tools::FilePath& defaultPath);
    static std::string UnsupportedFormatText(const std::string& extension);
    static std::string SaveFailedText(const Tools::FilePath& path);
};

}  // namespace Tessarin::VR
