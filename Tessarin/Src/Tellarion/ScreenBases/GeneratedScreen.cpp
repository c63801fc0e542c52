/*
 * Turns placement and member tables into a working screen. BuildScreen runs the whole sequence:
 * embedded screens first, then placement, then member creation, then the passing on of shared
 * objects. The other methods are hooks it calls on the way, and their defaults supply nothing and
 * refuse nothing, so a screen without shared objects or embedded screens needs just its tables.
 */
#include "Tellarion/ScreenBases/GeneratedScreen.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Tessarin::Tellarion {

GeneratedScreen::GeneratedScreen(const Type::SelectionSet& configurationSet, int numberOfConfigurations)
    : GeneratedLayout(configurationSet, numberOfConfigurations)
{
}

GeneratedScreen::~GeneratedScreen() = default;

bool GeneratedScreen::AcceptSharedObject(ISharedObject*)
{
    return true;
}

ISharedObject* GeneratedScreen::GetSharedObject()
{
    return nullptr;
}

ISharedObject* GeneratedScreen::GetSharedFirst()
{
    return nullptr;
}

ISharedObject* GeneratedScreen::GetSharedSecond()
{
    return nullptr;
}

ISharedObject* GeneratedScreen::GetSharedThird()
{
    return nullptr;
}

void GeneratedScreen::PassSharedThird(ISharedObject*, ISharedObject*) {}

void GeneratedScreen::PassSharedPair(ISharedObject*, ISharedObject*, ISharedObject*) {}

bool GeneratedScreen::BuildEmbeddedScreens(UI::IWindow*, bool ok)
{
    return ok;
}

Pivra::IWidget2D* GeneratedScreen::GetEmbeddedWidget(const char*)
{
    return nullptr;
}

// The pair is passed on as soon as one of its two objects exists, so a receiver must expect the
// other to be null.
void GeneratedScreen::OnLayoutBuilt()
{
    if (GetSharedObject() == nullptr)
        return;
    if (GetSharedFirst() != nullptr || GetSharedSecond() != nullptr)
        PassSharedPair(GetSharedObject(), GetSharedFirst(), GetSharedSecond());
    if (GetSharedThird() != nullptr)
        PassSharedThird(GetSharedObject(), GetSharedThird());
}

bool GeneratedScreen::BuildScreen(UI::IWindow* parent, const char* layoutName,
                                  const ScreenConfiguration* configurations, size_t configurationCount,
                                  const ScreenMember* members, size_t memberCount)
{
    bool ok = CreateSelectionSets(this, Type::BaseID());
    if (GetSharedObject() != nullptr)
        ok = ok && AcceptSharedObject(GetSharedObject());
    // Called even when ok is already false, and before GetEmbeddedWidget, which may rely on
    // pointers fetched here.
    ok = BuildEmbeddedScreens(parent, ok);

    std::vector<NamedWidget> widgets = MemberWidgets(members, memberCount);
    // Placements that name no member hold an embedded screen (or stay empty).
    for (size_t c = 0; c < configurationCount; ++c)
        for (size_t p = 0; p < configurations[c].count; ++p) {
            const char* name = configurations[c].placements[p].name;
            // Only the first memberCount entries are searched, so an embedded name used in two
            // configurations is appended twice.
            const bool isMember = std::any_of(widgets.begin(), widgets.begin() + memberCount,
                                              [&](const NamedWidget& w) { return std::strcmp(w.first, name) == 0; });
            if (!isMember)
                widgets.emplace_back(name, GetEmbeddedWidget(name));
        }
    PlaceConfigurations(layoutName, configurations, configurationCount, widgets);

    std::vector<const ScreenMember*> creationOrder;
    for (size_t i = 0; i < memberCount; ++i)
        creationOrder.push_back(&members[i]);
    // Sorting pointers leaves the caller's table untouched; m_butMoveDown is created before
    // m_butMoveUp wherever they are listed.
    std::sort(creationOrder.begin(), creationOrder.end(),
              [](const ScreenMember* a, const ScreenMember* b) { return std::strcmp(a->GetName(), b->GetName()) < 0; });
    ok = ok && CreateMembers(parent, creationOrder);

    // Runs after a failure too; ok only reports it.
    OnLayoutBuilt();
    ShowBuiltLayout(parent);
    return ok;
}

}  // namespace Tessarin::Tellarion
