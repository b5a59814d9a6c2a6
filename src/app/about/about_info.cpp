/*
 * Turns the About data into one Markdown text: a heading with the version, then each section in
 * order with a bullet for each item.
 */
#include "app/about/about_info.h"

#include "foundation/text.h"

namespace quorvel {
namespace {

// An available item shows its detail, with any link serving as both label and target. Otherwise
// empty parts drop out: no detail and needs "Linux or Android" gives "*not available*; needs Linux
// or Android".
std::string availability(const AboutItem& item)
{
    if (item.available)
        return item.link.empty() ? item.detail
                                 : concat({item.detail, " — [", item.link, "](", item.link, ")"});
    std::string text = "*not available*";
    if (!item.detail.empty())
        text += concat({" (", item.detail, ")"});
    if (!item.needs.empty())
        text += concat({"; needs ", item.needs});
    return text;
}

}  // namespace

std::string about_markdown(const AboutInfo& info)
{
    std::string text = concat({"# About quorvel\n\nInteractive document composition engine, version **",
                               info.version, "**. This page is generated from the running build.\n"});
    for (const AboutSection& section : info.sections) {
        text += concat({"\n## ", section.title, "\n\n"});
        if (!section.intro.empty())
            text += concat({section.intro, "\n\n"});
        for (const AboutItem& item : section.items)
            text += concat({"- **", item.name, "** — ", availability(item), "\n"});
    }
    return text;
}

}  // namespace quorvel
