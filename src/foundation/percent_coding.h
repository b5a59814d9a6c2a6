#pragma once

#include <optional>
#include <string>
#include <string_view>

// An escape is "%" and two hexadecimal digits: written in upper case, read in either.

namespace quorvel {

/// A letter, a digit or one of "-._~": what never needs an escape.
bool is_url_unreserved(char c);

/// Decodes every escape. Any other "%", and "+", stay as they are.
std::string percent_decode(std::string_view text);

/// Decodes every escape, or nothing when some "%" begins none.
std::optional<std::string> percent_decode_strict(std::string_view text);

/// Decodes the value of a form field, in which "+" is a blank.
std::string form_decode(std::string_view text);

/// Escapes every byte for which `keep` is false.
std::string percent_encode_unless(std::string_view text, bool (*keep)(char));

/// Escapes all but the unreserved characters and those in `also_kept`: one segment or query value.
std::string percent_encode_component(std::string_view text, std::string_view also_kept = {});

/// Escapes what may not stand in the path of an address or would end it in markup. "/" stays.
std::string percent_encode_path(std::string_view text);

/// Encodes the value of a form field: as `percent_encode_component`, with "+" for a blank.
std::string form_encode(std::string_view text);

}  // namespace quorvel
