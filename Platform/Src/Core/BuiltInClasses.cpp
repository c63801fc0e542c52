/*
 * Fills the window manager's class table with the ready-made control classes, one heap-allocated
 * ClassRecord for each row of a constant table. The WindowManager constructor runs it, so these
 * classes are in place before the manager can be used to make a window.
 */
#include "BuiltInClasses.h"

#include "WindowManager.h"

#include "../Controls/ControlProcedures.h"

namespace Platform::Detail {

namespace {

struct BuiltInClass {
    const char* name;
    WNDPROC procedure;
    UINT style;
    // Extra bytes kept with each window of the class: room for one pointer in the controls, none
    // for the drop list.
    int windowExtraBytes;
};

const BuiltInClass BuiltInClassTable[] = {
    {"STATIC", StaticProcedure, CS_DBLCLKS | CS_PARENTDC, sizeof(void*)},
    {"BUTTON", ButtonProcedure, CS_DBLCLKS | CS_PARENTDC, sizeof(void*)},
    {"EDIT", EditProcedure, CS_DBLCLKS | CS_PARENTDC, sizeof(void*)},
    {"LISTBOX", ListBoxProcedure, CS_DBLCLKS | CS_PARENTDC, sizeof(void*)},
    {"COMBOBOX", ComboBoxProcedure, CS_DBLCLKS | CS_PARENTDC, sizeof(void*)},
    {"SCROLLBAR", ScrollBarProcedure, CS_DBLCLKS | CS_PARENTDC, sizeof(void*)},
    {"msctls_progress32", ProgressProcedure, CS_PARENTDC, sizeof(void*)},
    {"msctls_trackbar32", TrackbarProcedure, CS_PARENTDC, sizeof(void*)},
    {"msctls_updown32", UpDownProcedure, CS_DBLCLKS | CS_PARENTDC, sizeof(void*)},
    {"SysTreeView32", TreeViewProcedure, CS_DBLCLKS | CS_PARENTDC, sizeof(void*)},
    {"ToolbarWindow32", ToolbarProcedure, CS_DBLCLKS | CS_PARENTDC, sizeof(void*)},
    {"tooltips_class32", ToolTipProcedure, 0, sizeof(void*)},
    {"MDICLIENT", MdiClientProcedure, 0, sizeof(void*)},
    {DropListClass, DropListProcedure, CS_DBLCLKS | CS_SAVEBITS, 0},
};

}  // namespace

void RegisterBuiltInClassesLocked(WindowManager& manager)
{
    for (const BuiltInClass& entry : BuiltInClassTable) {
        auto record = std::make_shared<ClassRecord>();
        record->name = entry.name;
        // Atoms are handed out in table order from the manager's running counter, so moving a row
        // changes the atoms of those after it.
        record->atom = manager.nextClassAtom++;
        record->style = entry.style;
        record->procedure = entry.procedure;
        record->windowExtraBytes = entry.windowExtraBytes;
        record->system = true;
        // The name is the key, so a second row with an equal name would replace the first record.
        manager.classes[record->name] = record;
    }
}

}  // namespace Platform::Detail
