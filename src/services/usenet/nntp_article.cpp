/*
 * Turns the raw text of one article into decoded fields, one body to show and labels for the parts
 * left over. Headers are split off first, since the subject, the threading and the choice of a
 * body part all read them. A body with MIME headers is walked recursively, and a shared record
 * keeps the first plain and the first HTML part found. Once the walk ends, plain text wins over
 * HTML.
 */
#include "services/usenet/nntp_article.h"

#include <algorithm>

#include "foundation/charset.h"
#include "foundation/text.h"
#include "services/usenet/mail_text.h"

namespace quorvel {
namespace {

/// Parts nest no deeper: a multipart met here is listed, not opened.
constexpr int kDeepestPart = 8;
constexpr std::string_view kAttachment = "attachment";

/// The first part of each kind is shown; later ones are listed.
struct TextPart {
    // Set apart from the text, so that a first part with empty text still counts as the one found.
    bool found = false;
    bool html = false;
    bool flowed = false;
    std::string text;
};

// Shared by all levels of one walk. The attachment list is borrowed, so labels land directly in
// the caller's vector, which must outlive the walk.
struct Walk {
    TextPart plain;
    TextPart html;
    std::vector<std::string>& attachments;
};

std::string content_type(const MailHeaders& headers)
{
    // A part without the header counts as plain text; "Text/HTML; charset=x" gives "text/html",
    // ready for exact comparison.
    const std::string& value = find_header(headers, "Content-Type");
    if (value.empty())
        return "text/plain";
    return ascii_lower(trimmed(before_any(value, ";")));
}

bool is_attachment(const MailHeaders& headers)
{
    return starts_with_ci(find_header(headers, "Content-Disposition"), kAttachment);
}

// The transfer encoding is undone first, because the charset describes the decoded bytes.
std::string part_text(const MailHeaders& headers, std::string_view body)
{
    return charset_to_utf8(decode_transfer(body, find_header(headers, "Content-Transfer-Encoding")),
                           mime_param(find_header(headers, "Content-Type"), "charset"));
}

std::string attachment_label(const MailHeaders& headers, std::string_view type)
{
    // The disposition's filename comes before the type's name parameter. The result reads "a.pdf
    // (application/pdf)", or just the type when neither gives a name.
    std::string name = mime_param(find_header(headers, "Content-Disposition"), "filename");
    if (name.empty())
        name = mime_param(find_header(headers, "Content-Type"), "name");
    name = decode_mime_header(name);
    return name.empty() ? std::string(type) : concat({name, " (", type, ")"});
}

void walk_mime(const MailHeaders& headers, std::string_view body, Walk& walk, int depth);

/// Walks every part between the delimiters; the preamble and the epilogue are left out.
void walk_parts(const MailHeaders& headers, std::string_view body, Walk& walk, int depth)
{
    const std::string boundary = mime_param(find_header(headers, "Content-Type"), "boundary");
    if (boundary.empty())
        return;
    const std::string delimiter = "--" + boundary;
    // The newline ties a part's end to a delimiter at the start of a line and keeps that last
    // newline out of the part.
    const std::string next_delimiter = "\n" + delimiter;
    std::size_t at = body.find(delimiter);
    while (at != body.npos) {
        const std::string_view after = body.substr(at + delimiter.size());
        // Two dashes right after the delimiter close the multipart.
        if (after.starts_with("--"))
            return;
        const std::size_t line_end = after.find('\n');
        if (line_end == after.npos)
            return;
        const std::string_view rest = after.substr(line_end + 1);
        const std::size_t end = rest.find(next_delimiter);
        MailHeaders part_headers;
        const std::string_view part = rest.substr(0, end);
        const std::string_view part_body = split_headers(part, part_headers);
        walk_mime(part_headers, part_body, walk, depth + 1);
        // Without a further delimiter the part has run to the end of the body, and it has already
        // been walked.
        if (end == rest.npos)
            return;
        // `rest` is a view into `body`, so the pointer difference is its offset. Adding `end`
        // reaches the newline, and one more reaches the next delimiter.
        at = static_cast<std::size_t>(rest.data() - body.data()) + end + 1;
    }
}

void walk_mime(const MailHeaders& headers, std::string_view body, Walk& walk, int depth)
{
    const std::string type = content_type(headers);
    // The message itself has depth 0 and each nesting adds one, so multiparts at depths 0 to 7 are
    // opened. This test comes before the one for attachments.
    if (type.starts_with("multipart/") && depth != kDeepestPart) {
        walk_parts(headers, body, walk, depth);
        return;
    }
    const bool attachment = is_attachment(headers);
    if (!attachment && type == "text/plain" && !walk.plain.found) {
        walk.plain = {.found = true,
                      .flowed =
                          ascii_lower(mime_param(find_header(headers, "Content-Type"), "format")) == "flowed",
                      .text = part_text(headers, body)};
        return;
    }
    if (!attachment && type == "text/html" && !walk.html.found) {
        walk.html = {.found = true, .html = true, .text = part_text(headers, body)};
        return;
    }
    // Reached by attachments, other types, second text parts and multiparts at the depth limit. An
    // alternative at that limit gets no label.
    if (type != "multipart/alternative" && !type.empty())
        walk.attachments.push_back(attachment_label(headers, type));
}

std::vector<std::string> newsgroup_names(std::string_view value)
{
    std::vector<std::string> names;
    for (const std::string_view piece : split(value, ',')) {
        if (const std::string_view name = trimmed(piece); !name.empty())
            names.emplace_back(name);
    }
    return names;
}

// References runs from the oldest ancestor to the parent. In-Reply-To is only a fallback, cut to
// its first id so that it names a single parent.
std::vector<std::string> thread_references(const MailHeaders& headers)
{
    std::vector<std::string> ids = parse_message_ids(find_header(headers, "References"));
    if (ids.empty()) {
        ids = parse_message_ids(find_header(headers, "In-Reply-To"));
        ids.resize(std::min<std::size_t>(ids.size(), 1));
    }
    return ids;
}

}  // namespace

const std::string& NntpArticle::header(std::string_view name) const
{
    return find_header(headers, name);
}

NntpArticle parse_nntp_article(std::string_view text)
{
    std::string copy(text);
    // Later searches look for a bare newline and an empty line, which a carriage return would
    // spoil.
    std::erase(copy, '\r');
    NntpArticle article;
    const std::string_view body = split_headers(copy, article.headers);
    const MailHeaders& headers = article.headers;
    article.subject = decode_mime_header(find_header(headers, "Subject"));
    article.from = decode_mime_header(find_header(headers, "From"));
    article.date = find_header(headers, "Date");
    article.message_id = strip_brackets(find_header(headers, "Message-ID"));
    article.references = thread_references(headers);
    article.newsgroups = newsgroup_names(find_header(headers, "Newsgroups"));
    article.xref = find_header(headers, "Xref");

    // With neither MIME header the whole body is text, with no charset to name and no parts to
    // look for.
    if (find_header(headers, "Content-Type").empty() && find_header(headers, "MIME-Version").empty()) {
        article.body = to_utf8(std::string(body), "");
        return article;
    }
    Walk walk{.attachments = article.attachments};
    walk_mime(headers, body, walk, 0);
    // When both kinds were found, the HTML is dropped without a label. With neither, the body
    // stays empty.
    if (walk.plain.found) {
        article.body = std::move(walk.plain.text);
        article.flowed = walk.plain.flowed;
    } else if (walk.html.found) {
        article.body = std::move(walk.html.text);
        article.html = true;
    }
    return article;
}

std::string_view split_headers(std::string_view text, MailHeaders& headers)
{
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == text.npos ? std::string_view() : text.substr(end + 1);
        if (line.empty())
            return text;
        // A line that starts with a blank continues the header before it: "Subject: a" and then "
        // b" give "a b".
        if (is_one_of(line.front(), kBlanks) && !headers.empty()) {
            std::string& value = headers.back().second;
            value += ' ';
            value += trimmed(line);
            continue;
        }
        // A line without a colon is skipped. If no empty line ever comes, the body is empty.
        if (const auto halves = split_once(line, ':'))
            headers.emplace_back(std::string(halves->before), std::string(trimmed(halves->after)));
    }
    return {};
}

