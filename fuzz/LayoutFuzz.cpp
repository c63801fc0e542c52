// Arbitrary bytes as a stored screen layout, the whole record family below it: the reader refuses damaged input
// without allocating beyond what the input could hold, and whatever it accepts is finalised, laid out at a few
// window sizes, hit-tested and dragged without fault.
#include "Pivra/Specification2D.h"
#include "Tools/MemoryFile.h"

#include <cstddef>
#include <cstdint>

using Tessarin::Tools::Box2D;
using Tessarin::Tools::Vector2D;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tessarin::Tools::MemoryFile file;
    if (!file.OpenForReadWrite("fuzz") || (size > 0 && !file.WriteRaw(data, size)))
        return 0;
    file.Rewind();
    Tessarin::Pivra::Specification2D specification;
    if (!specification.Read(file))
        return 0;
    specification.Finalize();
    const Box2D<float> areas[] = {Box2D<float>(0, 0, 0, 0), Box2D<float>(0, 0, 640, 480),
                                  Box2D<float>(10, 20, 1920, 1080)};
    for (int32_t i = 0; i < specification.GetNumberOfConfigurations(); ++i) {
        for (const Box2D<float>& area : areas) {
            specification.GetConfigurationAt(i)->Layout(area, 0.5f);
            Tessarin::Pivra::Specification2D::DividerHit hit;
            const Vector2D<float> pointer(area.GetWidth() / 2, area.GetHeight() / 2);
            if (specification.HitTestDivider(i, pointer, hit))
                specification.DragDivider(i, Vector2D<float>(pointer.x + 7, pointer.y - 3), hit, area);
        }
    }
    Tessarin::Tools::MemoryFile out;
    if (out.OpenForReadWrite("out"))
        specification.Write(out);
    return 0;
}
