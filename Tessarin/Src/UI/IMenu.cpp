/*
 * Compares menu items by value, down to their requests and icon pixels, and forwards menu access
 * to the checked implementation.
 */
#include "UI/IMenu.h"

#include <algorithm>

namespace Tessarin::UI {

namespace {

bool SameRequests(const std::vector<Workflow::SelectionRequest>& a, const std::vector<Workflow::SelectionRequest>& b)
{
    // Sizes are compared first so that one index is valid in both lists; the order of the requests
    // counts.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i].GetSet() == b[i].GetSet()) || a[i].GetItem() != b[i].GetItem() || a[i].GetMode() != b[i].GetMode())
            return false;
    return true;
}

bool SameImage(const Tools::Image2DRgba& a, const Tools::Image2DRgba& b)
{
    // Rows can be compared only between images of equal size; two images of zero size are equal
    // without a pixel being read.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        if (!std::equal(a[y], a[y] + a.GetWidth(), b[y]))
            return false;
    return true;
}

IMenu* Checked(const IMenu* menu)
{
    // The name, header and line identify this accessor in a report.
    return Type::GetCheckedBridgeAs<IMenu>(menu, "IMenu", "UI/IMenu.h", 40);
}

}  // namespace

bool MenuItem::operator==(const MenuItem& other) const
{
    // The icon comes last, so pixels are read only when the other compared fields match.
    return separator == other.separator && text == other.text && helpText == other.helpText &&
           command == other.command && SameRequests(selectionRequests, other.selectionRequests) &&
           selectionSet == other.selectionSet && itemSource == other.itemSource && SameImage(icon, other.icon);
}

int32_t IMenu::GetRootID()
{
    IMenu* implementation = Checked(this);
    return implementation != nullptr ? implementation->GetRootID() : 0;
}

std::vector<int> IMenu::GetItems(int32_t parent)
{
    IMenu* implementation = Checked(this);
    return implementation != nullptr ? implementation->GetItems(parent) : std::vector<int>();
}

bool IMenu::GetItem(int32_t id, Item& out)
{
    IMenu* implementation = Checked(this);
    // Without an implementation the result is false and out stays as it was.
    return implementation != nullptr && implementation->GetItem(id, out);
}

bool IMenu::SetItem(int32_t id, const Item& in)
{
    IMenu* implementation = Checked(this);
    return implementation != nullptr && implementation->SetItem(id, in);
}

}  // namespace Tessarin::UI
