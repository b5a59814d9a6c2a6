#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// A page of a video site is its scheme and its web path; for PeerTube the instance comes before the path.
// The mappings answer nothing for text that is not theirs.

bool is_youtube_ref(std::string_view text);
std::string youtube_web_url(std::string_view text);
std::string youtube_ref_from_url(std::string_view url);

enum class VideoSite { PeerTube, Odysee, Dailymotion, MediaCcc };

struct VsRef {
    VideoSite site = VideoSite::PeerTube;
    std::string host;
    std::string id;  ///< The web path, without its first "/".
};

std::optional<VsRef> parse_video_site_ref(std::string_view text);
bool is_video_site_ref(std::string_view text);
const char* video_site_name(VideoSite site);
std::string video_site_ref_string(const VsRef& ref);
std::string video_site_web_url(std::string_view text);

/// PeerTube runs on any host, and is known by the path of a video.
std::string video_site_ref_from_url(std::string_view url);

}  // namespace quorvel
