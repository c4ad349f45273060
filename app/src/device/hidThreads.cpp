#include "device/hidThreads.h"

#include "device/dongleReader.h"
#include "device/packetQueue.h"
#include "platform/HidapiBackend.h"

#include <cstdlib>
#include <thread>

#include <pthread.h>
#include <sched.h>

int startHidThreads(MotionThreadBody motionThreadBody, HidBackend* backend)
{
    static bool started = false;
    if (started) {
        return 0;
    }
    started = true;

    packetQueue* queue = sharedPacketQueue();
    if (packetQueueInitSync(queue) != 0 || packetQueueInit(queue) != 0) {
        std::exit(2);
    }
    if (backend == nullptr) {
        // Lives as long as the thread that uses it: never destroyed.
        static HidBackend* const hidapi = new HidapiBackend;
        backend = hidapi;
    }
    // Read here, on the main thread: the environment is not safe to read
    // while another thread may change it.
    const ReceiverIds ids = receiverIdsFromEnvironment();
    // Named so that a look at the process's threads (top, /proc) tells them apart.
    std::thread([motionThreadBody] {
        pthread_setname_np(pthread_self(), "pv-motion");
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
    }).detach();
    std::thread([backend, ids] {
        pthread_setname_np(pthread_self(), "pv-reader");
        dongleReaderThread(backend, ids);
    }).detach();
    return 0;
}
