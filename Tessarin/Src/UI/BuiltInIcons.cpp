/*
 * Loads the tab strip's normal and disabled close icons by passing each image's stored key to one
 * shared loader, whose success flag is returned unchanged.
 */
#include "UI/BuiltInIcons.h"

#include "../Pivra/BuiltInImageData.h"

namespace Tessarin::UI {

bool LoadTabCloseIcon(Tools::Image2DRgba& image)
{
    return Pivra::BuiltInImageData::LoadStoredImage(Pivra::BuiltInImageData::kTabCloseIcon, image);
}

bool LoadTabCloseIconDisabled(Tools::Image2DRgba& image)
{
    return Pivra::BuiltInImageData::LoadStoredImage(Pivra::BuiltInImageData::kTabCloseIconDisabled, image);
}

}  // namespace Tessarin::UI
