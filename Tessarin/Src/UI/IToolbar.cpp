/*
 * Destroys the toolbar's window when the toolbar object goes away.
 */
#include "UI/IToolbar.h"

namespace Tessarin::UI {

IToolbar::~IToolbar()
{
    Destroy();
}

}  // namespace Tessarin::UI
