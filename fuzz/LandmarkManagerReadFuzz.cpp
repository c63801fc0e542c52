// Arbitrary bytes as the stored form of a 3-D landmark manager, as project files, DICOM light forms and undo
// records hand it over: reading must fail cleanly, without a crash, a leak, a hang or an allocation the bytes do not
// account for, and whatever was read must write again.
//
// Random bytes rarely get past the landmark set, so the mutator now and then starts over from a seed: the stored
// form of a manager holding one primitive of each kind the library knows, or of one kind alone.
#include "Corlune/Landmark/AnglePrimitive.h"
#include "Corlune/Landmark/BallPrimitive.h"
#include "Corlune/Landmark/Landmark3D.h"
#include "Corlune/Landmark/LandmarkManager3D.h"
#include "Corlune/Landmark/LengthPrimitive.h"
#include "Corlune/Landmark/LinePrimitive.h"
#include "Corlune/Landmark/PlanePrimitive.h"
#include "Tools/MemoryFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using Tessarin::Tools::MemoryFile;
namespace Corlune = Tessarin::Corlune;

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

std::string StoredManager(const std::vector<std::function<void(Corlune::LandmarkManager3D&, const int32_t*)>>& adds)
{
    Corlune::LandmarkManager3D manager;
    manager.DisableProcessing();
    int32_t landmarks[4];
    for (int i = 0; i < 4; ++i) {
        Corlune::Landmark3D landmark(false, false);
        landmark.AssignRay(Tessarin::Tools::Ray3D<float>({float(i), float(i * i), 1.0f}, {0, 0, 1}));
        landmarks[i] = manager.AddLandmark(landmark);
    }
    for (const auto& add : adds)
        add(manager, landmarks);
    MemoryFile file;
    file.OpenForReadWrite("seed");
    manager.Write(file, false);
    return std::string(reinterpret_cast<const char*>(file.GetData()), size_t(file.GetLength()));
}

const std::vector<std::string>& Seeds()
{
    using Add = std::function<void(Corlune::LandmarkManager3D&, const int32_t*)>;
    static const std::vector<std::string> seeds = [] {
        const std::vector<Add> kinds = {
            [](Corlune::LandmarkManager3D& m, const int32_t* l) {
                Corlune::SinglePointPrimitive point;
                point.SetMark(0, l[0]);
                m.AddPrimitive(point);
            },
            [](Corlune::LandmarkManager3D& m, const int32_t* l) {
                Corlune::BallPrimitive ball;
                ball.SetMark(0, l[1]);
                m.AddPrimitive(ball);
            },
            [](Corlune::LandmarkManager3D& m, const int32_t* l) {
                Corlune::LinePrimitive line;
                line.SetMark(0, l[0]);
                line.SetMark(1, l[1]);
                m.AddPrimitive(line);
            },
            [](Corlune::LandmarkManager3D& m, const int32_t* l) {
                Corlune::LengthPrimitive length;
                length.SetMarks(l[1], l[2]);
                m.AddPrimitive(length);
            },
            [](Corlune::LandmarkManager3D& m, const int32_t* l) {
                Corlune::AnglePrimitive angle;
                angle.SetMarks(l[0], l[1], l[1], l[2]);
                m.AddPrimitive(angle);
            },
            [](Corlune::LandmarkManager3D& m, const int32_t* l) {
                Corlune::PlanePrimitive plane;
                for (int i = 0; i < 4; ++i)
                    plane.AppendMark(l[i]);
                plane.FitPlane(m);
                m.AddPrimitive(plane);
            },
        };
        std::vector<std::string> all{StoredManager(kinds)};
        for (const Add& kind : kinds)
            all.push_back(StoredManager({kind}));
        return all;
    }();
    return seeds;
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    if (seed % 8 != 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    const std::string& stored = Seeds()[(seed / 8) % Seeds().size()];
    const size_t n = std::min(stored.size(), maxSize);
    std::memcpy(data, stored.data(), n);
    // Half the time the seed goes in as it is, else with a mutation of its own.
    return (seed / 64) % 2 == 0 ? n : LLVMFuzzerMutate(data, n, maxSize);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryFile file;
    file.OpenForReadWrite("fuzz");
    if (size > 0)
        file.WriteRaw(data, size);
    file.Rewind();
    Corlune::LandmarkManager3D manager;
    // No deferred update may outlive the input.
    manager.DisableProcessing();
    manager.Read(file);
    MemoryFile written;
    written.OpenForReadWrite("out");
    if (!manager.Write(written, false))
        std::abort();
    return 0;
}
