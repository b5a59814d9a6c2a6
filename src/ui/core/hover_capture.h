#pragma once

#include <string>
#include <string_view>

namespace quorvel {

/// The chrome item under the pointer, for hover help.
struct HoveredItem {
    std::string label;   ///< With its "##" part.
    std::string text;    ///< What the item says about itself, if anything.
    std::string window;  ///< The name of the root window it lies in.
};

namespace chrome {

/// From now on the hovered item is written to `item`; null switches that off.
void capture_hover_in(HoveredItem* item);

/// Gives the item that was just drawn a help key and a text of its own.
void note_hover_help(std::string_view label, std::string_view help = {});

}  // namespace chrome
}  // namespace quorvel
