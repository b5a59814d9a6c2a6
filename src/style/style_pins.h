#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

/// The style in which each site or service is read, by keys like "domain:example.org" and "service:hn".
using StylePins = std::map<std::string, std::string>;

bool valid_style_pin_key(std::string_view key);

/// The keys that apply to an address, most specific first.
std::vector<std::string> style_pin_keys(std::string_view address);

/// The style of the most specific pin that applies to an address, or `fallback`.
std::string style_for_url(const StylePins& pins, std::string_view address, std::string_view fallback);

/// The valid pins of the pin file; none when it cannot be read.
StylePins load_style_pins();

/// Writes the valid pins to the pin file. True also when saving is switched off.
[[nodiscard]] bool save_style_pins(const StylePins& pins);

}  // namespace quorvel
