#include "app/clipboard/selection_server.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <ranges>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace quorvel {
namespace {

/// The readers' windows that are kept in mind, for this side may still be writing to one that has closed.
constexpr std::size_t kRecentReaders = 32;

/// The most pairs of a MULTIPLE request that are answered; a reader asks for a few.
constexpr long kMostPairs = 1024;

/// Room for a property request's own fields, which the server counts in its limit with the data.
constexpr std::size_t kRequestOverhead = 64;

/// The most bytes of data that one request to change a property may carry on this server.
std::size_t server_piece_limit(Display* display)
{
    const long extended = XExtendedMaxRequestSize(display);
    const long units = std::max(extended, XMaxRequestSize(display));
    return static_cast<std::size_t>(units) * 4 - kRequestOverhead;
}

void replace_property(Display* display, Window window, Atom property, Atom type, std::string_view bytes)
{
    XChangeProperty(display, window, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
}

}  // namespace

SelectionServer::SelectionServer(Display* display, SelectionSource source, Limits limits)
    : display_(display), source_(std::move(source)), patience_(limits.patience),
      piece_bytes_(limits.piece_bytes == 0 ? server_piece_limit(display)
                                           : std::min(limits.piece_bytes, server_piece_limit(display)))
{
}

SelectionServer::~SelectionServer()
{
    // What was still being made will not be: its readers are told so rather than left waiting.
    for (const Waiting& waiting : std::exchange(waiting_, {}))
        notify(*waiting.request, false);
    drop_forgotten();
    while (!transfers_.empty()) {
        const Window window = transfers_.begin()->first.first;
        drop_transfers_to(window);
        stop_watching(window);
    }
}

Atom SelectionServer::atom(const char* name) const
{
    // Xlib keeps the atoms it has looked up, so that only the first look-up of a name waits on the server.
    return XInternAtom(display_, name, False);
}

bool SelectionServer::handle(XEvent& event, Clock::time_point now)
{
    drop_forgotten();
    if (event.type == SelectionRequest) {
        answer_request(event, now);
        return true;
    }
    if (event.type == DestroyNotify && watches(event.xdestroywindow.window)) {
        forget_window(event.xdestroywindow.window);
        drop_forgotten();
        return true;
    }
    if (event.type != PropertyNotify)
        return false;
    const XPropertyEvent& change = event.xproperty;
    const TransferKey key{change.window, change.atom};
    if (change.state == PropertyDelete && transfers_.contains(key)) {
        send_next_piece(key, now);
        return true;
    }
    // The server also tells of the pieces that this side wrote, on windows that are no one else's concern.
    return watches(change.window);
}

bool SelectionServer::watches(unsigned long window) const
{
    return std::ranges::any_of(transfers_, [&](const auto& entry) { return entry.first.first == window; });
}

void SelectionServer::answer_request(XEvent& event, Clock::time_point now)
{
    const XSelectionRequestEvent request = event.xselectionrequest;
    note_reader(request.requestor);
    // Clients of the first conventions name no property, and mean the target's own.
    const Atom property = request.property != None ? request.property : request.target;

    std::optional<XSelection> selection;
    if (request.selection == XA_PRIMARY)
        selection = XSelection::Primary;
    else if (request.selection == atom("CLIPBOARD"))
        selection = XSelection::Clipboard;
    // A request that crossed the selection's passing to another client is refused, rather than answered
    // with what this side no longer offers.
    const bool owned = selection && XGetSelectionOwner(display_, request.selection) == request.owner;
    // The selection is this side's from the moment it is made, though its bytes may take a while: a
    // request for them is answered once they are made, and not with what the selection held before.
    const bool asks_for_bytes = request.target != atom("TARGETS") && request.target != atom("TIMESTAMP");
    if (owned && asks_for_bytes && source_.pending && source_.pending(*selection)) {
        waiting_.push_back(
            {.selection = *selection, .request = std::make_shared<XEvent>(event), .since = now});
        return;
    }
    const TransferKey reader{request.requestor, property};
    bool answered = false;
    if (owned && request.target == atom("MULTIPLE"))
        // The list of targets is in the property that the reader names, which it must name.
        answered = request.property != None && answer_multiple(reader, *selection, now);
    else if (owned)
        answered = answer_target(reader, *selection, request.target, now);
    notify(event, answered);
}

void SelectionServer::notify(const XEvent& event, bool answered)
{
    const XSelectionRequestEvent& request = event.xselectionrequest;
    const Atom property = request.property != None ? request.property : request.target;
    XEvent notice{};
    notice.xselection.type = SelectionNotify;
    notice.xselection.requestor = request.requestor;
    notice.xselection.selection = request.selection;
    notice.xselection.target = request.target;
    notice.xselection.property = answered ? property : None;
    notice.xselection.time = request.time;
    XSendEvent(display_, request.requestor, False, NoEventMask, &notice);
    XFlush(display_);
}

bool SelectionServer::answer_target(const TransferKey& reader, XSelection selection, unsigned long target,
                                    Clock::time_point now)
{
    const auto [window, property] = reader;
    const std::vector<std::string> names = source_.targets(selection);
    if (target == atom("TARGETS")) {
        std::vector<long> atoms;
        for (const char* own : {"TARGETS", "TIMESTAMP", "MULTIPLE"})
            atoms.push_back(static_cast<long>(atom(own)));
        for (const std::string& name : names)
            atoms.push_back(static_cast<long>(atom(name.c_str())));
        XChangeProperty(display_, window, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
        return true;
    }
    if (target == atom("TIMESTAMP")) {
        const long taken = source_.taken_at ? static_cast<long>(source_.taken_at(selection)) : 0;
        XChangeProperty(display_, window, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&taken), 1);
        return true;
    }
    const auto name =
        std::ranges::find_if(names, [&](const std::string& it) { return atom(it.c_str()) == target; });
    if (name == names.end())
        return false;
    // The source may wait on the server, and so see other events meanwhile: nothing of this side's state is
    // held across the call.
    std::optional<SelectionBytes> bytes = source_.bytes(selection, *name);
    if (!bytes)
        return false;
    // TEXT asks for text in whatever encoding the owner likes, and is never the type of an answer.
    const Atom type = target == atom("TEXT") ? atom("UTF8_STRING") : target;
    if (bytes->bytes.size() <= piece_bytes_)
        replace_property(display_, window, property, type, bytes->bytes);
    else
        begin_transfer(reader, type, std::move(*bytes), now);
    return true;
}

bool SelectionServer::answer_multiple(const TransferKey& reader, XSelection selection, Clock::time_point now)
{
    const auto [window, property] = reader;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    const bool read = XGetWindowProperty(display_, window, property, 0, kMostPairs * 2, False,
                                         AnyPropertyType, &type, &format, &count, &left, &data) == Success;
    const std::unique_ptr<unsigned char, decltype(&XFree)> owned(data, XFree);
    if (!read || !data || format != 32 || left > 0)
        return false;
    // Xlib gives the items of 32 bits as longs, however wide those are.
    const auto* listed = reinterpret_cast<const long*>(data);
    std::vector<long> pairs(listed, listed + count - count % 2);
    for (std::size_t pair = 0; pair < pairs.size(); pair += 2) {
        const auto target = static_cast<Atom>(pairs[pair]);
        const auto answer = static_cast<Atom>(pairs[pair + 1]);
        // A pair that cannot be answered is told so by the None in place of its property.
        const bool answered = answer != None && target != atom("MULTIPLE") &&
                              answer_target({window, answer}, selection, target, now);
        if (!answered)
            pairs[pair + 1] = None;
    }
    XChangeProperty(display_, window, property, atom("ATOM_PAIR"), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(pairs.data()), static_cast<int>(pairs.size()));
    return true;
}

void SelectionServer::begin_transfer(const TransferKey& reader, unsigned long type, SelectionBytes bytes,
                                     Clock::time_point now)
{
    const auto [window, property] = reader;
    // The reader's deletion of each piece asks for the next, so its window's property changes must reach
    // this side before it can read the first; and a window that goes takes its transfer with it.
    XSelectInput(display_, window, PropertyChangeMask | StructureNotifyMask);
    const long lower_bound = static_cast<long>(std::min<std::size_t>(bytes.bytes.size(), LONG_MAX));
    XChangeProperty(display_, window, property, atom("INCR"), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&lower_bound), 1);
    transfers_.insert_or_assign(reader, Transfer{.type = type, .bytes = std::move(bytes), .last_read = now});
}

