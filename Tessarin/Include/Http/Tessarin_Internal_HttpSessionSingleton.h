#pragma once

#include "Tools/SingletonAccess.h"
#include "Tools/Mutex.h"

#include <atomic>
#include <map>

namespace Tessarin::Tools {

class HttpSession;
class ServerConnection;

TESSARIN_CLASS_ID(Tessarin_Internal_HttpSessionSingleton)

// The kit clients of every HTTP session, one per session, made on first use and deleted with the session (or at
// the end of the run for a session never destroyed).
class Tessarin_Internal_HttpSessionSingleton
    : public Tools::Singleton<Tessarin_Internal_HttpSessionSingleton, ClassID_Tessarin_Internal_HttpSessionSingleton,
                              0> {
public:
    Tessarin_Internal_HttpSessionSingleton() = default;
    ~Tessarin_Internal_HttpSessionSingleton() override;

    void OnDestroy() override;

    ServerConnection* GetServerConnection(HttpSession* session);
    void RemoveServerConnection(const HttpSession* session);
    size_t GetConnectionCount();

    static Tessarin_Internal_HttpSessionSingleton* GetInstance();

private:
    Mutex m_mutex;
    std::map<const HttpSession*, ServerConnection*> m_connections;
};

Tessarin_Internal_HttpSessionSingleton* GetHttpSessionSingleton();

}  // namespace Tessarin::Tools
