/*
 * Owns a selection on an X display and answers requests for it from a second thread. The
 * constructor opens a connection of its own, takes the selection and only then starts the thread,
 * which hands each event to the SelectionServer. From then on that thread alone uses the
 * connection, until the destructor has joined it.
 */
#include "e2e/selection_owner.h"

#include <stdexcept>
#include <thread>

#include <poll.h>

#include "app/clipboard/selection_server.h"

// Last, for its macros clash with the names of the server's header.
#include <X11/Xlib.h>

namespace quorvel::test {

// Kept on the heap, since the server's callbacks and the thread hold references to it.
struct SelectionOwner::State {
    Display* display = nullptr;
    Window window = 0;
    std::vector<std::string> targets;
    std::shared_ptr<const std::string> bytes;
    std::unique_ptr<SelectionServer> server;
    std::atomic<bool> stopping = false;
    std::thread answering;
};

void handle_events_until(Display* display, const std::atomic<bool>& stopping,
                         const std::function<void(XEvent&)>& handle)
{
    constexpr int kLookEveryMs = 10;
    while (!stopping) {
        pollfd connection{.fd = ConnectionNumber(display), .events = POLLIN, .revents = 0};
        poll(&connection, 1, kLookEveryMs);
        // Xlib may already have queued events that poll() cannot see, so the queue is emptied even
        // after a timeout. The timeout itself is what lets `stopping` be noticed on a quiet
        // connection.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            handle(event);
        }
    }
}

SelectionOwner::SelectionOwner(const std::string& display_name, const std::string& selection,
                               std::vector<std::string> targets, std::string bytes)
    : state_(std::make_unique<State>())
{
    State& state = *state_;
    state.display = XOpenDisplay(display_name.c_str());
    if (!state.display)
        throw std::runtime_error("cannot open display " + display_name);
    state.window = XCreateSimpleWindow(state.display, XDefaultRootWindow(state.display), 0, 0, 1, 1, 0, 0, 0);
    state.targets = std::move(targets);
    state.bytes = std::make_shared<const std::string>(std::move(bytes));
    XSetSelectionOwner(state.display, XInternAtom(state.display, selection.c_str(), False), state.window,
                       CurrentTime);
    // Once this returns, the X server has handled the claim, so a reader on another connection
    // finds the owner.
    XSync(state.display, False);
    // The callbacks ignore which selection and form are asked for: each request gets the same list
    // or the same bytes.
    const SelectionSource source{
        .targets = [&state](XSelection) { return state.targets; },
        .bytes = [&state](XSelection, const std::string&) -> std::optional<SelectionBytes> {
            return SelectionBytes{state.bytes, *state.bytes};
        },
        .pending = {},
        .taken_at = {},
    };
    state.server = std::make_unique<SelectionServer>(state.display, source, SelectionServer::Limits{});
    state.answering = std::thread([&state] {
        handle_events_until(state.display, state.stopping, [&state](XEvent& event) {
            state.server->handle(event, SelectionServer::Clock::now());
        });
    });
}

SelectionOwner::~SelectionOwner()
{
    // The order matters: the thread must have ended before the server that it calls goes, and the
    // server goes while its display is still open.
    state_->stopping = true;
    state_->answering.join();
    state_->server.reset();
    XCloseDisplay(state_->display);
}

}  // namespace quorvel::test
