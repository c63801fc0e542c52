#pragma once

#include "Corlune/LandmarkManager3D.h"
#include "GL/IGLObject.h"

#include <cstdint>
#include <memory>
#include <vector>

class Scan;

// The landmark manager of a scan: landmarks are ScanLandmarks, and the single points, curves and patches are kept
// in three lists of primitive ids in the order the user sees, moves, stores and exports them. The lists hold ids
// as stored, so an id may name no primitive (a temporary one left out of a save); readers look each one up.
class OrbelleLandmarkManager : public Tessarin::Corlune::LandmarkManager3D {
public:
    OrbelleLandmarkManager();
    ~OrbelleLandmarkManager() override;
    // The landmark manager parts; the lists, the scan and the marker object stay.
    OrbelleLandmarkManager& operator=(const OrbelleLandmarkManager& other);

    // A plain Landmark3D for ClassID_Landmark3D, a ScanLandmark for any other class.
    std::unique_ptr<Tessarin::Corlune::Landmark> CreateLandmark(const Tessarin::Type::ClassID& classId) override;
    // The three lists, then the landmark manager's own form; the lists are written whole, temporary primitives'
    // ids included, and read back as stored.
    bool Read(Tessarin::Tools::IFile& file) override;
    bool Write(Tessarin::Tools::IFile& file, bool leaveOutTemporary) override;
    // Files the primitive and appends its id to its class's list; a refused primitive (-1) joins no list.
    int32_t AddPrimitive(const Tessarin::Corlune::LandmarkPrimitive& primitive) override;
    // Takes the id out of every list, then deletes the primitive (false when there is none).
    bool RemovePrimitive(int32_t identifier, bool deleteOrphanedLandmarks) override;
    // The library's kinds; for a class nobody knows, the user is told and null is answered.
    std::unique_ptr<Tessarin::Corlune::LandmarkPrimitive> CreatePrimitive(
        const Tessarin::Type::ClassID& classId) override;

    void SetScan(Scan* scan) { m_scan = scan; }
    // Null while no scan is linked.
    Scan* GetScan() const { return m_scan; }
    // The display lists of the marker shapes.
    Tessarin::GL::IGLObject& GetMarkerObject() { return m_markerObject; }

    // The list of the class in the user's order; for any other class the ids of its primitives in id order.
    void GetSortedPrimitives(std::vector<int32_t>& identifiers, const Tessarin::Type::ClassID& classId) const;
    // One place towards the front (up) or the back (down), announced as a primitive change. False, with nothing
    // changed, for a class without a list, an id not in it or a move out of it.
    bool MoveSortedPrimitiveUp(int32_t identifier, const Tessarin::Type::ClassID& classId);
    bool MoveSortedPrimitiveDown(int32_t identifier, const Tessarin::Type::ClassID& classId);
    // Exchanges the places of two ids of one list, without an announcement; false when either is not in it (an
    // id swapped with itself included).
    bool SwapSortedPrimitives(int32_t first, int32_t second, const Tessarin::Type::ClassID& classId);

    // The thirteen landmark colours of the colour store set to their defaults, in order.
    static void SetDefaultColors();

private:
    std::vector<int32_t>* SortedList(const Tessarin::Type::ClassID& classId);
    const std::vector<int32_t>* SortedList(const Tessarin::Type::ClassID& classId) const;
    // Exchanges the id with its neighbour at offset -1 or +1.
    bool MoveSortedPrimitive(int32_t identifier, const Tessarin::Type::ClassID& classId, int offset);

    std::vector<int32_t> m_sortedSinglePoints;
    std::vector<int32_t> m_sortedCurves;
    std::vector<int32_t> m_sortedPatches;
    Scan* m_scan = nullptr;
    Tessarin::GL::IGLObject m_markerObject;
};
