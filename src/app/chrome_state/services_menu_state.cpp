/*
 * Makes the rows of the services menu from a fixed table and gives the same rows to every address
 * state. `menu_row` turns one table entry into a row: it tells guides from direct addresses by the
 * ending of the address, then asks `remote_fetch_supported` whether the service can be reached. A
 * row that fails the test stays in the menu, disabled, with the reason as its tooltip. The table's
 * order is the menu's order.
 */
#include <string>
#include <string_view>
#include <vector>

#include "app/chrome_state/state_areas.h"
#include "foundation/text.h"
#include "services/remote_fetch_support.h"

namespace quorvel::app {
namespace {

/// A row opens a service's own address, or an example document that is a guide to the service.
struct ServiceEntry {
    // Set on the first row of a group and empty on the rest: "Reference" stands at Wikipedia, and
    // the Internet Archive row after it has none. When a group's first row is moved or removed,
    // the heading has to go to the new first row.
    std::string_view heading;
    std::string_view label;
    std::string_view icon;
    // An ending of ".md" makes the row a guide; there is no separate flag for it.
    std::string_view address;
    // Read for guides alone. A guide without one, such as Mastodon's, is not tested and so is not
    // disabled here.
    std::string_view sample{};  ///< For a guide: an address that tells whether the service can be fetched.
};

constexpr ServiceEntry kServices[] = {
    {"Reference", "Wikipedia", "language", "wikipedia:Main_Page"},
    {"", "Internet Archive (Prelinger films)", "history", "ia:prelinger"},
    {"", "Standard Ebooks", "reader", "https://standardebooks.org/ebooks"},
    {"Repositories", "GitHub", "code", "github:"},
    {"", "GitLab", "code", "gitlab:"},
    {"News and forums", "Hacker News", "site-feed", "hn:"},
    {"", "Lobsters", "link", "lobsters:"},
    {"", "Digg", "bookmark", "digg:"},
    {"", "LessWrong", "note", "lesswrong:"},
    {"", "Reddit (r/popular)", "related", "reddit:r/popular/"},
    {"", "4chan (boards)", "image", "fourchan:"},
    {"", "Lemmy instances", "lemmy", "services/lemmy.md", "lemmy:lemmy.world"},
    {"", "Discourse forums", "context", "services/discourse.md", "discourse:meta.discourse.org"},
    {"", "Flarum forums", "quote", "services/flarum.md", "flarum:discuss.flarum.org"},
    {"", "Stack Exchange sites", "lists", "services/stackexchange.md", "stackexchange:stackoverflow.com"},
    {"Social and chat", "Bluesky (feeds, tags, people)", "identities", "services/bluesky.md",
     "bsky:bsky.app"},
    {"", "Mastodon (tags, people, projects)", "identities", "services/mastodon.md"},
    {"", "Threads (topics, people)", "identities", "services/threads.md"},
    {"", "ActivityPub (fediverse directory)", "related", "services/activitypub.md"},
    {"", "Nostr (people, groups, projects)", "site-nostr", "services/nostr.md"},
    {"", "Matrix homeservers", "matrix", "services/matrix.md", "matrix:directory/matrix.org"},
    {"Video", "YouTube channels", "media", "services/youtube.md", "youtube:@NASA"},
    {"", "media.ccc.de (talks)", "media", "mediaccc:"},
    {"", "PeerTube instances", "media", "services/peertube.md", "peertube:framatube.org"},
    {"Small net", "Gemini capsules", "gemini", "services/gemini.md", "gemini://geminiprotocol.net/"},
    {"", "Gopher holes", "site-folder", "services/gopher.md", "gopher://gopher.floodgap.com/1/"},
    {"", "Spartan hosts", "site-web", "services/spartan.md", "spartan://mozz.us/"},
    {"", "Nex hosts", "site-web", "services/nex.md", "nex://nightfall.city/"},
    {"", "Finger hosts", "identities", "finger.md", "finger://tilde.club/"},
    {"", "Usenet servers", "context", "usenet.md", "news://news.gmane.io/"},
    {"Directories", "All services", "sitemap", "services.md"},
    {"", "Directory (links and feeds)", "site-folder", "directory.md"},
    {"", "Books and long reads", "reader", "books.md"},
    {"", "Feeds (RSS / Atom)", "site-feed", "feeds.md"},
};

UiService menu_row(const ServiceEntry& entry)
{
    const bool guide = entry.address.ends_with(".md");
    // The tooltip shows "examples/services/lemmy.md" for a guide while `address` stays
    // "services/lemmy.md", so whatever opens the row has to go by `example` to tell the two kinds
    // apart.
    UiService row = {.label = std::string(entry.label),
                     .icon = std::string(entry.icon),
                     .address = std::string(entry.address),
                     .example = guide,
                     .tooltip = concat({guide ? "examples/" : "", entry.address}),
                     .heading = std::string(entry.heading)};
    // A guide's own address is a document and says nothing about the service, so its sample is
    // tested instead: "lemmy:lemmy.world" for Lemmy, but "github:" itself for GitHub.
    const std::string_view tested = guide ? entry.sample : entry.address;
    // The empty check comes first, so a guide without a sample never reaches the test. `reason`
    // lives through the whole statement, which lets the body use what the call wrote into it.
    if (std::string reason; !tested.empty() && !remote_fetch_supported(tested, &reason)) {
        row.enabled = false;
        row.tooltip = reason;
    }
    return row;
}

std::vector<UiService> menu_rows()
{
    std::vector<UiService> rows;
    for (const ServiceEntry& entry : kServices)
        rows.push_back(menu_row(entry));
    return rows;
}

}  // namespace

// The static is set up on the first call and lasts until the program ends, so a state may go on
// using the rows after this returns. Later calls do not test the services again.
void fill_services_menu(UiAddressState& state)
{
    // What can be fetched is settled when the program is built, so the rows are made once and lent.
    static const std::vector<UiService> rows = menu_rows();
    state.services = rows;
}

}  // namespace quorvel::app
