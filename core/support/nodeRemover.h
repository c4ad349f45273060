#pragma once

// Test helper: removes an object's node when the helper goes. Declared after
// the object, it goes first: a plain Logger does not remove its own node, and
// the log manager must not hear of a dead one when the tree is reset.

#include "common/NodeManager.h"

namespace vnx::testsupport {

struct NodeRemover
{
    const void* object;
    ~NodeRemover() { NodeManager::getInstance().removeNode(object); }
};

} // namespace vnx::testsupport
