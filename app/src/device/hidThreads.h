#pragma once

// Start of the worker threads of the receiver.

class HidBackend;

/// The body of the motion thread, which serves the packet queue; the launch
/// hands the engine's one down (motionThread).
using MotionThreadBody = void (*)();

/// Initialises the process-wide packet queue (the process exits with status
/// 2 when it cannot) and starts the motion thread on `motionThreadBody` and
/// the reader thread on `backend`, or on hidapi when null, looking for the
/// receiver that PELVARO_RECEIVER or the constants name. The motion thread
/// runs under the batch policy, so that waking it does not preempt the
/// reader that wakes it. The threads are
/// never stopped or joined. Call once, on the main thread, after the event
/// callback is set and the environment the motion thread reads is in place;
/// later calls start nothing. Answers 0.
int startHidThreads(MotionThreadBody motionThreadBody, HidBackend* backend = nullptr);
