#include "Product/OrbelleDialogApp.h"

#include "Tools/StringUtilities.h"

namespace {

// Fixed in the program, not read from the clock: the update check compares it with the service's builds.
constexpr int kBuildYear = 2012;
constexpr int kBuildMonth = 7;
constexpr int kBuildDay = 12;

}  // namespace

std::string OrbelleDialogApp::GetBuildDate()
{
    return Tessarin::Tools::FormatToString("%04d-%02d-%02d", kBuildYear, kBuildMonth, kBuildDay);
}
