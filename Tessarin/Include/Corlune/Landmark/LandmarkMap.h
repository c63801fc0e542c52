#pragma once

#include "Corlune/Landmark/Landmark2D.h"
#include "Corlune/Landmark/Landmark3D.h"
#include "Corlune/Landmark/LandmarkIndex.h"
#include "Tools/Point3D.h"
#include "Tools/Vector2D.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Tessarin::Corlune {

// The landmarks of a collection by identifier, with typed access to their rays and positions and filtered
// listings in ascending identifier order. A bare map only points at landmarks owned elsewhere.
class LandmarkMap {
public:
    // Filter flags of the listings.
    static constexpr int kLeaveOutTemporary = 1;
    static constexpr int kLeaveOutMissing = 2;

    LandmarkMap() = default;
    // A copy points at the same landmarks (a set's copy owns clones of them instead).
    LandmarkMap(const LandmarkMap& other);
    LandmarkMap& operator=(const LandmarkMap& other);
    virtual ~LandmarkMap() = default;

    virtual const Landmark* GetLandmark(int32_t identifier) const;
    virtual Landmark* GetLandmark(int32_t identifier);
    virtual const Landmark2D* GetLandmark2D(int32_t identifier) const;
    virtual Landmark2D* GetLandmark2D(int32_t identifier);
    virtual const Landmark3D* GetLandmark3D(int32_t identifier) const;
    virtual Landmark3D* GetLandmark3D(int32_t identifier);
    virtual bool GetRay3D(int32_t identifier, Tools::Ray3D<float>& ray) const;
    virtual bool GetRay2D(int32_t identifier, Tools::Ray2D<float>& ray) const;
    virtual bool GetPosition3D(int32_t identifier, Tools::Point3D<float>& position) const;
    virtual bool GetPosition2D(int32_t identifier, Tools::Vector2D<float>& position) const;
    virtual bool SetRay3D(int32_t identifier, const Tools::Ray3D<float>& ray);
    virtual bool SetRay2D(int32_t identifier, const Tools::Ray2D<float>& ray);
    // Moves the origin and keeps the direction.
    virtual bool SetPosition3D(int32_t identifier, const Tools::Point3D<float>& position);
    virtual bool SetPosition2D(int32_t identifier, const Tools::Vector2D<float>& position);
    virtual void GetLandmarks3D(std::vector<const Landmark3D*>& landmarks, int flags) const;
    virtual void GetLandmarks3D(std::vector<Landmark3D*>& landmarks, int flags);
    virtual void GetLandmarks2D(std::vector<const Landmark2D*>& landmarks, int flags) const;
    virtual void GetLandmarks2D(std::vector<Landmark2D*>& landmarks, int flags);
    virtual void GetLandmarks(std::vector<const Landmark*>& landmarks, int flags) const;
    virtual void GetLandmarks(std::vector<Landmark*>& landmarks, int flags);
    virtual void GetLandmarkIDs(std::vector<int32_t>& identifiers, int flags) const;
    // Empties the index (destroying nothing) and sets the length units back to millimetres.
    virtual void Clear();

protected:
    static constexpr int32_t kMillimetres = 2;
    static bool Passes(const Landmark& landmark, int flags);
    // Makes this map hold what other holds: the same landmarks, or clones of them when owning is true.
    void CopyContents(const LandmarkMap& other, bool owning);
    // Enters an owned clone; a bare map never owns, so only sets call it.
    virtual void EnterClone(int32_t identifier, const Landmark& landmark);

    LandmarkIndex m_landmarks;
    int32_t m_lengthUnits = kMillimetres;
};

}  // namespace Tessarin::Corlune
