#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json.h"

// The JSON-RPC 2.0 texts of the Language Server Protocol, version 3.17. Parameters and results are passed
// as JSON text.

namespace quorvel::lsp {

enum class MessageKind { Response, Request, Notification, Other };

/// What a server sent.
struct Message {
    MessageKind kind = MessageKind::Other;
    std::string id_text;   ///< The id as it was written, which an answer must repeat.
    std::int64_t id = -1;  ///< -1 when the id is absent or no number.
    std::string method;
    Json json;  ///< The whole message.

    /// What went wrong; empty when nothing did.
    std::string error() const;
};

/// Reads any text; what is no message is of kind `Other`.
Message parse_message(std::string_view text);

std::string request(std::int64_t id, std::string_view method, std::string_view params);
std::string notification(std::string_view method, std::string_view params);
std::string response(std::string_view id_text, std::string_view result);

/// The text as a JSON string. Bytes that are not UTF-8, which no server accepts, become U+FFFD.
std::string json_quote(std::string_view text);

/// The one folder of the workspace, as a JSON array.
std::string workspace_folders(std::string_view root_uri);

std::string initialize_params(std::int64_t process_id, std::string_view root_uri, std::string_view version);
std::string did_open_params(std::string_view uri, std::string_view language_id, std::int64_t version,
                            std::string_view text);
/// The change replaces the whole text.
std::string did_change_params(std::string_view uri, std::int64_t version, std::string_view text);
std::string did_close_params(std::string_view uri);
std::string semantic_tokens_params(std::string_view uri);
/// Both numbers count from 0, and `character` is a `utf16_column`.
std::string position_params(std::string_view uri, int line, int character);

/// How many UTF-16 units the first characters of a line take. Those past its end take one each.
int utf16_column(std::string_view line, std::size_t characters);

/// Where a range starts in a document, counted as in `position_params`.
struct Location {
    std::string uri;
    int line = 0;
    int character = 0;

    bool operator==(const Location&) const = default;
};

/// The locations or location links in the result of a definition request, which may be absent.
std::vector<Location> parse_locations(const Json* result);

}  // namespace quorvel::lsp
