// The sections of the landmark manager: the landmarks and the six kinds of primitive built on them.
#include "ProjectFile/OrbelleFile.h"
#include "ProjectFile/ProjectFileText.h"

#include "Landmark/Curve.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/Patch.h"
#include "Landmark/ScanLandmark.h"
#include "Landmark/SinglePoint.h"
#include "Landmark/TypedLandmarkQueries.h"

#include "Corlune/Landmark/AnglePrimitive.h"
#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Corlune/Landmark/LengthPrimitive.h"
#include "Corlune/Landmark/PlanePrimitive.h"
#include "Tools/IFile.h"
#include "Tools/UnitsOfMeasure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>

using namespace ProjectFileText;
using Tessarin::Corlune::AnglePrimitive;
using Tessarin::Corlune::LengthPrimitive;
using Tessarin::Corlune::PlanePrimitive;
using Tessarin::Tools::IFile;

namespace {

// Used for the landmarks' units line and for the calibration unit of each length. In the latter
// the abbreviation must be a single word, since ReadLengths takes it as one word between the value
// and the two landmark indices.
std::string UnitAbbreviation(int32_t code)
{
    return Tessarin::Tools::GetLengthUnitAbbreviation(Tessarin::Tools::LengthUnit(code));
}

// Must undo UnitAbbreviation, so that a unit code written to the file comes back as the same code.
int32_t UnitCode(const std::string& text)
{
    return int32_t(Tessarin::Tools::ParseLengthUnit(text));
}

// The valid primitives of a kind that keeps a list in the user's order, in that order.
template <typename Kind>
std::vector<const Kind*> InUserOrder(const OrbelleLandmarkManager& manager, const Tessarin::Type::ClassID& classId)
{
    std::vector<int32_t> ids;
    manager.GetSortedPrimitives(ids, classId);
    // The dynamic_cast gives null for an identifier whose primitive is not a Kind. Such entries
    // stay in the list only until RemoveInvalidPrimitives below, so callers may dereference every
    // pointer they get.
    std::vector<const Kind*> primitives;
    for (int32_t id : ids)
        primitives.push_back(dynamic_cast<const Kind*>(manager.GetPrimitive(id)));
    OrbelleFile::RemoveInvalidPrimitives(primitives);
    return primitives;
}

// The valid primitives of a kind in identifier order.
template <typename Kind>
std::vector<const Kind*> InIdOrder(const OrbelleLandmarkManager& manager, const Tessarin::Type::ClassID& classId)
{
    std::vector<const Kind*> primitives;
    TypedLandmarkQueries::GetPrimitives(manager, primitives, classId);
    OrbelleFile::RemoveInvalidPrimitives(primitives);
    return primitives;
}

// A primitive section: its header, "<count label>: <n>" and one line per primitive, "<identifier>: " and what entry
// gives. The index word, which readers pass over, carries the primitive's identifier: the number the user sees and
// the exports name it by comes back with it.
template <typename Kind, typename Entry>
bool WritePrimitiveSection(IFile& file, const char* header, const char* countLabel,
                           const std::vector<const Kind*>& primitives, Entry entry)
{
    // The count comes from the list after filtering, so it equals the number of lines that follow;
    // the reader relies on it to know where the section ends. An empty list still writes the
    // header and a count of 0.
    bool ok = WriteLine(file, header) &&
              WriteLine(file, std::string(countLabel) + ": " + std::to_string(primitives.size()));
    // The first failed write ends the loop and is the result. A primitive with identifier 7 whose
    // entry gives "3" becomes the line "7: 3".
    for (size_t i = 0; ok && i < primitives.size(); ++i)
        ok = WriteLine(file, std::to_string(primitives[i]->GetIdentifier()) + ": " + entry(*primitives[i]));
    return ok;
}

// The words of a list of landmark references, each followed by a blank.
std::string FileIndices(const std::vector<int32_t>& landmarks, const OrbelleFile::IndexMap& landmarkMap)
{
    // A landmark without an index is written as -1 rather than skipped, so the number of words
    // equals the number of landmarks. With landmark 5 written under index 0 and landmark 9 not
    // written, {5, 9} gives "0 -1 ".
    std::string words;
    for (int32_t landmark : landmarks)
        words += std::to_string(OrbelleFile::LookupFileIndex(landmark, landmarkMap)) + " ";
    return words;
}

// Reads the count line, then for each entry its index word and what read takes, adding what it built under the
// identifier of its index word when that is free (files that numbered their entries from 0 in every section give
// their primitives the next identifiers, as before); false at the first entry that ends the data.
// An entry that leftOut answers true for, given its index word, is read but not added.
template <typename Kind, typename ReadEntry>
bool ReadPrimitiveSection(IFile& file, OrbelleLandmarkManager& manager, ReadEntry read,
                          const std::function<bool(const std::string& index)>& leftOut = nullptr)
{
    // Entries are added as they are read, so when a later entry ends early the earlier ones stay
    // in the manager although the result is false. A count of zero or less adds nothing and
    // succeeds.
    int32_t count = 0;
    if (!ReadCount(file, count))
        return false;
    std::string index;
    for (int32_t i = 0; i < count; ++i) {
        // Made anew for each entry, so that no mark or annotation of one entry carries over to the
        // next.
        Kind primitive;
        if (!file.ReadWord(index) || !read(primitive))
            return false;
        // Asked only after read has taken all of the entry's words: the file then stands at the
        // next entry whatever the answer, and the answer can rest on what read found, as it does
        // for lengths. A left out entry claims no identifier.
        if (leftOut && leftOut(index))
            continue;
        // The claim has to come before the add, because it settles the identifier that the add
        // gives the primitive.
        manager.ClaimPrimitiveIdentifier(Integer(index));
        manager.AddPrimitive(primitive);
    }
    return true;
}

// Words read as landmark references; false when the data ends before the count (a negative one reads none).
bool ReadReferences(IFile& file, int32_t count, const OrbelleFile::IndexMap& readMap, std::vector<int32_t>& ids)
{
    ids.clear();
    std::string word;
    for (int32_t i = 0; i < count; ++i) {
        if (!file.ReadWord(word))
            return false;
        // An index that the map lacks goes in as -1 instead of being dropped, so each mark keeps
        // its place and a successful call gives exactly count ids, or none for a negative count.
        ids.push_back(OrbelleFile::LookupLandmarkId(word, readMap));
    }
    return true;
}

// Fills the array in order, its size being the number of words an entry has before its variable
// part. On failure the words before the missing one have already been replaced, so callers use
// none of them.
template <size_t N>
bool ReadWords(IFile& file, std::array<std::string, N>& words)
{
    for (std::string& word : words)
        if (!file.ReadWord(word))
            return false;
    return true;
}

// How the user is told of a landmark left out: its number in the file's list, from 1, and its name.
std::string LandmarkEntryName(int32_t position, const std::string& name)
{
    const std::string number = "landmark " + std::to_string(position + 1);
    return name.empty() ? number : number + " \"" + name + "\"";
}

// The rest of the line with the quotes at its ends removed.
std::string ReadTrailingName(IFile& file)
{
    // Has to be the last read of an entry: it takes everything up to the line end, which lets a
    // name contain blanks and leaves the file at the start of the next entry.
    std::string rest;
    file.ReadLine(rest);
    return WithoutEndQuotes(rest);
}

}  // namespace

