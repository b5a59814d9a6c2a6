#include "services/fediverse/matrix_address.h"

#include <algorithm>

#include "foundation/percent_coding.h"
#include "foundation/text.h"
#include "foundation/url_parts.h"
#include "services/common/hosts.h"

namespace quorvel {
namespace {

constexpr std::size_t kLongestId = 255;
constexpr std::size_t kLongestValue = 512;
constexpr std::size_t kMostVia = 8;

struct IdForm {
    MatrixRefKind kind;
    char sigil;
    std::string_view word;
    std::string_view long_word;
};

constexpr IdForm kIdForms[] = {
    {MatrixRefKind::RoomAlias, '#', "r", "room"},
    {MatrixRefKind::RoomId, '!', "roomid", "roomid"},
    {MatrixRefKind::User, '@', "u", "user"},
};

std::string permalink_prefix()
{
    return concat({"https://", hosts::kMatrixPermalinks, "/#/"});
}

/// An id without its sigil, fit for a path.
std::string escape_id_part(std::string_view id)
{
    return percent_encode_component(id.substr(id.empty() ? 0 : 1), ":");
}

std::optional<MatrixRef> ref_for_id(std::string_view id)
{
    const IdForm* form =
        std::ranges::find_if(kIdForms, [id](const IdForm& f) { return id.starts_with(f.sigil); });
    if (form == std::end(kIdForms) || !is_matrix_id(id))
        return std::nullopt;
    if (form->kind != MatrixRefKind::RoomId && matrix_id_server(id).empty())
        return std::nullopt;
    return MatrixRef{.kind = form->kind, .id = std::string(id)};
}

/// False if the ref takes no event or this is none.
bool set_event(MatrixRef& ref, std::string event)
{
    if (ref.kind == MatrixRefKind::User || !event.starts_with('$') || !is_matrix_id(event))
        return false;
    ref.event = std::move(event);
    return true;
}

void parse_query(std::string_view query, MatrixRef& ref)
{
    for (const auto& [key, raw] : query_fields(query)) {
        const std::string value = key == "q" ? form_decode(raw) : percent_decode(raw);
        if (value.empty() || value.size() > kLongestValue)
            continue;
        if (key == "from")
            ref.from = value;
        else if (key == "since")
            ref.since = value;
        else if (key == "q")
            ref.q = value;
        else if (std::string server = matrix_server_name(value);
                 key == "via" && !server.empty() && ref.via.size() < kMostVia)
            ref.via.push_back(std::move(server));
    }
}

std::string printed_query(const MatrixRef& ref)
{
    std::string query;
    const auto add = [&query](std::string_view key, std::string_view value) {
        if (!value.empty())
            query += concat({query.empty() ? "?" : "&", key, "=", matrix_escape(value)});
    };
    for (const std::string& server : ref.via)
        add("via", server);
    add("from", ref.from);
    add("since", ref.since);
    add("q", ref.q);
    return query;
}

std::optional<MatrixRef> parse_directory_path(std::string_view path)
{
    path = trimmed_right(path, "/");
    const MatrixRef ref{.kind = MatrixRefKind::Directory, .id = matrix_server_name(percent_decode(path))};
    return path.empty() || !ref.id.empty() ? std::optional(ref) : std::nullopt;
}

std::optional<MatrixRef> parse_path(std::string_view path)
{
    const std::string_view word = take_until(path, '/');
    if (equals_ci(word, "directory"))
        return parse_directory_path(path);
    const IdForm* form = std::ranges::find_if(kIdForms, [word](const IdForm& f) {
        return is_one_of_ci(word, {f.word, f.long_word});
    });
    if (form == std::end(kIdForms))
        return std::nullopt;

    auto ref = ref_for_id(form->sigil + percent_decode(take_until(path, '/')));
    if (!ref || path.empty())
        return ref;
    if (!consume_prefix(path, "e/") && !consume_prefix(path, "event/"))
        return std::nullopt;
    path = trimmed_right(path, "/");
    return !contains(path, '/') && set_event(*ref, "$" + percent_decode(path)) ? ref : std::nullopt;
}

/// Removes a DNS name or a bracketed IPv6 literal, and tells whether there was one.
bool consume_host(std::string_view& text)
{
    if (consume_prefix(text, "[")) {
        const auto literal = take_while(text, [](char c) { return is_hex_digit(c) || is_one_of(c, ":."); });
        return literal.size() >= 2 && consume_prefix(text, "]");
    }
    const auto name = take_while(text, [](char c) { return is_ascii_alnum(c) || is_one_of(c, "-."); });
    return !name.empty() && trimmed(name, "-.") == name && !contains(name, "..");
}

}  // namespace

std::optional<MatrixRef> parse_matrix_ref(std::string_view text)
{
    trim_ascii(text);
    if (!consume_prefix_ci(text, "matrix:"))
        return std::nullopt;
    auto ref = parse_path(without_fragment(take_until(text, '?')));
    if (ref)
        parse_query(text, *ref);
    return ref;
}

bool is_matrix_ref(std::string_view text)
{
    return parse_matrix_ref(text).has_value();
}

std::string format_matrix_ref(const MatrixRef& ref)
{
    if (ref.kind == MatrixRefKind::Directory)
        return "matrix:directory/" + ref.id + printed_query(ref);
    std::string text = concat(
        {"matrix:", std::ranges::find(kIdForms, ref.kind, &IdForm::kind)->word, "/", escape_id_part(ref.id)});
    append_separated(text, "/e/", escape_id_part(ref.event));
    return text + printed_query(ref);
}

std::string matrix_directory_ref(std::string_view server)
{
    return format_matrix_ref({.kind = MatrixRefKind::Directory, .id = std::string(server)});
}

std::string matrix_server_name(std::string_view text)
{
    constexpr std::size_t kMostPortDigits = 5;
    std::string_view rest = text;
    if (text.size() > kLongestId || !consume_host(rest))
        return {};
    const bool port_fits =
        rest.empty() || (consume_prefix(rest, ":") && all_digits(rest) && rest.size() <= kMostPortDigits);
    return port_fits ? ascii_lower(text) : std::string();
}

std::string matrix_id_server(std::string_view id)
{
    take_until(id, ':');
    return matrix_server_name(id);
}

bool is_matrix_id(std::string_view id)
{
    return id.size() >= 2 && id.size() <= kLongestId &&
           consists_of(id, [](char c) { return c != ' ' && !is_ascii_control(c); });
}

std::string matrix_ref_for_id(std::string_view id)
{
    const auto ref = ref_for_id(id);
    return ref ? format_matrix_ref(*ref) : std::string();
}

std::string matrix_to_url(std::string_view text)
{
    const auto ref = parse_matrix_ref(text);
    if (!ref || ref->kind == MatrixRefKind::Directory)
        return {};
    std::string url = permalink_prefix() + ref->id.front() + escape_id_part(ref->id);
    append_separated(url, "/$", escape_id_part(ref->event));
    return url + printed_query({.via = ref->via});
}

std::string matrix_ref_from_url(std::string_view url)
{
    trim_ascii(url);
    if (!consume_prefix_ci(url, permalink_prefix()))
        return {};
    std::string_view path = take_until(url, '?');
    auto ref = ref_for_id(percent_decode(take_until(path, '/')));
    if (!ref)
        return {};
    if (path.empty() || set_event(*ref, percent_decode(path)))
        parse_query(url, *ref);
    return format_matrix_ref(*ref);
}

std::string matrix_escape(std::string_view text)
{
    return percent_encode_component(text);
}

}  // namespace quorvel
