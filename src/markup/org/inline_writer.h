#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "document/node.h"

namespace quorvel {

/// How the reader takes the line feeds of a text: as blanks, where it joins the lines of a paragraph, or
/// as they stand, within a quote.
enum class OrgLineFeeds : std::uint8_t { Join, Keep };

/// The runs of a node as Org text. Blanks at the ends of emphasis stand outside its markers, and whatever
/// the reader would take for a construct is guarded, so that the text reads back as it was.
std::string org_inlines(NodeView node, OrgLineFeeds line_feeds = OrgLineFeeds::Join);

/// A picture block as an Org link to it.
std::string org_image(NodeView image);

}  // namespace quorvel
