#pragma once

#include "LoopbackHttps.h"
#include "Http/HttpSession.h"

namespace LumivaneTest {

// The HTTP layer trusts the loopback CA. Its limits stay generous: on a loaded machine the loopback server (a
// Python process) can go quiet for seconds in the middle of a transfer it will finish. A test of a silent server
// sets a short limit of its own.
inline void TrustLoopbackServers()
{
    String_HttpSession::TrustedCAFile().Set(LoopbackHttps::CAFile());
    String_HttpSession::LowSpeedTime().Set("120");
    String_HttpSession::ConnectTimeout().Set("120");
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
