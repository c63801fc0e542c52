#include "App/Dialog.h"

#include "App/PlatformFactory.h"

namespace Tessarin::App {

Dialog::Dialog()
{
    SetBridge(CreateDialogImp(this), true);
}

}  // namespace Tessarin::App
