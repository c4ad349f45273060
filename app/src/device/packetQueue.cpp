#include "device/packetQueue.h"

#include <cerrno>
#include <ctime>
#include <new>

namespace {

bool isEmpty(const packetQueue* queue)
{
    return queue->head == nullptr;
}

// Waits, holding the lock, until no for-each walk is in progress.
void lockIdle(packetQueue* queue)
{
    pthread_mutex_lock(&queue->mutex);
    while (queue->walkers > 0 && !queue->closed) {
        pthread_cond_wait(&queue->changed, &queue->mutex);
    }
}

// Waits, holding the lock, until the queue holds an item and no walk is in
// progress, or is closed. With a `deadline` on the monotonic clock it waits
// at most until then: false when the deadline came first (the lock is held
// either way).
bool lockNonEmpty(packetQueue* queue, const timespec* deadline = nullptr)
{
    pthread_mutex_lock(&queue->mutex);
    while ((isEmpty(queue) || queue->walkers > 0) && !queue->closed) {
        if (deadline == nullptr) {
            pthread_cond_wait(&queue->changed, &queue->mutex);
        } else if (pthread_cond_clockwait(&queue->changed, &queue->mutex, CLOCK_MONOTONIC, deadline) ==
                   ETIMEDOUT) {
            return queue->closed || (!isEmpty(queue) && queue->walkers == 0);
        }
    }
    return true;
}

// The waiters are woken once the lock is free: woken under the lock, each
// would run straight into it and sleep again until it is let go.
void unlockAndBroadcast(packetQueue* queue)
{
    pthread_mutex_unlock(&queue->mutex);
    pthread_cond_broadcast(&queue->itemAvailable);
    pthread_cond_broadcast(&queue->changed);
}

void insertFirst(packetQueue* queue, packetQueueNode* node)
{
    node->previous = nullptr;
    node->next = nullptr;
    queue->head = node;
    queue->tail = node;
}

enum class End
{
    Front,
    Back
};

// Links a node at the back; the queue may be empty.
void linkBack(packetQueue* queue, packetQueueNode* node)
{
    if (isEmpty(queue)) {
        insertFirst(queue, node);
        return;
    }
    node->previous = queue->tail;
    queue->tail->next = node;
    queue->tail = node;
}

// Unlinks the front node, which must be there, and answers its item.
void* unlinkFront(packetQueue* queue)
{
    packetQueueNode* node = queue->head;
    void* item = node->item;
    queue->head = node->next;
    if (queue->head == nullptr) {
        queue->tail = nullptr;
    } else {
        queue->head->previous = nullptr;
    }
    delete node;
    return item;
}

// Unlinks up to `capacity` items from the front into `items`, under the
// lock: none once the queue is closed.
size_t unlinkFrontAll(packetQueue* queue, void** items, size_t capacity)
{
    size_t taken = 0;
    if (!queue->closed) {
        while (taken < capacity && !isEmpty(queue)) {
            items[taken++] = unlinkFront(queue);
        }
    }
    return taken;
}

// The closed flag is read under the lock only: it is written by another
// thread's close, and an unlocked read of it would be a data race.
int push(packetQueue* queue, void* item, End end)
{
    if (queue == nullptr || item == nullptr) {
        return 1;
    }
    lockIdle(queue);
    int result = 1;
    if (!queue->closed) {
        if (auto* node = new (std::nothrow) packetQueueNode{item, nullptr, nullptr}) {
            if (isEmpty(queue) || end == End::Back) {
                linkBack(queue, node);
            } else {
                node->next = queue->head;
                queue->head->previous = node;
                queue->head = node;
            }
            result = 0;
        }
    }
    unlockAndBroadcast(queue);
    return result;
}

void* pop(packetQueue* queue, End end)
{
    if (queue == nullptr) {
        return nullptr;
    }
    lockNonEmpty(queue);
    void* item = nullptr;
    if (!queue->closed) {
        if (end == End::Front) {
            item = unlinkFront(queue);
        } else {
            packetQueueNode* node = queue->tail;
            item = node->item;
            queue->tail = node->previous;
            if (queue->tail == nullptr) {
                queue->head = nullptr;
            } else {
                queue->tail->next = nullptr;
            }
            delete node;
        }
    }
    unlockAndBroadcast(queue);
    return item;
}

void freeNodes(packetQueue* queue)
{
    packetQueueNode* node = queue->head;
    while (node != nullptr) {
        packetQueueNode* next = node->next;
        delete node;
        node = next;
    }
    queue->head = nullptr;
    queue->tail = nullptr;
}

} // namespace

