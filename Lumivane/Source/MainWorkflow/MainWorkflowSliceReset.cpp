/*
 * Matches a command to one of three slice views and, only on a match, resets the slice avatar,
 * that view's context and the default width and level.
 */
#include "MainWorkflow/MainWorkflow.h"

bool MainWorkflow::ResetSliceView(const Tessarin::Type::CommandID& id)
{
    SliceWindow* view = nullptr;
    if (id == Command_MainWorkflow::ResetXYView())
        view = &m_sliceXY;
    else if (id == Command_MainWorkflow::ResetXZView())
        view = &m_sliceXZ;
    else if (id == Command_MainWorkflow::ResetZYView())
        view = &m_sliceZY;
    if (view == nullptr)
        return false;
    m_source.ResetSliceAvatar(this, true);
    view->ResetContext(false);
    m_source.ResetDefaultWidthAndLevel(this);
    return true;
}
