// Entry points of the Rivuz server library.
#include "flyer/maker/co_flyer.h"
#include "flyer/maker/rivuz_registration.h"
#include "platform/com/inproc_server.h"

KV_COM_INPROC_SERVER(kv::flyer::TcoFlyer, CLSID_coFlyer, kv::flyer::RivuzRegistration)
