// A library that brings the window layer into a process that had none, as an in-process server
// does: the probe loads it on a worker thread and asks for a call on the GUI thread through it.
#include <QCoreApplication>
#include <QThread>

#include "platform/win/gui_thread_calls.h"

extern "C" __attribute__((visibility("default"))) int KvRunOnGuiThread() {
    bool onGuiThread = false;
    const int result = kv::Synchronize([&onGuiThread] {
        onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    return result == kv::kSynchronized && onGuiThread ? 1 : 0;
}
