#include "App/IEmbedded.h"

namespace Tessarin::App {

int IEmbedded::Run(const std::vector<std::string>& arguments)
{
    IApp* implementation = GetImplementation();
    return implementation != nullptr ? implementation->Run(arguments) : -1;
}

}  // namespace Tessarin::App
