#include "app/clipboard/x11_selections.h"

#include <iostream>
#include <span>

#include <SDL3/SDL_clipboard.h>
#include <SDL3/SDL_properties.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_system.h>
#include <SDL3/SDL_video.h>
#include <X11/Xlib.h>

#include "app/clipboard/selection_server.h"

namespace quorvel {
namespace {

/// The text forms that SDL names for the primary selection, which it offers as text alone.
constexpr const char* kTextTargets[] = {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "TEXT",
                                        "STRING"};

/// The largest piece of a transfer: larger than most copies, so that they go whole at once, and small
/// enough that the frame that sends it is not held up.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

SelectionServer* serving = nullptr;

std::vector<std::string> offered_targets(XSelection selection)
{
    if (selection == XSelection::Primary)
        return {std::begin(kTextTargets), std::end(kTextTargets)};
    std::size_t count = 0;
    const std::unique_ptr<char*, decltype(&SDL_free)> names(SDL_GetClipboardMimeTypes(&count), SDL_free);
    if (!names)
        return {};
    const std::span<char*> listed(names.get(), count);
    return {listed.begin(), listed.end()};
}

std::optional<SelectionBytes> offered_bytes(XSelection selection, const std::string& target)
{
    std::size_t size = 0;
    void* data = nullptr;
    if (selection == XSelection::Primary) {
        data = SDL_GetPrimarySelectionText();
        size = data ? SDL_strlen(static_cast<const char*>(data)) : 0;
    } else {
        data = SDL_GetClipboardData(target.c_str(), &size);
    }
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

bool SDLCALL pass_on_unless_served(void* server, XEvent* event)
{
    return !static_cast<SelectionServer*>(server)->handle(*event, SelectionServer::Clock::now());
}

}  // namespace

X11Selections::X11Selections(SDL_Window* window)
{
    auto* display = static_cast<Display*>(SDL_GetPointerProperty(
        SDL_GetWindowProperties(window), SDL_PROP_WINDOW_X11_DISPLAY_POINTER, nullptr));
    if (!display)
        return;
    server_ = std::make_unique<SelectionServer>(display, SelectionSource{offered_targets, offered_bytes},
                                                SelectionServer::Limits{.piece_bytes = kPieceBytes});
    report_x_errors(server_.get());
    SDL_SetX11EventHook(pass_on_unless_served, server_.get());
}

X11Selections::~X11Selections()
{
    if (!server_)
        return;
    SDL_SetX11EventHook(nullptr, nullptr);
    // The handler stays to the end, for the requests that the last frames leave unanswered.
    report_x_errors(nullptr);
    server_.reset();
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
