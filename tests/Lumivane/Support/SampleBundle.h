#pragma once

// The sample bundle packed as the program's own bundle is packed (by the bundle packer the GL test program is
// built with), opened as the resources of an application that runs while this object lives.
#include "TestBundle.h"

#include "Tools/FilePath.h"
#include "Tools/Process.h"

#include <string>

namespace LumivaneTest {

struct SampleBundleApplication : RunningApplication {
    SampleBundleApplication()
    {
        const std::string bundle = folder.File("Lumivane.bundle");
        opened = Tessarin::Tools::Spawn(Tessarin::Tools::FilePath(LUMIVANE_BUNDLE_PACKER),
                                        {"pack", std::string(LUMIVANE_SAMPLE_BUNDLE) + "/", bundle}, 0) == 0 &&
                 GetResources().Open(Tessarin::Tools::FilePath(bundle));
    }

    TempFolder folder;
    // Whether the bundle was packed and opened.
    bool opened = false;
};

}  // namespace LumivaneTest
