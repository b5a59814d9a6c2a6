#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::test {

/// Another program on the display, with a connection and a window of its own, that asks for a selection
/// as the X selection conventions say: it takes an answer whole or in pieces (INCR), deleting each piece
/// to ask for the next, unless it is told to stop reading.
class SelectionReader {
public:
    explicit SelectionReader(const std::string& display_name);
    ~SelectionReader();
    SelectionReader(const SelectionReader&) = delete;
    SelectionReader& operator=(const SelectionReader&) = delete;

    /// Asks for `selection` ("CLIPBOARD" or "PRIMARY") in the form `target`, forgetting any earlier answer.
    void ask(const std::string& selection, const std::string& target);

    /// Takes in what the server has sent so far; true once the answer is complete or refused.
    bool read_on();

    /// After this many pieces, the reader reads no more and leaves the last on its window.
    void stop_after(int pieces) { stop_after_ = pieces; }

    /// Reads on after `stop_after` held it, asking for the next piece.
    void resume();

    /// Closes the reader's window, as a program that quits halfway.
    void close_window();

    /// Makes this client the selection's owner, as a copy in another program does.
    void take(const std::string& selection);

    bool refused() const { return refused_; }
    /// The bytes of a complete answer.
    const std::optional<std::string>& bytes() const { return bytes_; }
    /// The type that the answer was given as, such as "UTF8_STRING".
    const std::string& type() const { return type_; }
    /// The names in an answer to TARGETS.
    const std::vector<std::string>& names() const { return names_; }
    /// The items of an answer of 32-bit items, such as the time of TIMESTAMP.
    const std::vector<unsigned long>& items() const { return items_; }
    int pieces() const { return pieces_; }
    unsigned long window() const;

    /// A connection to the display, with a window of its own to take answers on.
    struct Connection;

private:
    void take_answer();
    void take_piece();

    std::unique_ptr<Connection> connection_;
    std::optional<std::string> bytes_;
    std::string received_;
    std::string type_;
    std::vector<std::string> names_;
    std::vector<unsigned long> items_;
    bool incremental_ = false;
    bool refused_ = false;
    int pieces_ = 0;
    int stop_after_ = -1;
};

/// Reads a selection as another program does, waiting for its owner; nothing when the owner refused.
std::optional<std::string> read_selection(const std::string& display_name, const std::string& selection,
                                          const std::string& target);

/// One target's answer within a MULTIPLE request.
struct PartAnswer {
    std::string type;
    std::string bytes;
    std::vector<unsigned long> items;
};

/// Asks for several targets of a selection in one MULTIPLE request, whose answers each fit in one piece,
/// calling `pump` while it waits; nothing when the whole request is refused, and nothing in the place of
/// each target refused.
std::optional<std::vector<std::optional<PartAnswer>>> read_multiple(const std::string& display_name,
                                                                    const std::string& selection,
                                                                    const std::vector<std::string>& targets,
                                                                    const std::function<void()>& pump);

}  // namespace quorvel::test
