#pragma once

#include <string_view>

#include "foundation/profile_hosts.h"

// The public hosts of the services that have adapters. Those of the search engines are in their own table.

namespace quorvel::hosts {

inline constexpr std::string_view kLobsters = "lobste.rs";
inline constexpr std::string_view kLessWrong = "lesswrong.com";
inline constexpr std::string_view kDigg = "digg.com";
inline constexpr std::string_view kDiggImages = "cdn.digg.com";
inline constexpr std::string_view kRedditShortLinks = "redd.it";

inline constexpr std::string_view kNewsServer = "news.eternal-september.org";
/// Carries the mailing lists and feeds of the "gmane." and "gwene." groups.
inline constexpr std::string_view kNewsArchive = "news.gmane.io";

inline constexpr std::string_view kFourChanHome = "www.4chan.org";
inline constexpr std::string_view kFourChanBoards = "boards.4chan.org";
inline constexpr std::string_view kFourChanOldBoards = "boards.4channel.org";
/// Where the files of posts and their thumbnails are.
inline constexpr std::string_view kFourChanImages = "i.4cdn.org";

/// Also the handle of the service's own account.
inline constexpr std::string_view kBluesky = "bsky.app";
inline constexpr std::string_view kBlueskyImages = "cdn.bsky.app";

inline constexpr std::string_view kX = "x.com";
inline constexpr std::string_view kXFormer = "twitter.com";
inline constexpr std::string_view kXImages = "pbs.twimg.com";
/// Answers for single posts and their conversations.
inline constexpr std::string_view kFxTwitterApi = "api.fxtwitter.com";

inline constexpr std::string_view kStackOverflow = "stackoverflow.com";
inline constexpr std::string_view kStackExchange = "stackexchange.com";
/// The communities of the network that are below neither of those two.
inline constexpr std::string_view kStackExchangeOwnDomains[] = {
    kStackOverflow,       "serverfault.com",      "superuser.com",        "askubuntu.com",
    "mathoverflow.net",   "stackapps.com",        "meta.serverfault.com", "meta.superuser.com",
    "meta.askubuntu.com", "meta.mathoverflow.net"};
/// Below them, but no communities.
inline constexpr std::string_view kStackExchangeServices[] = {
    "api.stackoverflow.com", "api.stackexchange.com", "chat.stackoverflow.com", "chat.stackexchange.com",
    "data.stackexchange.com"};

inline constexpr std::string_view kThreads = "threads.com";
inline constexpr std::string_view kThreadsFormer = "threads.net";

/// The instances whose web addresses are known for Mastodon's without asking.
inline constexpr std::string_view kMastodonInstances[] = {
    "fosstodon.org",  "hachyderm.io",    "infosec.exchange", "mas.to",
    "mastodon.art",   "mastodon.online", "mastodon.social",  "mastodon.world",
    "mathstodon.xyz", "mstdn.social",    "techhub.social",   "universeodon.com"};

/// With which the Lemmy and Matrix directories begin.
inline constexpr std::string_view kLemmyInstances[] = {
    "lemmy.world", "lemmy.ml",   "sh.itjust.works",   "lemmy.ca",      "programming.dev", "feddit.org",
    "beehaw.org",  "lemmy.zip",  "discuss.tchncs.de", "sopuli.xyz",    "slrpnk.net",      "feddit.uk",
    "aussie.zone", "mander.xyz", "lemmy.sdf.org",     "midwest.social"};
inline constexpr std::string_view kMatrixServers[] = {
    "matrix.org", "mozilla.org",  "kde.org",   "gnome.org", "fedora.im", "debian.social",
    "ubuntu.com", "opensuse.org", "nixos.org", "tchncs.de", "gitter.im", "archlinux.org"};
inline constexpr std::string_view kLemmyProject = "join-lemmy.org";
inline constexpr std::string_view kMatrixPermalinks = "matrix.to";

inline constexpr std::string_view kYouTube = "youtube.com";
inline constexpr std::string_view kYouTubeShortLinks = "youtu.be";
inline constexpr std::string_view kOdysee = "odysee.com";
inline constexpr std::string_view kDailymotion = "dailymotion.com";
inline constexpr std::string_view kMediaCcc = "media.ccc.de";

inline constexpr std::string_view kGitHub = "github.com";
inline constexpr std::string_view kGitHubApi = "api.github.com";
inline constexpr std::string_view kGitHubRaw = "raw.githubusercontent.com";
inline constexpr std::string_view kGitLab = "gitlab.com";
inline constexpr std::string_view kMega = "mega.nz";
inline constexpr std::string_view kMegaFormer = "mega.co.nz";

inline constexpr std::string_view kSimilarSites = "similarsites.com";
inline constexpr std::string_view kSimilarsNet = "similars.net";

inline constexpr std::string_view kWikipedia = "wikipedia.org";
inline constexpr std::string_view kInternetArchive = "archive.org";
inline constexpr std::string_view kWayback = "web.archive.org";
inline constexpr std::string_view kPubMedCentral = "pmc.ncbi.nlm.nih.gov";
inline constexpr std::string_view kStandardEbooks = "standardebooks.org";
inline constexpr std::string_view kGutenberg = "gutenberg.org";

}  // namespace quorvel::hosts
