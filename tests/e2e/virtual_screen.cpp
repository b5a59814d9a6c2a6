/*
 * Runs an Xvfb server as a child process and talks to it as an X client. The constructor starts
 * the server, waits for the display number in its output and then opens a connection, which the
 * window queries, screen reads and close requests share. Keyboard and mouse input goes through a
 * separate xdotool process, pointed at the same display by its environment. The destructor takes
 * this down in the reverse order.
 */
#include "e2e/virtual_screen.h"

#include <span>
#include <stdexcept>
#include <utility>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fmt/core.h>

#include "foundation/text.h"

namespace quorvel::test {
namespace {

// Xlib allocates the window lists and property values it hands out, and they must go back through
// XFree, not delete.
struct XFreer {
    void operator()(void* data) const { XFree(data); }
};

Launch server_launch(const TempDir& logs, std::vector<std::string> options)
{
    const std::string screen = fmt::format("{}x{}x24", VirtualScreen::kWidth, VirtualScreen::kHeight);
    // The display number goes to descriptor 1, standard output, which is where await_display_name
    // looks for it.
    std::vector<std::string> arguments = {"Xvfb", "-displayfd", "1", "-nolisten",
                                          "tcp",  "-screen",    "0", screen};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return {std::move(arguments), {}, logs.path("server")};
}

/// The server picks a free display and prints its number, among any warnings, once it accepts clients.
std::string await_display_name(ChildProcess& server)
{
    std::string name;
    const auto announced = [&] {
        const std::string output = server.output();
        // The lines are views into `output`, which therefore has to be a local that outlives the
        // loop.
        for (const std::string_view line : split_lines(output)) {
            // The closing newline shows that the number is complete: display 12 could otherwise be
            // read as 1 when half of it has arrived.
            if (all_digits(line) && output.ends_with('\n'))
                name = concat({":", line});
        }
        // A server that has already exited ends the wait at once; the empty name then leads to the
        // exception below.
        return !name.empty() || !server.running();
    };
    if (!eventually(announced) || name.empty())
        throw std::runtime_error("Xvfb did not start: " + server.output());
    return name;
}

}  // namespace

struct VirtualScreen::Connection {
    explicit Connection(const std::string& name) : display(XOpenDisplay(name.c_str()))
    {
        if (!display)
            throw std::runtime_error("cannot open display " + name);
        // A window can vanish between two requests, which by default ends the process.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }

    ~Connection() { XCloseDisplay(display); }
    // A copy would close the same display a second time.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Window root() const { return XDefaultRootWindow(display); }
    Atom atom(const char* name) const { return XInternAtom(display, name, False); }

    Display* display;
};

// Members are set up in the order of their declaration, and each step needs the one before: the
// log directory, the server, its display name, the connection.
VirtualScreen::VirtualScreen(std::vector<std::string> options)
    : server_(server_launch(logs_, std::move(options))), display_name_(await_display_name(server_)),
      connection_(std::make_unique<Connection>(display_name_))
{
}

VirtualScreen::~VirtualScreen()
{
    // Xlib ends the whole process when it finds its connection broken, so the client side closes
    // while the server still runs.
    connection_.reset();
    // A server that is killed outright leaves its socket behind.
    server_.terminate();
    server_.wait();
}

void VirtualScreen::xdotool(std::vector<std::string> arguments) const
{
    arguments.insert(arguments.begin(), "xdotool");
    ChildProcess tool({std::move(arguments), {environment_entry()}, logs_.path("xdotool")});
    if (tool.wait() != 0)
        throw std::runtime_error("xdotool failed: " + tool.output());
}

std::optional<WindowId> VirtualScreen::shown_window() const
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(connection_->display, connection_->root(), &root, &parent, &children, &count);
    // With no children the pointer stays null and the count 0, so nothing is freed and the loop
    // does not run.
    const std::unique_ptr<Window, XFreer> owner(children);
    for (const Window child : std::span(children, count)) {
        XWindowAttributes state{};
        // The attributes cannot be had for a window that vanished after the query, and such a
        // window is passed over.
        if (XGetWindowAttributes(connection_->display, child, &state) && state.map_state == IsViewable)
            return child;
    }
    return std::nullopt;
}

std::string VirtualScreen::title(WindowId window) const
{
    XTextProperty name{};
    if (!XGetTextProperty(connection_->display, window, &name, connection_->atom("_NET_WM_NAME")))
        return {};
    const std::unique_ptr<unsigned char, XFreer> owner(name.value);
    // The value is taken by its length, as one byte per item.
    return {name.value, name.value + name.nitems};
}

std::string VirtualScreen::bottom_rows(int count) const
{
    // The rows are counted up from the bottom edge: a count of 20 reads rows 748 to 767. The count
    // has to lie between 1 and kHeight.
    XImage* image = XGetImage(connection_->display, connection_->root(), 0, kHeight - count, kWidth,
                              static_cast<unsigned>(count), AllPlanes, ZPixmap);
    if (!image)
        throw std::runtime_error("cannot read the screen");
    std::string pixels(image->data, static_cast<std::size_t>(image->bytes_per_line * count));
    // This frees the pixel data along with the image, so the copy has to come first.
    XDestroyImage(image);
    return pixels;
}

void VirtualScreen::request_close(WindowId window) const
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = connection_->atom("WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(connection_->atom("WM_DELETE_WINDOW"));
    // An empty event mask sends the event to the client that created the window, which then
    // decides itself whether to close.
    XSendEvent(connection_->display, window, False, NoEventMask, &event);
    // Without this the request could stay in Xlib's buffer. It waits for the server to take the
    // request, not for the window to go.
    XSync(connection_->display, False);
}

}  // namespace quorvel::test