void SelectionServer::send_next_piece(const TransferKey& key, Clock::time_point now)
{
    Transfer& transfer = transfers_.at(key);
    const std::string_view rest = transfer.bytes.bytes.substr(transfer.sent);
    const std::string_view piece = rest.substr(0, piece_bytes_);
    // The piece of no bytes ends the transfer; the reader deletes it, and is then no longer watched.
    replace_property(display_, key.first, key.second, transfer.type, piece);
    XFlush(display_);
    transfer.sent += piece.size();
    transfer.last_read = now;
    if (piece.empty()) {
        transfers_.erase(key);
        stop_watching(key.first);
    }
}

void SelectionServer::stop_watching(unsigned long window)
{
    if (watches(window))
        return;
    // A reader may close its window the moment it has the last piece, before this request arrives.
    note_reader(window);
    XSelectInput(display_, window, NoEventMask);
    XFlush(display_);
}

void SelectionServer::note_reader(unsigned long window)
{
    if (std::ranges::find(recent_readers_, window) != recent_readers_.end())
        return;
    recent_readers_.push_back(window);
    if (recent_readers_.size() > kRecentReaders)
        recent_readers_.pop_front();
}

bool SelectionServer::reads_from(unsigned long window) const
{
    return watches(window) || std::ranges::find(recent_readers_, window) != recent_readers_.end();
}

