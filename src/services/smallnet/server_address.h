#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::smallnet {

struct Scheme {
    std::string_view prefix;
    int default_port;
};

/// What the addresses of all the small protocols consist of.
struct ServerAddress {
    std::string host;
    int port = 0;
    std::string_view rest;  ///< From the end of the server to the fragment.
};

/// Whether "[literal]" is an IPv6 host, or just text that belongs to the host.
enum class HostLiterals { Bracketed, AsWritten };

/// Reads "host", "host:port" or "[literal]:port".
std::optional<ServerAddress> parse_authority(std::string_view authority, const Scheme& scheme,
                                             HostLiterals literals = HostLiterals::Bracketed);

std::optional<ServerAddress> parse_server_address(std::string_view text, const Scheme& scheme);

/// The prefix and the server, in normal form.
std::string origin(const Scheme& scheme, std::string_view host, int port);

/// Whether a link needs no base.
bool is_absolute_link(std::string_view link);

/// A path up to and including its last "/".
std::string_view directory_of(std::string_view path);

}  // namespace quorvel::smallnet
