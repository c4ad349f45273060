#include "device/hidThreads.h"

#include "device/dongleReader.h"
#include "device/hidPacket.h"
#include "device/packetQueue.h"
#include "platform/HidapiBackend.h"
#include "platform/PVProgramEnd.h"

#include <atomic>
#include <iterator>
#include <mutex>
#include <thread>

#include <pthread.h>
#include <sched.h>

namespace {

struct Workers
{
    /// A start and a stop do not overlap: the program's leave may stop the
    /// threads from another thread while the main thread starts them.
    std::mutex mutex;
    bool started = false;
    bool stopped = false;
    HidBackend* backend = nullptr;
    std::atomic<bool> stopReader{false};
    std::thread reader;
    std::thread motion;
};

// Never destroyed: the threads may be stopped from any thread as the
// program leaves.
Workers& workers()
{
    static auto* const instance = new Workers;
    return *instance;
}

void joinUnlessThisThread(std::thread& thread)
{
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) {
        thread.join();
    }
}

// Frees the packets nobody will serve.
void dropWaitingPackets(packetQueue* queue)
{
    void* packets[64];
    for (;;) {
        // A deadline long past: takes what waits, without waiting.
        const size_t count = packetQueuePopFrontAllBefore(queue, packets, std::size(packets), 0, nullptr);
        if (count == 0) {
            return;
        }
        for (size_t i = 0; i < count; ++i) {
            hidPacketFree(static_cast<hidPacket*>(packets[i]));
        }
    }
}

} // namespace

int startHidThreads(MotionThreadBody motionThreadBody, HidBackend* backend)
{
    Workers& w = workers();
    std::unique_lock<std::mutex> lock(w.mutex);
    if (w.started || w.stopped) {
        return 0;
    }
    packetQueue* queue = sharedPacketQueue();
    if (packetQueueInitSync(queue) != 0 || packetQueueInit(queue) != 0) {
        // Nothing started: the program leaves by its road, whose stop of
        // the threads then finds nothing to do.
        w.stopped = true;
        lock.unlock();
        PVProgramEnd::leave(2);
    }
    w.started = true;
    if (backend == nullptr) {
        // Lives as long as the process: the thread that uses it may be the
        // last to stop.
        static HidBackend* const hidapi = new HidapiBackend;
        backend = hidapi;
    }
    w.backend = backend;
    // Read here, on the main thread: the environment is not safe to read
    // while another thread may change it.
    const ReceiverIds ids = receiverIdsFromEnvironment();
    // Named so that a look at the process's threads (top, /proc) tells them apart.
    w.motion = std::thread([motionThreadBody] {
        pthread_setname_np(pthread_self(), "pv-motion");
        // Meeting the display's loss (it moves the pointer), it only asks
        // for the end: it may hold a lock that the way out needs.
        PVProgramEnd::onlyAskFromThisThread();
        // The reader wakes this thread for every report just before it
        // sleeps again itself. Woken under the default policy, this thread
        // often took the reader's core at once, switching the reader out and
        // back in for the few instructions it had left: two more switches
        // per report. A batch thread does not preempt on waking; it runs as
        // soon as the reader sleeps, or on another core that is free.
        // This thread also sends the pointer moves, the last one of a burst
        // on a timed wake-up with no report behind it. Batch is still right:
        // the reader is never preempted by it, on every report, and with an
        // idle core this thread runs at once when woken, as it would under
        // the default policy. Only with every core busy may that last move
        // wait for the running task's slice (a few milliseconds), where the
        // default policy would usually have preempted it.
        const sched_param param{};
        pthread_setschedparam(pthread_self(), SCHED_BATCH, &param);
        motionThreadBody();
    });
    w.reader = std::thread([backend, ids, &stop = w.stopReader] {
        pthread_setname_np(pthread_self(), "pv-reader");
        PVProgramEnd::onlyAskFromThisThread();
        dongleReaderThread(backend, ids, stop);
    });
    return 0;
}

void stopHidThreads()
{
    Workers& w = workers();
    const std::lock_guard<std::mutex> lock(w.mutex);
    if (w.stopped) {
        return;
    }
    w.stopped = true;
    if (!w.started) {
        return;
    }
    w.stopReader = true;
    w.backend->interrupt();
    joinUnlessThisThread(w.reader);
    packetQueue* queue = sharedPacketQueue();
    dropWaitingPackets(queue);
    packetQueueClose(queue);
    joinUnlessThisThread(w.motion);
}
