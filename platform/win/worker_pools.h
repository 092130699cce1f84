#pragma once
// The one owner of the process's worker pools (background jobs, thumbnails).
//
// Workers use process-wide state that lives in function-local statics (the decode budget, the
// queue of calls into the GUI thread, the handle table...). Statics end at exit in the reverse
// order of their making, which has nothing to do with when a pool was made, so a pool that is a
// static of its own may still be running a task after the state that task uses is gone. The
// pools therefore live here, are never destroyed, and are stopped and joined when the
// application object ends, before any static of the process is destroyed (or, in a process
// that never makes one, at exit).
#include <QThreadPool>

#include <functional>

namespace kv {

class WorkerPools {
public:
    // A new pool, owned here for the life of the process. `requestStop` asks the pool's tasks to
    // end; it is called before the pools are joined.
    static QThreadPool& Add(int maxThreads, std::function<void()> requestStop = {});

    // Runs `task` on `pool`, unless the pools have been stopped: then `task` is dropped
    // unrun (false).
    static bool Start(QThreadPool& pool, std::function<void()> task);

    // Asks every pool's tasks to stop and waits for them (serving their calls into the GUI thread
    // meanwhile); later Start calls run nothing. Runs once; later calls return at once.
    static void StopAndJoin();
    static bool Stopped();
};

}  // namespace kv
