#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

// What the web page of a Digg story adds to what its tools answer.

namespace quorvel {

struct DiggWebStory {
    std::string cluster_id;  ///< The story's UUID.
    std::string image;       ///< "UUID/NAME" below the folder of story images.
    std::string image_credit;
    std::string body_html;  ///< The article, without the sections nested in it.
};

/// All empty for a page without the marks of a story.
DiggWebStory digg_web_story(std::string_view html);

/// The image of each story that the page names, by UUID; the first one named wins.
std::unordered_map<std::string, std::string> digg_web_images(std::string_view html);

namespace forum::digg {

inline constexpr std::string_view kImageFolder = "editorial-story-images/";

}  // namespace forum::digg
}  // namespace quorvel
