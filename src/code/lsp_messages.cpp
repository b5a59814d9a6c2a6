/*
 * Builds the JSON texts sent to a language server and reads the ones it sends back. Outgoing texts
 * are filled into format strings, where doubled braces stand for single ones; strings pass through
 * `json_quote`, while parameters, results and id texts go in as the JSON they already are.
 * Incoming text goes through `parse_message`, which sorts it by kind, and a definition result then
 * through `parse_locations`. No state is kept between calls.
 */
#include "code/lsp_messages.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include <fmt/format.h>

#include "code/lsp_semantic_tokens.h"
#include "foundation/json_scanners.h"
#include "foundation/numbers.h"
#include "foundation/percent_coding.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

namespace quorvel::lsp {
namespace {

/// Removes the string literal that the text begins with, and returns it with its quotes.
std::string_view take_literal(std::string_view& text)
{
    const std::string_view literal = text.substr(0, json_string_end(text, 0) + 1);
    text.remove_prefix(literal.size());
    return literal;
}

/// The id is cut from the text because a large number would not survive being read as a double.
std::string id_as_written(std::string_view message)
{
    const std::string top_level = json_top_level(message);
    // Literals are taken whole, so a quote inside a string is not mistaken for the start of a key.
    // In {"method":"id","id":7} the first "id" has no colon after it and is passed over; the
    // second yields 7.
    for (std::string_view rest = top_level; contains(rest, '"');) {
        rest.remove_prefix(rest.find('"'));
        const std::string_view literal = take_literal(rest);
        rest = trimmed_left(rest, kXmlSpaces);
        if (literal == R"("id")" && consume_prefix(rest, ":")) {
            rest = trimmed_left(rest, kXmlSpaces);
            return std::string(rest.starts_with('"') ? take_literal(rest) : before_any(rest, ",} \t\r\n"));
        }
    }
    return "null";
}

// A null id counts as absent, so {"id":null,"method":"x"} is a notification. A message with an id
// and a method that is not a string is neither request nor response.
MessageKind kind_of(const Json& message)
{
    const bool has_id = !message["id"].is_null();
    if (message["method"].is_string())
        return has_id ? MessageKind::Request : MessageKind::Notification;
    return has_id && !message.has("method") ? MessageKind::Response : MessageKind::Other;
}

// The type names are joined with "," while the outermost quotes come from the format, so no name
// may need escaping. Positions are announced as UTF-16, which `utf16_column` has to match.
std::string client_capabilities()
{
    return fmt::format(R"({{"general":{{"positionEncodings":["utf-16"]}},)"
                       R"("workspace":{{"configuration":true,"workspaceFolders":true}},)"
                       R"("textDocument":{{"synchronization":{{}},"definition":{{"linkSupport":true}},)"
                       R"("semanticTokens":{{"requests":{{"full":true}},"formats":["relative"],)"
                       R"("tokenTypes":["{}"],"tokenModifiers":[]}}}}}})",
                       join(semantic_token_types(), R"(",")"));
}

std::string document_params(std::string_view uri)
{
    return fmt::format(R"({{"textDocument":{{"uri":{}}}}})", json_quote(uri));
}

int position_number(const Json& number)
{
    return std::max(0, saturate<int>(number.integer()));
}

std::optional<Location> parse_location(const Json& value)
{
    const bool is_link = value.has("targetUri");
    const Json& uri = value[is_link ? "targetUri" : "uri"];
    const Json& selection = value["targetSelectionRange"];
    // For a link the selection range, usually the name itself, is preferred to the target range,
    // which takes in the whole definition.
    const Json& range = selection.is_object() ? selection : value[is_link ? "targetRange" : "range"];
    const Json& start = range["start"];
    if (!uri.is_string() || !start.is_object())
        return std::nullopt;
    return Location{uri.text, position_number(start["line"]), position_number(start["character"])};
}

}  // namespace

std::string Message::error() const
{
    const Json& failure = json["error"];
    if (failure.is_null())
        return {};
    const std::string& text = failure["message"].text;
    // An error without a text still gives a word, since an empty string means success.
    return text.empty() ? "error" : text;
}

Message parse_message(std::string_view text)
{
    Message message;
    // Text that does not parse becomes a null value, which has neither id nor method and so ends
    // as `Other`.
    message.json = json_parse(text).value_or(Json());
    message.kind = kind_of(message.json);
    message.method = message.json["method"].text;

    const Json& id = message.json["id"];
    if (!id.is_null())
        message.id_text = id_as_written(text);
    // A string id leaves the number at -1 and is found in `id_text` alone.
    if (id.is_number())
        message.id = id.integer();
    return message;
}

// The parameters are inserted as they are, so they must be complete JSON; an empty text would
// break the message.
std::string request(std::int64_t id, std::string_view method, std::string_view params)
{
    return fmt::format(R"({{"jsonrpc":"2.0","id":{},"method":{},"params":{}}})", id, json_quote(method),
                       params);
}

std::string notification(std::string_view method, std::string_view params)
{
    return fmt::format(R"({{"jsonrpc":"2.0","method":{},"params":{}}})", json_quote(method), params);
}

std::string response(std::string_view id_text, std::string_view result)
{
    return fmt::format(R"({{"jsonrpc":"2.0","id":{},"result":{}}})", id_text, result);
}

std::string json_quote(std::string_view text)
{
    // The qualified name picks the general function; without it this one would call itself.
    return quorvel::json_quote(utf8_repaired(text));
}

std::string workspace_folders(std::string_view root_uri)
{
    return fmt::format(R"([{{"uri":{},"name":{}}}])", json_quote(root_uri),
                       json_quote(percent_decode(after_last(root_uri, '/'))));
}

std::string initialize_params(std::int64_t process_id, std::string_view root_uri, std::string_view version)
{
    // A server exits once the named process is gone, so an unknown id must not be sent as 0.
    const std::string process = process_id > 0 ? std::to_string(process_id) : "null";
    return fmt::format(R"({{"processId":{},"clientInfo":{{"name":"quorvel","version":{}}},)"
                       R"("rootUri":{},"workspaceFolders":{},"capabilities":{}}})",
                       process, json_quote(version), json_quote(root_uri), workspace_folders(root_uri),
                       client_capabilities());
}

std::string did_open_params(std::string_view uri, std::string_view language_id, std::int64_t version,
                            std::string_view text)
{
    return fmt::format(R"({{"textDocument":{{"uri":{},"languageId":{},"version":{},"text":{}}}}})",
                       json_quote(uri), json_quote(language_id), version, json_quote(text));
}

std::string did_change_params(std::string_view uri, std::int64_t version, std::string_view text)
{
    return fmt::format(R"({{"textDocument":{{"uri":{},"version":{}}},"contentChanges":[{{"text":{}}}]}})",
                       json_quote(uri), version, json_quote(text));
}

std::string did_close_params(std::string_view uri)
{
    return document_params(uri);
}

std::string semantic_tokens_params(std::string_view uri)
{
    return document_params(uri);
}

std::string position_params(std::string_view uri, int line, int character)
{
    return fmt::format(R"({{"textDocument":{{"uri":{}}},"position":{{"line":{},"character":{}}}}})",
                       json_quote(uri), line, character);
}

int utf16_column(std::string_view line, std::size_t characters)
{
    // Starts from one unit per character and adds one for each that needs a surrogate pair. With
    // an emoji second in a line of three characters, 2 gives 3, and 10 gives 11.
    const std::u32string before = utf8_code_points(utf8_substr(line, 0, characters));
    const auto surrogate_pairs = std::ranges::count_if(before, [](char32_t c) { return utf16_size(c) == 2; });
    return saturating_add(saturate<int>(characters), saturate<int>(surrogate_pairs));
}

std::vector<Location> parse_locations(const Json* result)
{
    if (!result)
        return {};
    std::vector<Location> locations;
    // A single location is treated as a list of one. Entries without a URI or a start are dropped,
    // so a null result gives an empty list.
    for (const Json& value : result->is_array() ? std::span(result->items) : std::span(result, 1))
        if (std::optional<Location> location = parse_location(value))
            locations.push_back(std::move(*location));
    return locations;
}

}  // namespace quorvel::lsp
