#include "Http/Url.h"

#include "Tools/StringUtilities.h"

#include <cctype>

namespace Tessarin::Tools {

namespace {

struct SchemePort {
    const char* scheme;
    uint16_t port;
    bool secure;
};

constexpr SchemePort kSchemePorts[] = {
    {"http", 80, false}, {"https", 443, true}, {"ftp", 21, false}, {"ftps", 990, true}, {"sftp", 22, true},
};

const SchemePort* FindScheme(const std::string& scheme)
{
    for (const SchemePort& entry : kSchemePorts) {
        if (EqualsIgnoreCase(scheme, entry.scheme))
            return &entry;
    }
    return nullptr;
}

// Read as atoi reads and kept in 16 bits: blanks, a sign, the leading digits; 0 without digits.
uint16_t ReadPortText(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    uint32_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = (value * 10 + static_cast<uint32_t>(text[i] - '0')) & 0xFFFFu;
    return static_cast<uint16_t>(negative ? (0x10000u - value) & 0xFFFFu : value);
}

// A reference with a scheme of its own ("name:" before any '/', '?' or '#').
bool HasScheme(const std::string& reference)
{
    if (reference.empty() || !std::isalpha(static_cast<unsigned char>(reference[0])))
        return false;
    for (char c : reference) {
        if (c == ':')
            return true;
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return false;
}

// "." and ".." segments of a path taken out as the standard's remove_dot_segments takes them out.
std::string RemoveDotSegments(const std::string& path)
{
    std::vector<std::string> segments;
    size_t start = path.empty() || path[0] != '/' ? 0 : 1;
    bool trailingSlash = false;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        std::string segment = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const bool last = end == std::string::npos;
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
            trailingSlash = last;
        } else if (segment == ".") {
            trailingSlash = last;
        } else {
            segments.push_back(segment);
            trailingSlash = false;
        }
        if (last)
            break;
        start = end + 1;
    }
    std::string result;
    for (const std::string& segment : segments)
        result += "/" + segment;
    if (trailingSlash || result.empty())
        result += "/";
    return result;
}

}  // namespace

std::string ToForwardSlashes(const std::string& text)
{
    std::string result = text;
    for (char& c : result) {
        if (c == '\\')
            c = '/';
    }
    return result;
}

Url::Url(const std::string& text)
{
    Parse(text);
}

Url::Url(const std::string& base, const std::string& relative)
{
    std::string joined = ToForwardSlashes(base);
    while (!joined.empty() && joined.back() == '/')
        joined.pop_back();
    const std::string tail = ToForwardSlashes(relative);
    if (!tail.empty() && tail.front() != '/')
        joined += '/';
    Parse(joined + tail);
}

void Url::Parse(const std::string& text)
{
    std::string work = ToForwardSlashes(text);
    const size_t schemeEnd = work.find("://");
    if (schemeEnd != std::string::npos) {
        m_scheme = work.substr(0, schemeEnd);
        work.erase(0, schemeEnd + 3);
    }
    if (m_scheme.empty())
        m_scheme = "http";
    const size_t slash = work.find('/');
    std::string host = work.substr(0, slash);
    work.erase(0, slash == std::string::npos ? work.size() : slash);
    const size_t colon = host.find(':');
    if (colon != std::string::npos) {
        const std::string portText = host.substr(colon + 1);
        host.erase(colon);
        m_port = portText.empty() ? GetDefaultPort() : ReadPortText(portText);
    } else {
        m_port = GetDefaultPort();
    }
    m_host = host;
    const size_t question = work.find('?');
    m_path = work.substr(0, question);
    m_query = question == std::string::npos ? std::string() : work.substr(question);
}

std::string Url::ToString() const
{
    if (m_port == GetDefaultPort())
        return m_scheme + "://" + m_host + m_path + m_query;
    return m_scheme + "://" + m_host + ":" + std::to_string(m_port) + m_path + m_query;
}

bool Url::IsSecure() const
{
    const SchemePort* entry = FindScheme(m_scheme);
    return entry != nullptr && entry->secure;
}

uint16_t Url::GetDefaultPort() const
{
    const SchemePort* entry = FindScheme(m_scheme);
    return entry != nullptr ? entry->port : 0;
}

std::vector<std::pair<std::string, std::string>> Url::GetQueryParameters() const
{
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t i = m_query.find_first_not_of('?');
    while (i != std::string::npos && i < m_query.size()) {
        size_t equals = m_query.find('=', i);
        if (equals == std::string::npos)
            equals = m_query.size();
        std::string name = m_query.substr(i, equals - i);
        size_t valueStart = equals < m_query.size() ? equals + 1 : equals;
        size_t ampersand = m_query.find('&', valueStart);
        if (ampersand == std::string::npos)
            ampersand = m_query.size();
        pairs.emplace_back(std::move(name), m_query.substr(valueStart, ampersand - valueStart));
        i = ampersand + 1;
    }
    return pairs;
}

Url Url::Resolve(const std::string& reference) const
{
    std::string target = reference.substr(0, reference.find('#'));
    if (HasScheme(target))
        return Url(target);
    std::string authority = m_scheme + "://" + m_host;
    if (m_port != GetDefaultPort())
        authority += ":" + std::to_string(m_port);
    if (target.rfind("//", 0) == 0)
        return Url(m_scheme + ":" + target);
    if (target.empty())
        return Url(authority + m_path + m_query);
    const size_t question = target.find('?');
    std::string path = target.substr(0, question);
    const std::string query = question == std::string::npos ? std::string() : target.substr(question);
    if (path.empty())
        return Url(authority + (m_path.empty() ? "/" : m_path) + query);
    if (path.front() != '/') {
        const std::string basePath = m_path.empty() ? "/" : m_path;
        path = basePath.substr(0, basePath.rfind('/') + 1) + path;
    }
    return Url(authority + RemoveDotSegments(path) + query);
}

std::string GetRefreshUrl(const std::string& value)
{
    for (size_t i = 0; i + 4 <= value.size(); ++i) {
        if (EqualsIgnoreCase(value.substr(i, 4), "http"))
            return value.substr(i);
    }
    return {};
}

}  // namespace Tessarin::Tools
