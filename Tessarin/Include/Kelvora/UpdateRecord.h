#pragma once

#include <string>

namespace Tessarin::Kelvora {

// One build the account service offers, its seven texts as the answer wrote them.
struct UpdateRecord {
    std::string distributionID;
    std::string appID;
    std::string platform;
    std::string bit;
    std::string version;
    std::string isLive;
    std::string size;
};

}  // namespace Tessarin::Kelvora
