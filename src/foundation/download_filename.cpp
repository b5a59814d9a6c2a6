/*
 * Derives a file name for a download by trying three sources in turn: the extended header
 * parameter, the plain one, and the last segment of the address. The first that isn't empty goes
 * through `safe_name`, so cleaning comes after any percent-decoding.
 */
#include "foundation/download_filename.h"

#include <cstddef>

#include "foundation/ascii.h"
#include "foundation/percent_coding.h"
#include "foundation/quoted_text.h"
#include "foundation/text.h"
#include "foundation/url_parts.h"
#include "foundation/utf8.h"

namespace quorvel {

namespace {

constexpr std::size_t kMaxNameBytes = 180;

/// Removes a parameter's value with all that follows it up to the next ";".
std::string take_parameter_value(std::string_view& text)
{
    if (!text.starts_with('"'))
        return std::string(trimmed(take_until(text, ';')));
    // The quoted text is read first, so a ";" inside the quotes stays in the value.
    const QuotedText quoted = take_quoted(text);
    take_until(text, ';');
    return quoted.value;
}

/// The value of the first parameter of that name; empty when there is none.
std::string disposition_parameter(std::string_view disposition, std::string_view key)
{
    while (!disposition.empty()) {
        const std::string_view name = take_while(disposition, [](char c) { return c != ';' && c != '='; });
        if (!consume_prefix(disposition, "=")) {
            // A part without "=", such as the leading "attachment", has no value and is passed
            // over.
            consume_prefix(disposition, ";");
            continue;
        }
        std::string value = take_parameter_value(disposition);
        if (equals_ci(trimmed(name), key))
            return value;
    }
    return {};
}

std::string extended_name(std::string_view disposition)
{
    const std::string value = disposition_parameter(disposition, "filename*");
    // A value with another charset or with a language tag gives an empty name, which lets the
    // caller fall back to the plain parameter.
    return percent_decode(strip_prefix_ci(value, "utf-8''").value_or(""));
}

std::string last_path_segment(std::string_view address)
{
    std::string_view path = without_query(address);
    if (const auto halves = split_once(path, "://")) {
        // The host is dropped, so an address without a path doesn't name the file after its host.
        path = halves->after;
        take_until(path, '/');
    }
    // Splitting comes before decoding: "a%2Fb" stays one segment, and its slash later becomes "_".
    return percent_decode(after_last(path, '/'));
}

// Puts one "_" for each byte of a refused character, so the length stays the same.
std::string with_unsafe_bytes_replaced(std::string_view name)
{
    std::string safe;
    for (std::size_t at = 0; at < name.size();) {
        const Utf8Char character = utf8_decode(name, at);
        if (character.valid && !is_ascii_control(name[at]) && !is_one_of(name[at], "/\\:"))
            safe += name.substr(at, character.size);
        else
            safe.append(character.size, '_');
        at += character.size;
    }
    return safe;
}

}  // namespace

std::string safe_name(std::string_view name)
{
    const std::string replaced = with_unsafe_bytes_replaced(name);
    const std::string_view visible = trimmed(replaced, ". ");
    return std::string(visible.empty() ? "download" : utf8_cut(visible, kMaxNameBytes));
}

std::string download_filename(std::string_view address, std::string_view content_disposition)
{
    std::string name = extended_name(content_disposition);
    if (name.empty())
        name = disposition_parameter(content_disposition, "filename");
    if (name.empty())
        name = last_path_segment(address);
    return safe_name(name);
}

}  // namespace quorvel
