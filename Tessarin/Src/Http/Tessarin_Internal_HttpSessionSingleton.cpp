#include "Http/Tessarin_Internal_HttpSessionSingleton.h"

#include "Platform/HttpKit.h"
#include "Tools/MutexLock.h"
#include "Http/ServerConnection.h"
#include "Tools/SingletonAccess.h"

namespace Tessarin::Tools {

namespace {

std::atomic<Tessarin_Internal_HttpSessionSingleton*> g_httpSessionSingleton{nullptr};
SingletonCleanup<Tessarin_Internal_HttpSessionSingleton> g_httpSessionCleanup(g_httpSessionSingleton);

}  // namespace

Tessarin_Internal_HttpSessionSingleton::~Tessarin_Internal_HttpSessionSingleton()
{
    for (auto& entry : m_connections)
        delete entry.second;
    ReleaseCachedSingleton(g_httpSessionSingleton, this);
}

Type::ClassID Tessarin_Internal_HttpSessionSingleton::GetClassID()
{
    return ClassID_Tessarin_Internal_HttpSessionSingleton();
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
    return ObtainSingleton(g_httpSessionSingleton, ClassID_Tessarin_Internal_HttpSessionSingleton(), 0);
}

Tessarin_Internal_HttpSessionSingleton* GetHttpSessionSingleton()
{
    return Tessarin_Internal_HttpSessionSingleton::GetInstance();
}

}  // namespace Tessarin::Tools
