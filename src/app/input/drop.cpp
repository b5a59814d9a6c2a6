/*
 * Sorts what was dropped and sends it one of three ways: an address goes to a view that is already
 * open, a document file to open_browse, and a raster image into the text at the drop point. The
 * address test comes first and applies to files as well as text. Text without an address is
 * ignored, and so is any drop while a popup is open. An address that fails is reported in the
 * status line, a file on the console.
 */
#include "app/input/drop.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <SDL3/SDL_events.h>
#include <fmt/core.h>

#include "app/input/focused_edit.h"
#include "app/input/mouse_buttons.h"
#include "app/input/system_input.h"
#include "app/navigation/open_address.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/central_area.h"
#include "app/views/edit_permission.h"
#include "app/views/view_slots.h"
#include "app/windows/window_hit_test.h"
#include "app/windows/window_pointer.h"
#include "code/file_language.h"
#include "editing/object_insertion.h"
#include "foundation/charset.h"
#include "foundation/console.h"
#include "foundation/dropped_address.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "import/fixed_layout.h"
#include "import/jats/jats.h"
#include "import/pandoc.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNativeExtensions[] = {".md",  ".markdown", ".sexp", ".xml",
                                                  ".txt", ".org",      ".gmi",  ".gemini"};

bool names_document(const std::string& path)
{
    return ends_with_any_ci(path, kNativeExtensions) || path_uses_jats(path) || path_uses_html(path) ||
           is_pandoc_path(path) || is_fixed_layout_path(path) || !source_language(path, {}).empty();
}

// Looks from the top down: a floating window at the point, then the tiled pane between the bars.
// Over a bar it takes the focused view, or the last tiled one when the focus is no longer live. A
// float that holds no document gives kNoView, so the drop does not fall through to the pane it
// covers.
int view_for_address(App& app, SDL_Point point)
{
    if (!Rect{0, 0, app.window_w, app.window_h}.contains(point.x, point.y))
        return kNoView;
    if (const FloatWindow* window = float_at(app, point.x, point.y))
        return window->kind == WindowKind::Document ? window->view : kNoView;
    if (between_bars(app, point.y))
        return pane_at(app, point.x, point.y);
    return view_live(app, app.focus) ? app.focus : app.last_tiled;
}

void open_dropped_url(App& app, SDL_Point point, const std::string& address)
{
    const int view = view_for_address(app, point);
    if (view == kNoView)
        return;
    focus_view(app, view);
    if (!navigate_pane(app, view, address))
        flash_status(app, "Could not open dropped URL: " + address);
}

void open_dropped_document(App& app, const std::string& path)
{
    if (!path_exists(path)) {
        console_line(stderr, "Drop: file not found: {}\n", path);
        return;
    }
    open_browse(app, path, fs::path(path).filename().string());
    console_line(stdout, "Opened dropped document: {}\n", path);
}

/// A picture that lies beside or below its document moves with it.
std::string relative_if_below(const fs::path& path, const fs::path& base)
{
    std::error_code error;
    // With the base /a/notes, /a/notes/img/x.png becomes img/x.png, while /a/x.png would become
    // ../x.png and so keeps its full path. An empty base or a failed fs::relative leaves the
    // string empty, which also keeps the full path.
    const std::string relative = base.empty() ? "" : fs::relative(path, base, error).generic_string();
    return relative.empty() || contains(relative, "..") ? path.string() : relative;
}

void insert_dropped_image(App& app, SDL_Point point, const fs::path& path)
{
    if (!between_bars(app, point.y) || over_float_chrome(app, point.x, point.y))
        return;
    // The focus moves first, because base_of and edit_focused below both work on the focused pane.
    // Otherwise the picture would go into the view that had the focus before the drop.
    focus_caret_at(app, pane_at(app, point.x, point.y), point.x, point.y);

    const std::string source = relative_if_below(path, base_of(app, focused_pane(app)));
    const std::string alt = path.stem().string();
    const bool inserted = edit_focused(app, [&](Document& doc, Selection& selection) {
        ensure_valid_caret(doc, selection.active);
        return insert_image(doc, selection.active, {.address = source, .alt = alt}).has_value();
    });
    if (inserted)
        console_line(stdout, "Dropped image: {}\n", source);
    else
        console_line(stderr, "Drop: could not insert image at caret\n");
}

void take_dropped_file(App& app, SDL_Point point, const std::string& path)
{
    // Documents are tested first, so a path that both tests accept is opened and not inserted as a
    // picture.
    if (names_document(path))
        open_dropped_document(app, path);
    else if (is_raster_image_path(path))
        insert_dropped_image(app, point, path);
    else
        console_line(stderr, "Drop ignored (not an image or document): {}\n", path);
}

}  // namespace

void on_drop(App& app, const SDL_DropEvent& event)
{
    if (!event.data || app.ui->popup_open())
        return;
    // Another program's text is UTF-8 only by its word.
    const std::string dropped = event.type == SDL_EVENT_DROP_TEXT
                                    ? handed_text_to_utf8(event.data, HandedCharset::Utf8)
                                    : std::string(event.data);
    // A dropped file whose name reads as an address is opened here and does not reach
    // take_dropped_file.
    if (const std::string address = dropped_navigation_target(dropped); !address.empty())
        open_dropped_url(app, point_of(event), address);
    else if (event.type == SDL_EVENT_DROP_FILE)
        take_dropped_file(app, point_of(event), event.data);
}

}  // namespace quorvel::app
