#include "app/clipboard/x11_selections.h"

#include <chrono>
#include <iostream>
#include <map>
#include <span>
#include <utility>

#include <SDL3/SDL_clipboard.h>
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_properties.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_system.h>
#include <SDL3/SDL_video.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include "app/clipboard/selection_reading.h"
#include "app/clipboard/selection_server.h"
#include "foundation/charset.h"

namespace quorvel {

/// The clipboard stays SDL's, which the program's own pastes read at once, and SDL's window owns it; the
/// primary selection is the program's alone, on a window of its own.
struct X11Selections::State {
    Display* display = nullptr;
    Window primary_window = 0;
    std::shared_ptr<const std::string> primary_text;
    /// The primary selection is owned, and its text is still being made.
    bool primary_pending = false;
    /// The server's times at which the program took each selection.
    std::map<XSelection, Time> taken_at;
    /// SDL's window, which owns the clipboard for the program.
    Window clipboard_window = 0;
    /// The bytes of each form that readers are given, while a transfer still holds them: every reader of a
    /// form shares one copy, which goes with the last of them.
    struct Served {
        std::weak_ptr<const void> owner;
        std::string_view bytes;
    };
    std::map<std::pair<XSelection, std::string>, Served> served;
    std::unique_ptr<SelectionServer> server;
};

namespace {

/// The forms of text that SDL offers a copied text in, and the primary selection too.
constexpr const char* kTextTargets[] = {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "TEXT",
                                        "STRING"};

/// The largest piece of a transfer: larger than most copies, so that they go whole at once, and small
/// enough that the frame that sends it is not held up.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

X11Selections::State* active = nullptr;
SelectionServer* serving = nullptr;

std::vector<std::string> offered_targets(const X11Selections::State& state, XSelection selection)
{
    if (selection == XSelection::Primary)
        return state.primary_text || state.primary_pending
                   ? std::vector<std::string>(std::begin(kTextTargets), std::end(kTextTargets))
                   : std::vector<std::string>();
    std::size_t count = 0;
    const std::unique_ptr<char*, decltype(&SDL_free)> names(SDL_GetClipboardMimeTypes(&count), SDL_free);
    if (!names)
        return {};
    const std::span<char*> listed(names.get(), count);
    return {listed.begin(), listed.end()};
}

/// The bytes of a form as SDL or the program holds them: text in UTF-8, whatever its form.
std::optional<SelectionBytes> held_bytes(const X11Selections::State& state, XSelection selection,
                                         const std::string& target)
{
    if (selection == XSelection::Primary) {
        if (!state.primary_text)
            return std::nullopt;
        return SelectionBytes{state.primary_text, *state.primary_text};
    }
    std::size_t size = 0;
    void* data = SDL_GetClipboardData(target.c_str(), &size);
    if (!data)
        return std::nullopt;
    const std::shared_ptr<const void> owner(data, SDL_free);
    return SelectionBytes{owner, {static_cast<const char*>(data), size}};
}

std::optional<SelectionBytes> made_bytes(const X11Selections::State& state, XSelection selection,
                                         const std::string& target)
{
    std::optional<SelectionBytes> held = held_bytes(state, selection, target);
    // STRING is Latin-1 by the X selection conventions.
    if (!held || target != "STRING")
        return held;
    const auto latin1 = std::make_shared<const std::string>(latin1_from_utf8(held->bytes));
    return SelectionBytes{latin1, *latin1};
}

std::optional<SelectionBytes> offered_bytes(X11Selections::State& state, XSelection selection,
                                            const std::string& target)
{
    X11Selections::State::Served& served = state.served[{selection, target}];
    if (std::shared_ptr<const void> owner = served.owner.lock())
        return SelectionBytes{std::move(owner), served.bytes};
    std::optional<SelectionBytes> made = made_bytes(state, selection, target);
    if (made)
        served = {.owner = made->owner, .bytes = made->bytes};
    return made;
}

void forget_served(X11Selections::State& state, XSelection selection)
{
    std::erase_if(state.served, [&](const auto& entry) { return entry.first.first == selection; });
}

/// The server's present time, which a change to a property of the program's own window is stamped with.
Time server_time(const X11Selections::State& state)
{
    XPropertyEvent probe{};
    probe.window = state.primary_window;
    probe.atom = XInternAtom(state.display, "QUORVEL_TIME", False);
    XChangeProperty(state.display, probe.window, probe.atom, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
    // The window's other properties change too, as the answers to its pastes come and go.
    const auto stamps_probe = [](Display*, XEvent* event, XPointer wanted) -> Bool {
        const auto& probe = *reinterpret_cast<const XPropertyEvent*>(wanted);
        return event->type == PropertyNotify && event->xproperty.window == probe.window &&
                       event->xproperty.atom == probe.atom
                   ? True
                   : False;
    };
    XEvent stamped;
    XIfEvent(state.display, &stamped, stamps_probe, reinterpret_cast<XPointer>(&probe));
    return stamped.xproperty.time;
}

/// Takes the primary selection at the server's time, as the conventions ask rather than at no time.
void take_primary(X11Selections::State& state)
{
    const Time now = server_time(state);
    XSetSelectionOwner(state.display, XA_PRIMARY, state.primary_window, now);
    state.taken_at[XSelection::Primary] = now;
}

/// SDL takes the clipboard at no time in particular; the conventions ask for the server's, which readers
/// are told when they ask for the selection's TIMESTAMP.
void retake_clipboard(X11Selections::State& state)
{
    const Atom clipboard = XInternAtom(state.display, "CLIPBOARD", False);
    const Window owner = XGetSelectionOwner(state.display, clipboard);
    if (owner == None)
        return;
    const Time now = server_time(state);
    XSetSelectionOwner(state.display, clipboard, owner, now);
    XFlush(state.display);
    state.clipboard_window = owner;
    state.taken_at[XSelection::Clipboard] = now;
}

/// Another program's clipboard is read here rather than by SDL, which takes what an earlier answer left
/// for the answer to a request that was refused.
std::optional<chrome::ClipboardForm> read_clipboard_form(const X11Selections::State& state, const char* form)
{
    const Atom clipboard = XInternAtom(state.display, "CLIPBOARD", False);
    const Window owner = XGetSelectionOwner(state.display, clipboard);
    if (owner == None)
        return std::nullopt;
    // What the program copied itself is SDL's to give.
    if (owner == state.clipboard_window)
        return chrome::read_clipboard_form_from_sdl(form);
    return read_selection_form(state.display, state.primary_window, clipboard, form, *state.server);
}

/// SDL tells of every change of the clipboard, the program's own copies at once.
bool SDLCALL follow_clipboard(void* userdata, SDL_Event* event)
{
    if (event->type != SDL_EVENT_CLIPBOARD_UPDATE)
        return true;
    auto& state = *static_cast<X11Selections::State*>(userdata);
    forget_served(state, XSelection::Clipboard);
    if (event->clipboard.owner)
        retake_clipboard(state);
    return true;
}

/// How long the program waits at its end for a clipboard manager that has stopped reading.
constexpr auto kHandOverQuiet = std::chrono::seconds(2);

/// Answers the clipboard manager's requests until it says it has saved the clipboard, or stops asking.
void serve_manager(const X11Selections::State& state, Atom manager)
{
    using Clock = SelectionServer::Clock;
    Clock::time_point deadline = Clock::now() + kHandOverQuiet;
    for (Clock::time_point now = Clock::now(); now < deadline; now = Clock::now()) {
        if (XPending(state.display) == 0) {
            pollfd connection{.fd = ConnectionNumber(state.display), .events = POLLIN, .revents = 0};
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
            poll(&connection, 1, static_cast<int>(left.count()));
            continue;
        }
        XEvent event;
        XNextEvent(state.display, &event);
        if (event.type == SelectionNotify && event.xselection.requestor == state.primary_window &&
            event.xselection.selection == manager)
            return;
        if (state.server->handle(event, now))
            deadline = now + kHandOverQuiet;
    }
}

/// Hands what the program copied to a clipboard manager, if one runs, so that it outlives the program.
void hand_clipboard_over(const X11Selections::State& state)
{
    Display* display = state.display;
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom manager = XInternAtom(display, "CLIPBOARD_MANAGER", False);
    if (state.clipboard_window == 0 || XGetSelectionOwner(display, clipboard) != state.clipboard_window ||
        XGetSelectionOwner(display, manager) == None)
        return;
    // No property: the manager saves every target it sees fit to.
    XConvertSelection(display, manager, XInternAtom(display, "SAVE_TARGETS", False), None,
                      state.primary_window, server_time(state));
    XFlush(display);
    serve_manager(state, manager);
}

/// Xlib's own handler ends the process at any error; a window that a reader closed before its transfer
/// ended is no reason to lose the person's work.
int report_x_error(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow && serving && serving->reads_from(error->resourceid)) {
        serving->forget_window(error->resourceid);
        return 0;
    }
    char description[256] = {};
    XGetErrorText(display, error->error_code, description, sizeof description);
    std::cerr << "quorvel: X error: " << description << " (request " << int{error->request_code} << "."
              << int{error->minor_code} << ", resource 0x" << std::hex << error->resourceid << std::dec
              << ")\n";
    return 0;
}

bool SDLCALL pass_on_unless_served(void* userdata, XEvent* event)
{
    auto& state = *static_cast<X11Selections::State*>(userdata);
    if (event->type == SelectionClear && event->xselectionclear.window == state.primary_window) {
        // The notice may be older than a selection made since.
        if (XGetSelectionOwner(state.display, XA_PRIMARY) != state.primary_window) {
            state.primary_text.reset();
            state.primary_pending = false;
            state.server->answer_waiting(XSelection::Primary, SelectionServer::Clock::now());
        }
        return false;
    }
    return !state.server->handle(*event, SelectionServer::Clock::now());
}

Window make_primary_window(Display* display)
{
    XSetWindowAttributes attributes{};
    // Its property changes tell the server's time.
    attributes.event_mask = PropertyChangeMask;
    return XCreateWindow(display, XDefaultRootWindow(display), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                         CopyFromParent, CWEventMask, &attributes);
}

}  // namespace

X11Selections::X11Selections(SDL_Window* window)
{
    auto* display = static_cast<Display*>(SDL_GetPointerProperty(
        SDL_GetWindowProperties(window), SDL_PROP_WINDOW_X11_DISPLAY_POINTER, nullptr));
    if (!display)
        return;
    state_ = std::make_unique<State>();
    State& state = *state_;
    state.display = display;
    state.primary_window = make_primary_window(display);
    const SelectionSource source{
        .targets = [&state](XSelection selection) { return offered_targets(state, selection); },
        .bytes = [&state](XSelection selection,
                          const std::string& target) { return offered_bytes(state, selection, target); },
        .pending =
            [&state](XSelection selection) {
                return selection == XSelection::Primary && state.primary_pending;
            },
        .taken_at =
            [&state](XSelection selection) {
                const auto taken = state.taken_at.find(selection);
                return taken == state.taken_at.end() ? CurrentTime : taken->second;
            },
    };
    state.server = std::make_unique<SelectionServer>(display, source,
                                                     SelectionServer::Limits{.piece_bytes = kPieceBytes});
    report_x_errors(state.server.get());
    SDL_SetX11EventHook(pass_on_unless_served, &state);
    SDL_AddEventWatch(follow_clipboard, &state);
    chrome::read_clipboard_through([&state](const char* form) { return read_clipboard_form(state, form); });
    active = &state;
}

X11Selections::~X11Selections()
{
    if (!state_)
        return;
    hand_clipboard_over(*state_);
    chrome::read_clipboard_through({});
    SDL_RemoveEventWatch(follow_clipboard, state_.get());
    SDL_SetX11EventHook(nullptr, nullptr);
    active = nullptr;
    // The handler stays to the end, for the requests that the last frames leave unanswered.
    report_x_errors(nullptr);
    state_->server.reset();
    XDestroyWindow(state_->display, state_->primary_window);
    XFlush(state_->display);
}

void set_primary_selection_text(std::string text)
{
    if (!active) {
        SDL_SetPrimarySelectionText(text.c_str());
        return;
    }
    active->primary_text = std::make_shared<const std::string>(std::move(text));
    forget_served(*active, XSelection::Primary);
    // A claim made for this text already owns the selection, and other programs may already ask for it.
    if (!std::exchange(active->primary_pending, false))
        take_primary(*active);
    active->server->answer_waiting(XSelection::Primary, SelectionServer::Clock::now());
    XFlush(active->display);
}

void claim_primary_selection()
{
    if (!active)
        return;
    active->primary_pending = true;
    take_primary(*active);
    XFlush(active->display);
}

void give_up_primary_claim()
{
    if (!active || !std::exchange(active->primary_pending, false))
        return;
    active->server->answer_waiting(XSelection::Primary, SelectionServer::Clock::now());
    XFlush(active->display);
}

void report_x_errors(SelectionServer* server)
{
    serving = server;
    XSetErrorHandler(report_x_error);
}

void expire_selection_transfers()
{
    if (serving)
        serving->expire(SelectionServer::Clock::now());
}

std::optional<std::chrono::steady_clock::time_point> next_selection_expiry()
{
    return serving ? serving->next_expiry() : std::nullopt;
}

}  // namespace quorvel
