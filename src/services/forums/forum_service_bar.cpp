/*
 * Makes the bar above a forum page: its key, name, home link, colour and rows of tabs.
 * forum_service_bar() chooses by site and asks that site's row function for the tabs. The row
 * functions here pass their tabs to tab_row(), which makes the links and marks the current one.
 * Sites that run on many hosts are told apart by host, the others by a fixed key.
 */
#include "services/forums/forum_service_bar.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "foundation/text.h"
#include "services/common/hosts.h"
#include "services/forums/bluesky_addresses.h"
#include "services/forums/digg_addresses.h"
#include "services/forums/fourchan_addresses.h"

namespace quorvel {
namespace {

struct Tab {
    std::string_view label;
    std::string_view path;
    // Has to be declared after `path`, because its default reads it.
    std::string_view synonym = path;  ///< Another path of the same page.
};

// A tab is current only if the whole path equals its path or synonym: for Discourse, "" and
// "latest" both mark Latest, while a topic marks none. The targets start at page 1, without the
// query or cursor of this page. The labels are copied, so the views in `tabs` need to last only
// for the call.
std::vector<ServiceRow> tab_row(const ForumRef& ref, std::initializer_list<Tab> tabs,
                                std::string_view label = {})
{
    ServiceRow row{.label = std::string(label)};
    for (const Tab& tab : tabs) {
        row.links.push_back({.label = std::string(tab.label),
                             .target = forum::sibling_ref(ref, tab.path),
                             .current = is_one_of(ref.path, {tab.path, tab.synonym})});
    }
    return {std::move(row)};
}

}  // namespace

ServiceBar forum_service_bar(const ForumRef& ref)
{
    using namespace forum;
    const std::string home = sibling_ref(ref, {});
    const auto named = [&](std::string key, std::uint32_t color, std::vector<ServiceRow> rows) {
        return ServiceBar{std::move(key), forum_site_name(ref.site), home, color, std::move(rows)};
    };
    // The home ref serves as the key, so two forums that run the same software stay apart.
    const auto hosted = [&](std::uint32_t color, std::vector<ServiceRow> rows) {
        return ServiceBar{home, ref.host, home, color, std::move(rows)};
    };

    switch (ref.site) {
    case ForumSite::Discourse: return hosted(service_color_for(home), discourse_service_rows(ref));
    case ForumSite::Flarum: return hosted(service_color_for(home), flarum_service_rows(ref));
    case ForumSite::StackExchange: {
        // Looks for the first part of the main host's name anywhere in the host, so a subdomain of
        // it gets the same colour.
        const bool on_main_site = contains(ref.host, before_any(hosts::kStackOverflow, "."));
        return hosted(on_main_site ? 0xF48024 : 0x0077CC, se_service_rows(ref));
    }
    case ForumSite::Lobsters: return named("lobsters", 0xAC130D, lobsters_service_rows(ref));
    case ForumSite::FourChan: return named("4chan", 0x117743, fourchan_service_rows(ref));
    case ForumSite::Bluesky: return named("bluesky", 0x1185FE, bsky_service_rows(ref));
    case ForumSite::LessWrong: return named("lesswrong", 0x5F9B65, lesswrong_service_rows(ref));
    case ForumSite::Digg: return named("digg", 0x333333, digg_service_rows(ref));
    case ForumSite::X: break;
    }
    // X has no tabs. A new site without a case of its own would also end up here, with this key
    // and colour.
    return named("x", 0x0F1419, {});
}

namespace forum {

std::vector<ServiceRow> discourse_service_rows(const ForumRef& ref)
{
    return tab_row(ref, {{"Latest", "", "latest"}, {"Top", "top"}, {"Categories", "categories"}});
}

std::vector<ServiceRow> lobsters_service_rows(const ForumRef& ref)
{
    return tab_row(ref, {{"Hottest", "", "hottest"}, {"Newest", "newest"}, {"Active", "active"}});
}

std::vector<ServiceRow> fourchan_service_rows(const ForumRef& ref)
{
    const std::string board(fourchan::board_of(ref));
    if (board.empty())
        return tab_row(ref, {{"Boards", ""}});
    // The board's tab matches with or without the closing slash. A longer path, such as that of a
    // thread, makes neither tab current.
    return tab_row(ref, {{"Boards", ""}, {"/" + board + "/", board, board + "/"}});
}

std::vector<ServiceRow> se_service_rows(const ForumRef& ref)
{
    return tab_row(ref, {{"Questions", ""}});
}

std::vector<ServiceRow> bsky_service_rows(const ForumRef& ref)
{
    // A path with a slash belongs to a profile only if profile_tab() finds a tab in it; one
    // without a slash does unless it is empty or "search".
    const bool is_profile =
        contains(ref.path, '/') ? !bluesky::profile_tab(ref).empty() : !is_one_of(ref.path, {"", "search"});
    if (!is_profile)
        return {};
    const std::string actor(before_any(ref.path, "/"));
    // For the actor "alice.example", Replies leads to "alice.example/replies". The joined strings
    // are temporaries that last until tab_row() has returned, which is long enough for the views
    // on them.
    return tab_row(ref,
                   {{"Posts", actor},
                    {"Replies", actor + "/replies"},
                    {"Media", actor + "/media"},
                    {"Feeds", actor + "/feeds"}},
                   actor);
}

std::vector<ServiceRow> flarum_service_rows(const ForumRef& ref)
{
    return tab_row(ref, {{"Discussions", ""}});
}

std::vector<ServiceRow> lesswrong_service_rows(const ForumRef& ref)
{
    return tab_row(ref, {{"Frontpage", ""},
                         {"New", "new"},
                         {"Top", "top"},
                         {"Curated", "curated"},
                         {"Quick takes", "quicktakes"}});
}

}  // namespace forum
}  // namespace quorvel
