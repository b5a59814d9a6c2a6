/*
 * Joins the help tables into one list, finds a topic in it by key and writes the Markdown page for
 * an element. ui_help_keys turns a label into normalized keys, as find_ui_help needs them, since
 * its lookup is exact; the topic found, or null, is what ui_help_markdown takes. The list and its
 * index are static, built on first use and not changed after, so topic pointers stay valid.
 */
#include "ui/core/help_topics.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "foundation/text.h"
#include "foundation/utf8.h"
#include "ui/core/help/topic_tables.h"

namespace quorvel {
namespace {

constexpr std::string_view kIdMark = "##";

std::vector<UiHelpTopic> gather_topics()
{
    std::vector<UiHelpTopic> topics;
    for (const auto table : {help::file_topics(), help::editing_topics(), help::view_topics(),
                             help::navigation_topics(), help::window_topics(), help::page_topics()})
        topics.insert(topics.end(), table.begin(), table.end());
    return topics;
}

auto index_topics()
{
    std::unordered_map<std::string_view, const UiHelpTopic*> index;
    for (const UiHelpTopic& topic : ui_help_topics())
        for (const std::string_view key : split(topic.keys, '|'))
            index.try_emplace(key, &topic);
    return index;
}

std::string block_quote(std::string_view text)
{
    std::string quote;
    for (const std::string_view line : split_lines(text))
        quote += concat({"> ", trimmed(line), "\n"});
    // Without the blank line, Markdown would take the next paragraph into the quote.
    return quote + "\n";
}

}  // namespace

std::span<const UiHelpTopic> ui_help_topics()
{
    static const std::vector<UiHelpTopic> kTopics = gather_topics();
    return kTopics;
}

std::string ui_help_normalize(std::string_view label)
{
    // One suffix may hide another: "Save as ...:" loses the colon, then the dots, then the blank,
    // and ends as "save as".
    do
        trim_ascii(label);
    while (consume_suffix(label, kEllipsis) || consume_suffix(label, "...") || consume_suffix(label, ":"));
    return ascii_lower(label);
}

std::string ui_help_visible_label(std::string_view label)
{
    return std::string(trimmed(label.substr(0, label.find(kIdMark))));
}

std::vector<std::string> ui_help_keys(std::string_view label)
{
    std::vector<std::string> keys;
    const auto add = [&keys](std::string_view text) {
        std::string key = ui_help_normalize(text);
        if (!key.empty() && std::ranges::find(keys, key) == keys.end())
            keys.push_back(std::move(key));
    };
    // The last mark counts, so "Name###id" gives "id", where the first would leave "#id". Without
    // the digits, numbered widgets share a topic: "Copy (2)##row12" gives "row", "copy (2)" and
    // "copy".
    if (const auto mark = label.rfind(kIdMark); mark != std::string_view::npos)
        add(trimmed_right(label.substr(mark + kIdMark.size()), kAsciiDigits));
    const std::string visible = ui_help_visible_label(label);
    add(visible);
    add(visible.substr(0, visible.find(" (")));
    return keys;
}

const UiHelpTopic* find_ui_help(std::string_view key)
{
    static const auto kIndex = index_topics();
    const auto found = kIndex.find(key);
    return found == kIndex.end() ? nullptr : found->second;
}

std::string ui_help_markdown(const UiHelpTopic* topic, std::string_view label, std::string_view text)
{
    const std::string visible = ui_help_visible_label(label);
    const std::string_view title =
        first_nonempty({topic ? topic->title : "", visible, before_any(text, "\n"), "Help"});
    const std::string heading = concat({"# ", title, "\n\n"});
    if (topic)
        return concat({heading, topic->body, "\n"});
    trim_ascii(text);
    // A text that only repeats the title, but for case or a closing colon, is not quoted below it.
    const bool says_more = !text.empty() && ui_help_normalize(text) != ui_help_normalize(title);
    return concat({heading, says_more ? block_quote(text) : "", "*No description for this element yet.*\n"});
}

}  // namespace quorvel
