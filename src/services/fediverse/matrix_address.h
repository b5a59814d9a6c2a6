#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

enum class MatrixRefKind : std::uint8_t {
    RoomAlias,  ///< "matrix:r/ALIAS:SERVER[/e/EVENT]"
    RoomId,     ///< "matrix:roomid/ID[/e/EVENT]"
    User,       ///< "matrix:u/NAME:SERVER"
    Directory,  ///< "matrix:directory[/SERVER]"
};

struct MatrixRef {
    MatrixRefKind kind = MatrixRefKind::RoomAlias;
    std::string id;                ///< With its sigil; for a directory, the server or nothing.
    std::string event;             ///< With its "$", or empty.
    std::vector<std::string> via;  ///< Servers to route through.
    std::string from;              ///< The paging token of a room's history.
    std::string since;             ///< The paging token of a directory.
    std::string q;                 ///< Search words for a directory.
};

std::optional<MatrixRef> parse_matrix_ref(std::string_view text);
bool is_matrix_ref(std::string_view text);
std::string format_matrix_ref(const MatrixRef& ref);

/// The address of the public rooms of a server.
std::string matrix_directory_ref(std::string_view server);

/// A host name or IPv6 literal with an optional port, in lower case; empty for any other text.
std::string matrix_server_name(std::string_view text);

/// The server named after the first ":" of an id; empty if there is none.
std::string matrix_id_server(std::string_view id);

/// Whether an id, sigil included, has a possible length and no blank or control character.
bool is_matrix_id(std::string_view id);

/// The address of "#alias:server", "!id" or "@name:server"; empty for any other text.
std::string matrix_ref_for_id(std::string_view id);

/// The public permalink of an address; empty for a directory or what is no address.
std::string matrix_to_url(std::string_view text);

/// The address of a public permalink; empty for any other text.
std::string matrix_ref_from_url(std::string_view url);

/// Escapes the value of a query key.
std::string matrix_escape(std::string_view text);

}  // namespace quorvel
