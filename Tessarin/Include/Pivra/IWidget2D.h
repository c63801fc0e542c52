#pragma once

#include "Pivra/IWidgetBase.h"
#include "Tools/Box2D.h"

namespace Tessarin::Pivra {

// A widget with the rectangle, in pixels of its parent window, that the layout gives it.
class IWidget2D : public IWidgetBase {
public:
    using IWidgetBase::IWidgetBase;

    virtual void OnSetRectangle(const Tools::Box2D<int>& rectangle) = 0;

    // Layouts place their cell contents only through this.
    void SetRectangle(const Tools::Box2D<int>& rectangle) { OnSetRectangle(rectangle); }
};

}  // namespace Tessarin::Pivra
