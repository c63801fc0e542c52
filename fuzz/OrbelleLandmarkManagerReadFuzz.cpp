// Arbitrary bytes as the stored form of a scan's landmark manager (the three ordered primitive lists, then the
// landmark manager's own form) and of one specimen landmark: reading fails cleanly, without a crash, a leak or an
// allocation the bytes do not account for, and whatever was read writes again. Listed ids may name no primitive.
//
// The mutator now and then starts over from a seed: a stored manager with specimen landmarks, single points, a
// curve, a patch, a temporary point left out and a length.
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/ScanLandmark.h"

#include "Corlune/LandmarkPrimitiveWithNMarks.h"
#include "Corlune/LengthPrimitive.h"
#include "Corlune/SinglePointPrimitive.h"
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

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

class FuzzSinglePoint : public Tessarin::Corlune::SinglePointPrimitive {
public:
    std::unique_ptr<LandmarkPrimitive> Clone() const override { return std::make_unique<FuzzSinglePoint>(*this); }
    Tessarin::Type::ClassID GetClassID() const override { return ClassID_SinglePoint(); }
};

class FuzzMarks : public Tessarin::Corlune::LandmarkPrimitiveWithNMarks {
public:
    explicit FuzzMarks(Tessarin::Type::ClassID classId) : m_classId(std::move(classId)) {}
    std::unique_ptr<LandmarkPrimitive> Clone() const override { return std::make_unique<FuzzMarks>(*this); }
    Tessarin::Type::ClassID GetClassID() const override { return m_classId; }

private:
    Tessarin::Type::ClassID m_classId;
};

// The list kinds as stand-ins; any other unknown class is told on standard error and ends the read.
class FuzzManager : public OrbelleLandmarkManager {
public:
    FuzzManager() { DisableProcessing(); }
    ~FuzzManager() override { Stop(); }
    std::unique_ptr<LandmarkPrimitive> CreatePrimitive(const Tessarin::Type::ClassID& classId) override
    {
        if (classId == ClassID_SinglePoint())
            return std::make_unique<FuzzSinglePoint>();
        if (classId == ClassID_Curve() || classId == ClassID_Patch())
            return std::make_unique<FuzzMarks>(classId);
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
    FuzzMarks curve(ClassID_Curve());
    curve.AppendMark(landmarks[0]);
    curve.AppendMark(landmarks[1]);
    manager.AddPrimitive(curve);
    FuzzMarks patch(ClassID_Patch());
    for (int i = 1; i < 4; ++i)
        patch.AppendMark(landmarks[i]);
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Message boxes are answered on standard error, never shown.
    setenv("LUMIVANE_HEADLESS", "1", 1);
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    if (seed % 8 != 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    static const std::string stored = StoredManager();
    const size_t n = std::min(stored.size(), maxSize);
    std::memcpy(data, stored.data(), n);
    return (seed / 8) % 2 == 0 ? n : LLVMFuzzerMutate(data, n, maxSize);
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

    MemoryFile landmarkFile;
    if (!Fill(landmarkFile, data, size))
        return 0;
    ScanLandmark landmark;
    landmark.Read(landmarkFile);
    MemoryFile landmarkWritten;
    landmarkWritten.OpenForReadWrite("out");
    if (!landmark.Write(landmarkWritten))
        std::abort();
    return 0;
}