int32_t OrbelleFile::LookupLandmarkId(const std::string& text, const IndexMap& readMap)
{
    // The lookup uses find rather than the subscript operator, which would add a missing index to
    // the map with the value 0 instead of reporting it as -1.
    const auto found = readMap.find(Integer(text));
    return found == readMap.end() ? -1 : found->second;
}

int32_t OrbelleFile::LookupFileIndex(int32_t landmark, const IndexMap& landmarkMap)
{
    const auto found = landmarkMap.find(landmark);
    return found == landmarkMap.end() ? -1 : found->second;
}

// Belongs after the surfaces are written, which fills surfaceMap, and before any primitive
// section, whose writers look up their marks in the landmarkMap filled here.
bool OrbelleFile::WriteLandmarks(IFile& file, const Manager& manager, const Record&, const IndexMap& surfaceMap,
                                 IndexMap& landmarkMap)
{
    std::vector<const ScanLandmark*> landmarks;
    TypedLandmarkQueries::GetLandmarks(manager, landmarks, 0);
    bool ok = WriteLine(file, "[Landmarks]") &&
              WriteLine(file, "NumberOfPoints: " + std::to_string(landmarks.size())) &&
              WriteLine(file, "Units: " + UnitAbbreviation(manager.GetLengthUnits()));
    for (size_t i = 0; ok && i < landmarks.size(); ++i) {
        const ScanLandmark& landmark = *landmarks[i];
        // The index is the place in this list, not the identifier. Landmarks with identifiers 4
        // and 9 are written as 0 and 1, and a primitive that uses landmark 9 then writes 1.
        landmarkMap[landmark.GetIdentifier()] = int32_t(i);
        const auto surface = surfaceMap.find(landmark.GetSurfaceID());
        // Room enough for "0x", the eight digits of a 32-bit value and the terminator, 11
        // characters in all. Characteristics of 18 give "0x12".
        char flags[16];
        std::snprintf(flags, sizeof(flags), "0x%x", unsigned(landmark.GetCharacteristics()));
        // The line holds ten words before the name: index, surface index or -1, M for missing or
        // N, flags, three origin and three direction values. ReadLandmarks takes the same ten by
        // position, so the two must change together.
        std::string line = std::to_string(i) + ": " +
                           std::to_string(surface == surfaceMap.end() ? -1 : surface->second) + " " +
                           (landmark.IsMissing() ? "M " : "N ") + flags;
        const auto& ray = static_cast<const Tessarin::Tools::Ray3D<float>&>(landmark);
        for (float value : {ray.origin.x, ray.origin.y, ray.origin.z, ray.direction.x, ray.direction.y,
                            ray.direction.z})
            line += " " + ExactReal(value);
        // The name must stay on one line, as the reader takes the rest of the line for it and
        // expects the next landmark after the line end.
        ok = WriteLine(file, line + " \"" + OneLine(landmark.GetName()) + "\"");
    }
    return ok;
}

