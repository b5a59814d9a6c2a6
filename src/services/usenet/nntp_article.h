#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One article as a news server sends it, without the final "." line and with dot-stuffing undone.

namespace quorvel {

using MailHeaders = std::vector<std::pair<std::string, std::string>>;

struct NntpArticle {
    std::int64_t number = 0;              ///< In its group, when the caller knows it.
    MailHeaders headers;                  ///< In order, names as written, values unfolded.
    std::string subject;                  ///< Decoded.
    std::string from;                     ///< Decoded.
    std::string date;                     ///< As written.
    std::string message_id;               ///< Without angle brackets.
    std::vector<std::string> references;  ///< The thread above it, the direct parent last.
    std::vector<std::string> newsgroups;
    std::string xref;
    std::string body;  ///< The one text part shown, in UTF-8.
    bool flowed = false;
    bool html = false;                     ///< The body is HTML, for want of a plain-text part.
    std::vector<std::string> attachments;  ///< A label for each part not shown.

    /// The first header of that name, in any case; empty when there is none.
    const std::string& header(std::string_view name) const;
};

NntpArticle parse_nntp_article(std::string_view text);

/// Appends the headers of a message or a part and answers its body: what follows the first empty line.
std::string_view split_headers(std::string_view text, MailHeaders& headers);

const std::string& find_header(const MailHeaders& headers, std::string_view name);

/// A parameter of a header value such as Content-Type; `name` in lower case.
std::string mime_param(std::string_view value, std::string_view name);

}  // namespace quorvel
