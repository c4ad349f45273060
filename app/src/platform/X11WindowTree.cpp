#include "platform/X11WindowTree.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include <xcb/xcb.h>

namespace X11WindowTree {

namespace {

// The lengths Xlib's own readers ask for, in 32-bit units: a text property
// (class, old-style name) up to BUFSIZ, a list property up to 1024 items.
constexpr uint32_t kTextLength = 8192;
constexpr uint32_t kListLength = 1024;

/// Frees what xcb hands out.
struct FreeDeleter
{
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename Reply> using Owned = std::unique_ptr<Reply, FreeDeleter>;

/// An answer, or nothing when the server answered with an error (the error
/// is freed, and noted in `failed`).
template <typename Reply, typename Cookie, typename Take>
Owned<Reply> take(xcb_connection_t* connection, Cookie cookie, Take takeReply, bool& failed)
{
    xcb_generic_error_t* error = nullptr;
    Owned<Reply> reply(takeReply(connection, cookie, &error));
    if (error != nullptr) {
        std::free(error);
        failed = true;
    }
    if (reply == nullptr) {
        failed = true;
    }
    return reply;
}

Owned<xcb_get_property_reply_t> takeProperty(xcb_connection_t* connection, xcb_get_property_cookie_t cookie,
                                             bool& failed)
{
    return take<xcb_get_property_reply_t>(connection, cookie, xcb_get_property_reply, failed);
}

/// The property's value when it has `type` and `format` (a view into the
/// reply).
std::optional<std::string_view> valueOf(const xcb_get_property_reply_t* reply, xcb_atom_t type,
                                        uint8_t format)
{
    if (reply == nullptr || reply->type != type || reply->format != format) {
        return std::nullopt;
    }
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply));
    return std::string_view(bytes, static_cast<size_t>(xcb_get_property_value_length(reply)) * (format / 8));
}

/// The text up to its first NUL (all of it without one).
std::string_view untilNul(std::string_view text)
{
    return text.substr(0, static_cast<size_t>(std::find(text.begin(), text.end(), '\0') - text.begin()));
}

/// The class part of WM_CLASS ("instance\0class\0"): the text after the
/// first NUL up to the next; "" when there is no NUL.
std::string_view classPart(std::string_view wmClass)
{
    const std::string_view instance = untilNul(wmClass);
    return instance.size() == wmClass.size() ? std::string_view()
                                             : untilNul(wmClass.substr(instance.size() + 1));
}

xcb_get_property_cookie_t askProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                      xcb_atom_t type, uint32_t length)
{
    return xcb_get_property(connection, 0, window, property, type, 0, length);
}

// Questions about this many windows go out together. A batch's answers can
// all be on their way at once (a hostile client's window may hold a name of
// 32 KB): the batch bounds what is held, and a desktop of a few dozen
// windows is still one batch.
constexpr size_t kWindowsPerBatch = 64;

/// Asks `ask(i)` for every i below `count` and hands each answer's cookie
/// to `take(i, cookie)`, in order: every question of a batch is sent before
/// the batch's first answer is awaited.
template <typename Ask, typename Take> void inBatches(size_t count, Ask ask, Take take)
{
    using Cookie = decltype(ask(size_t{0}));
    std::vector<Cookie> asked;
    for (size_t start = 0; start < count; start += kWindowsPerBatch) {
        const size_t end = std::min(count, start + kWindowsPerBatch);
        asked.clear();
        for (size_t i = start; i < end; ++i) {
            asked.push_back(ask(i));
        }
        for (size_t i = start; i < end; ++i) {
            take(i, asked[i - start]);
        }
    }
}

/// The questions about one window's facts, all sent.
struct FactsQuestions
{
    xcb_window_t window;
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_get_property_cookie_t wmClass;
    xcb_get_property_cookie_t netWmName;
    xcb_get_property_cookie_t wmName;
    xcb_get_property_cookie_t transientFor;
    xcb_get_property_cookie_t state;
    xcb_translate_coordinates_cookie_t place;
};

