// The top-level windows of a display as X11Desktop reads them: clients
// inside window-manager frames, windows without class, and every fact of
// each; and a desktop of many windows read without one wait for the server
// per window and question (a presenter's click asks it).

#include "platform/X11Desktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <sys/uio.h>

// Xlib last: its macros (None, Bool, Status...) would clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace {

/// Windows of one X client, made for a test and destroyed with it.
class WindowTree
{
  public:
    WindowTree() : display_(XOpenDisplay(nullptr))
    {
        if (display_ == nullptr) {
            throw std::runtime_error("no X display for the test's windows");
        }
    }
    ~WindowTree() { XCloseDisplay(display_); }
    WindowTree(const WindowTree&) = delete;
    WindowTree& operator=(const WindowTree&) = delete;

    unsigned long root() const { return DefaultRootWindow(display_); }

    /// A mapped window inside `parent` at (x, y), 200 x 100.
    unsigned long child(unsigned long parent, int x, int y, bool overrideRedirect = false)
    {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = overrideRedirect ? True : False;
        const Window window = XCreateWindow(display_, parent, x, y, 200, 100, 0, CopyFromParent, InputOutput,
                                            CopyFromParent, CWOverrideRedirect, &attributes);
        XMapWindow(display_, window);
        return window;
    }
    void classed(unsigned long window, const char* wmClass)
    {
        std::string instance = "instance";
        XClassHint hint{instance.data(), const_cast<char*>(wmClass)};
        XSetClassHint(display_, window, &hint);
    }
    void named(unsigned long window, const char* name) { XStoreName(display_, window, name); }
    void utf8Named(unsigned long window, const std::string& name)
    {
        XChangeProperty(display_, window, XInternAtom(display_, "_NET_WM_NAME", False),
                        XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(name.data()), static_cast<int>(name.size()));
    }
    void fullScreen(unsigned long window)
    {
        const Atom states[] = {XInternAtom(display_, "_NET_WM_STATE_ABOVE", False),
                               XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False)};
        XChangeProperty(display_, window, XInternAtom(display_, "_NET_WM_STATE", False), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(states), 2);
    }
    void transientFor(unsigned long window, unsigned long owner)
    {
        XSetTransientForHint(display_, window, owner);
    }
    void unmap(unsigned long window) { XUnmapWindow(display_, window); }
    void sync() { XSync(display_, False); }

    /// The id bits its windows share (X11WindowFacts::client).
    unsigned long client(unsigned long window) const
    {
        return window &
               ~static_cast<unsigned long>(xcb_get_setup(XGetXCBConnection(display_))->resource_id_mask);
    }

  private:
    Display* display_;
};

/// The test's own windows among a display's top levels, in their order.
std::vector<X11WindowFacts> ownOf(const std::vector<X11WindowFacts>& all, unsigned long client)
{
    std::vector<X11WindowFacts> own;
    std::copy_if(all.begin(), all.end(), std::back_inserter(own),
                 [client](const X11WindowFacts& facts) { return facts.client == client; });
    return own;
}

struct Expected
{
    unsigned long window;
    std::string wmClass;
    std::string name;
    bool mapped;
    bool overrideRedirect;
    bool fullScreen;
    unsigned long transientFor;
    QRect rootGeometry;
};

void expectFacts(const X11WindowFacts& facts, const Expected& expected)
{
    SCOPED_TRACE("window " + std::to_string(expected.window));
    EXPECT_EQ(facts.window, expected.window);
    EXPECT_EQ(facts.wmClass, expected.wmClass);
    EXPECT_EQ(facts.name, expected.name);
    EXPECT_EQ(facts.mapped, expected.mapped);
    EXPECT_EQ(facts.overrideRedirect, expected.overrideRedirect);
    EXPECT_EQ(facts.fullScreen, expected.fullScreen);
    EXPECT_EQ(facts.transientFor, expected.transientFor);
    EXPECT_EQ(facts.rootGeometry, expected.rootGeometry);
}

/// Counts the reader's waits for the X server on the thread that turns it
/// on. A wait covers every request sent before it, so only a wait for a
/// request sent after the previous wait is another trip to the server: a
/// reader that sends a whole batch before its first wait makes one trip per
/// batch, one that asks a question at a time one per question. The count
/// follows the order of the calls alone, not the machine's load.
struct ServerTrips
{
    bool counting = false;
    unsigned int sentUpTo = 0;
    unsigned int coveredUpTo = 0;
    long trips = 0;
};
thread_local ServerTrips serverTrips;

