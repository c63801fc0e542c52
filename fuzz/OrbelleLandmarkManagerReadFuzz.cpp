// Arbitrary bytes as the stored form of a scan's landmark manager (the three ordered primitive lists, then the landmark
// manager's own form), of one specimen landmark, of one curve and of one patch: reading fails cleanly, without a crash,
// a leak or an allocation the bytes do not account for, and whatever was read writes again. Listed ids may name no
// primitive.
//
// The mutator now and then starts over from a seed: a stored manager with specimen landmarks, single points, a curve, a
// patch, a temporary point left out and a length.
#include "SeedMutator.h"

#include "Landmark/Curve.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/Patch.h"
#include "Landmark/ScanLandmark.h"

#include "Corlune/Landmark/LengthPrimitive.h"
#include "Corlune/Landmark/SinglePointPrimitive.h"
#include "Tools/MemoryFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using Tessarin::Corlune::LandmarkPrimitive;
using Tessarin::Tools::MemoryFile;

namespace {

class FuzzSinglePoint : public Tessarin::Corlune::SinglePointPrimitive {
public:
    std::unique_ptr<LandmarkPrimitive> Clone() const override { return std::make_unique<FuzzSinglePoint>(*this); }
    Tessarin::Type::ClassID GetClassID() const override { return ClassID_SinglePoint(); }
};

// Curves and patches as they are, single points as stand-ins; any other unknown class is told on standard error
// and ends the read.
class FuzzManager : public OrbelleLandmarkManager {
public:
    FuzzManager() { DisableProcessing(); }
    ~FuzzManager() override { Stop(); }
    std::unique_ptr<LandmarkPrimitive> CreatePrimitive(const Tessarin::Type::ClassID& classId) override
    {
        if (classId == ClassID_SinglePoint())
            return std::make_unique<FuzzSinglePoint>();
        if (classId == ClassID_Curve())
            return std::make_unique<Curve>();
        if (classId == ClassID_Patch())
            return std::make_unique<Patch>();
        return OrbelleLandmarkManager::CreatePrimitive(classId);
    }
};

std::string StoredManager()
{
    FuzzManager manager;
    int32_t landmarks[4];
    for (int i = 0; i < 4; ++i) {
        ScanLandmark landmark;
        landmark.AssignRay(Tessarin::Tools::Ray3D<float>({float(i), float(i * i), 1.0f}, {0, 0, 1}));
        landmark.SetName(i % 2 == 0 ? "" : "Mark");
        landmark.SetCharacteristic(ScanLandmark::Pinned);
        landmarks[i] = manager.AddLandmark(landmark);
    }
    for (int i = 0; i < 3; ++i) {
        FuzzSinglePoint point;
        point.SetMark(0, landmarks[i]);
        point.SetTemporary(i == 1);
        manager.AddPrimitive(point);
    }
    Curve curve;
    curve.SetDensityPerSegment(5);
    curve.AppendMark(landmarks[0]);
    curve.AppendMark(landmarks[1]);
    manager.AddPrimitive(curve);
    Patch patch;
    patch.SetMarkInfo(3, 3, {landmarks[1], landmarks[2], landmarks[3], 40, 41, 42, 43, 44, 45}, manager);
    manager.AddPrimitive(patch);
    Tessarin::Corlune::LengthPrimitive length;
    length.SetMarks(landmarks[2], landmarks[3]);
    manager.AddPrimitive(length);
    MemoryFile file;
    file.OpenForReadWrite("seed");
    manager.Write(file, true);
    return std::string(reinterpret_cast<const char*>(file.GetData()), size_t(file.GetLength()));
}

bool Fill(MemoryFile& file, const uint8_t* data, size_t size)
{
    return file.OpenForReadWrite("fuzz") && (size == 0 || file.WriteRaw(data, size)) && file.Rewind();
}

// The bytes read as one stored object, looked at, then written again, which must succeed.
template <typename Stored, typename Look = void (*)(Stored&)>
void ReadAndWriteAgain(const uint8_t* data, size_t size, Look look = [](Stored&) {})
{
    MemoryFile file;
    if (!Fill(file, data, size))
        return;
    Stored stored;
    stored.Read(file);
    look(stored);
    MemoryFile written;
    written.OpenForReadWrite("out");
    if (!stored.Write(written))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Message boxes are answered on standard error, never shown.
    setenv("LUMIVANE_HEADLESS", "1", 1);
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    static const std::string stored = StoredManager();
    return MutateFromSeed(data, size, maxSize, seed, stored);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryFile file;
    if (!Fill(file, data, size))
        return 0;
    FuzzManager manager;
    manager.Read(file);
    std::vector<int32_t> ids;
    for (const Tessarin::Type::ClassID& kind : {ClassID_SinglePoint(), ClassID_Curve(), ClassID_Patch()}) {
        manager.GetSortedPrimitives(ids, kind);
        for (int32_t id : ids)
            manager.GetPrimitive(id);
    }
    MemoryFile written;
    written.OpenForReadWrite("out");
    if (!manager.Write(written, false))
        std::abort();

    ReadAndWriteAgain<ScanLandmark>(data, size);
    ReadAndWriteAgain<Curve>(data, size);
    ReadAndWriteAgain<Patch>(data, size, [](Patch& patch) {
        int n = 0, m = 0;
        std::vector<int32_t> marks;
        patch.GetMarkInfo(n, m, marks);
        patch.IsFreeControlPoint(marks.empty() ? 0 : marks.back());
    });
    return 0;
}
