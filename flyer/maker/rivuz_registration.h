#pragma once
// What the Rivuz server library registers for coFlyer (also used by the test stand-ins that take
// its place).
#include "platform/com/server_registration.h"
#include "typelibs/rivuz.h"

namespace kv::flyer {

inline kv::ServerRegistration RivuzRegistration() {
    kv::ServerRegistration server;
    server.description = QStringLiteral("coFlyer Object");
    server.progId = QStringLiteral("Rivuz.coFlyer");
    server.libid = LIBID_Rivuz;
    server.typeLibName = QStringLiteral("Rivuz");
    server.interfaces = {{IID_IcoFlyer, QStringLiteral("IcoFlyer")}};
    return server;
}

}  // namespace kv::flyer
