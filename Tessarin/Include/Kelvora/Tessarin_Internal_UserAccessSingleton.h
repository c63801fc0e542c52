#pragma once

#include "Tools/SingletonAccess.h"
#include "Tools/ProtectWithMutex.h"

#include <cstddef>
#include <map>

namespace Tessarin::Kelvora {

class ServerConnection;
class UserAccess;

TESSARIN_CLASS_ID(Tessarin_Internal_UserAccessSingleton)

// The connection state of every account client, one record per client, made on first use and deleted when the
// client goes (or at the end of the run). The lock guards the map only, never a caller's use of a record.
class Tessarin_Internal_UserAccessSingleton
    : public Tools::Singleton<Tessarin_Internal_UserAccessSingleton, ClassID_Tessarin_Internal_UserAccessSingleton, 0> {
public:
    Tessarin_Internal_UserAccessSingleton() = default;
    ~Tessarin_Internal_UserAccessSingleton() override;

    void OnDestroy() override;

    // Never null: the client's record, made when it has none.
    ServerConnection* GetServerConnection(const UserAccess* owner);
    // Deletes the client's record; nothing when it has none.
    void RemoveServerConnection(const UserAccess* owner);
    size_t GetConnectionCount();

private:
    Tools::ProtectWithMutex<std::map<const UserAccess*, ServerConnection*>> m_connections;
};

// The one registry of the process, made and registered on first use.
Tessarin_Internal_UserAccessSingleton* GetUserAccessSingleton();

}  // namespace Tessarin::Kelvora
