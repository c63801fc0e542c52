#pragma once

#include "Kelvora/ContactName.h"

#include <string>

namespace Tessarin::Kelvora {

// What identifies a contact to invite or to remove: the name, the e-mail address and the institution.
struct ContactKey : ContactName {
    std::string m_institution;
};

}  // namespace Tessarin::Kelvora
