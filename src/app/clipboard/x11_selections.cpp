#include "app/clipboard/x11_selections.h"

#include <iostream>
#include <span>
#include <utility>

#include <SDL3/SDL_clipboard.h>
#include <SDL3/SDL_properties.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_system.h>
#include <SDL3/SDL_video.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "app/clipboard/selection_server.h"

namespace quorvel {

/// The clipboard stays SDL's, which the program's own pastes read at once, and SDL's window owns it; the
/// primary selection is the program's alone, on a window of its own.
struct X11Selections::State {
    Display* display = nullptr;
    Window primary_window = 0;
    std::shared_ptr<const std::string> primary_text;
    /// The primary selection is owned, and its text is still being made.
    bool primary_pending = false;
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

std::optional<SelectionBytes> offered_bytes(const X11Selections::State& state, XSelection selection,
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
    return XCreateWindow(display, XDefaultRootWindow(display), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                         CopyFromParent, 0, &attributes);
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
    };
    state.server = std::make_unique<SelectionServer>(display, source,
                                                     SelectionServer::Limits{.piece_bytes = kPieceBytes});
    report_x_errors(state.server.get());
    SDL_SetX11EventHook(pass_on_unless_served, &state);
    active = &state;
}

X11Selections::~X11Selections()
{
    if (!state_)
        return;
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
    // A claim made for this text already owns the selection, and other programs may already ask for it.
    if (!std::exchange(active->primary_pending, false))
        XSetSelectionOwner(active->display, XA_PRIMARY, active->primary_window, CurrentTime);
    active->server->answer_waiting(XSelection::Primary, SelectionServer::Clock::now());
    XFlush(active->display);
}

void claim_primary_selection()
{
    if (!active)
        return;
    active->primary_pending = true;
    XSetSelectionOwner(active->display, XA_PRIMARY, active->primary_window, CurrentTime);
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

}  // namespace quorvel
