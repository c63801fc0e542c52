#pragma once

#include "Kelvora/ContactName.h"

#include <string>

namespace Tessarin::Kelvora {

// One accepted contact of the contact list ("BEGIN_CON" ... "END_CON"); a pending contact fills only the name, the
// e-mail address and the institution.
struct ContactRecord : ContactName {
    std::string m_userId;
    std::string m_pco;
    std::string m_institution;
    std::string m_department;
    std::string m_city;
    std::string m_state;
    std::string m_country;
};

}  // namespace Tessarin::Kelvora
