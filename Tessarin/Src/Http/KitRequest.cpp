#include "Http/KitRequest.h"

namespace Tessarin::Tools {

using Form = Platform::HttpKitRequest::Form;

void KitRequest::AddQuery(const Url& url)
{
    for (const auto& [name, value] : url.GetQueryParameters())
        m_request.parameters.push_back({name, value, true});
}

bool KitRequest::Build(const Url& url, int32_t method, const HttpRequest::Files& files,
                       const HttpRequest::Pairs& headers, const HttpRequest::Pairs& formFields)
{
    m_url = url;
    m_request = Platform::HttpKitRequest();
    m_request.path = url.GetPath();
    if (method == HttpRequest::kHead)
        m_request.form = Form::Head;
    else if (method == HttpRequest::kPost)
        m_request.form = files.empty() ? Form::UrlEncodedPost : Form::MultipartPost;
    else
        m_request.form = Form::Get;
    if (m_request.form == Form::MultipartPost) {
        for (const auto& [field, file] : files)
            m_request.files.push_back({field, file.GetFullPath(), false});
    }
    for (const auto& [name, value] : headers)
        m_request.headers.push_back({name, value, false});
    AddQuery(url);
    for (const auto& [name, value] : formFields)
        m_request.parameters.push_back({name, value, false});
    return true;
}

bool KitRequest::BuildGet(const Url& url)
{
    m_url = url;
    m_request = Platform::HttpKitRequest();
    m_request.path = url.GetPath();
    m_request.form = Form::Get;
    AddQuery(url);
    return true;
}

}  // namespace Tessarin::Tools
