#include "BuiltInClasses.h"

#include "WindowManager.h"

namespace Platform::Detail {

namespace {

struct BuiltInClass {
    const char* name;
    WNDPROC procedure;
    UINT style;
    int windowExtraBytes;
};

LRESULT StaticProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

const BuiltInClass BuiltInClassTable[] = {
    {"STATIC", StaticProcedure, CS_DBLCLKS | CS_PARENTDC, 0},
};

}  // namespace

void RegisterBuiltInClassesLocked(WindowManager& manager)
{
    for (const BuiltInClass& entry : BuiltInClassTable) {
        auto record = std::make_shared<ClassRecord>();
        record->name = entry.name;
        record->atom = manager.nextClassAtom++;
        record->style = entry.style;
        record->procedure = entry.procedure;
        record->windowExtraBytes = entry.windowExtraBytes;
        record->system = true;
        manager.classes[record->name] = record;
    }
}

}  // namespace Platform::Detail
