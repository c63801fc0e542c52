#pragma once

#include "Corlune/DerivedValue.h"
#include "Corlune/Landmark/LandmarkPrimitive.h"
#include "Landmark/BezierCurve.h"
#include "Landmark/ISemiLandmarkProducer.h"
#include "Tools/Array2D.h"
#include "Tools/ColorRgba.h"
#include "Tools/ProtectWithReaderWriter.h"
#include "Tools/ReaderWriter.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Scan;

// A four-sided region of the specimen's surface marked by landmarks: four corners A, B, C, D, further marks
// along the sides and two centre lines crossing in one centre landmark. Through the six lists of control
// points (sides AB, BC, DC, AD, centre lines along u and v, the corners and side middles shared) it fits six
// curves, and from them a grid of semi-landmarks laid onto the surface on the semi-landmark worker.
//
// Locks: the lists, the curves and the grid each have their own; where the curves and the lists are both needed
// the curves' lock is taken first. The listener (the manager) is told of marks while the lists' lock is held.
class Patch : public Tessarin::Corlune::LandmarkPrimitive, public ISemiLandmarkProducer {
public:
    using Grid = Tessarin::Tools::Array2D<Tessarin::Tools::Ray3D<float>>;
    using Lists = std::array<std::vector<int32_t>, 6>;
    using Corners = std::array<Tessarin::Tools::Point3D<float>, 4>;

    static constexpr int32_t kVersion = 256;
    static constexpr int kSmallestSide = 3;
    static constexpr int kLargestSide = 9;
    // A grid side longer than this (a stored density out of all measure) gives no grid.
    static constexpr int kLargestGridSide = 4096;

    Patch() = default;
    // Everything but the grid, which a copy computes again at its next update.
    Patch(const Patch& other);
    Patch& operator=(const Patch& other);
    // Drops the patch's waiting work and waits for a computation of it under way.
    ~Patch() override;

    std::unique_ptr<Tessarin::Corlune::LandmarkPrimitive> Clone() const override;
    Tessarin::Type::ClassID GetClassID() const override;
    // False when a list holds -1; an empty patch is valid.
    bool IsValid() const override;
    // Another patch with lists of the same lengths over the same set of landmarks.
    bool IsSame(const Tessarin::Corlune::LandmarkPrimitive& other) const override;
    void GetLandmarksInUse(std::set<int32_t>& landmarks) const override;
    // Refuses a version above 256 and lists that do not form a patch (four sides of one length and two centre
    // lines of one length, each 3 to 9, or all six empty).
    bool Read(Tessarin::Tools::IFile& file) override;
    bool Write(Tessarin::Tools::IFile& file) override;
    // Queues the patch on the semi-landmark worker.
    void Update3D(Tessarin::Corlune::LandmarkManager& manager,
                  Tessarin::Workflow::SelectionContextState* state) override;
    // The curves, the direction arrow and the semi-landmarks, as the selections of the frame say.
    void Render3D(Tessarin::Corlune::LandmarkManager& manager,
                  const Tessarin::Corlune::LandmarkRenderParams& params) override;
    // A box at every cell of the grid, with labelled normal lines and the grid lines as the view options say, in
    // the colour; under the grid's shared lock, so one whole grid is drawn.
    void RenderSemis(Tessarin::Corlune::LandmarkManager& manager, const Tessarin::Corlune::LandmarkRenderParams& params,
                     const Tessarin::Tools::ColorRgba<float>& color);
    // Registers a control point with the listener; the lists are not changed. Always true.
    bool SetMark(int index, int landmark) override;

    // Every cell whose line meets the surface within the curves' reach becomes the hit its viewer sees first;
    // false without a scan or surface.
    virtual bool ProjectSemiLandmarksToSurface(Grid& grid, int surfaceId, Scan* scan);
    // The ray becomes the hit its viewer sees first when that lies within the maximum, else the nearest surface
    // point within it (an opening's rim); false without a scan or surface.
    virtual bool ProjectPointToSurface(Tessarin::Tools::Ray3D<float>& ray, int surfaceId, Scan* scan,
                                       float maximum);

    // P.4 with 9 rows and 13 columns gives P.4.01.01 to P.4.09.13; false, the list untouched, without a grid.
    bool GetSemiLandmarks(const Tessarin::Corlune::LandmarkMap& landmarks, const std::string& baseName,
                          std::vector<SemiLandmark>& semiLandmarks) const override;

