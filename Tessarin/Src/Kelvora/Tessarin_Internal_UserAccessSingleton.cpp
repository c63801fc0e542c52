#include "Kelvora/Tessarin_Internal_UserAccessSingleton.h"

#include "Kelvora/ServerConnection.h"
#include "Tools/MutexLock.h"
#include "Tools/SingletonAccess.h"

namespace Tessarin::Kelvora {

namespace {

Tools::SingletonCleanup<Tessarin_Internal_UserAccessSingleton> g_userAccessCleanup;

}  // namespace

Tessarin_Internal_UserAccessSingleton::~Tessarin_Internal_UserAccessSingleton()
{
    Forget(this);
}

void Tessarin_Internal_UserAccessSingleton::OnDestroy()
{
    Tools::MutexLock lock(&m_connections, "Tessarin_Internal_UserAccessSingleton::OnDestroy");
    for (auto& entry : m_connections)
        delete entry.second;
    m_connections.clear();
}

ServerConnection* Tessarin_Internal_UserAccessSingleton::GetServerConnection(const UserAccess* owner)
{
    Tools::MutexLock lock(&m_connections, "Tessarin_Internal_UserAccessSingleton::GetServerConnection");
    ServerConnection*& connection = m_connections[owner];
    if (connection == nullptr)
        connection = new ServerConnection(const_cast<UserAccess*>(owner));
    return connection;
}

void Tessarin_Internal_UserAccessSingleton::RemoveServerConnection(const UserAccess* owner)
{
    ServerConnection* removed = nullptr;
    {
        Tools::MutexLock lock(&m_connections, "Tessarin_Internal_UserAccessSingleton::RemoveServerConnection");
        auto found = m_connections.find(owner);
        if (found == m_connections.end())
            return;
        removed = found->second;
        m_connections.erase(found);
    }
    // Its dialog may be a window: it goes outside the lock, so no other thread waits on the map meanwhile.
    delete removed;
}

size_t Tessarin_Internal_UserAccessSingleton::GetConnectionCount()
{
    Tools::MutexLock lock(&m_connections, "Tessarin_Internal_UserAccessSingleton::GetConnectionCount");
    return m_connections.size();
}

Tessarin_Internal_UserAccessSingleton* GetUserAccessSingleton()
{
    return Tessarin_Internal_UserAccessSingleton::Obtain();
}

}  // namespace Tessarin::Kelvora
