#include "app/clipboard/selection_reading.h"

#include <chrono>
#include <climits>
#include <functional>
#include <memory>

#include <poll.h>

#include "app/clipboard/selection_server.h"

// Last, for its macros clash with the names of the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace quorvel {
namespace {

using Clock = std::chrono::steady_clock;

/// How long the owner may take over its answer, and over each piece of one.
constexpr auto kAnswerPatience = std::chrono::seconds(2);

struct Answer {
    Atom type = None;
    std::string bytes;
};

/// Takes the property off the window.
std::optional<Answer> take_property(Display* display, Window window, Atom property)
{
    Answer answer;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    const bool read = XGetWindowProperty(display, window, property, 0, LONG_MAX / 4, True, AnyPropertyType,
                                         &answer.type, &format, &count, &left, &data) == Success;
    const std::unique_ptr<unsigned char, decltype(&XFree)> owned(data, XFree);
    if (!read)
        return std::nullopt;
    // Xlib gives the items of 16 and 32 bits as shorts and longs, however wide those are.
    const std::size_t item_bytes = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
    if (data)
        answer.bytes.assign(reinterpret_cast<const char*>(data), count * item_bytes);
    return answer;
}

/// Waits for the event that `wanted` picks; requests for the program's own selections are answered
/// meanwhile, for the program may ask itself.
std::optional<XEvent> await_event(Display* display, SelectionServer& server,
                                  const std::function<bool(const XEvent&)>& wanted)
{
    const auto matches = [](Display*, XEvent* event, XPointer picker) -> Bool {
        return (*reinterpret_cast<const std::function<bool(const XEvent&)>*>(picker))(*event) ? True : False;
    };
    const auto picker = reinterpret_cast<XPointer>(const_cast<std::function<bool(const XEvent&)>*>(&wanted));
    const Clock::time_point deadline = Clock::now() + kAnswerPatience;
    XFlush(display);
    for (Clock::time_point now = Clock::now();; now = Clock::now()) {
        XEventsQueued(display, QueuedAfterReading);
        XEvent event;
        if (XCheckIfEvent(display, &event, matches, picker))
            return event;
        while (XCheckTypedEvent(display, SelectionRequest, &event))
            server.handle(event, now);
        if (now >= deadline)
            return std::nullopt;
        pollfd connection{.fd = ConnectionNumber(display), .events = POLLIN, .revents = 0};
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        poll(&connection, 1, static_cast<int>(left.count()));
    }
}

/// The pieces of an answer that comes in pieces, each asked for by deleting the last, up to the empty one.
std::optional<Answer> read_pieces(Display* display, Window window, Atom property, SelectionServer& server)
{
    Answer whole;
    for (;;) {
        const auto piece_came = await_event(display, server, [&](const XEvent& event) {
            return event.type == PropertyNotify && event.xproperty.window == window &&
                   event.xproperty.atom == property && event.xproperty.state == PropertyNewValue;
        });
        if (!piece_came)
            return std::nullopt;
        const std::optional<Answer> piece = take_property(display, window, property);
        if (!piece)
            return std::nullopt;
        // The notice of a value already taken, such as that of the announcement, is no piece.
        if (piece->type == None)
            continue;
        if (piece->bytes.empty())
            return whole;
        whole.type = piece->type;
        whole.bytes += piece->bytes;
    }
}

std::string atom_name(Display* display, Atom atom)
{
    const std::unique_ptr<char, decltype(&XFree)> name(XGetAtomName(display, atom), XFree);
    return name ? name.get() : "";
}

}  // namespace

std::optional<chrome::ClipboardForm> read_selection_form(Display* display, unsigned long window,
                                                         unsigned long selection, const char* form,
                                                         SelectionServer& server)
{
    const Atom property = XInternAtom(display, "QUORVEL_PASTE", False);
    // What an earlier answer left is no answer to this request.
    XDeleteProperty(display, window, property);
    XConvertSelection(display, selection, XInternAtom(display, form, False), property, window, CurrentTime);
    const auto notice = await_event(display, server, [&](const XEvent& event) {
        return event.type == SelectionNotify && event.xselection.requestor == window &&
               event.xselection.selection == selection;
    });
    if (!notice || notice->xselection.property == None)
        return std::nullopt;
    std::optional<Answer> answer = take_property(display, window, property);
    if (!answer || answer->type == None)
        return std::nullopt;
    // Taking the announcement of an answer in pieces asked for the first; the pieces name the type.
    if (answer->type == XInternAtom(display, "INCR", False))
        answer = read_pieces(display, window, property, server);
    if (!answer || answer->type == None)
        return std::nullopt;
    return chrome::ClipboardForm{.type = atom_name(display, answer->type), .bytes = std::move(answer->bytes)};
}

}  // namespace quorvel
