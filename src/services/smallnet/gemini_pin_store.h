#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

// The pins behind the trust decisions, which alone use this, always holding `pin_mutex()`. A pin key is the
// host, ASCII-lowered and hex-encoded byte by byte, then ":" and the port; a session key is the state
// directory, a line feed and the pin key.

namespace quorvel::smallnet {

/// Pin key to fingerprint.
using PinMap = std::map<std::string, std::string, std::less<>>;

/// The saved pin when a replacement was approved for this run, and the approved fingerprint.
struct SessionOverride {
    std::string saved;
    std::string approved;
};

std::string make_key(std::string_view host, int port);
bool valid_key(std::string_view key);
bool valid_fingerprint(std::string_view text);

/// The host that a well-formed key was made of.
std::string key_host(std::string_view key);
int key_port(std::string_view key);

std::string pin_file_path(std::string_view dir);

/// Adds the pins of the file; true when it was read whole or is not there.
bool load(const std::string& path, PinMap& pins, std::string* error);

/// Replaces the file with the pins.
bool save(const std::string& path, const PinMap& pins, std::string* error);

/// Session key to fingerprint: trust for this run, and a copy of every pin this run saved.
std::map<std::string, std::string, std::less<>>& session_pins();
std::map<std::string, SessionOverride, std::less<>>& session_overrides();

std::mutex& pin_mutex();

}  // namespace quorvel::smallnet
