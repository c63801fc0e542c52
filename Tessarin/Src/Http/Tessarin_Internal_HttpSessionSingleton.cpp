#include "Http/Tessarin_Internal_HttpSessionSingleton.h"

#include "Platform/HttpKit.h"
#include "Tools/MutexLock.h"
#include "Http/ServerConnection.h"
#include "Tools/SingletonAccess.h"

namespace Tessarin::Tools {

namespace {

SingletonCleanup<Tessarin_Internal_HttpSessionSingleton> g_httpSessionCleanup;

}  // namespace

Tessarin_Internal_HttpSessionSingleton::~Tessarin_Internal_HttpSessionSingleton()
{
    for (auto& entry : m_connections)
        delete entry.second;
    Forget(this);
}

void Tessarin_Internal_HttpSessionSingleton::OnDestroy()
{
    {
        MutexLock lock(&m_mutex, "Tessarin_Internal_HttpSessionSingleton::OnDestroy");
        for (auto& entry : m_connections)
            delete entry.second;
        m_connections.clear();
    }
    Platform::HttpKitGlobalCleanup();
}

ServerConnection* Tessarin_Internal_HttpSessionSingleton::GetServerConnection(HttpSession* session)
{
    MutexLock lock(&m_mutex, "Tessarin_Internal_HttpSessionSingleton::GetServerConnection");
    ServerConnection*& connection = m_connections[session];
    if (connection == nullptr)
        connection = new ServerConnection(session);
    return connection;
}

void Tessarin_Internal_HttpSessionSingleton::RemoveServerConnection(const HttpSession* session)
{
    MutexLock lock(&m_mutex, "Tessarin_Internal_HttpSessionSingleton::GetServerConnection");
    auto found = m_connections.find(session);
    if (found == m_connections.end())
        return;
    delete found->second;
    m_connections.erase(found);
}

size_t Tessarin_Internal_HttpSessionSingleton::GetConnectionCount()
{
    MutexLock lock(&m_mutex, "Tessarin_Internal_HttpSessionSingleton::GetConnectionCount");
    return m_connections.size();
}

Tessarin_Internal_HttpSessionSingleton* Tessarin_Internal_HttpSessionSingleton::GetInstance()
{
    return Tessarin_Internal_HttpSessionSingleton::Obtain();
}

Tessarin_Internal_HttpSessionSingleton* GetHttpSessionSingleton()
{
    return Tessarin_Internal_HttpSessionSingleton::GetInstance();
}

}  // namespace Tessarin::Tools
