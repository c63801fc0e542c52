// Arbitrary bytes as a stored landmark set and as a primitive over a list of marks: reading must fail cleanly,
// without a crash, a leak or an allocation the bytes do not account for, and what was read must write again.
#include "Corlune/Landmark/Landmark2D.h"
#include "Corlune/Landmark/Landmark3D.h"
#include "Corlune/Landmark/LandmarkPrimitiveWithNMarks.h"
#include "Corlune/Landmark/Landmarks.h"
#include "Tools/MemoryFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Tessarin::Corlune;
using Tessarin::Tools::MemoryFile;

namespace {

class FuzzLandmarks : public Landmarks {
public:
    std::unique_ptr<Landmark> CreateLandmark(const Tessarin::Type::ClassID& classId) override
    {
        if (classId.GetName() == "ClassID_Landmark2D")
            return std::make_unique<Landmark2D>();
        if (classId.GetName() == "ClassID_Landmark3D" || classId.GetName() == "ClassID_Landmark")
            return std::make_unique<Landmark3D>();
        return nullptr;
    }
};

class FuzzPrimitive : public LandmarkPrimitiveWithNMarks {
public:
    std::unique_ptr<LandmarkPrimitive> Clone() const override { return std::make_unique<FuzzPrimitive>(*this); }
    Tessarin::Type::ClassID GetClassID() const override { return Tessarin::Type::ClassID("ClassID_Fuzz", "", 0); }
};

void Load(MemoryFile& file, const uint8_t* data, size_t size)
{
    file.OpenForReadWrite("fuzz");
    if (size > 0)
        file.WriteRaw(data, size);
    file.Rewind();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryFile setFile;
    Load(setFile, data, size);
    FuzzLandmarks set;
    set.Read(setFile);
    MemoryFile written;
    written.OpenForReadWrite("out");
    if (!set.Write(written, false))
        std::abort();

    MemoryFile primitiveFile;
    Load(primitiveFile, data, size);
    FuzzPrimitive primitive;
    primitive.Read(primitiveFile);
    MemoryFile again;
    again.OpenForReadWrite("out");
    if (!primitive.Write(again))
        std::abort();
    return 0;
}