// Has to run before the primitive readers, because they turn file indices into landmark
// identifiers through the readMap filled here. Landmarks added before an early end of the data
// stay in the manager.
bool OrbelleFile::ReadLandmarks(IFile& file, int32_t, Manager& manager, Record&, IndexMap& readMap,
                                std::vector<std::string>* leftOut)
{
    int32_t count = 0;
    std::string units;
    if (!ReadCount(file, count) || !ReadKeyLine(file, units))
        return false;
    manager.SetLengthUnits(UnitCode(units));
    std::array<std::string, 10> words;
    for (int32_t i = 0; i < count; ++i) {
        if (!ReadWords(file, words))
            return false;
        ScanLandmark landmark;
        // The surface index from the file becomes the surface identifier as it is, with no map
        // between, unlike the landmark references of the primitives.
        landmark.SetSurfaceID(Integer(words[1]));
        landmark.SetMissing(words[2] == "M");
        landmark.SetCharacteristics(int32_t(Hexadecimal(words[3])));
        float values[6];
        // The values are words 4 to 9: k = 0 takes word 4, the origin's x, and k = 5 takes word 9,
        // the direction's z. The test for finite values below looks at the floats, after the
        // narrowing from double.
        for (int k = 0; k < 6; ++k)
            values[k] = float(RealNumber(words[size_t(4 + k)]));
        // Read before the values are tested, so that the line is used up even when the landmark is
        // left out. Otherwise the next entry would begin at this name.
        landmark.SetName(ReadTrailingName(file));
        // A point nowhere would spoil every view's bounds: it is named and left out, and whatever refers to it
        // refers to no landmark, as to one the file does not hold.
        if (!std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); })) {
            if (leftOut != nullptr)
                leftOut->push_back(LandmarkEntryName(i, landmark.GetName()));
            continue;
        }
        landmark.SetRay(Tessarin::Tools::Ray3D<float>(Tessarin::Tools::Point3D<float>(values[0], values[1], values[2]),
                                                      Tessarin::Tools::Vector3D<float>(values[3], values[4], values[5])));
        // The key is the index word itself, not a running count of added landmarks, so a landmark
        // left out does not shift the later ones. If index 2 is left out and index 3 is added as
        // identifier 12, a reference to 3 gives 12 and one to 2 gives -1. Should an index occur
        // twice, the later landmark takes its references.
        readMap[Integer(words[0])] = manager.AddLandmark(landmark);
    }
    return true;
}

bool OrbelleFile::WriteSinglePoints(IFile& file, const Manager& manager, const Record&, const IndexMap& landmarkMap)
{
    return WritePrimitiveSection(file, "[SinglePoints]", "NumberOfSinglePoints",
                                 InUserOrder<SinglePoint>(manager, ClassID_SinglePoint()),
                                 [&](const SinglePoint& point) {
                                     return std::to_string(
                                         LookupFileIndex(point.GetLandmarkIdentifier(), landmarkMap));
                                 });
}

bool OrbelleFile::ReadSinglePoints(IFile& file, int32_t, Manager& manager, Record&, const IndexMap& readMap)
{
    return ReadPrimitiveSection<SinglePoint>(file, manager, [&](SinglePoint& point) {
        std::string word;
        if (!file.ReadWord(word))
            return false;
        // When the landmark was left out or never in the file the mark becomes -1, and the point
        // is still added.
        point.SetMark(0, LookupLandmarkId(word, readMap));
        return true;
    });
}

