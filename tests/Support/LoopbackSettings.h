#pragma once

#include "LoopbackHttps.h"
#include "Tools/HttpSession.h"

namespace LumivaneTest {

// The HTTP layer trusts the loopback CA and gives up on a silent server after two seconds.
inline void TrustLoopbackServers()
{
    String_HttpSession::TrustedCAFile().Set(LoopbackHttps::CAFile());
    String_HttpSession::LowSpeedTime().Set("2");
    String_HttpSession::ConnectTimeout().Set("5");
}

// Every HTTP setting a test may have changed goes back to its default.
inline void ForgetLoopbackServers()
{
    String_HttpSession::TrustedCAFile().Set("");
    String_HttpSession::LowSpeedTime().Set("");
    String_HttpSession::ConnectTimeout().Set("");
    String_HttpSession::MemoryBodyLimit().Set("");
    String_HttpSession::MaxBodyBytes().Set("");
}

}  // namespace LumivaneTest
