#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Xlib's own names, declared as Xlib declares them, so that its macros stay out of every includer.
struct _XDisplay;
typedef union _XEvent XEvent;  // NOLINT(modernize-use-using): must match Xlib's declaration

namespace quorvel {

/// The two X selections that the program owns: the clipboard of copy and paste, and the primary
/// selection that follows what is selected.
enum class XSelection { Clipboard, Primary };

/// The bytes that answer one request, kept alive by `owner` for as long as a transfer reads them.
struct SelectionBytes {
    std::shared_ptr<const void> owner;
    std::string_view bytes;
};

/// What the program offers on a selection it owns: the names of the forms it gives (such as
/// "UTF8_STRING" or "image/bmp"), and the bytes of one of them. Either may answer nothing. While `pending`
/// says so, the bytes are still being made: a request for them waits until `answer_waiting` is called.
/// `taken_at` is the X server's time at which the program took the selection.
struct SelectionSource {
    std::function<std::vector<std::string>(XSelection)> targets;
    std::function<std::optional<SelectionBytes>(XSelection, const std::string& target)> bytes;
    std::function<bool(XSelection)> pending;
    std::function<unsigned long(XSelection)> taken_at;
};

/// Answers other X clients' requests for the program's selections, as the X selection conventions
/// describe: the list of targets, the time the selection was taken, several targets in one request
/// (MULTIPLE), small data at once, and data that the server would not take in one
/// request piece by piece (an INCR transfer), to any number of readers at a time. A transfer keeps the
/// bytes it began with, whatever the selection becomes meanwhile, and is dropped when its reader stops
/// reading for `patience` or its window goes. A request for bytes that are still being made is answered once
/// they are, or refused after `patience`.
class SelectionServer {
public:
    using Clock = std::chrono::steady_clock;

    struct Limits {
        /// The largest piece that one request carries; 0 takes what the server allows.
        std::size_t piece_bytes = 0;
        Clock::duration patience = std::chrono::seconds(20);
    };

    SelectionServer(_XDisplay* display, SelectionSource source, Limits limits);
    ~SelectionServer();
    SelectionServer(const SelectionServer&) = delete;
    SelectionServer& operator=(const SelectionServer&) = delete;

    /// Answers the event when it is a request for a selection or a step of a transfer, and then tells
    /// that no one else need see it.
    bool handle(XEvent& event, Clock::time_point now);

    /// Drops the transfers whose readers have not read on for the server's patience, and refuses the
    /// requests that have waited as long.
    void expire(Clock::time_point now);

    /// When `expire` next has something to do; nothing while no transfer or request is under way.
    std::optional<Clock::time_point> next_expiry() const;

    /// Answers the requests that wait for the bytes of `selection`, now that the source has them, or has
    /// given up making them.
    void answer_waiting(XSelection selection, Clock::time_point now);

    std::size_t requests_waiting() const { return waiting_.size(); }

    /// Drops the transfers to a window that the server says is no more. Sends nothing, so that an
    /// error handler may call it.
    void forget_window(unsigned long window);

    /// Whether the window is, or lately was, a reader's, so that its going is no fault of the program's.
    bool reads_from(unsigned long window) const;

    std::size_t transfers_under_way() const { return transfers_.size(); }

    /// The largest piece that goes in one request.
    std::size_t piece_bytes() const { return piece_bytes_; }

private:
    /// A reader's window and the property on it that carries the pieces.
    using TransferKey = std::pair<unsigned long, unsigned long>;

    struct Transfer {
        unsigned long type = 0;
        SelectionBytes bytes;
        std::size_t sent = 0;
        Clock::time_point last_read;
    };

    /// A request held back until the bytes it asks for are made.
    struct Waiting {
        XSelection selection;
        std::shared_ptr<XEvent> request;
        Clock::time_point since;
    };

    void answer_request(XEvent& event, Clock::time_point now);
    void notify(const XEvent& event, bool answered);
    /// Puts the answer for one target in the reader's property; false when there is none.
    bool answer_target(const TransferKey& reader, XSelection selection, unsigned long target,
                       Clock::time_point now);
    bool answer_multiple(const TransferKey& reader, XSelection selection, Clock::time_point now);
    void begin_transfer(const TransferKey& reader, unsigned long type, SelectionBytes bytes,
                        Clock::time_point now);
    void send_next_piece(const TransferKey& key, Clock::time_point now);
    bool watches(unsigned long window) const;
    void stop_watching(unsigned long window);
    void note_reader(unsigned long window);
    void drop_transfers_to(unsigned long window);
    void drop_forgotten();
    unsigned long atom(const char* name) const;

    _XDisplay* display_;
    SelectionSource source_;
    Clock::duration patience_;
    std::size_t piece_bytes_;
    std::map<TransferKey, Transfer> transfers_;
    std::vector<unsigned long> forgotten_windows_;
    std::deque<unsigned long> recent_readers_;
    std::vector<Waiting> waiting_;
};

}  // namespace quorvel