bool OrbelleFile::WriteCurves(IFile& file, const Manager& manager, const Record&, const IndexMap& landmarkMap)
{
    return WritePrimitiveSection(file, "[Curves]", "NumberOfCurves", InUserOrder<Curve>(manager, ClassID_Curve()),
                                 [&](const Curve& curve) {
                                     // Density, number of marks, the marks' file indices, then the
                                     // quoted annotation, as in "4: 10 3 0 2 5 "rim"". The number
                                     // must equal the length of the mark list, since the reader
                                     // takes that many words before the annotation. The blank that
                                     // FileIndices leaves at the end separates the last index from
                                     // the quote.
                                     return std::to_string(curve.GetDensityPerSegment()) + " " +
                                            std::to_string(curve.GetNumberOfMarks()) + " " +
                                            FileIndices(curve.GetMarks(), landmarkMap) + "\"" +
                                            OneLine(curve.GetAnnotationString()) + "\"";
                                 });
}

bool OrbelleFile::ReadCurves(IFile& file, int32_t, Manager& manager, Record&, const IndexMap& readMap)
{
    return ReadPrimitiveSection<Curve>(file, manager, [&](Curve& curve) {
        std::array<std::string, 2> words;
        std::vector<int32_t> marks;
        // The second word says how many references follow, so it must be read before them. The
        // annotation can be read only once they are all taken.
        if (!ReadWords(file, words) || !ReadReferences(file, Integer(words[1]), readMap, marks))
            return false;
        curve.SetDensityPerSegment(Integer(words[0]));
        for (int32_t mark : marks)
            curve.AppendMark(mark);
        curve.UpdateAnnotation(ReadTrailingName(file));
        return true;
    });
}

bool OrbelleFile::WritePatches(IFile& file, const Manager& manager, const Record&, const IndexMap& landmarkMap)
{
    return WritePrimitiveSection(file, "[Patches]", "NumberOfPatches", InUserOrder<Patch>(manager, ClassID_Patch()),
                                 [&](const Patch& patch) {
                                     int perSide = 0;
                                     int perCentreLine = 0;
                                     std::vector<int32_t> marks;
                                     // Fills both counts and the mark list together. The length of
                                     // the list is written as a fifth number, so the reader can
                                     // take the references without working it out from the other
                                     // two.
                                     patch.GetMarkInfo(perSide, perCentreLine, marks);
                                     return std::to_string(patch.GetDensityX()) + " " +
                                            std::to_string(patch.GetDensityY()) + " " + std::to_string(perSide) +
                                            " " + std::to_string(perCentreLine) + " " +
                                            std::to_string(marks.size()) + " " + FileIndices(marks, landmarkMap) +
                                            "\"" + OneLine(patch.GetAnnotationString()) + "\"";
                                 });
}

bool OrbelleFile::ReadPatches(IFile& file, int32_t, Manager& manager, Record&, const IndexMap& readMap)
{
    return ReadPrimitiveSection<Patch>(file, manager, [&](Patch& patch) {
        std::array<std::string, 5> words;
        std::vector<int32_t> marks;
        // Word 4 is the number of references; words 0 to 3 are the two densities and the two mark
        // counts, in the order WritePatches gives them.
        if (!ReadWords(file, words) || !ReadReferences(file, Integer(words[4]), readMap, marks))
            return false;
        patch.UpdateAnnotation(ReadTrailingName(file));
        patch.SetDensity(Integer(words[0]), Integer(words[1]));
        // The marks are already identifiers in this manager, not file indices, and the manager
        // goes along with them, so its landmarks must have been read by now.
        patch.SetMarkInfo(Integer(words[2]), Integer(words[3]), marks, manager);
        return true;
    });
}

bool OrbelleFile::WriteLengths(IFile& file, const Manager& manager, const Record&, const IndexMap& landmarkMap)
{
    return WritePrimitiveSection(
        file, "[Lengths]", "NumberOfLengths",
        InIdOrder<LengthPrimitive>(manager, Tessarin::Corlune::ClassID_LengthPrimitive()),
        [&](const LengthPrimitive& length) {
            // Value and unit are written even when there is no calibration and the line says N, so
            // that every entry has the same five words and the marks are always words 3 and 4.
            const Tessarin::Tools::Measurement& calibration = length.GetCalibrationLength();
            return std::string(length.HasCalibrationLength() ? "Y " : "N ") + Real(calibration.GetValue()) + " " +
                   UnitAbbreviation(calibration.GetUnits()) + " " +
                   std::to_string(LookupFileIndex(length.GetMarkA(), landmarkMap)) + " " +
                   std::to_string(LookupFileIndex(length.GetMarkB(), landmarkMap));
        });
}

