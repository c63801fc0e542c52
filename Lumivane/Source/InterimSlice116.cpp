#include "OrbelleSource.h"

void OrbelleSource::ShiftKeyDownForAddPrimitive(Tessarin::Workflow::IWorkflow*) {}

void OrbelleSource::ShiftKeyUpForAddPrimitive(Tessarin::Workflow::IWorkflow*) {}

void OrbelleSource::OnKeyDownSlice(Tessarin::Workflow::IWorkflow*, int32_t, int32_t, int32_t) {}