FactsQuestions askFacts(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root,
                        const Atoms& atoms)
{
    return FactsQuestions{
        window,
        xcb_get_window_attributes(connection, window),
        xcb_get_geometry(connection, window),
        askProperty(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, kTextLength),
        askProperty(connection, window, static_cast<xcb_atom_t>(atoms.netWmName),
                    static_cast<xcb_atom_t>(atoms.utf8String), kListLength),
        askProperty(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, kTextLength),
        askProperty(connection, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1),
        askProperty(connection, window, static_cast<xcb_atom_t>(atoms.netWmState), XCB_ATOM_ATOM,
                    kListLength),
        xcb_translate_coordinates(connection, window, root, 0, 0),
    };
}

/// Takes every answer of `questions` (each must be taken, also after an
/// error); nothing when one of them failed: the window closed meanwhile.
std::optional<X11WindowFacts> takeFacts(xcb_connection_t* connection, const FactsQuestions& questions,
                                        const Atoms& atoms, unsigned long resourceMask)
{
    bool failed = false;
    const auto attributes = take<xcb_get_window_attributes_reply_t>(connection, questions.attributes,
                                                                    xcb_get_window_attributes_reply, failed);
    const auto geometry =
        take<xcb_get_geometry_reply_t>(connection, questions.geometry, xcb_get_geometry_reply, failed);
    const auto wmClass = takeProperty(connection, questions.wmClass, failed);
    const auto netWmName = takeProperty(connection, questions.netWmName, failed);
    const auto wmName = takeProperty(connection, questions.wmName, failed);
    const auto transientFor = takeProperty(connection, questions.transientFor, failed);
    const auto state = takeProperty(connection, questions.state, failed);
    const auto place = take<xcb_translate_coordinates_reply_t>(connection, questions.place,
                                                               xcb_translate_coordinates_reply, failed);
    if (failed || place->same_screen == 0) {
        return std::nullopt;
    }

    X11WindowFacts facts;
    facts.window = questions.window;
    facts.mapped = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    facts.overrideRedirect = attributes->override_redirect != 0;
    facts.client = questions.window & ~resourceMask;
    facts.wmClass = classPart(valueOf(wmClass.get(), XCB_ATOM_STRING, 8).value_or(std::string_view()));
    facts.name =
        valueOf(netWmName.get(), static_cast<xcb_atom_t>(atoms.utf8String), 8).value_or(std::string_view());
    if (facts.name.empty()) {
        // The old-style name is a C string.
        facts.name = untilNul(valueOf(wmName.get(), XCB_ATOM_STRING, 8).value_or(std::string_view()));
    }
    if (xcb_get_property_value_length(transientFor.get()) >= 1 && transientFor->type == XCB_ATOM_WINDOW &&
        transientFor->format == 32) {
        facts.transientFor = *static_cast<const uint32_t*>(xcb_get_property_value(transientFor.get()));
    }
    if (state->type == XCB_ATOM_ATOM && state->format == 32) {
        const auto* items = static_cast<const uint32_t*>(xcb_get_property_value(state.get()));
        const int count = xcb_get_property_value_length(state.get()) / 4;
        for (int i = 0; i < count; ++i) {
            facts.fullScreen = facts.fullScreen || items[i] == atoms.netWmStateFullScreen;
        }
    }
    facts.rootGeometry = QRect(place->dst_x, place->dst_y, geometry->width, geometry->height);
    return facts;
}

/// A window of the tree walk: its class is known once its parent's level
/// was read, its children once its own level was.
struct Node
{
    xcb_window_t window = 0;
    /// Levels below the root (its children are 1).
    int depth = 0;
    bool classed = false;
    std::vector<Node> children;
};

