/*
 * Describes a small form with first name, last name, institution and email, closed by OK or
 * Cancel. BuildLayout gathers one configuration and the member list into a LayoutTables value and
 * leaves the building to BuildFromTables. The linked-object methods are defaults that accept what
 * they are given, supply null and connect nothing.
 */
#include "Tellarion/ScreenBases/InviteContactWorkflowBase.h"

#include <iterator>

using Tessarin::UI::GeneratedLayout;
using Tessarin::UI::LayoutMember;
using Tessarin::Tools::Vector2D;

namespace {

// Two columns of equal width, with each label above its edit. In the normal design they start at 8
// and 408 and are 384 wide, so the right one ends at 792 and leaves a margin of 8 in the width of
// 800.
const GeneratedLayout::Placement kInviteContactPlacements[] = {
    {"m_staticFirstName", "0", {{8, 8, 232, 20}, {8, 8, 384, 20}, {8, 8, 384, 60}}},
    {"m_staticLastName", "1", {{260, 8, 232, 20}, {408, 8, 384, 20}, {408, 8, 384, 60}}},
    {"m_editFirstName", "2", {{8, 32, 232, 20}, {8, 32, 384, 20}, {8, 72, 384, 60}}},
    {"m_editLastName", "3", {{260, 32, 232, 20}, {408, 32, 384, 20}, {408, 72, 384, 60}}},
    {"m_staticInstitution", "4", {{8, 68, 232, 20}, {8, 68, 384, 20}, {8, 152, 384, 60}}},
    {"m_editInstitution", "5", {{8, 92, 232, 20}, {8, 92, 384, 20}, {8, 216, 384, 60}}},
    {"m_staticEmail", "6", {{260, 68, 232, 20}, {408, 68, 384, 20}, {408, 152, 384, 60}}},
    {"m_editEmail", "7", {{260, 92, 232, 20}, {408, 92, 384, 20}, {408, 216, 384, 60}}},
    {"m_butOK", "8", {{352, 120, 68, 20}, {652, 572, 68, 20}, {380, 532, 204, 60}}},
    {"m_butCancel", "9", {{424, 120, 68, 20}, {724, 572, 68, 20}, {588, 532, 204, 60}}},
};

}  // namespace

InviteContactWorkflowBase::InviteContactWorkflowBase()
    : GeneratedWorkflowBase(SelectionSet_InviteContactWorkflowBase::ActiveConfiguration())
{
}

InviteContactWorkflowBase::~InviteContactWorkflowBase() = default;

// The argument is ignored, so a null object is accepted as well.
bool InviteContactWorkflowBase::AcceptLinkedObject(LinkedObject)
{
    return true;
}

InviteContactWorkflowBase::LinkedObject InviteContactWorkflowBase::GetLinkedObject1()
{
    return nullptr;
}

InviteContactWorkflowBase::LinkedObject InviteContactWorkflowBase::GetLinkedObject2()
{
    return nullptr;
}

InviteContactWorkflowBase::LinkedObject InviteContactWorkflowBase::GetLinkedObject3()
{
    return nullptr;
}

InviteContactWorkflowBase::LinkedObject InviteContactWorkflowBase::GetLinkedObject4()
{
    return nullptr;
}

void InviteContactWorkflowBase::ConnectLinkedObjects(LinkedObject, LinkedObject) {}

void InviteContactWorkflowBase::ConnectLinkedObjects(LinkedObject, LinkedObject, LinkedObject) {}

bool InviteContactWorkflowBase::BuildLayout(Tessarin::UI::IWindow* parent)
{
    // The members in creation order: the buttons, the edits, then the labels, each group by name.
    const LayoutMember members[] = {
        {"m_butCancel", m_butCancel, "Cancel"},
        {"m_butOK", m_butOK, "OK"},
        {"m_editEmail", m_editEmail, 0u},
        {"m_editFirstName", m_editFirstName, 0u},
        {"m_editInstitution", m_editInstitution, 0u},
        {"m_editLastName", m_editLastName, 0u},
        {"m_staticEmail", m_staticEmail, "Email"},
        {"m_staticFirstName", m_staticFirstName, "First Name"},
        {"m_staticInstitution", m_staticInstitution, "Institution"},
        {"m_staticLastName", m_staticLastName, "Last Name"},
    };
    // The small design is 500 by 148: the right column ends at 260 + 232 = 492 and the buttons at
    // 120 + 20 = 140, each plus a margin of 8.
    const ConfigurationTable configuration{"Configuration 1", Vector2D<float>(500, 148), Vector2D<float>(800, 600),
                                           kInviteContactPlacements, std::size(kInviteContactPlacements)};
    // The tables point at locals of this method, so they are valid only until it returns. The
    // count of 1 must match the single configuration.
    const LayoutTables tables{"InviteContactWorkflowBase", &configuration, 1, members, std::size(members)};
    return BuildFromTables(parent, tables);
}
