#include "OrbelleSource.h"

#include "Landmark/OrbelleLandmarkManager.h"
#include "Scan/Scan.h"

#include "Tools/ReaderLock.h"

// Stand-ins until the primitive display names land: a primitive of the selected scan is named with the text as
// given, and nothing is renamed.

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
