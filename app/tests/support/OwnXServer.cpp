#include "support/OwnXServer.h"

#include "support/XcbAtom.h"

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

namespace {

template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> ReplyPointer<Reply> owned(Reply* reply)
{
    return ReplyPointer<Reply>(reply, &std::free);
}

} // namespace

OwnXServer::OwnXServer(Reset reset)
{
    const QByteArray server = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("Xvfb")));
    if (server.isEmpty()) {
        return;
    }
    // A number drawn from high up, not the lowest free one: once a test ends
    // this server, a program that connects only then must find no server at
    // the name, and the servers of tests running beside it (and xvfb-run's)
    // take the lowest free numbers. A number in use makes Xvfb fail: another
    // is drawn.
    std::random_device seed;
    std::uniform_int_distribution<int> numbers(1'024, 32'767);
    for (int attempt = 0; attempt < 20 && name_.isEmpty(); ++attempt) {
        start(server, numbers(seed), reset);
    }
}

void OwnXServer::start(const QByteArray& server, int number, Reset reset)
{
    int pipeEnds[2] = {-1, -1};
    if (::pipe(pipeEnds) != 0) {
        return;
    }
    // The server writes its number to this descriptor once it takes
    // connections.
    const std::string descriptor = std::to_string(pipeEnds[1]);
    const std::string display = ":" + std::to_string(number);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(pipeEnds[0]);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDERR_FILENO);
        // -noreset: the server would start over whenever its last client
        // leaves, refusing connections meanwhile, and the test's probes come
        // and go before the program under test connects.
        const char* noReset = reset == Reset::Never ? "-noreset" : nullptr;
        ::execl(server.constData(), "Xvfb", display.c_str(), "-displayfd", descriptor.c_str(), "-screen", "0",
                "1280x800x24", "-nolisten", "tcp", noReset, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    std::string written;
    char byte = 0;
    while (pid_ > 0 && ::read(pipeEnds[0], &byte, 1) == 1 && byte != '\n') {
        written += byte;
    }
    ::close(pipeEnds[0]);
    if (written == std::to_string(number)) {
        name_ = QString::fromStdString(display);
    } else {
        end(SIGKILL);
    }
}

OwnXServer::~OwnXServer()
{
    end(SIGKILL);
}

void OwnXServer::end(int signal)
{
    if (pid_ <= 0) {
        return;
    }
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

bool OwnXServer::showsWindowOf(qint64 pid) const
{
    if (name_.isEmpty()) {
        return false;
    }
    xcb_connection_t* connection = xcb_connect(name_.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t pidAtom = xcbAtom(connection, "_NET_WM_PID");
    bool shown = false;
    const auto tree = owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    if (tree != nullptr) {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()) && !shown; ++i) {
            const auto attributes = owned(xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, children[i]), nullptr));
            const auto property = owned(xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1),
                nullptr));
            shown = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                    property != nullptr && xcb_get_property_value_length(property.get()) == 4 &&
                    *static_cast<const uint32_t*>(xcb_get_property_value(property.get())) == pid;
        }
    }
    xcb_disconnect(connection);
    return shown;
}