/// Reads the children of every node of `level` and whether each child has a
/// WM_CLASS: two batches. Returns the children to read next: those without
/// a class, down to `frameDepth`.
std::vector<Node*> readLevel(xcb_connection_t* connection, const std::vector<Node*>& level, int frameDepth)
{
    inBatches(
        level.size(), [&](size_t i) { return xcb_query_tree(connection, level[i]->window); },
        [&](size_t i, xcb_query_tree_cookie_t asked) {
            bool failed = false;
            const auto tree = take<xcb_query_tree_reply_t>(connection, asked, xcb_query_tree_reply, failed);
            if (tree == nullptr) {
                return; // gone: no children
            }
            const xcb_window_t* ids = xcb_query_tree_children(tree.get());
            const int count = xcb_query_tree_children_length(tree.get());
            level[i]->children.resize(static_cast<size_t>(count));
            for (int c = 0; c < count; ++c) {
                Node& child = level[i]->children[static_cast<size_t>(c)];
                child.window = ids[c];
                child.depth = level[i]->depth + 1;
            }
        });
    std::vector<Node*> children;
    for (Node* node : level) {
        for (Node& child : node->children) {
            children.push_back(&child);
        }
    }
    std::vector<Node*> next;
    inBatches(
        children.size(),
        [&](size_t i) {
            // Only whether a class is there counts here: no value is asked
            // for.
            return askProperty(connection, children[i]->window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0);
        },
        [&](size_t i, xcb_get_property_cookie_t asked) {
            bool failed = false;
            const auto property = takeProperty(connection, asked, failed);
            children[i]->classed =
                property != nullptr && property->type == XCB_ATOM_STRING && property->format == 8;
            if (!children[i]->classed && children[i]->depth <= frameDepth) {
                next.push_back(children[i]);
            }
        });
    return next;
}

/// The client windows inside a frame node, in stacking order.
void collectClients(const Node& node, int frameDepth, std::vector<unsigned long>& found)
{
    for (const Node& child : node.children) {
        if (child.classed) {
            found.push_back(child.window);
        } else if (node.depth < frameDepth) {
            collectClients(child, frameDepth, found);
        }
    }
}

} // namespace

std::vector<std::optional<X11WindowFacts>> factsOf(xcb_connection_t* connection,
                                                   const std::vector<unsigned long>& windows,
                                                   unsigned long root, const Atoms& atoms,
                                                   unsigned long resourceMask)
{
    std::vector<std::optional<X11WindowFacts>> facts;
    facts.reserve(windows.size());
    inBatches(
        windows.size(),
        [&](size_t i) {
            return askFacts(connection, static_cast<xcb_window_t>(windows[i]),
                            static_cast<xcb_window_t>(root), atoms);
        },
        [&](size_t, const FactsQuestions& asked) {
            facts.push_back(takeFacts(connection, asked, atoms, resourceMask));
        });
    return facts;
}

std::vector<X11WindowFacts> topLevels(xcb_connection_t* connection, unsigned long root, const Atoms& atoms,
                                      unsigned long resourceMask, int frameDepth)
{
    Node tree;
    tree.window = static_cast<xcb_window_t>(root);
    for (std::vector<Node*> level{&tree}; !level.empty();) {
        level = readLevel(connection, level, frameDepth);
    }
    // A root child is a top level itself unless it is a frame around one
    // (or more) client windows.
    std::vector<unsigned long> ids;
    for (const Node& child : tree.children) {
        const size_t before = ids.size();
        if (!child.classed) {
            collectClients(child, frameDepth, ids);
        }
        if (ids.size() == before) {
            ids.push_back(child.window);
        }
    }
    std::vector<X11WindowFacts> windows;
    for (std::optional<X11WindowFacts>& facts : factsOf(connection, ids, root, atoms, resourceMask)) {
        if (facts.has_value()) {
            windows.push_back(std::move(*facts));
        }
    }
    return windows;
}

} // namespace X11WindowTree
