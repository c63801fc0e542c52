#pragma once

#include "Corlune/Landmark/LandmarkManager3D.h"
#include "Type/BaseID.h"

#include <vector>

// The landmarks and primitives of a manager that are of one kind (or derive from it), in the manager's order.
// Each form empties the list first; candidates of other kinds are skipped.
namespace TypedLandmarkQueries {

template <typename Kind, typename Candidate>
void KeepOfKind(const std::vector<Candidate*>& candidates, std::vector<Kind*>& out)
{
    out.clear();
    out.reserve(candidates.size());
    for (Candidate* candidate : candidates)
        if (auto* kind = dynamic_cast<Kind*>(candidate))
            out.push_back(kind);
}

// Flags as the manager's landmark listing takes them: 1 leaves out temporary landmarks, 2 missing ones.
template <typename Kind>
void GetLandmarks(const Tessarin::Corlune::LandmarkManager3D& manager, std::vector<const Kind*>& out, int flags)
{
    std::vector<const Tessarin::Corlune::Landmark*> candidates;
    manager.GetLandmarks(candidates, flags);
    KeepOfKind(candidates, out);
}

template <typename Kind>
void GetLandmarks(Tessarin::Corlune::LandmarkManager3D& manager, std::vector<Kind*>& out, int flags)
{
    std::vector<Tessarin::Corlune::Landmark*> candidates;
    manager.GetLandmarks(candidates, flags);
    KeepOfKind(candidates, out);
}

template <typename Kind>
void GetPrimitives(const Tessarin::Corlune::LandmarkManager3D& manager, std::vector<const Kind*>& out,
                   const Tessarin::Type::ClassID& classId)
{
    std::vector<const Tessarin::Corlune::LandmarkPrimitive*> candidates;
    manager.GetPrimitivesOfClass(candidates, classId);
    KeepOfKind(candidates, out);
}

template <typename Kind>
void GetPrimitives(Tessarin::Corlune::LandmarkManager3D& manager, std::vector<Kind*>& out,
                   const Tessarin::Type::ClassID& classId)
{
    std::vector<Tessarin::Corlune::LandmarkPrimitive*> candidates;
    manager.GetPrimitivesOfClass(candidates, classId);
    KeepOfKind(candidates, out);
}

}  // namespace TypedLandmarkQueries