    // The control points as one list naming each once: round the boundary from A, then the centre lines.
    void GetMarkInfo(int& marksPerSide, int& marksPerCentreLine, std::vector<int32_t>& identifiers) const;
    // Replaces every control point from such a list (sides and centre lines brought into 3..9); false, nothing
    // changed, when the list has not 4n + 2m - 9 entries.
    bool SetMarkInfo(int marksPerSide, int marksPerCentreLine, const std::vector<int32_t>& identifiers,
                     Tessarin::Corlune::LandmarkManager& manager);
    // Corners and centre are fixed, the other control points free; both false for an id not in the patch.
    bool IsFixedControlPoint(int landmark) const;
    bool IsFreeControlPoint(int landmark) const;
    // The surface of the first control point that is a ScanLandmark; -1 when none is.
    int GetSurfaceID(Tessarin::Corlune::LandmarkManager& manager) const;
    int GetNumberOfMarksPerSide() const;
    Lists GetControlPointLists() const;

    void SetDensity(int x, int y);
    void SetDensityX(int x);
    void SetDensityY(int y);
    int GetDensityX() const { return m_density[0]; }
    int GetDensityY() const { return m_density[1]; }
    std::string GetAreaText() const { return m_areaText.Get(); }
    float GetArea() const { return m_area.Get(); }
    // The unit of the area text; nothing is marked modified.
    void SetPreferredLengthUnits(int32_t units) { m_lengthUnits = units; }
    int32_t GetPreferredLengthUnits() const { return m_lengthUnits; }
    Corners GetArrowCorners() const { return m_arrowCorners.Get(); }
    BezierCurve GetCurve(int index) const;
    Grid GetGrid() const;

    // The worker's job: curves, arrow, grid, area and its text, then an announcement.
    void ProjectSemisFromThread(Tessarin::Corlune::LandmarkManager& manager,
                                Tessarin::Workflow::SelectionContextState* state);
    // Fits the six curves, sliding the unpinned side points along their sides onto the surface.
    void UpdatePointsToCurves(Tessarin::Corlune::LandmarkManager& manager);
    void ComputeArrowQuad(Tessarin::Corlune::LandmarkManager& manager);
    // The grid blended from the six curves, not projected; empty for a patch without lists or a density below 1.
    void GenerateSemiLandmarks(Grid& grid) const;
    void ComputeAndProjectSemiLandmarkPoints(Tessarin::Corlune::LandmarkManager& manager);
    float ComputeArea() const;
    // How far a cell may be laid from its blended place: the curves' largest reach.
    float ProjectionReach() const;

    // Fills an empty patch with 5 marks per side and 3 per centre line around the centre landmark: a square of
    // side 6 landmark sizes above it, its corners pressed onto the surface, the inner side points unpinned and
    // slid onto their fitted sides. A centre clicked through an opening, behind a surface that lies within the
    // square nearer the viewer of the scan's last pick, first moves onto that near surface. Nothing when the
    // centre is not a ScanLandmark.
    void CreateAroundLandmark(int centre, Tessarin::Corlune::LandmarkManager& manager, Scan* scan);
    // The new landmark in every place of the old one; false only for -1 or equal ids.
    bool ReplaceLandmark(int oldLandmark, int newLandmark, Tessarin::Corlune::LandmarkManager& manager);
    // Reverses direction u: corners A, B, C, D become B, A, D, C.
    void Flip();
    // Turns the corners by one place: left gives D, A, B, C, right B, C, D, A.
    void Rotate(bool left);
    // The frame of a new patch about its centre's direction: e1 and e2 across it, all three normalised.
    static void MakeFrame(Tessarin::Tools::Vector3D<float>& normal, Tessarin::Tools::Vector3D<float>& e1,
                          Tessarin::Tools::Vector3D<float>& e2);

    // The ordered list of lists of any shape (empty for an empty patch).
    static std::vector<int32_t> OrderedMarks(const Lists& lists);
    // Whether six lists form a patch, or are all empty.
    static bool FormsAPatch(const Lists& lists);

private:
    Tessarin::Corlune::DerivedValue<float> m_area{0.0f};
    Tessarin::Corlune::DerivedValue<std::string> m_areaText;
    int32_t m_lengthUnits = 3;
    std::array<int32_t, 2> m_density{2, 2};
    mutable Tessarin::Tools::ReaderWriter m_pointsLock{4};
    Lists m_controlPoints;
    mutable Tessarin::Tools::ReaderWriter m_curvesLock{4};
    std::array<BezierCurve, 6> m_curves;
    Tessarin::Corlune::DerivedValue<Corners> m_arrowCorners;
    mutable Tessarin::Tools::ProtectWithReaderWriter<Grid> m_semiLandmarks;
};
