/*
 * Turns what landmark code does into lists of strings that a test can compare in one go. The
 * listeners add a line for each callback and the landmark set notes each class name it is asked
 * for, so order and arguments are checked together. The primitives get their handling of marks
 * from LandmarkPrimitiveWithNMarks and add little more than a class identity. The using lines make
 * the library's names and the stream helpers reachable through this one namespace.
 */
#pragma once

// Recording listeners, a landmark set with a factory by name, a primitive kind over a list of marks, and streams
// in memory for the landmark tests.

#include "Corlune/Landmark/Landmark2D.h"
#include "Corlune/Landmark/Landmark3D.h"
#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Corlune/Landmark/LandmarkPrimitiveWithNMarks.h"
#include "Corlune/Landmark/Landmarks.h"
#include "MemoryStream.h"

#include <memory>
#include <string>
#include <vector>

namespace CorluneTest {

using namespace Tessarin::Corlune;

// The three callbacks share one list, so their order relative to each other is kept; a line reads
// "Moved 3" for landmark 3.
struct RecordingLandmarkListener : Landmark::IListener {
    void OnLandmarkChanging(int id) override { calls.push_back("Changing " + std::to_string(id)); }
    void OnLandmarkMoved(int id) override { calls.push_back("Moved " + std::to_string(id)); }
    void OnLandmarkChanged(int id) override { calls.push_back("Changed " + std::to_string(id)); }
    std::vector<std::string> calls;
};

struct RecordingPrimitiveListener : LandmarkPrimitive::IListener {
    void OnMarkAdded(int primitive, int landmark) override
    {
        // The primitive comes first and the landmark second: "Added 2 7" means that landmark 7
        // joined primitive 2.
        calls.push_back("Added " + std::to_string(primitive) + " " + std::to_string(landmark));
    }
    void OnMarkRemoved(int primitive, int landmark) override
    {
        calls.push_back("Removed " + std::to_string(primitive) + " " + std::to_string(landmark));
    }
    void OnPrimitiveChanged(int primitive) override { calls.push_back("Changed " + std::to_string(primitive)); }
    std::vector<std::string> calls;
};

// Makes 2-D landmarks for "ClassID_Landmark2D", 3-D ones for the others it knows, none for unknown names.
class TestLandmarks : public Landmarks {
public:
    std::unique_ptr<Landmark> CreateLandmark(const Tessarin::Type::ClassID& classId) override
    {
        // Noted before the name is matched, so a name that yields no landmark appears in the list
        // as well.
        asked.push_back(classId.GetName());
        if (classId.GetName() == "ClassID_Landmark2D")
            return std::make_unique<Landmark2D>();
        if (classId.GetName() == "ClassID_Landmark3D" || classId.GetName() == "ClassID_Landmark")
            return std::make_unique<Landmark3D>();
        return nullptr;
    }
    std::vector<std::string> asked;
};

class TestPrimitive : public LandmarkPrimitiveWithNMarks {
public:
    // Marks are appended in the order given, with no check here for duplicates; the default is a
    // primitive without marks.
    explicit TestPrimitive(std::vector<int> marks = {})
    {
        for (int mark : marks)
            AppendMark(mark);
    }
    std::unique_ptr<LandmarkPrimitive> Clone() const override { return std::make_unique<TestPrimitive>(*this); }
    Tessarin::Type::ClassID GetClassID() const override { return Tessarin::Type::ClassID("ClassID_TestPrimitive", "", 0); }
};

// Differs from TestPrimitive in its class identity alone, so two primitives with equal marks can
// still be of different kinds.
class OtherPrimitive : public TestPrimitive {
public:
    using TestPrimitive::TestPrimitive;
    Tessarin::Type::ClassID GetClassID() const override { return Tessarin::Type::ClassID("ClassID_Other", "", 0); }
};

using LumivaneTest::Contents;
using LumivaneTest::Int;
using LumivaneTest::Stream;

// Makes a landmark that belongs to no set. The identifier is the caller's choice and nothing here
// checks that it is free.
inline Landmark3D MakeLandmark3D(int32_t id, bool temporary, Tessarin::Tools::Ray3D<float> ray)
{
    Landmark3D landmark(temporary, false);
    landmark.SetIdentifier(id);
    landmark.AssignRay(ray);
    return landmark;
}

}  // namespace CorluneTest
