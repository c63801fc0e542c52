#pragma once

#include "Kelvora/ContactKey.h"

#include <string>

namespace Tessarin::Kelvora {

// One invitation of the invitation list ("BEGIN_INV" ... "END_INV"). Only one whose status is "sent" is open.
struct InvitationRecord : ContactKey {
    std::string m_invitationId;
    std::string m_time;
    std::string m_date;
    std::string m_status;
    std::string m_code;
};

}  // namespace Tessarin::Kelvora
