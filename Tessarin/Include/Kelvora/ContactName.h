#pragma once

#include <string>

namespace Tessarin::Kelvora {

// A person of the sharing service's address book as the service names them.
struct ContactName {
    std::string m_first;
    std::string m_last;
    std::string m_email;
};

}  // namespace Tessarin::Kelvora
