#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Tessarin::Tools {

// A copy of the text with every backslash turned into '/'.
std::string ToForwardSlashes(const std::string& text);

// A URL as the HTTP layer takes it apart: scheme (as written, "http" when the text has none), host, port (the
// scheme's default when none is written), path and query (with its leading '?'). The text is split on the first
// "://", the first '/', the first ':' of the host part and the first '?'; nothing is percent-decoded, and parsing
// never fails.
class Url {
public:
    Url() = default;
    explicit Url(const std::string& text);
    // The base without its trailing '/', one '/', then the relative text.
    Url(const std::string& base, const std::string& relative);

    std::string ToString() const;
    bool IsSecure() const;
    uint16_t GetDefaultPort() const;
    // The query's name and value pairs in order, as they stand.
    std::vector<std::pair<std::string, std::string>> GetQueryParameters() const;

    const std::string& GetScheme() const { return m_scheme; }
    const std::string& GetHost() const { return m_host; }
    uint16_t GetPort() const { return m_port; }
    const std::string& GetPath() const { return m_path; }
    const std::string& GetQuery() const { return m_query; }

    bool IsEmpty() const { return m_scheme.empty() && m_host.empty() && m_path.empty() && m_query.empty(); }
    // The URL that a redirect's reference names from this one: an absolute "http(s)://" reference as it stands,
    // anything else (a path, "//host/...", "?query", a relative path) resolved the standard way against this URL.
    Url Resolve(const std::string& reference) const;

private:
    void Parse(const std::string& text);

    std::string m_scheme;
    std::string m_host;
    uint16_t m_port = 0;
    std::string m_path;
    std::string m_query;
};

// The URL part of a Refresh header's value: from its first "http" (in any case) to the end; empty without one.
std::string GetRefreshUrl(const std::string& value);

}  // namespace Tessarin::Tools
