#pragma once

#include "Tools/FilePath.h"
#include "Tools/MemoryFile.h"
#include "Http/Url.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Tessarin::Tools {

class HttpSession;

// One exchange with a server: what to send (method, URL, headers, form fields, files to upload) and, once sent,
// what came back (status, final URL, header text, body, content length). A body longer than the session's
// memory limit stays in a private temporary file (GetBodyPath), which goes when the last copy of the request
// does or the next answer comes.
class HttpRequest {
public:
    enum Method : int32_t { kHead = 0, kGet = 1, kPost = 2 };
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    using Files = std::vector<std::pair<std::string, FilePath>>;

    HttpRequest();
    HttpRequest(const Url& url, int32_t method);
    HttpRequest(const HttpRequest& other) = default;
    HttpRequest& operator=(const HttpRequest& other) = default;
    virtual ~HttpRequest();

    // A new URL and method; status and content length go back to 0, the lists and answer files stay.
    void Reset(const Url& url, int32_t method);
    void AddHeader(const std::string& name, const std::string& value) { m_headers.emplace_back(name, value); }
    void AddFormField(const std::string& name, const std::string& value) { m_formFields.emplace_back(name, value); }
    void AddFile(const std::string& fieldName, const FilePath& file) { m_files.emplace_back(fieldName, file); }
    // Overwrites the form fields' names and values before dropping them: a request that carried a secret keeps
    // no copy of it.
    void WipeFormFields();

    int32_t GetMethod() const { return m_method; }
    const Url& GetUrl() const { return m_url; }
    const Url& GetFinalUrl() const { return m_finalUrl; }
    int32_t GetStatus() const { return m_status; }
    int64_t GetContentLength() const { return m_contentLength; }
    size_t GetHeaderCount() const { return m_headers.size(); }
    size_t GetFormFieldCount() const { return m_formFields.size(); }
    size_t GetFileCount() const { return m_files.size(); }
    Pairs GetHeaders() const { return m_headers; }
    Pairs GetFormFields() const { return m_formFields; }
    Files GetFiles() const { return m_files; }

    MemoryFile& GetHeaderFile() { return m_headerFile; }
    const MemoryFile& GetHeaderFile() const { return m_headerFile; }
    MemoryFile& GetBodyFile() { return m_bodyFile; }
    const MemoryFile& GetBodyFile() const { return m_bodyFile; }
    // The file that holds a body past the memory limit; empty when the body is in the body file.
    FilePath GetBodyPath() const;
    // The body up to its first zero byte (of a body in memory).
    std::string GetBodyText() const;

private:
    friend class HttpSession;
    class BodyFile;

    // Forgets the last answer: both answer files, the body's file, status and content length.
    void ClearAnswer();
    // Takes the answer's body file at path, to be removed with the last request that shares it.
    void OwnBodyFile(std::string path);

    int32_t m_method = kGet;
    Url m_url;
    Url m_finalUrl;
    Pairs m_headers;
    Pairs m_formFields;
    Files m_files;
    MemoryFile m_headerFile;
    MemoryFile m_bodyFile;
    std::shared_ptr<BodyFile> m_bodyPath;
    int64_t m_contentLength = 0;
    int32_t m_status = 0;
};

}  // namespace Tessarin::Tools
