#pragma once

// A blocking double-ended queue of untyped item pointers: the reader thread
// pushes receiver packets at the back, the motion thread pops them at the
// front and sleeps while the queue is empty. Closing releases every waiter.
// Every function answers 0 for success and 1 for failure unless it says
// otherwise. The queue owns its nodes, never the items.

#include <cstddef>
#include <cstdint>
#include <pthread.h>

struct packetQueueNode
{
    void* item;
    packetQueueNode* previous;
    packetQueueNode* next;
};

struct packetQueue
{
    packetQueueNode* head;
    packetQueueNode* tail;
    pthread_mutex_t mutex;
    pthread_cond_t changed;       ///< writers and poppers wait here; signalled on every change
    pthread_cond_t itemAvailable; ///< for-each walkers wait here while the queue is empty
    uint32_t walkers;             ///< for-each walks in progress
    int32_t closed;               ///< 1 once closed
};

/// Initialises the mutex and both conditions.
int packetQueueInitSync(packetQueue* queue);
/// Empties the queue and opens it. Called after packetQueueInitSync.
int packetQueueInit(packetQueue* queue);
/// Destroys the conditions and the mutex.
void packetQueueDestroySync(packetQueue* queue);

int packetQueuePushBack(packetQueue* queue, void* item);
int packetQueuePushFront(packetQueue* queue, void* item);

/// Take an item, waiting until there is one; null when the queue is null or
/// closed (also when it is closed during the wait).
void* packetQueuePopFront(packetQueue* queue);
void* packetQueuePopBack(packetQueue* queue);

/// Pushes the `count` items at the back in their order, under one lock and
/// with one wake-up of the waiters: a burst of reports wakes the consumer
/// once rather than once per report. Answers how many of them are queued,
/// from the first on: all of them, or fewer when a node cannot be
/// allocated or at a null item (the rest stay with the caller); 0 when the
/// queue is null or closed.
size_t packetQueuePushBackAll(packetQueue* queue, void* const* items, size_t count);

/// Takes up to `capacity` items from the front, in order, waiting until
/// there is one: the number taken, 0 when the queue is null or closed (also
/// when it is closed during the wait) or `capacity` is 0.
size_t packetQueuePopFrontAll(packetQueue* queue, void** items, size_t capacity);

/// As packetQueuePopFrontAll, waiting at most until `deadlineNs` of the
/// monotonic clock (CLOCK_MONOTONIC, the steady clock's): 0 as well when the
/// deadline came first with nothing taken. `closed` (may be null) is set
/// when the queue is null or closed, which tells the two apart.
size_t packetQueuePopFrontAllBefore(packetQueue* queue, void** items, size_t capacity, int64_t deadlineNs,
                                    bool* closed);

/// Calls `function` on every item from front to back, after waiting until the
/// queue holds an item. Pushes, pops and close wait until the walk ends, so
/// `function` must not change this queue.
int packetQueueForEach(packetQueue* queue, void (*function)(void* item));

/// Frees every node (not the items), closes the queue and wakes every waiter.
void packetQueueClose(packetQueue* queue);

/// The process-wide queue between the reader thread and the motion thread.
packetQueue* sharedPacketQueue();
