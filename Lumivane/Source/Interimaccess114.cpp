#include "OrbelleSource.h"

#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Scan/Scan.h"

#include "Corlune/AnglePrimitive.h"
#include "Corlune/LengthPrimitive.h"
#include "Corlune/PlanePrimitive.h"
#include "Tools/ReaderLock.h"

// Stand-ins until the primitive display names and the chosen primitive class land: a primitive of the selected
// scan is named with the text as given, nothing is renamed, and the class follows the six class items.

bool OrbelleSource::GetPrimitiveName(std::string&, int32_t id, bool, Tessarin::Workflow::SelectionContextState& state)
{
    if (id == -1)
        return false;
    Tessarin::Tools::ReaderLock lock(&m_scans, "OrbelleSource::GetPrimitiveName");
    Scan* scan = GetSelectedScan(state);
    const OrbelleLandmarkManager* manager = scan == nullptr ? nullptr : scan->GetOrbelleLandmarkManager();
    return manager != nullptr && manager->GetPrimitive(id) != nullptr;
}

bool OrbelleSource::SetPrimitiveName(const std::string&, int32_t, Tessarin::Workflow::SelectionContextState&)
{
    return false;
}

Tessarin::Type::ClassID OrbelleSource::GetSelectedPrimitiveClass(Tessarin::Workflow::SelectionContextState& state)
{
    switch (state.GetSelection(SelectionSet_OrbelleLandmarkManager::PrimitiveClass())) {
    case 1:
        return ClassID_SinglePoint();
    case 2:
        return ClassID_Curve();
    case 3:
        return ClassID_Patch();
    case 4:
        return Tessarin::Corlune::ClassID_LengthPrimitive();
    case 5:
        return Tessarin::Corlune::ClassID_AnglePrimitive();
    case 6:
        return Tessarin::Corlune::ClassID_PlanePrimitive();
    default:
        return Tessarin::Type::ClassID();
    }
}
