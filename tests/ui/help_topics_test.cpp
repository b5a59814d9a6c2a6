/*
 * Checks how the help finds a topic for an element and what it then shows. A label is turned into
 * keys, a key is looked up among the topics, and the topic found, or none, becomes Markdown; each
 * test takes one of these steps alone.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/text.h"
#include "ui/core/help_topics.h"

namespace quorvel {
namespace {

TEST(HelpTopics, EveryKeyIsNormalizedAndLeadsToItsOwnTopic)
{
    for (const UiHelpTopic& topic : ui_help_topics()) {
        for (const std::string_view key : split(topic.keys, '|')) {
            EXPECT_EQ(ui_help_normalize(key), key);
            // Compares addresses, so a key listed under two topics fails for one of them.
            EXPECT_EQ(find_ui_help(key), &topic) << key;
        }
    }
    EXPECT_EQ(find_ui_help("File"), nullptr);
}

TEST(HelpTopics, DerivesKeysFromALabelTheMostSpecificFirst)
{
    const std::pair<std::string_view, std::vector<std::string>> cases[] = {
        {" Close Tab…: ", {"close tab"}},
        {"Back###tb_back2", {"tb_back", "back"}},
        {"##toolbar_browse", {"toolbar_browse"}},
        {"Heading (depth 2)...", {"heading (depth 2)", "heading"}},
        {"Tab##tab7", {"tab"}},
        {"", {}},
    };
    for (const auto& [label, keys] : cases)
        EXPECT_EQ(ui_help_keys(label), keys) << label;
}

TEST(HelpTopics, QuotesAnElementsOwnTextOnlyWhereItSaysSomethingNew)
{
    const std::string none = "*No description for this element yet.*\n";
    const UiHelpTopic topic{"key", "Title", "Body."};
    EXPECT_EQ(ui_help_markdown(&topic, "Label", "text"), "# Title\n\nBody.\n");
    EXPECT_EQ(ui_help_markdown(nullptr, "", ""), "# Help\n\n" + none);
    // The text repeats the label but for case, blanks and the ellipsis, so no quote follows.
    EXPECT_EQ(ui_help_markdown(nullptr, "Zoom##z", " zoom… "), "# Zoom\n\n" + none);
    EXPECT_EQ(ui_help_markdown(nullptr, "##z", "One\n\n two"), "# One\n\n> One\n> \n> two\n\n" + none);
}

}  // namespace
}  // namespace quorvel
