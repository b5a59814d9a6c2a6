/*
 * Turns typed text into an address to open, and finds the address one level above the focused
 * page. Both try the most specific reading first and return at the first that applies: a search
 * comes before a path or host, and a gallery or a place inside a page comes before the folder that
 * holds the page.
 */
#include "app/navigation/address_completion.h"

#include <filesystem>
#include <system_error>

#include "app/gallery/gallery_view.h"
#include "app/hypertext/view_address.h"
#include "app/search/search_bar.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/document_loading.h"
#include "app/views/view_slots.h"
#include "foundation/files.h"
#include "foundation/path_completion.h"
#include "foundation/text.h"
#include "foundation/typed_address.h"
#include "foundation/user_dirs.h"
#include "hypertext/page_address.h"
#include "services/address_mapping.h"

namespace quorvel::app {
namespace {

namespace fs = std::filesystem;

// Takes a path below the installed data: "guide/intro.md" gives the address of "guide/", and
// "guide/" that of the root. The root itself gives an empty string, as nothing is above it.
std::string installed_folder_above(std::string_view relative)
{
    if (relative.empty())
        return {};
    // With the slash left on, `parent_path` of "guide/" would be "guide", the same folder again.
    consume_suffix(relative, "/");
    const std::string folder = fs::path(relative).parent_path().generic_string();
    return data_address(folder.empty() ? folder : folder + '/');
}

}  // namespace

std::string complete_location(App& app, const std::string& text)
{
    if (std::string search = search_from_location(app, text); !search.empty())
        return search;
    std::string typed(trimmed(text));
    if (typed.starts_with('~'))
        typed = expand_user_path(typed);
    if (typed.starts_with(kDataScheme))
        return typed;

    std::error_code ignored;
    // If the current folder can't be read, `current_path` gives an empty path instead of throwing.
    std::string address = complete_typed_address(typed, fs::current_path(ignored).string());
    if (address == typed)
        return address;
    // What exists wins over what was guessed: "notes.md" is no host then, and "./C#" has no fragment.
    if (address.starts_with("https://"))
        return path_exists(typed) || !find_data_address(typed).empty() ? typed : address;
    return contains(typed, '#') && path_exists(typed) ? page_address(typed) : address;
}

std::string page_up_url(App& app)
{
    Pane& pane = focused_pane(app);
    if (std::string above = gallery_up_address(app, pane); !above.empty())
        return above;
    if (Locator locator = parse_locator(pane_address(app, pane)); locator_up(locator))
        return format_locator(locator);

    const std::string& path = path_of(app, pane);
    if (path.empty())
        return {};
    if (const auto relative = strip_prefix(path, kDataScheme))
        return installed_folder_above(*relative);
    // A path with a colon is taken as an address and goes up as text; `fs::absolute` would put the
    // current folder in front of it.
    if (contains(path, ':'))
        return up_url(path);
    std::error_code error;
    // A bare "notes.md" has no folder in its text, so it is made absolute before going up. If that
    // fails, the path is used as it stands.
    const fs::path full = fs::absolute(path, error);
    return up_url(error ? path : full.lexically_normal().string());
}

}  // namespace quorvel::app