bool OrbelleFile::ReadLengths(IFile& file, int32_t, Manager& manager, Record&, const IndexMap& readMap,
                              std::vector<std::string>* leftOut)
{
    // Shared by the two lambdas: read sets it for each entry, and the one that decides on leaving
    // out looks at it right after. This works only because ReadPrimitiveSection calls them in that
    // order for the same entry.
    bool finite = true;
    const auto read = [&](LengthPrimitive& length) {
        std::array<std::string, 5> words;
        if (!ReadWords(file, words))
            return false;
        const double calibration = RealNumber(words[1]);
        // Tested whatever the first word says, so an entry marked N whose value is not finite is
        // left out as well.
        finite = std::isfinite(calibration);
        // With any other first word the length stays without a calibration, and the value and unit
        // words are passed over.
        if (words[0] == "Y" || words[0] == "y")
            length.SetCalibrationLength(Tessarin::Tools::Measurement(calibration, UnitCode(words[2])));
        length.SetMarks(LookupLandmarkId(words[3], readMap), LookupLandmarkId(words[4], readMap));
        return true;
    };
    return ReadPrimitiveSection<LengthPrimitive>(file, manager, read, [&](const std::string& index) {
        // The entry is left out whether or not the caller wants names; leftOut only decides if it
        // is reported. The name uses the number from the index word, not the place in the section.
        if (!finite && leftOut != nullptr)
            leftOut->push_back("length " + std::to_string(Integer(index)));
        return !finite;
    });
}

bool OrbelleFile::WriteAngles(IFile& file, const Manager& manager, const Record&, const IndexMap& landmarkMap)
{
    return WritePrimitiveSection(file, "[Angles]", "NumberOfAngles",
                                 InIdOrder<AnglePrimitive>(manager, Tessarin::Corlune::ClassID_AnglePrimitive()),
                                 [&](const AnglePrimitive& angle) {
                                     std::string marks = FileIndices(
                                         {angle.GetMarkA(), angle.GetMarkB(), angle.GetMarkC(), angle.GetMarkD()},
                                         landmarkMap);
                                     // Takes off the blank that FileIndices puts after the last
                                     // index, so "0 1 2 -1 " becomes "0 1 2 -1". With four marks
                                     // the text is never empty, which pop_back requires.
                                     marks.pop_back();
                                     return marks;
                                 });
}

bool OrbelleFile::ReadAngles(IFile& file, int32_t, Manager& manager, Record&, const IndexMap& readMap)
{
    return ReadPrimitiveSection<AnglePrimitive>(file, manager, [&](AnglePrimitive& angle) {
        std::vector<int32_t> marks;
        // Angles store no count, as there are always four references. A mark without a landmark
        // still takes up its word as -1, so the others keep their places.
        if (!ReadReferences(file, 4, readMap, marks) || marks.size() != 4)
            return false;
        angle.SetMarks(marks[0], marks[1], marks[2], marks[3]);
        return true;
    });
}

bool OrbelleFile::WritePlanes(IFile& file, const Manager& manager, const Record&, const IndexMap& landmarkMap)
{
    return WritePrimitiveSection(file, "[Planes]", "NumberOfPlanes",
                                 InIdOrder<PlanePrimitive>(manager, Tessarin::Corlune::ClassID_PlanePrimitive()),
                                 [&](const PlanePrimitive& plane) {
                                     // The count comes first and each index brings its own blank
                                     // in front, so nothing trails: a plane on indices 0, 1 and 2
                                     // gives "3 0 1 2".
                                     std::string line = std::to_string(plane.GetNumberOfMarks());
                                     for (int32_t mark : plane.GetMarks())
                                         line += " " + std::to_string(LookupFileIndex(mark, landmarkMap));
                                     return line;
                                 });
}

bool OrbelleFile::ReadPlanes(IFile& file, int32_t, Manager& manager, Record&, const IndexMap& readMap)
{
    return ReadPrimitiveSection<PlanePrimitive>(file, manager, [&](PlanePrimitive& plane) {
        std::string word;
        std::vector<int32_t> marks;
        // The first word is the number of references that follow. When it is zero or negative no
        // more words are read, and a plane without marks is added.
        if (!file.ReadWord(word) || !ReadReferences(file, Integer(word), readMap, marks))
            return false;
        for (int32_t mark : marks)
            plane.AppendMark(mark);
        return true;
    });
}