const std::string& find_header(const MailHeaders& headers, std::string_view name)
{
    // Static, so that the reference returned for a missing header stays valid; otherwise it points
    // into `headers`.
    static const std::string none;
    const auto found =
        std::ranges::find_if(headers, [&](const auto& header) { return equals_ci(header.first, name); });
    return found == headers.end() ? none : found->second;
}

std::string mime_param(std::string_view value, std::string_view name)
{
    const std::string lowered = ascii_lower(value);
    for (std::size_t at = lowered.find(name); at != lowered.npos; at = lowered.find(name, at + 1)) {
        // A match must start the value or follow a blank or semicolon; otherwise "name" would be
        // found inside "filename".
        if (at > 0 && !is_one_of(lowered[at - 1], " \t;"))
            continue;
        std::size_t next = at + name.size();
        while (next < value.size() && value[next] == ' ')
            ++next;
        if (next == value.size() || value[next] != '=')
            continue;
        ++next;
        while (next < value.size() && value[next] == ' ')
            ++next;
        std::string_view rest = value.substr(next);
        // A quoted value runs to the next quote and may hold blanks and semicolons; a bare one
        // ends at either. It is cut from the original value, so its case survives, as a boundary
        // needs.
        if (consume_prefix(rest, "\""))
            return std::string(before_any(rest, "\""));
        return std::string(before_any(rest, "; \t"));
    }
    return {};
}

}  // namespace quorvel
