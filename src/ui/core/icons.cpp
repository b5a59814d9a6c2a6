/*
 * Turns icon names into textures, read from PNG files in the data directory, and commands into
 * icon names. load must come first: it sets the renderer and the folder that find works with, and
 * until then the folder is empty and find answers null. find decodes a file on first demand and
 * keeps the outcome, failure included, until the next load. command_icon uses none of this state;
 * a command without an icon gets an empty name, for which find answers null too.
 */
#include "ui/core/icons.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "foundation/console.h"
#include "foundation/user_dirs.h"
#include "typeset/images/image_decoding.h"

namespace quorvel::chrome {
namespace {

// These are the names that find accepts and load counts. A new icon needs its entry here besides
// its file, and a name that command_icon returns must stand here too, or nothing is drawn for it.
// The order has no meaning, as the list is only searched and counted.
constexpr std::string_view kIconNames[] = {"save",
                                           "undo",
                                           "redo",
                                           "bold",
                                           "italic",
                                           "code",
                                           "link",
                                           "list",
                                           "olist",
                                           "quote",
                                           "image",
                                           "split",
                                           "join",
                                           "find",
                                           "help",
                                           "cut",
                                           "strike",
                                           "cite",
                                           "h1",
                                           "h2",
                                           "h3",
                                           "para",
                                           "task",
                                           "table",
                                           "figure",
                                           "note",
                                           "replace",
                                           "outline",
                                           "paste",
                                           "copy",
                                           "new",
                                           "open",
                                           "lock",
                                           "lock-open",
                                           "zoomin",
                                           "zoomout",
                                           "structure",
                                           "diff",
                                           "back",
                                           "forward",
                                           "up",
                                           "home",
                                           "reload",
                                           "stop",
                                           "bookmark",
                                           "bookmark-outline",
                                           "history",
                                           "downloads",
                                           "edit",
                                           "native",
                                           "reader",
                                           "sitemap",
                                           "navigation",
                                           "linespacing",
                                           "measure",
                                           "style",
                                           "gemini",
                                           "gemini-changed",
                                           "site-file",
                                           "site-folder",
                                           "site-about",
                                           "site-store",
                                           "site-web",
                                           "site-feed",
                                           "site-nostr",
                                           "language",
                                           "format",
                                           "insert",
                                           "view",
                                           "lists",
                                           "select-all",
                                           "tab-select",
                                           "tab-window",
                                           "tab-close",
                                           "tab-close-others",
                                           "tab-close-left",
                                           "tab-close-right",
                                           "tab-sort",
                                           "keyboard",
                                           "backlinks",
                                           "related",
                                           "media",
                                           "subscriptions",
                                           "certificates",
                                           "identities",
                                           "style-manager",
                                           "annotations",
                                           "context",
                                           "revisions",
                                           "lemmy",
                                           "matrix",
                                           "nostr-accounts"};

/// Empty when the data directory has none.
std::filesystem::path icon_folder()
{
    // An empty path means that there is no data directory. It is tested below because "icons"
    // alone would be looked up in the working directory.
    const std::filesystem::path data = data_dir();
    std::error_code error;
    // Resolves symbolic links, so that the folder reported by load is the real one. This fails
    // when the folder does not exist; the plain path then takes its place and the directory test
    // decides.
    const std::filesystem::path canonical = std::filesystem::canonical(data / "icons", error);
    const std::filesystem::path folder = error ? data / "icons" : canonical;
    // The overload with an error code answers false on failure instead of throwing, so a folder
    // that cannot be examined counts as absent.
    return !data.empty() && std::filesystem::is_directory(folder, error) ? folder : std::filesystem::path();
}

}  // namespace

// May be called again, for another renderer or after the data directory has changed. Pointers that
// find gave out before are then no longer valid.
void IconSet::load(SDL_Renderer* renderer)
{
    // The old textures belong to the renderer used so far, so they go before it is replaced.
    // Remembered failures go with them, which gives those icons another try.
    textures_.clear();
    renderer_ = renderer;
    folder_ = icon_folder();
    // The empty folder stays in place as the sign for find to answer null without touching the
    // disk.
    if (folder_.empty()) {
        console_line(stderr,
                     "quorvel: toolbar icons not found (no icons/ in the data directory, see --data-dir)\n");
        return;
    }
    // Taken by the file test below so that a file that cannot be examined counts as missing and
    // does not throw. Its value is not read.
    std::error_code error;
    // Only looks whether the files exist. A damaged PNG is counted here, yet find answers null for
    // it.
    const auto found = std::ranges::count_if(kIconNames, [&](std::string_view name) {
        return std::filesystem::is_regular_file(file_of(name), error);
    });
    console_line(stderr, "icons: {}/{} from {}\n", found, std::size(kIconNames), folder_.string());
}

// The texture stays owned by this set, so callers must not destroy it. The method is const
// although it fills the cache, which is why textures_ is mutable.
SDL_Texture* IconSet::find(std::string_view name) const
{
    // A null entry is a hit as well: it stands for an icon that could not be read, and ends the
    // search here without another read.
    if (const auto known = textures_.find(name); known != textures_.end())
        return known->second.get();
    // Unknown names are turned away before anything is stored, so the cache cannot outgrow
    // kIconNames however many names are asked for.
    if (folder_.empty() || std::ranges::find(kIconNames, name) == std::end(kIconNames))
        return nullptr;
    // Most icons are never shown, so each is read when it is first drawn; one that cannot be is not tried
    // again.
    const DecodedImage image = load_rgba(file_of(name));
    // An image that was not decoded gives a null handle, which is stored below like any other.
    TextureHandle texture = image ? make_texture(renderer_, image.view(), TextureScaling::Smooth) : nullptr;
    return textures_.emplace(name, std::move(texture)).first->second.get();
}

std::string IconSet::file_of(std::string_view name) const
{
    // With the folder "/data/icons", "lock-open" becomes "/data/icons/lock-open.png".
    return (folder_ / name).string() + ".png";
}

// The names are string literals, so the result may be kept for as long as the program runs.
std::string_view command_icon(UiCommand command)
{
    using enum UiCommand;
    // Commands may share a picture, so an icon's name does not lead back to one command.
    switch (command) {
    case NewDocument:
    case NewTab: return "new";
    case OpenFile:
    case OpenInWindow: return "open";
    case FocusAddressBar:
    case Find: return "find";
    case Back: return "back";
    case Forward: return "forward";
    case Home: return "home";
    case Up: return "up";
    case ShowHistory:
    case TrailTiles: return "history";
    case ShowDownloads: return "downloads";
    case ToggleMediaPanel: return "media";
    case ShowStyleSheets: return "style";
    case ManageStyleSheets: return "style-manager";
    // Setting and removing a bookmark look the same here; "bookmark-outline" is not given to any
    // command.
    case BookmarkSelection:
    case BookmarkThisPage:
    case BookmarkReadingPosition:
    case RemovePageBookmark: return "bookmark";
    case ShowContext: return "context";
    case ShowSubscriptions: return "subscriptions";
    case ShowAnnotations: return "annotations";
    case ShowRevisions: return "revisions";
    // The explorer takes the picture from the "site-" group, while the accounts have one of their
    // own.
    case ShowNostrExplorer: return "site-nostr";
    case ShowLemmyExplorer: return "lemmy";
    case ShowMatrixExplorer: return "matrix";
    case ShowNostrAccounts: return "nostr-accounts";
    case ShowCertificates: return "certificates";
    case ShowIdentities: return "identities";
    case ToggleRelatedSites: return "related";
    case CloseTab:
    case Quit: return "stop";
    case PopOutToWindow:
    case MoveWindowToTab:
    case IndependentTiles: return "split";
    case Save:
    case ExportACopy: return "save";
    case Undo: return "undo";
    case Redo: return "redo";
    case Cut: return "cut";
    case Copy: return "copy";
    case CopyPageURL:
    case CopyWebPageURL:
    case Link: return "link";
    case OpenInBrowser: return "site-web";
    case Paste: return "paste";
    case Replace:
    case ReplaceAll: return "replace";
    case Bold: return "bold";
    case Italic: return "italic";
    case Strikethrough: return "strike";
    case InlineCode:
    case InsertCodeBlock: return "code";
    case Citation:
    case InsertBibliographyEntry: return "cite";
    case InsertParagraph:
    case InsertHorizontalRule:
    case ParagraphDemote: return "para";
    case InsertImage: return "image";
    case InsertNote: return "note";
    case InsertTable: return "table";
    // "lists" and "list" are two icons: this one is for definition lists, the other for unordered
    // lists.
    case InsertDefinitionList: return "lists";
    case InsertFigure: return "figure";
    case UnorderedList: return "list";
    case OrderedList: return "olist";
    case TaskItem: return "task";
    case BlockQuote: return "quote";
    // A heading command without a depth in its name takes the picture of the first depth.
    case HeadingDepth1:
    case MakeHeading: return "h1";
    case HeadingDepth2: return "h2";
    case HeadingDepth3: return "h3";
    case ToggleOutline: return "outline";
    case ToggleBacklinks: return "backlinks";
    case ToggleSiteMap: return "sitemap";
    case PageNavigation: return "navigation";
    case CompareTiles: return "diff";
    case StructureHighlight: return "structure";
    // The command alone decides, not the state of the document, so "lock-open" is never returned
    // from here.
    case LockDocument: return "lock";
    case NativeView: return "native";
    case ReaderMode: return "reader";
    // Easily swapped: Help has the keyboard picture, and the "help" picture belongs to
    // ToggleHelpPanel.
    case Help: return "keyboard";
    case ToggleHelpPanel: return "help";
    case FormatReference: return "format";
    case ZoomIn: return "zoomin";
    case ZoomOut: return "zoomout";
    // Takes in each command not named above. A command added to the enum therefore compiles
    // without a case here and simply has no icon.
    default: return {};
    }
}

}  // namespace quorvel::chrome
