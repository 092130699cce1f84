// Entry points of the test server library.
#include "platform/com/inproc_server.h"
#include "tests/comserver/test_object.h"

namespace {

kv::ServerRegistration TestServer() {
    kv::ServerRegistration server;
    server.description = QStringLiteral("KvTestObject Object");
    server.progId = QStringLiteral("KvTestServer.KvTestObject");
    server.libid = LIBID_KvTestServer;
    server.typeLibName = QStringLiteral("KvTestServer");
    server.interfaces = {{IID_IKvTestObject, QStringLiteral("IKvTestObject")}};
    return server;
}

}  // namespace

// Holds no Qt objects past its own objects' lives, so the tests can watch it being unloaded.
KV_COM_SERVER_MAY_UNLOAD();

KV_COM_INPROC_SERVER(TestObject, CLSID_KvTestObject, TestServer, kv::NoWindowServices)
