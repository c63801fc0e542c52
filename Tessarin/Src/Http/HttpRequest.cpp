#include "Http/HttpRequest.h"

#include <strings.h>
#include <unistd.h>

#include <cstring>

namespace Tessarin::Tools {

// A body file owned by the requests that share it; removed with the last of them.
class HttpRequest::BodyFile {
public:
    explicit BodyFile(std::string path) : m_path(std::move(path)) {}
    BodyFile(const BodyFile&) = delete;
    BodyFile& operator=(const BodyFile&) = delete;
    ~BodyFile() { unlink(m_path.c_str()); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

HttpRequest::HttpRequest() = default;

HttpRequest::HttpRequest(const Url& url, int32_t method) : m_method(method), m_url(url) {}

HttpRequest::~HttpRequest() = default;

void HttpRequest::OwnBodyFile(std::string path)
{
    m_bodyPath = std::make_shared<BodyFile>(std::move(path));
}

void HttpRequest::Reset(const Url& url, int32_t method)
{
    m_url = url;
    m_method = method;
    m_contentLength = 0;
    m_status = 0;
}

void HttpRequest::WipeFormFields()
{
    for (auto& [name, value] : m_formFields) {
        explicit_bzero(name.data(), name.size());
        explicit_bzero(value.data(), value.size());
    }
    m_formFields.clear();
}

FilePath HttpRequest::GetBodyPath() const
{
    return m_bodyPath ? FilePath(m_bodyPath->Path()) : FilePath();
}

std::string HttpRequest::GetBodyText() const
{
    const uint8_t* data = m_bodyFile.GetData();
    MemoryFile& body = const_cast<MemoryFile&>(m_bodyFile);
    const uint64_t length = body.GetLength();
    if (length == 0 || data == nullptr)
        return {};
    const void* zero = std::memchr(data, 0, static_cast<size_t>(length));
    const size_t size = zero != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - data)
                                        : static_cast<size_t>(length);
    return std::string(reinterpret_cast<const char*>(data), size);
}

void HttpRequest::ClearAnswer()
{
    m_headerFile.Close();
    m_bodyFile.Close();
    m_bodyPath.reset();
    m_contentLength = 0;
    m_status = 0;
}

}  // namespace Tessarin::Tools
