#include "App/IDialog.h"

namespace Tessarin::App {

bool IDialog::OnOpenDocument(const Tools::FilePath&)
{
    return true;
}

}  // namespace Tessarin::App