void SelectionServer::expire(Clock::time_point now)
{
    drop_forgotten();
    std::vector<Window> left;
    for (auto entry = transfers_.begin(); entry != transfers_.end();) {
        if (now - entry->second.last_read < patience_) {
            ++entry;
            continue;
        }
        left.push_back(entry->first.first);
        entry = transfers_.erase(entry);
    }
    for (const Window window : left)
        stop_watching(window);
    std::erase_if(waiting_, [&](const Waiting& waiting) {
        if (now - waiting.since < patience_)
            return false;
        notify(*waiting.request, false);
        return true;
    });
}

std::optional<SelectionServer::Clock::time_point> SelectionServer::next_expiry() const
{
    std::optional<Clock::time_point> next;
    const auto consider = [&](Clock::time_point since) {
        if (!next || since + patience_ < *next)
            next = since + patience_;
    };
    for (const auto& [key, transfer] : transfers_)
        consider(transfer.last_read);
    for (const Waiting& waiting : waiting_)
        consider(waiting.since);
    return next;
}

void SelectionServer::answer_waiting(XSelection selection, Clock::time_point now)
{
    drop_forgotten();
    if (source_.pending && source_.pending(selection))
        return;
    std::vector<Waiting> ready;
    std::vector<Waiting> left;
    for (Waiting& waiting : std::exchange(waiting_, {}))
        (waiting.selection == selection ? ready : left).push_back(std::move(waiting));
    waiting_ = std::move(left);
    for (const Waiting& waiting : ready)
        answer_request(*waiting.request, now);
}

void SelectionServer::forget_window(unsigned long window)
{
    forgotten_windows_.push_back(window);
}

void SelectionServer::drop_forgotten()
{
    for (const Window window : std::exchange(forgotten_windows_, {}))
        drop_transfers_to(window);
}

void SelectionServer::drop_transfers_to(unsigned long window)
{
    std::erase_if(transfers_, [&](const auto& entry) { return entry.first.first == window; });
    std::erase_if(waiting_, [&](const Waiting& waiting) {
        return waiting.request->xselectionrequest.requestor == window;
    });
}

}  // namespace quorvel
