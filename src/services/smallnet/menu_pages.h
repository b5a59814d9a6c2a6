#pragma once

#include <string>
#include <string_view>
#include <vector>

// The pages of a Gopher menu and of a Nex directory, written as markup.

namespace quorvel {

/// One line of a Gopher menu, its fields as the server sent them.
struct GopherMenuItem {
    char type = 0;
    std::string display;
    std::string selector;  ///< Not decoded.
    std::string host;      ///< Empty when the line names none.
    int port = 70;
};

/// The items of a menu, in order. A "." line ends nothing: what follows it is read too.
std::vector<GopherMenuItem> parse_gopher_menu(std::string_view text);

/// The address of an item: a Gopher address, or the outside one that an "h" item names after "URL:".
std::string gopher_item_url(const GopherMenuItem& item);

/// Whether an item of this type is a file that no reader shows.
bool gopher_type_is_binary(char type);

/// Items without a host lie on the server of `base`, the menu's own address.
std::string gopher_menu_to_markdown(const std::vector<GopherMenuItem>& items, std::string_view base);

/// The listing of the directory at `base`: its "=> " lines become links, the others paragraphs.
std::string nex_directory_to_markdown(std::string_view text, std::string_view base);

}  // namespace quorvel
