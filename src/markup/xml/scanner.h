#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "markup/xml/characters.h"

namespace quorvel::xml {

struct TagAttribute {
    std::string_view name;
    std::string value;  ///< Decoded.
};

struct StartTag {
    std::string_view name;
    std::vector<TagAttribute> attributes{};
    bool self_closed = false;
};

/// Reads the tags and text of the format, knowing nothing of what they mean. A fault goes to `fail`.
class Scanner {
public:
    explicit Scanner(std::string_view text) : rest_(text), size_(text.size()) {}

    /// Throws `std::invalid_argument` with the reason and the offset of the next unread byte.
    [[noreturn]] void fail(std::string_view reason, std::string_view detail = {}) const;

    bool at_end() const { return rest_.empty(); }
    bool at(std::string_view text) const { return rest_.starts_with(text); }

    /// The name in the start tag that comes next; empty when something else does.
    std::string_view next_tag_name() const;

    /// Tells whether there was any.
    bool skip_spaces();

    StartTag read_start_tag();
    void read_end_tag(std::string_view name);

    /// The decoded character data up to the next tag or the end.
    std::string read_content();

private:
    void expect(std::string_view text, std::string_view complaint);
    std::string_view read_name();
    std::string read_attribute_value();
    std::string read_text(char terminator, Place place);
    char32_t read_reference();

    std::string_view rest_;
    std::size_t size_;
};

}  // namespace quorvel::xml
