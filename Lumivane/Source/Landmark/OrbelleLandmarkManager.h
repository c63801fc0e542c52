#pragma once

#include "Corlune/Text/FontFormat.h"
#include "Corlune/Landmark/LandmarkManager3D.h"
#include "GL/IGLObject.h"
#include "Tools/Box2D.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Tessarin::Corlune {
class TextureFont;
}

class Scan;

// The landmark manager of a scan: landmarks are ScanLandmarks, and the single points, curves and patches are kept
// in three lists of primitive ids in the order the user sees, moves, stores and exports them. The lists hold ids
// as stored, so an id may name no primitive (a temporary one left out of a save); readers look each one up.
//
// Who may change it: only a thread that holds the manager's lock for writing changes the landmark set, the
// primitives, their marks and the landmarks' rays and attributes; every other thread reads under the lock for
// reading (a reader writes only a primitive's derived geometry, which has locks of its own). The manager's lock is
// its scan's, which is the source's: they chain. So the order is the source's lock, then the scans map, and the
// user interface takes both through OrbelleSource::LandmarkEdit or LandmarkRead (undo and redo included) or the
// placing behaviour's use bracket, inside the source's edit gate; a load fills a manager nobody else reaches yet.
// No thread may hold either lock while it waits for the main thread (a message sent to a window).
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

    // The manager's own modified flag, for what the manager alone keeps (the user's order of the lists); the
    // landmarks and primitives keep theirs.
    void SetListsModified() { SetOwnModified(true); }

    // The thirteen landmark colours of the colour store set to their defaults, in order.
    static void SetDefaultColors();

    // ---- Selections (OrbelleLandmarkRules.cpp) ----
    // The nine landmark-editing sets, each single with its default item, then the landmark manager's three.
    static void CreateSelectionSets(Tessarin::Workflow::SelectionContext& selection,
                                    const Tessarin::Type::CallerID& caller);
    // States 0 and 1 always have a colour, 2 only for an operand and 3 only for the selected landmark; a
    // temporary landmark has its colour written but answers false. Read from the selection cache.
    bool GetStateColor(const Tessarin::Corlune::Landmark& landmark, Tessarin::Workflow::SelectionContextSnapshot& snapshot,
                       int state, Tessarin::Tools::ColorRgba<float>& color) override;
    // Lengths, angles and planes are drawn only when their first landmark lies on the selected surface, unless
    // primitives of other surfaces are shown; every other kind decides for itself.
    bool ShouldRenderPrimitive(const Tessarin::Corlune::LandmarkPrimitive& primitive,
                               Tessarin::Workflow::SelectionContextSnapshot& snapshot) override;
    // Not a landmark being collected into a new primitive, nor a ScanLandmark of an unselected surface.
    bool ShouldPickLandmark(const Tessarin::Corlune::Landmark& landmark,
                            Tessarin::Workflow::SelectionContextSnapshot& snapshot, bool onSlice) override;
    // The items of the two density sets for the selected primitive, appended to the list; false, with the list
    // as it was, for any other set or without a primitive they apply to.
    virtual bool GetSelectionItems(Tessarin::Workflow::SelectionContextState& state,
                                   const Tessarin::Type::SelectionSet& set,
                                   std::vector<std::pair<int32_t, std::string>>& items) const;

    // ---- Drawing (OrbelleLandmarkDrawing.cpp) ----
    // The colour of a landmark from the selection cache: an operand's (lighter when hovered), the hover colour,
    // grey when dimmed, or the normal colour; with a manager as map, a pinned landmark of the selected primitive
    // is green. Always true.
    static bool GetLandmarkColor(Tessarin::Workflow::SelectionContextState& snapshot, int32_t landmark,
                                 Tessarin::Tools::ColorRgba<float>& color, bool dimmed,
                                 const Tessarin::Corlune::LandmarkManager* map);
    // Orange for the selected primitive (lighter when hovered too), half-transparent hover, else grey.
    static void GetPrimitiveChipColor(Tessarin::Workflow::SelectionContextState& snapshot, int32_t primitive,
                                      Tessarin::Tools::ColorRgba<float>& color);
    // The marker of one ScanLandmark: cube, halo when selected, direction arrow and label.
    void RenderLandmarkBox(const Tessarin::Corlune::Landmark3D& landmark,
                           const Tessarin::Corlune::LandmarkRenderParams& params) override;
    // A cube of edge h at the current origin, with count fading yellow spheres around it when selected.
    void RenderLandmarkMarker(const Tessarin::Tools::ColorRgba<float>& color, bool selected, int count, float h);
    // The arrow from the current origin along the vector, w thick.
    void RenderVector(const Tessarin::Tools::Vector3D<float>& vector, float w);
    // An oval filling the box with a border; nothing for an empty box.
    void RenderOval(const Tessarin::Tools::Box2D<float>& box, const Tessarin::Tools::ColorRgba<float>& fill,
                    const Tessarin::Tools::ColorRgba<float>& border);
    // The overlay chips: an oval or rounded box with a label, registered as a pick region that selects what it
    // stands for (the primitive first, then each of its landmarks).
    void RenderLandmarkChip(Tessarin::Workflow::SelectionContextState& snapshot,
                            Tessarin::Corlune::RenderingCompanion& companion, std::string label,
                            const Tessarin::Tools::Box2D<float>& box, const Tessarin::Corlune::Landmark& landmark,
                            Tessarin::Corlune::TextureFont& font, Tessarin::Corlune::FontFormat format);
    void RenderPrimitiveChip(Tessarin::Workflow::SelectionContextState& snapshot,
                             Tessarin::Corlune::RenderingCompanion& companion, std::string label,
                             const Tessarin::Tools::Box2D<float>& box,
                             const Tessarin::Corlune::LandmarkPrimitive& primitive,
                             Tessarin::Corlune::TextureFont& font, Tessarin::Corlune::FontFormat format, bool oval,
                             const std::vector<int32_t>& landmarks);

private:
    std::vector<int32_t>* SortedList(const Tessarin::Type::ClassID& classId);
    const std::vector<int32_t>* SortedList(const Tessarin::Type::ClassID& classId) const;
    // Exchanges the id with its neighbour at offset -1 or +1.
    bool MoveSortedPrimitive(int32_t identifier, const Tessarin::Type::ClassID& classId, int offset);
    // Builds the display list of the key when it is missing, then calls it.
    void CallMarkerList(const std::string& key);
    void CompileMarkerList(const std::string& key);
    // The chip's label at the box centre and its pick region.
    void FinishChip(Tessarin::Corlune::RenderingCompanion& companion, const std::string& label,
                    const Tessarin::Tools::Box2D<float>& box,
                    const std::vector<Tessarin::Workflow::SelectionRequest>& requests,
                    Tessarin::Corlune::TextureFont& font, Tessarin::Corlune::FontFormat& format);

    std::vector<int32_t> m_sortedSinglePoints;
    std::vector<int32_t> m_sortedCurves;
    std::vector<int32_t> m_sortedPatches;
    Scan* m_scan = nullptr;
    Tessarin::GL::IGLObject m_markerObject;
};
