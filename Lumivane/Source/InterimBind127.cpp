/*
 * Gives the data source its primitive-name access and its key handling. Names are written through
 * the LandmarkName datum and read through GetPrimitiveName, while the landmark rename and both
 * delete methods have empty bodies.
 */
#include "OrbelleSource.h"

#include "Corlune/LandmarkIdentifiers.h"
#include "Medical/MedicalBehaviors.h"
#include "Workflow/IWorkflow.h"

void OrbelleSource::DeleteLandmark(int, Tessarin::Workflow::IWorkflow*) {}

void OrbelleSource::DeletePrimitive(int, Tessarin::Workflow::IWorkflow*) {}

void OrbelleSource::SetNameLandmark(int, const std::string&, Tessarin::Workflow::SelectionContextState&) {}

void OrbelleSource::GetNameLandmark(std::string& text, int, Tessarin::Workflow::SelectionContextState&)
{
    // Emptied so that the caller doesn't go on with text from an earlier read.
    text.clear();
}

void OrbelleSource::SetNamePrimitive(Tessarin::Workflow::SelectionContextState& state, const std::string& name)
{
    Set(state, Datum_OrbelleSource::LandmarkName(), name);
}

void OrbelleSource::GetNamePrimitive(std::string& text, int primitive, Tessarin::Workflow::SelectionContextState& state)
{
    // Primitive -1, for example, is refused by GetPrimitiveName and therefore reads as "<Not
    // Found>".
    if (!GetPrimitiveName(text, primitive, true, state))
        text = "<Not Found>";
}

void OrbelleSource::OnKeyDown(Tessarin::Workflow::IWorkflow* workflow, int key, int)
{
    if (workflow == nullptr || key != 32)
        return;
    // Landmark, primitive and plane are deselected before the data source's own landmark selection
    // is cleared.
    for (const Tessarin::Type::SelectionSet& set :
         {SelectionSet_LandmarkManager::Landmark(), SelectionSet_LandmarkManager::LandmarkPrimitive(),
          SelectionSet_ISlicingAvatarBehavior::SelectedPlane()})
        workflow->UnSelectAll(set, true, true).IsTrue();
    ClearLandmarkSelection(workflow);
}
