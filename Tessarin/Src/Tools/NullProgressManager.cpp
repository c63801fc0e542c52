/*
 * Serves one shared progress manager, built at first use, which is its own sub-manager.
 */
#include "Tools/NullProgressManager.h"

namespace Tessarin::Tools {

NullProgressManager& NullProgressManager::GetInstance()
{
    static NullProgressManager instance;
    return instance;
}

ProgressManager* NullProgressManager::GetSubProgressManager()
{
    return this;
}

}  // namespace Tessarin::Tools
