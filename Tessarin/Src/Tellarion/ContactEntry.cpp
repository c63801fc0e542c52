/*
 * Holds one contact's fields, their comparison and their one-line display text.
 */
#include "Tellarion/ContactEntry.h"

namespace Tessarin::Tellarion {

void ContactEntry::Clear()
{
    *this = ContactEntry();
}

// Neither the id nor the UID takes part.
bool ContactEntry::operator==(const ContactEntry& other) const
{
    return m_firstName == other.m_firstName && m_lastName == other.m_lastName &&
           m_institution == other.m_institution && m_email == other.m_email;
}

void ContactEntry::SetName(const std::string& firstName, const std::string& lastName)
{
    m_firstName = firstName;
    m_lastName = lastName;
}

// An institution hides the email: "A B, Clinic"; otherwise the email follows in brackets, if there
// is one.
std::string ContactEntry::GetDisplayText() const
{
    std::string text = m_firstName + " " + m_lastName;
    if (!m_institution.empty())
        return text + ", " + m_institution;
    if (m_email.empty())
        return text;
    return text + " (" + m_email + ")";
}

}  // namespace Tessarin::Tellarion
