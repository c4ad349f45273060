#pragma once

// The worker threads of the receiver: the reader, which turns the receiver's
// reports into packets on the packet queue, and the motion thread, which
// serves the queue (the engine is called from it alone). They belong to the
// process: the launch starts them once, and stopHidThreads stops and joins
// them once, as the program leaves.

class HidBackend;

/// The body of the motion thread, which serves the packet queue until it is
/// closed; the launch hands the engine's one down (motionThread).
using MotionThreadBody = void (*)();

/// Initialises the process-wide packet queue (the program leaves with
/// status 2 when it cannot) and starts the motion thread on `motionThreadBody` and
/// the reader thread on `backend`, or on hidapi when null, looking for the
/// receiver that PELVARO_RECEIVER or the constants name. The motion thread
/// runs under the batch policy, so that waking it does not preempt the
/// reader that wakes it. Call once, on the main thread, after the event
/// callback is set and the environment the motion thread reads is in place;
/// later calls start nothing, nor does a call after stopHidThreads. The
/// backend must outlive the threads. Answers 0.
int startHidThreads(MotionThreadBody motionThreadBody, HidBackend* backend = nullptr);

/// Stops the worker threads and waits until they have ended: the reader
/// first (its backend's waits are cut short, and no packet comes after it),
/// then the motion thread, whose queue is closed: the packet it serves is
/// served to the end, those still waiting are dropped. The engine is left
/// as it is, nothing finalised. A worker thread that calls this does not
/// wait for itself. Any thread; nothing when the threads never started, and
/// a second call only waits as the first did.
void stopHidThreads();
