#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The form of "session.conf": lines of a key, "=" and a value, with no quoting. A key may be repeated.
namespace quorvel {

/// Empty when there is no state directory.
std::string session_path();

/// The key of the nth view, tab or dock: "pane0".
std::string session_key(std::string_view name, std::size_t number);

/// The key of an entry in a tab's history: "tabnavscroll2.5".
std::string session_key(std::string_view name, std::size_t tab, std::size_t entry);

/// The key of a panel's property: "outline.dock".
std::string session_key(std::string_view panel, std::string_view property);

/// Whether the text can be a value, which ends at a line feed.
bool fits_session_line(std::string_view text);

/// Builds the text of the file.
class SessionWriter {
public:
    /// Writes nothing for a text that does not fit on a line.
    void text(std::string_view key, std::string_view value);
    void flag(std::string_view key, bool value);
    void integer(std::string_view key, std::int64_t value);
    void integers(std::string_view key, std::initializer_list<int> values);
    /// With six significant digits.
    void number(std::string_view key, float value);
    /// With as many digits as tell it apart from any other double: a place far down a long document.
    void offset(std::string_view key, double value);

    const std::string& contents() const { return contents_; }

private:
    std::string contents_ = "# quorvel session (restored at the next start)\n";
};

/// Thrown for a value that has to be a number and is none, or is out of range.
class UnreadableSession : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The values of a session file. Where a key is repeated, all but `all` answer from its last line; for a
/// key that is absent they answer nothing.
class SessionValues {
public:
    explicit SessionValues(std::string_view contents);

    std::span<const std::string> all(std::string_view key) const;
    std::optional<std::string> text(std::string_view key) const;
    /// True exactly for "1".
    std::optional<bool> flag(std::string_view key) const;
    bool is_set(std::string_view key) const { return flag(key).value_or(false); }
    /// The leading integers of the value, up to the first field that is none.
    std::vector<int> integers(std::string_view key) const;
    /// Nothing, too, unless the value begins with a number below `count`.
    std::optional<std::size_t> index(std::string_view key, std::size_t count) const;

    /// These ignore what follows the number, and throw `UnreadableSession`.
    std::optional<int> integer(std::string_view key) const;
    std::optional<std::int64_t> id(std::string_view key) const;
    std::vector<std::int64_t> ids(std::string_view key) const;
    std::optional<float> number(std::string_view key) const;
    /// A number written by `SessionWriter::offset`.
    std::optional<double> offset(std::string_view key) const;

private:
    std::map<std::string, std::vector<std::string>, std::less<>> values_;
};

}  // namespace quorvel
