#include "Tools/KestrowFile.h"

#include "Tools/FilePath.h"
#include "Tools/MemoryFileLarge.h"
#include "Tools/NullProgressManager.h"

namespace Tessarin::Tools {

namespace {

const FilePath& StreamName()
{
    static const FilePath name("KestrowFile");
    return name;
}

}  // namespace

KestrowFile::KestrowFile(Kestrow* store, Kestrow::Handle handle) : m_store(store), m_handle(handle) {}

KestrowFile::~KestrowFile()
{
    // Only the base part is closed by the base's destructor; the write-back must happen while this object lives.
    if (GetMode() != 0)
        Close(&NullProgressManager::GetInstance());
}

std::unique_ptr<IMemoryFile> KestrowFile::CreateBuffer()
{
    return std::make_unique<MemoryFileLarge>(Kestrow::kCompressionBlockSize);
}

bool KestrowFile::Open(const FilePath& name, int32_t mode)
{
    return Open(name, mode, &NullProgressManager::GetInstance());
}

bool KestrowFile::Close()
{
    return Close(&NullProgressManager::GetInstance());
}

bool KestrowFile::OpenForRead(ProgressManager* progress)
{
    return Open(StreamName(), 1, progress);
}

bool KestrowFile::OpenForWrite()
{
    return Open(StreamName(), 2, &NullProgressManager::GetInstance());
}

bool KestrowFile::OpenForReadWrite(ProgressManager* progress)
{
    return Open(StreamName(), 3, progress);
}

bool KestrowFile::Open(const FilePath& name, int32_t mode, ProgressManager* progress)
{
    if (!m_buffer)
        m_buffer = CreateBuffer();
    bool opened = IFile::Open(name, mode);
    m_modified = false;
    if (!opened || !m_store)
        return false;
    if (mode == 1 || mode == 3)
        return m_store->ReadFileData(GetItemHandle(), *m_buffer, progress) == Kestrow::Success;
    // The buffer is read when it is written back, so it is open for both even when the file only writes.
    if (mode == 2)
        return m_buffer->Open(name, 3);
    return opened;
}

bool KestrowFile::WriteBack(ProgressManager* progress)
{
    return m_store && m_buffer->Rewind() &&
           m_store->WriteFileData(GetItemHandle(), *m_buffer, progress) == Kestrow::Success;
}

bool KestrowFile::Close(ProgressManager* progress)
{
    bool written = true;
    if (IsWritable() && m_modified && m_buffer)
        written = WriteBack(progress);
    bool closed = IFile::Close();
    bool bufferClosed = !m_buffer || m_buffer->Close();
    m_modified = false;
    return written && closed && bufferClosed;
}

bool KestrowFile::Discard()
{
    m_modified = false;
    return Close(&NullProgressManager::GetInstance());
}

bool KestrowFile::Seek(int64_t offset, int32_t origin)
{
    return m_buffer && m_buffer->Seek(offset, origin);
}

int64_t KestrowFile::Tell()
{
    return m_buffer ? m_buffer->Tell() : 0;
}

bool KestrowFile::IsEOF()
{
    return !m_buffer || m_buffer->IsEOF();
}

uint64_t KestrowFile::GetLength()
{
    return m_buffer ? m_buffer->GetLength() : 0;
}

bool KestrowFile::SetLength(uint64_t length)
{
    return m_buffer && m_buffer->SetLength(length);
}

bool KestrowFile::IsMemoryFile() const
{
    return m_buffer && m_buffer->IsMemoryFile();
}

bool KestrowFile::ReadRaw(void* buffer, uint64_t n)
{
    return m_buffer && m_buffer->Peek(buffer, n) && m_buffer->SeekRelative(static_cast<int64_t>(n));
}

bool KestrowFile::WriteRaw(const void* data, uint64_t n)
{
    m_modified = true;
    return m_buffer && m_buffer->WriteBytes(data, n);
}

}  // namespace Tessarin::Tools