template <typename Function> Function nextDefinition(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

// The test program's own definitions come first for libxcb's and libX11's
// calls too; each passes the call on to libxcb's.
extern "C" unsigned int xcb_send_request(xcb_connection_t* connection, int flags, struct iovec* vector,
                                         const xcb_protocol_request_t* request)
{
    static const auto next = nextDefinition<decltype(&xcb_send_request)>("xcb_send_request");
    const unsigned int sequence = next(connection, flags, vector, request);
    if (serverTrips.counting && sequence > serverTrips.sentUpTo) {
        serverTrips.sentUpTo = sequence;
    }
    return sequence;
}

extern "C" void* xcb_wait_for_reply(xcb_connection_t* connection, unsigned int request,
                                    xcb_generic_error_t** error)
{
    static const auto next = nextDefinition<decltype(&xcb_wait_for_reply)>("xcb_wait_for_reply");
    if (serverTrips.counting && request > serverTrips.coveredUpTo) {
        ++serverTrips.trips;
        serverTrips.coveredUpTo = serverTrips.sentUpTo;
    }
    return next(connection, request, error);
}

// Xlib sends one request and waits for its answer: every wait is a trip.
extern "C" void* xcb_wait_for_reply64(xcb_connection_t* connection, uint64_t request,
                                      xcb_generic_error_t** error)
{
    static const auto next = nextDefinition<decltype(&xcb_wait_for_reply64)>("xcb_wait_for_reply64");
    if (serverTrips.counting) {
        ++serverTrips.trips;
    }
    return next(connection, request, error);
}

namespace {

TEST(X11Desktop, TopLevelsAreRootWindowsOrTheClientsInsideTheirFramesWithAllTheirFacts)
{
    WindowTree tree;
    const unsigned long root = tree.root();
    // A client of its own on the root, named in both ways: UTF-8 wins.
    const unsigned long plain = tree.child(root, 10, 20);
    tree.classed(plain, "XTerm");
    tree.named(plain, "latin name");
    tree.utf8Named(plain, "\xc3\xa9t\xc3\xa9");
    // A frame, a wrapper, and the client two levels down: full-screen, a
    // dialog of the first window, named the old way only.
    const unsigned long frame = tree.child(root, 300, 40);
    const unsigned long wrapper = tree.child(frame, 5, 6);
    const unsigned long framed = tree.child(wrapper, 7, 8);
    tree.classed(framed, "libreoffice-impress");
    tree.named(framed, "deck.odp");
    tree.fullScreen(framed);
    tree.transientFor(framed, plain);
    // Nothing with a class inside (within the frame depth): the window
    // itself is the top level.
    const unsigned long bare = tree.child(root, 600, 0);
    tree.child(bare, 1, 1);
    const unsigned long deep = tree.child(root, 700, 0);
    tree.classed(tree.child(tree.child(tree.child(tree.child(deep, 0, 0), 0, 0), 0, 0), 0, 0), "TooDeep");
    // One frame around two clients, the second unmapped.
    const unsigned long pair = tree.child(root, 800, 300);
    const unsigned long first = tree.child(pair, 0, 0);
    tree.classed(first, "First");
    const unsigned long second = tree.child(pair, 10, 0);
    tree.classed(second, "Second");
    tree.unmap(second);
    // Placed past a window manager, with no class and no name.
    const unsigned long placed = tree.child(root, 50, 500, true);
    tree.sync();

    const std::vector<Expected> expected{
        {plain, "XTerm", "\xc3\xa9t\xc3\xa9", true, false, false, 0, QRect(10, 20, 200, 100)},
        {framed, "libreoffice-impress", "deck.odp", true, false, true, plain, QRect(312, 54, 200, 100)},
        {bare, "", "", true, false, false, 0, QRect(600, 0, 200, 100)},
        {deep, "", "", true, false, false, 0, QRect(700, 0, 200, 100)},
        {first, "First", "", true, false, false, 0, QRect(800, 300, 200, 100)},
        {second, "Second", "", false, false, false, 0, QRect(810, 300, 200, 100)},
        {placed, "", "", true, true, false, 0, QRect(50, 500, 200, 100)},
    };
    X11Desktop desktop;
    ASSERT_TRUE(desktop.available());
    const std::vector<X11WindowFacts> own = ownOf(desktop.topLevels(), tree.client(plain));
    ASSERT_EQ(own.size(), expected.size());
    for (size_t i = 0; i < own.size(); ++i) {
        expectFacts(own[i], expected[i]);
    }
    // One window alone reads the same.
    const std::optional<X11WindowFacts> alone = desktop.factsOf(framed);
    ASSERT_TRUE(alone.has_value());
    expectFacts(*alone, expected[1]);
    EXPECT_FALSE(desktop.factsOf(frame + 0x7fff).has_value());
}

TEST(X11Desktop, ManyWindowsAreReadWithAFewWaitsForTheServerNotOnePerWindow)
{
    WindowTree tree;
    constexpr int kPlain = 80;
    constexpr int kFramed = 40;
    std::vector<unsigned long> expected;
    for (int i = 0; i < kPlain; ++i) {
        expected.push_back(tree.child(tree.root(), i, i));
        tree.classed(expected.back(), "XTerm");
        tree.named(expected.back(), "shell");
    }
    for (int i = 0; i < kFramed; ++i) {
        const unsigned long frame = tree.child(tree.root(), i, 2 * i);
        expected.push_back(tree.child(tree.child(frame, 0, 0), 0, 0));
        tree.classed(expected.back(), "Framed");
    }
    tree.sync();
    X11Desktop desktop;
    ASSERT_TRUE(desktop.available());
    desktop.topLevels(); // the names of the atoms it asks for, once

    serverTrips = ServerTrips{.counting = true};
    const std::vector<X11WindowFacts> windows = desktop.topLevels();
    serverTrips.counting = false;
    const long waits = serverTrips.trips;

    std::vector<unsigned long> read;
    for (const X11WindowFacts& facts : ownOf(windows, tree.client(expected[0]))) {
        read.push_back(facts.window);
    }
    EXPECT_EQ(read, expected);
    // Asked one question at a time, there are several waits per window.
    EXPECT_LT(waits, 40) << "waits for the server while reading " << kPlain + kFramed << " windows";
}

} // namespace
