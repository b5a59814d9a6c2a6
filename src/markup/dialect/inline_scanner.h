#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "markup/forward_search.h"

// Finding where inline constructs end. Each class serves one text and remembers what it has seen of it, so
// that no number of unclosed openers makes reading quadratic. "None" is `npos` throughout.

namespace quorvel {

/// Whether an even number of backslashes, or none, stands before the byte.
bool is_unescaped(std::string_view text, std::size_t at);

/// Pairs the opening and closing brackets of one kind.
class BracketPairs {
public:
    /// Backslashes hide square brackets, which hold text, but not round ones, which hold raw addresses.
    enum class Kind : std::uint8_t { Square, Round };

    BracketPairs(std::string_view text, Kind kind) : text_(text), kind_(kind) {}

    /// The bracket that closes the one at `open`.
    std::size_t closer(std::size_t open);

private:
    struct Pair {
        std::size_t open = 0;
        std::size_t close = std::string_view::npos;
    };

    void pair_all();

    std::string_view text_;
    Kind kind_;
    std::vector<Pair> pairs_;  ///< Ordered by opener; empty until a nested or unclosed bracket is asked for.
};

/// Something that was read, and the position after it.
struct Scanned {
    std::string_view text;
    std::size_t end = 0;
};

/// Reads the addresses of links and images.
class AddressScanner {
public:
    /// An address and whether it stood between "<" and ">".
    struct Address : Scanned {
        bool wrapped = false;
    };

    explicit AddressScanner(std::string_view text);

    /// The address after the "](" at `at`: up to ">)" if it opens with "<", else up to the ")" that
    /// balances, else up to the first ")".
    std::optional<Address> read(std::size_t at);

private:
    std::string_view text_;
    BracketPairs parentheses_;
    ForwardSearch closing_parenthesis_;
    ForwardSearch closing_angle_;
};

/// Finds code spans, which close on a run of exactly as many backticks as opened them.
class CodeScanner {
public:
    explicit CodeScanner(std::string_view text) : text_(text) {}

    /// Where the run begins that closes the opening run of `length` at `open`.
    std::size_t closer(std::size_t open, std::size_t length);

private:
    struct Run {
        std::size_t length = 0;
        std::size_t start = 0;

        auto operator<=>(const Run&) const = default;
    };

    Run next_run(std::size_t from) const;

    std::string_view text_;
    std::vector<Run> runs_;  ///< Sorted; empty for as long as every span closes on the very next run.
};

/// Finds the stars that close emphasis, looking past escapes, code and emphasis of the other strength.
class StarScanner {
public:
    StarScanner(std::string_view text, CodeScanner& code) : text_(text), code_(code) {}

    /// The closer for an opener of `stars`, one or two, whose content begins at `from`.
    std::size_t find_star_closer(std::size_t from, std::size_t stars);

private:
    std::size_t scan(std::size_t at, std::size_t stars, bool inner_open);
    bool first_visit(std::size_t at, std::size_t stars, bool inner_open);
    std::size_t after_code(std::size_t at);
    std::size_t after_leading_stars(std::size_t from);

    std::string_view text_;
    CodeScanner& code_;
    std::size_t leading_stars_end_ = 0;
    /// For each byte, the states in which a scan has passed it; empty until a scan has failed. The reader
    /// moves beyond every scan that succeeds, so a state met again is one that led nowhere.
    std::vector<std::uint8_t> visits_;
};

}  // namespace quorvel
