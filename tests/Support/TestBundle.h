#pragma once

#include "App/IApp.h"
#include "TempFolder.h"
#include "Tools/FilePath.h"
#include "Tools/Process.h"

#include <string>

namespace LumivaneTest {

// Packs the folder tree into a bundle with the bundle packer, whose path the test program is built with
// (LUMIVANE_BUNDLE_PACKER); true when the packer succeeded.
inline bool PackBundle(const TempFolder& source, const std::string& bundle)
{
    return Tessarin::Tools::Spawn(Tessarin::Tools::FilePath(LUMIVANE_BUNDLE_PACKER), {"pack", source.Text(), bundle},
                                  0) == 0;
}

// The running application while it lives, whose resources the bundle readers ask.
struct RunningApplication : Tessarin::App::IApp {
    RunningApplication() { SetApplication(this); }
    ~RunningApplication() override { SetApplication(nullptr); }
};

}  // namespace LumivaneTest
