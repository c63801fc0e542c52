/*
 * Takes key presses in the slice views and does nothing.
 */
#include "OrbelleSource.h"

void OrbelleSource::OnKeyDownSlice(Tessarin::Workflow::IWorkflow*, int32_t, int32_t, int32_t) {}
