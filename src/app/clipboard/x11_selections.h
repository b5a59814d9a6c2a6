#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

struct SDL_Window;

namespace quorvel {

class SelectionServer;

/// While it lives, what the program puts on the clipboard or the primary selection reaches other X
/// clients whatever its size, and an X protocol error is reported on standard error where it would have
/// ended the program; at its end, a clipboard manager is handed the clipboard. Off X11 it does nothing.
class X11Selections {
public:
    explicit X11Selections(SDL_Window* window);
    ~X11Selections();
    X11Selections(const X11Selections&) = delete;
    X11Selections& operator=(const X11Selections&) = delete;

    struct State;

private:
    std::unique_ptr<State> state_;
};

/// Makes the text the primary selection. On X11 the program keeps it and hands it out itself, so that a
/// long one costs the frame no copy.
void set_primary_selection_text(std::string text);

/// Makes the program the primary selection's owner now, for a text that is still being made: other
/// programs that ask for it meanwhile are answered once `set_primary_selection_text` gives it.
void claim_primary_selection();

/// Gives up a claim whose text will not come: what waits for it is answered with the selection as it was.
void give_up_primary_claim();

/// Reports X protocol errors on standard error and goes on. The going of a window that read from `server`
/// is no error of the program's: the server is told of it instead.
void report_x_errors(SelectionServer* server);

/// Gives up the transfers whose readers stopped reading. Runs once a frame.
void expire_selection_transfers();

/// When a transfer next runs out of patience, for the frame loop to wake then however still the program is.
std::optional<std::chrono::steady_clock::time_point> next_selection_expiry();

}  // namespace quorvel
