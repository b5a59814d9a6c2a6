/*
 * Writes the JSON arguments of Digg's tool calls and unpacks the answers. The argument functions
 * chain members onto an Arguments object and close it with done(). In the other direction,
 * digg_mcp_decode tries the body as one JSON value, then as an event stream, and hands what it
 * finds to unwrap, which returns the tool's result or the reason there is none. parse_json_value
 * serves all of these steps, so they agree on what counts as JSON.
 */
#include "services/social/digg_tool_calls.h"

#include <fmt/format.h>

#include "foundation/failure.h"
#include "foundation/percent_coding.h"
#include "foundation/text.h"
#include "services/common/forum_values.h"
#include "services/forums/digg_addresses.h"

namespace quorvel {
namespace {

using forum::json_quote;

// Both the limit sent and the step of the offset, so that pages neither overlap nor leave gaps.
constexpr int kSourcesPerPage = 20;

/// Writes the members of an object in the order given, without a blank.
class Arguments {
public:
    Arguments& text(std::string_view key, std::string_view value) { return add(key, json_quote(value)); }

    Arguments& number(std::string_view key, std::int64_t value) { return add(key, std::to_string(value)); }

    /// The ref's own token of the next page, as the ref holds it encoded.
    Arguments& cursor(const ForumRef& ref)
    {
        // An empty cursor leaves the member out altogether, which is how a first page is asked
        // for.
        return ref.cursor.empty() ? *this : text("cursor", percent_decode(ref.cursor));
    }

    // Returns a closed copy; the body itself stays open.
    std::string done() const { return body_ + "}"; }

private:
    Arguments& add(std::string_view key, std::string_view value)
    {
        // The body starts as "{", so a size above 1 means that a member already stands there and a
        // comma is due.
        body_ += concat({body_.size() > 1 ? "," : "", json_quote(key), ":", value});
        return *this;
    }

    std::string body_ = "{";
};

std::optional<Json> parse_json_value(std::string_view text)
{
    // Line ends may stand before a value as well as blanks do.
    text = trimmed(text, " \t\r\n");
    // Takes only objects and arrays. A bare number, word or quoted string counts as no value, and
    // so does blank text.
    if (text.empty() || (text.front() != '{' && text.front() != '['))
        return std::nullopt;
    return json_parse(text);
}

// Goes from the outside in: an error of the call itself, then a missing result, then a failure
// that the tool reports within its result. Only after these is the content read.
std::optional<Json> unwrap(const Json& response, std::string* error)
{
    if (response.has("error")) {
        fail(error, "Digg: " + forum::str(response["error"], "message"));
        return std::nullopt;
    }
    if (!response.has("result")) {
        fail(error, "Digg sent no result");
        return std::nullopt;
    }
    const Json& result = response["result"];
    const std::vector<Json>& content = forum::arr(result, "content");
    if (result["isError"].boolean) {
        fail(error, "Digg: " + (content.empty() ? std::string("the request failed")
                                                : forum::str(content[0], "text")));
        return std::nullopt;
    }
    if (result["structuredContent"].is_object())
        return result["structuredContent"];
    // Without a structured object, the first content item whose text is itself a JSON object or
    // array stands in for it.
    for (const Json& item : content) {
        if (auto value = parse_json_value(forum::str(item, "text")))
            return value;
    }
    fail(error, "Digg sent no structured result");
    return std::nullopt;
}

/// The value of the last event whose data is JSON.
std::optional<Json> last_event(std::string_view body)
{
    std::optional<Json> event;
    std::string data;
    // Data that is not JSON leaves the event found before it in place. The data is emptied either
    // way, so the next event starts afresh.
    const auto end_event = [&] {
        if (auto value = parse_json_value(data))
            event = std::move(value);
        data.clear();
    };
    for (std::string_view line : split(body, '\n')) {
        // Splitting at "\n" leaves the "\r" of a "\r\n" ending, and a blank line would then not
        // look empty.
        consume_suffix(line, "\r");
        if (line.empty()) {
            end_event();
        } else if (consume_prefix(line, "data:")) {
            consume_prefix(line, " ");
            // One event may spread its data over several lines, which are joined by line ends:
            // "data: [1," and "data: 2]" become "[1,\n2]". Lines of other fields are passed over.
            if (!data.empty())
                data += '\n';
            data += line;
        }
    }
    // The stream may stop without a blank line after its last event.
    end_event();
    return event;
}

}  // namespace

std::string digg_feed_arguments(const ForumRef& ref)
{
    const forum::DiggPath path = forum::digg_path(ref.path);
    Arguments arguments;
    arguments.text("topic", path.topic).text("view", path.view);
    // The range is sent only if the path names one.
    if (!path.range.empty())
        arguments.text("range", path.range);
    return arguments.number("limit", 20).cursor(ref).done();
}

std::string digg_search_arguments(const ForumRef& ref)
{
    return Arguments()
        .text("query", ref.query)
        .text("sort", forum::digg_path(ref.path).sort)
        .number("limit", 30)
        .cursor(ref)
        .done();
}

std::string digg_post_arguments(std::string_view story_id, int page)
{
    // Pages count from 1, so page 3 gives offset (3 - 1) * 20 = 40. The page is widened before the
    // arithmetic so that a large one does not overflow an int.
    return Arguments()
        .text("id", story_id)
        .number("sourceOffset", (static_cast<std::int64_t>(page) - 1) * kSourcesPerPage)
        .number("sourceLimit", kSourcesPerPage)
        .done();
}

std::string digg_comments_arguments(std::string_view story_id, const ForumRef& ref)
{
    Arguments arguments;
    arguments.text("postId", story_id).text("sort", "top").number("limit", 50);
    // The story page shows the first comments; only the page of comments goes on from a cursor.
    if (forum::digg_path(ref.path).kind == forum::DiggPathKind::Comments)
        arguments.cursor(ref);
    return arguments.done();
}

std::string digg_replies_arguments(std::string_view comment_id, const ForumRef& ref)
{
    Arguments arguments;
    arguments.text("commentId", comment_id).number("limit", 50);
    // On other pages the ref's cursor belongs to a different list and must not be sent with the
    // replies.
    if (forum::digg_path(ref.path).kind == forum::DiggPathKind::Replies)
        arguments.cursor(ref);
    return arguments.done();
}

std::optional<Json> digg_mcp_decode(std::string_view body, std::string* error)
{
    if (const auto value = parse_json_value(body))
        return unwrap(*value, error);
    if (const auto event = last_event(body))
        return unwrap(*event, error);
    fail(error, "Digg sent neither JSON nor an event stream");
    return std::nullopt;
}

}  // namespace quorvel
