#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::tex {

struct Tok {
    enum class Kind : std::uint8_t { End, BeginGroup, EndGroup, Sup, Sub, Amp, Command, Char };

    Kind kind = Kind::End;
    std::string_view name;  ///< Of a command, without its backslash.
    char32_t cp = 0;        ///< Of a character.

    static constexpr Tok command(std::string_view name) { return {.kind = Kind::Command, .name = name}; }
    static constexpr Tok character(char32_t cp) { return {.kind = Kind::Char, .cp = cp}; }

    bool operator==(const Tok&) const = default;
};

inline constexpr Tok kBeginGroup{Tok::Kind::BeginGroup};
inline constexpr Tok kEndGroup{Tok::Kind::EndGroup};
inline constexpr Tok kSup{Tok::Kind::Sup};
inline constexpr Tok kSub{Tok::Kind::Sub};
inline constexpr Tok kAmp{Tok::Kind::Amp};
inline constexpr Tok kEnd{Tok::Kind::End};
inline constexpr Tok kRowBreak = Tok::command("\\");

/// Reads the source of a formula as tokens, raw text or lengths, and keeps its first fault.
class Scanner {
public:
    explicit Scanner(std::string_view input) : rest_(input) {}

    /// Takes the next token, passing over white space and comments.
    Tok next();

    /// The next token, left unread.
    Tok peek();

    /// Takes the next token if it is this one.
    bool accept(Tok token);

    /// Takes one argument as text, with its escapes resolved.
    std::string parse_text_arg();

    /// Takes a length such as "3mu" or "{3mu}" and gives it in em.
    float parse_length();

    /// Takes a length that runs up to a closing brace, even if its opening brace is missing.
    float parse_braced_length();

    /// Passes over all that is left.
    void skip_rest() { rest_ = {}; }

    /// Records a fault, unless an earlier one is on record.
    void fail(std::string_view message);

    const std::string& error() const { return error_; }

private:
    void skip_space();
    Tok take_command();
    std::string take_until_closing_brace();

    std::string_view rest_;
    std::string error_;
};

}  // namespace quorvel::tex
