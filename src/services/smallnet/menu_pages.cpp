/*
 * Turns server listings into markup pages. A Gopher menu is first parsed into items, which are
 * then written in order: runs of text lines gather in a buffer that is written as one fenced block
 * before the next link or at the end, and the other items become list entries. A Nex directory is
 * converted line by line without an intermediate form. Server text is either escaped or fenced, so
 * it cannot act as markup itself.
 */
#include "services/smallnet/menu_pages.h"

#include <optional>

#include "foundation/numbers.h"
#include "foundation/percent_coding.h"
#include "foundation/text.h"
#include "markup/dialect/inline_writer.h"
#include "markup/markup.h"
#include "services/smallnet/gopher_address.h"
#include "services/smallnet/smallnet_address.h"

namespace quorvel {
namespace {

constexpr std::size_t kShortestFence = 3;

/// The word after the label that says what a link leads to.
std::string_view kind_word(char type)
{
    switch (type) {
    case '0': return " [text]";
    case '1': return " [menu]";
    case '7': return " [search]";
    case 'h': return " [html]";
    case '4':
    case '5':
    case '9':
    case 'I':
    case 'd':
    case 'g':
    case 's': return " [binary]";
    default: return "";
    }
}

bool is_text_line(char type)
{
    return type == 'i' || type == '3';
}

/// Escapes what would end a link's address in markup, and nothing else: the address stays the same
/// resource.
std::string link_address(std::string_view address)
{
    // Percent signs are kept, so existing escapes are not encoded twice: /a%20b (1) becomes
    // /a%20b%20%281%29.
    return percent_encode_unless(address, [](char c) { return !is_one_of(c, " ()<>"); });
}

/// Text that stands as it is, spacing and all, in a block that nothing inside can end.
std::string fenced(std::string_view text)
{
    // The fence is chosen from the text, since a fixed one could be closed by backticks that the
    // server sent.
    const std::string fence = backticks_around(text, kShortestFence);
    return concat({fence, "\n", text, "\n", fence, "\n\n"});
}

/// Information lines gather into one preformatted block.
struct TextBlock {
    std::string pending;

    void flush_into(std::string& page)
    {
        // Only newlines at the two ends go; indentation and inner blank lines matter to drawings
        // made of text. A run of nothing but blank lines yields no block.
        const std::string_view text = trimmed(pending, "\n");
        if (!text.empty())
            page += fenced(text);
        // Cleared even when nothing was written, or blank lines would leak into the next block.
        pending.clear();
    }
};

// The line must not be empty, as its first character is the type. The fields are then taken off
// the front one by one: "1Docs", "/docs", "example.org" and "70", parted by tabs, give type 1 with
// the display text Docs. Fields that a short line lacks stay empty.
GopherMenuItem menu_item(std::string_view line)
{
    GopherMenuItem item{.type = line.front()};
    line.remove_prefix(1);
    item.display = take_until(line, '\t');
    item.selector = take_until(line, '\t');
    item.host = take_until(line, '\t');
    const std::string_view port = take_until(line, '\t');
    // A missing, zero or negative port leaves the default of 70.
    if (const int number = leading_int(port); number >= 1)
        item.port = number;
    return item;
}

std::string menu_link(GopherMenuItem item, const std::optional<GopherUrl>& menu)
{
    // The port is taken along with the host, because a port on a line without a host says nothing
    // about the menu's server.
    if (item.host.empty() && menu) {
        item.host = menu->host;
        item.port = menu->port;
    }
    return concat({"- [", escape_markup(item.display), kind_word(item.type), "](",
                   link_address(gopher_item_url(item)), ")\n"});
}

std::string nex_link(std::string_view line, std::string_view base)
{
    // The caller has checked for the three characters "=> ". The target ends at the next space and
    // the rest is the label; without a label the target is shown instead.
    std::string_view rest = trimmed_left(line.substr(3), " ");
    const std::string_view target = take_until(rest, ' ');
    const std::string_view label = trimmed_left(rest, " ");
    return concat({"- [", escape_markup(label.empty() ? target : label), "](",
                   link_address(resolve_nex_url(base, target)), ")\n"});
}

}  // namespace

std::vector<GopherMenuItem> parse_gopher_menu(std::string_view text)
{
    std::vector<GopherMenuItem> items;
    for (const std::string_view line : split_lines(text)) {
        if (!line.empty() && line != ".")
            items.push_back(menu_item(line));
    }
    return items;
}

std::string gopher_item_url(const GopherMenuItem& item)
{
    if (item.type == 'h') {
        // The outside address is handed on as written, without any Gopher encoding.
        if (const auto outside = strip_prefix(item.selector, "URL:"))
            return std::string(*outside);
    }
    return gopher_url_string(
        {.host = item.host, .port = item.port, .type = item.type, .selector = item.selector});
}

bool gopher_type_is_binary(char type)
{
    return is_one_of(type, "4569;Idgs");
}

std::string gopher_menu_to_markdown(const std::vector<GopherMenuItem>& items, std::string_view base)
{
    std::string page = "# Gopher menu\n\n";
    const std::optional<GopherUrl> menu = parse_gopher_url(base);
    TextBlock text;
    bool after_link = false;
    for (const GopherMenuItem& item : items) {
        if (is_text_line(item.type)) {
            // A blank line ends the list, so that the block that follows is not read as part of
            // its last entry.
            if (after_link)
                page += '\n';
            after_link = false;
            text.pending += item.display + '\n';
            continue;
        }
        // Text gathered so far must come before this link, or the page would lose the menu's
        // order.
        text.flush_into(page);
        page += menu_link(item, menu);
        after_link = true;
    }
    // A menu may end in text lines, which no later link would write out.
    text.flush_into(page);
    return page;
}

std::string nex_directory_to_markdown(std::string_view text, std::string_view base)
{
    std::string page = "# Nex directory\n\n";
    for (const std::string_view line : split_lines(text)) {
        if (line.empty())
            continue;
        if (line.starts_with("=> "))
            page += nex_link(line, base);
        else if (line.starts_with(":::"))
            page += fenced(line);
        else
            page += escape_markup(line) + "\n\n";
    }
    return page;
}

}  // namespace quorvel
