#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "import/html/hint_pattern.h"
#include "import/html/hint_selector.h"

// A site sheet tells the page importer what its general rules cannot know about one site:
//
//     (site "example.org"
//       (main "div#story")
//       (chrome menu "div.top a.nav")
//       (content "aside.facts")
//       (drop ".advert")
//       (thread "#comments" (heading "Comments") (message "div.comment") (body ".text")
//               (author ".user") (date "time") (title "h3") (score ".votes" "(\\d+) points")))

namespace quorvel {

enum class HintRuleKind : std::uint8_t { Main, Chrome, Content, Drop, Thread };

/// Where in a message one of its fields is, and which part of the text there counts.
struct HintField {
    HintSelector selector;
    HintPattern pattern;
};

struct HintRule {
    HintRuleKind kind = HintRuleKind::Main;
    /// The rule applies to an element that any of these matches.
    std::vector<HintSelector> selectors;
    /// Of a chrome region.
    std::string label;

    /// The rest describes a thread and its messages.
    std::string heading;
    HintSelector message;
    HintField title;
    HintField author;
    HintField date;
    HintField score;
    HintSelector body;
};

/// One site form of a sheet.
struct SiteHints {
    std::vector<std::string> hosts;  ///< In lower case, without "www.".
    std::vector<HintRule> rules;
    std::string source;  ///< The path of the sheet.
};

/// Reads a sheet. What is at fault is skipped, with a line "path: message" appended to `errors` if given.
std::vector<SiteHints> parse_site_hints(std::string_view text, std::string_view path,
                                        std::string* errors = nullptr);

/// Whether the host is one of the site's, or a subdomain of one.
bool site_hints_match_host(const SiteHints& site, std::string_view host);

/// The last form for this host among the ".qsite" files in the "sites" folders of the installed and then
/// the user's data; null for none. Changed sheets are read again. May be called from any thread.
std::shared_ptr<const SiteHints> site_hints_for_host(std::string_view host);

}  // namespace quorvel
