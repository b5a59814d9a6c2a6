#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// A host keeps its case and loses the brackets of an IPv6 literal. `url` is the address in normal form:
// without a fragment or a default port.

inline constexpr int kGeminiPort = 1965;

struct GeminiUrl {
    std::string host;
    int port = kGeminiPort;
    std::string path;  ///< With the query; at least "/".
    std::string url;
};

struct SpartanUrl {
    std::string host;
    int port = 0;
    std::string path;
    std::string query;
    std::string decoded_query;
    bool empty_query = false;  ///< There is a "?" with nothing after it.
    std::string url;
};

struct NexUrl {
    std::string host;
    int port = 0;
    std::string path;  ///< May be empty.
    std::string url;
};

struct FingerUrl {
    std::string host;
    int port = 0;
    std::string user;
    std::string url;
};

bool is_gemini_url(std::string_view text);
bool is_spartan_url(std::string_view text);
bool is_nex_url(std::string_view text);
bool is_gopher_url(std::string_view text);
bool is_finger_url(std::string_view text);

std::optional<GeminiUrl> parse_gemini_url(std::string_view text);
std::optional<SpartanUrl> parse_spartan_url(std::string_view text);
std::optional<NexUrl> parse_nex_url(std::string_view text);
std::optional<FingerUrl> parse_finger_url(std::string_view text);

/// The address that a link on the page at `base` leads to; empty if it is relative and the base is invalid.
std::string resolve_gemini_url(std::string_view base, std::string_view link);
std::string resolve_spartan_url(std::string_view base, std::string_view link);
std::string resolve_nex_url(std::string_view base, std::string_view link);

/// An absolute path without its "." and ".." segments.
std::string remove_dot_segments(std::string_view path);

}  // namespace quorvel
