// Opens arbitrary bytes as the application's resource bundle and uses it as the application does: the generic
// layouts are read, looked up, and resources are loaded through temporary files into an image. A damaged or
// hostile bundle must leave whatever read cleanly, without a crash, a hang or a file left behind.
#include "FuzzTempFolder.h"

#include "App/Resource.h"
#include "Pivra/Specification2D.h"
#include "Tools/Image2DRgba.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// In the run's private folder under TMPDIR, removed with it at exit.
std::string BundlePath()
{
    static const std::string path = FuzzTempFolder() + "fuzz.bundle";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = BundlePath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    Tessarin::App::Resource resources;
    resources.Open(Tessarin::Tools::FilePath(path));
    for (int i = 0; i <= resources.GetNumberOfGenericLayouts(); ++i)
        if (Tessarin::Pivra::Specification2D* layout = resources.GetGenericLayout(i))
            resources.FindGenericLayout(layout->GetName());
    for (const char* item : {"//Resources/Images/splash.png", "//Resources/Icons/PlaneIcon.png",
                             "//GenericLayouts/a", "//a/b/c/d/e/f/g.jpg"}) {
        Tessarin::Tools::Image2DRgba image;
        resources.LoadThroughTempFile(Tessarin::Tools::FilePath(item), image);
    }
    return 0;
}