int packetQueueInitSync(packetQueue* queue)
{
    if (queue == nullptr) {
        return 1;
    }
    if (pthread_mutex_init(&queue->mutex, nullptr) != 0) {
        return 1;
    }
    if (pthread_cond_init(&queue->changed, nullptr) != 0) {
        pthread_mutex_destroy(&queue->mutex);
        return 1;
    }
    if (pthread_cond_init(&queue->itemAvailable, nullptr) != 0) {
        pthread_cond_destroy(&queue->changed);
        pthread_mutex_destroy(&queue->mutex);
        return 1;
    }
    return 0;
}

int packetQueueInit(packetQueue* queue)
{
    if (queue == nullptr) {
        return 1;
    }
    queue->head = nullptr;
    queue->tail = nullptr;
    queue->walkers = 0;
    queue->closed = 0;
    return 0;
}

void packetQueueDestroySync(packetQueue* queue)
{
    if (queue == nullptr) {
        return;
    }
    pthread_cond_destroy(&queue->changed);
    pthread_cond_destroy(&queue->itemAvailable);
    pthread_mutex_destroy(&queue->mutex);
}

int packetQueuePushBack(packetQueue* queue, void* item)
{
    return push(queue, item, End::Back);
}

int packetQueuePushFront(packetQueue* queue, void* item)
{
    return push(queue, item, End::Front);
}

void* packetQueuePopFront(packetQueue* queue)
{
    return pop(queue, End::Front);
}

void* packetQueuePopBack(packetQueue* queue)
{
    return pop(queue, End::Back);
}

size_t packetQueuePushBackAll(packetQueue* queue, void* const* items, size_t count)
{
    if (queue == nullptr || items == nullptr || count == 0) {
        return 0;
    }
    lockIdle(queue);
    size_t queued = 0;
    if (!queue->closed) {
        for (; queued < count && items[queued] != nullptr; ++queued) {
            auto* node = new (std::nothrow) packetQueueNode{items[queued], nullptr, nullptr};
            if (node == nullptr) {
                break;
            }
            linkBack(queue, node);
        }
    }
    unlockAndBroadcast(queue);
    return queued;
}

size_t packetQueuePopFrontAll(packetQueue* queue, void** items, size_t capacity)
{
    if (queue == nullptr || items == nullptr || capacity == 0) {
        return 0;
    }
    lockNonEmpty(queue);
    const size_t taken = unlinkFrontAll(queue, items, capacity);
    unlockAndBroadcast(queue);
    return taken;
}

size_t packetQueuePopFrontAllBefore(packetQueue* queue, void** items, size_t capacity, int64_t deadlineNs,
                                    bool* closed)
{
    if (closed != nullptr) {
        *closed = queue == nullptr;
    }
    if (queue == nullptr || items == nullptr || capacity == 0) {
        return 0;
    }
    const timespec deadline{static_cast<time_t>(deadlineNs / 1'000'000'000),
                            static_cast<long>(deadlineNs % 1'000'000'000)};
    if (!lockNonEmpty(queue, &deadline)) {
        pthread_mutex_unlock(&queue->mutex);
        return 0;
    }
    if (closed != nullptr) {
        *closed = queue->closed;
    }
    const size_t taken = unlinkFrontAll(queue, items, capacity);
    unlockAndBroadcast(queue);
    return taken;
}

int packetQueueForEach(packetQueue* queue, void (*function)(void* item))
{
    if (queue == nullptr || function == nullptr) {
        return 1;
    }
    pthread_mutex_lock(&queue->mutex);
    while (isEmpty(queue) && !queue->closed) {
        pthread_cond_wait(&queue->itemAvailable, &queue->mutex);
    }
    const bool open = !queue->closed;
    ++queue->walkers;
    packetQueueNode* first = queue->head;
    pthread_mutex_unlock(&queue->mutex);

    // Writers wait while the walker count is above zero, so the list stays
    // as it is without the lock.
    if (open) {
        for (packetQueueNode* node = first; node != nullptr; node = node->next) {
            function(node->item);
        }
    }

    pthread_mutex_lock(&queue->mutex);
    if (--queue->walkers == 0) {
        pthread_cond_broadcast(&queue->changed);
    }
    pthread_mutex_unlock(&queue->mutex);
    return open ? 0 : 1;
}

void packetQueueClose(packetQueue* queue)
{
    if (queue == nullptr) {
        return;
    }
    lockIdle(queue);
    if (!queue->closed) {
        freeNodes(queue);
        queue->closed = 1;
    }
    unlockAndBroadcast(queue);
}

packetQueue* sharedPacketQueue()
{
    static packetQueue queue{};
    return &queue;
}
