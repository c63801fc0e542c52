#pragma once

#include "Platform/HttpKit.h"
#include "Http/HttpRequest.h"
#include "Http/Url.h"

namespace Tessarin::Tools {

// An HttpRequest, or the target of a redirect, as the HTTP kit sends it, with the URL it was built for.
class KitRequest {
public:
    // Method 0 a HEAD, 2 a POST (multipart with files, url-encoded without), any other a GET. The URL's query
    // pairs go first, then the form fields.
    bool Build(const Url& url, int32_t method, const HttpRequest::Files& files, const HttpRequest::Pairs& headers,
               const HttpRequest::Pairs& formFields);
    // A plain GET of the URL, its query included.
    bool BuildGet(const Url& url);

    const Url& GetUrl() const { return m_url; }
    const Platform::HttpKitRequest& GetKitRequest() const { return m_request; }

private:
    void AddQuery(const Url& url);

    Url m_url;
    Platform::HttpKitRequest m_request;
};

}  // namespace Tessarin::Tools
