#pragma once

#include "TempFolder.h"
#include "TestBundle.h"

#include "Tools/Image2DRgba.h"

#include <filesystem>
#include <string>

namespace ScreenTest {

// The sharing-service logo's colour in the test bundle.
inline const Tessarin::Tools::Image2DRgba::Pixel kSplashGreen(20, 200, 40, 255);

// Packs a bundle whose "//Resources/Images/splash.png" is a 40 x 30 picture of kSplashGreen; its path, or empty
// when the packer failed.
inline std::string PackSplashBundle(const LumivaneTest::TempFolder& folder)
{
    LumivaneTest::TempFolder source;
    std::filesystem::create_directories(source.Path() / "Resources/Images");
    Tessarin::Tools::Image2DRgba picture;
    if (!picture.Allocate(40, 30))
        return "";
    picture.Fill(kSplashGreen);
    const std::string bundle = folder.File("frame.bundle");
    if (!picture.Save(Tessarin::Tools::FilePath(source.File("Resources/Images/splash.png"))) ||
        !LumivaneTest::PackBundle(source, bundle))
        return "";
    return bundle;
}

}  // namespace ScreenTest
