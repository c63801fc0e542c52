/*
 * Gives SliceWindow's SetSource and AttachWorkflow empty bodies that ignore their arguments.
 */
#include "SliceWindow/SliceWindow.h"

void SliceWindow::SetSource(OrbelleSource*) {}

void SliceWindow::AttachWorkflow(Tessarin::Workflow::IWorkflow*, OrbelleSource*) {}
