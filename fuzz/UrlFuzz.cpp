// Drives the URL parser, its composition, the join, the query split, redirect resolution and the Refresh reader
// with arbitrary text.
#include "Http/Url.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t half = size / 2;
    const Tessarin::Tools::Url url(text);
    const std::string composed = url.ToString();
    const Tessarin::Tools::Url again(composed);
    (void)again.GetQueryParameters();
    const Tessarin::Tools::Url joined(text.substr(0, half), text.substr(half));
    (void)joined.ToString();
    (void)url.GetQueryParameters();
    (void)url.Resolve(text.substr(half)).ToString();
    (void)Tessarin::Tools::GetRefreshUrl(text);
    return 0;
}
