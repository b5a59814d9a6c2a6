/*
 * Draws the window that lists downloads, and turns presses and menu words into cancelling,
 * copying, opening or forgetting one. Drawing and both kinds of click build the list afresh
 * through `visible` and share `row_height` and the window's scroll, so that a press finds the row
 * painted under it. A right click keeps the record in `download_menu_target`, and
 * `download_action` takes it out again, so the menu acts on that record even if the rows have
 * moved meanwhile.
 */
#include "app/downloads/downloads_window.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <ranges>
#include <vector>

#include <SDL3/SDL.h>

#include "app/commands/command_dispatch.h"
#include "app/downloads/download_history.h"
#include "app/navigation/open_address.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "app/windows/window_frame.h"
#include "app/windows/window_hit_test.h"
#include "app/windows/window_stack.h"
#include "foundation/files.h"
#include "foundation/numbers.h"
#include "foundation/percent_coding.h"
#include "ui/core/chrome_metrics.h"
#include "ui/core/theme_drawing.h"
#include "ui/ui.h"

namespace quorvel::app {

namespace {

using theme::kPalette;
using Shown = std::vector<std::shared_ptr<DownloadProgress>>;

// The button is painted from 49 to 11 pixels short of the right edge, so the zone also takes in 9
// pixels to its left and everything to its right, over the whole height of the row.
constexpr int kButtonZone = 58;  ///< From the right edge, where a press hits a row's button.

/// The records the window lists, newest first. The copies keep them alive whatever the list does.
Shown visible(const App& app)
{
    Shown shown;
    for (const auto& download : std::views::reverse(app.downloads))
        if (download_shown(download->state))
            shown.push_back(download);
    return shown;
}

// Room for two lines of text and 20 pixels of padding, but at least 58: a font 16 high comes to 52
// and gets 58, one 24 high gets 68.
int row_height(const App& app)
{
    return std::max(58, 2 * app.ui_font.height() + 20);
}

// How far the list moves until its end, with 8 pixels to spare, meets the bottom of the client
// area: 10 rows of 58 in a height of 300 give 580 + 8 - 300 = 288. A list that fits gives 0.
float max_scroll(const App& app, std::size_t rows, int client_height)
{
    return std::max(0.0F, static_cast<float>(rows) * static_cast<float>(row_height(app)) + 8.0F -
                              static_cast<float>(client_height));
}

std::string status_text(const DownloadProgress& download)
{
    // One read of each, so that the test of the total and the text made from it use the same
    // number. A total of zero or less counts as unknown.
    const std::uint64_t received = download.received;
    const std::int64_t total = download.total;
    switch (download.state.load()) {
    case DownloadState::Running:
        return total > 0
                   ? format_byte_size(received) + " / " + format_byte_size(static_cast<std::uint64_t>(total))
                   : format_byte_size(received) + " received";
    case DownloadState::Finished: return "Finished · " + format_byte_size(received);
    case DownloadState::Cancelled: return "Cancelled";
    // Any state without a case of its own lands here and reads as a failure.
    default: return "Failed: " + download.error;
    }
}

// The result refers into the record, which must therefore outlive its use.
const std::string& title_of(const DownloadProgress& download)
{
    return download.state == DownloadState::Finished ? download.file_name : download.name;
}

// Paints single rows at the tops that the caller works out. It sets no clip, so the caller must
// have clipped to the client area: a row half scrolled out is painted in full. The row height is
// taken once, at construction, so a painter serves for one frame.
class DownloadsPainter {
public:
    DownloadsPainter(App& app, Rect area) : app_(app), area_(area), row_h_(row_height(app)) {}

    void draw_row(int top, bool odd, const DownloadProgress& download) const
    {
        const Font& font = app_.ui_font;
        // The text starts 10 pixels in and the button 49 from the right, so 72 keeps them apart:
        // in an area 400 wide the text ends by 338 and the button starts at 351. The lower bound
        // keeps a narrow window from asking for a negative width.
        const int width = std::max(24, area_.w - 72);
        if (odd)
            theme::fill(app_.sdl_renderer, {area_.x, top, area_.w, row_h_}, kPalette.face_dark);
        text(area_.x + 10, top + font.ascender() + 8, fit_text(font, title_of(download), width),
             kPalette.text);
        text(area_.x + 10, top + font.height() + font.ascender() + 12,
             fit_text(font, status_text(download), width), kPalette.text_dim);
        // Read once, so that the progress bar and the button agree even if the state changes while
        // the row is drawn.
        const DownloadState state = download.state;
        if (state == DownloadState::Running)
            draw_progress(top, download);
        if (state == DownloadState::Running || state == DownloadState::Finished)
            draw_button(top, state == DownloadState::Running ? "×" : "Dir");
    }

    void empty_notice() const
    {
        text(area_.x + 10, area_.y + app_.ui_font.ascender() + 14, "No downloads this session",
             kPalette.text_dim);
    }

private:
    void text(int x, int baseline, std::string_view line, theme::Rgb color) const
    {
        app_.renderer.draw_text(app_.ui_font, static_cast<float>(x), static_cast<float>(baseline), line,
                                color);
    }

    void draw_progress(int top, const DownloadProgress& download) const
    {
        const int track = std::max(12, area_.w - 32);
        const int y = top + row_h_ - 7;
        theme::fill(app_.sdl_renderer, {area_.x + 9, y, track, 4}, kPalette.face_dark);
        if (const std::int64_t total = download.total; total > 0) {
            // Capped at 1, so that receiving more than the announced total cannot run the bar past
            // its track. The fill is at least one pixel wide, so a download that has barely begun
            // shows too.
            const float part =
                std::min(1.0F, static_cast<float>(download.received) / static_cast<float>(total));
            const int filled = std::max(1, static_cast<int>(part * static_cast<float>(track)));
            theme::fill(app_.sdl_renderer, {area_.x + 9, y, filled, 4}, kPalette.accent);
            return;
        }
        // Of unknown size: a block that moves a pixel every 15 ms.
        const int block = track <= 54 ? 10 : track / 5;
        // The phase runs over the track and the block together, so that the block slides in at the
        // left and out at the right. On a track of 300 the block is 60: phase 30 paints 0 to 30,
        // phase 330 paints 270 to 300, and phase 0 paints nothing.
        const auto phase = static_cast<int>((static_cast<unsigned>(SDL_GetTicks()) / 15U) %
                                            static_cast<unsigned>(block + track));
        const int start = std::max(0, phase - block);
        const int end = std::min(phase, track);
        if (start < end)
            theme::fill(app_.sdl_renderer, {area_.x + 9 + start, y, end - start, 4}, kPalette.accent);
    }

    // This is only the picture. Presses are judged by `kButtonZone`, so the two must be changed
    // together.
    void draw_button(int top, std::string_view label) const
    {
        const int right = area_.right();
        theme::fill(app_.sdl_renderer, {right - 49, top + 8, 38, 30}, kPalette.face_dark);
        text(right - 43, top + app_.ui_font.ascender() + 10, label, kPalette.text);
    }

    App& app_;
    Rect area_;
    int row_h_;
};

/// The record in the row under a point of the client area, or null.
std::shared_ptr<DownloadProgress> row_at(const App& app, const Shown& shown, const Rect& area, int y)
{
    const float scroll = app.tool(WindowKind::Downloads).scroll;
    // Undoes the placing of rows in `draw_downloads_panel`: a point 130 below the area's top, with
    // a scroll of 40 and rows of 58, gives 170 / 58, so row 2. The bounds are tested before the
    // conversion to an index, since a press may fall below the last row.
    const double row = std::trunc((static_cast<double>(y - area.y) + scroll) / row_height(app));
    if (row < 0 || row >= static_cast<double>(shown.size()))
        return nullptr;
    return shown[static_cast<std::size_t>(row)];
}

void copy_path(App& app, const std::string& path)
{
    SDL_SetClipboardText(path.c_str());
    flash_status(app, "Copied path: " + path);
}

void copy_url(App& app, const std::string& address)
{
    SDL_SetClipboardText(address.c_str());
    flash_status(app, "Copied " + address);
}

void cancel(App& app, DownloadProgress& download)
{
    // Only raises a flag. The state is left alone, so the row goes on reading as running until
    // that changes elsewhere.
    download.cancel = true;
    flash_status(app, "Cancelling " + download.name);
}

// The caller must hold a pointer of its own, not pass the list's element: `erase` compares with it
// while shifting the list, and the name is read after the record has left. The list is saved at
// once, so that the removal lasts beyond this run.
void forget(App& app, const std::shared_ptr<DownloadProgress>& download)
{
    std::erase(app.downloads, download);
    save_download_history(app);
    flash_status(app, "Removed " + download->name + " from the list (file kept)");
}

/// Whether the file of a finished download is there to act on; says so when it is gone.
bool file_at_hand(App& app, const DownloadProgress& download)
{
    // Silent for a download that is unfinished or has no path; only a file that has vanished is
    // reported.
    if (download.state != DownloadState::Finished || download.path.empty())
        return false;
    if (path_exists(download.path))
        return true;
    flash_status(app, "File no longer exists: " + download.path);
    return false;
}

void open_with_system(App& app, const DownloadProgress& download)
{
    // SDL takes an address here, not a path, hence the conversion.
    if (SDL_OpenURL(file_uri(download.path).c_str()))
        flash_status(app, "Opening " + download.file_name);
    else
        flash_status(app, std::string("Could not open file: ") + SDL_GetError());
}

void act_on_file(App& app, std::string_view action, const DownloadProgress& download)
{
    if (action == "open") {
        navigate_to_url(app, download.path, true, {});
    } else if (action == "open-tab") {
        // The tab comes first, so that it is already open when the navigation begins.
        execute_command(app, UiCommand::NewTab);
        navigate_to_url(app, download.path, true, {});
    } else if (action == "copy-path") {
        copy_path(app, download.path);
    } else if (action == "system") {
        open_with_system(app, download);
    } else if (action == "folder") {
        open_folder(app, download.path);
    }
}

// Must name the same words as `act_on_file`. A word missing here never gets there, and one missing
// there would pass the file check and then do nothing.
bool acts_on_file(std::string_view action)
{
    return action == "open" || action == "open-tab" || action == "copy-path" || action == "system" ||
           action == "folder";
}

}  // namespace

std::string file_uri(std::string_view path)
{
    return "file://" + percent_encode_component(path, "/");
}

// Counts the listed records only, so that a hidden one adds no empty room at the end.
float downloads_max_scroll(const App& app, int client_height)
{
    return max_scroll(app, visible(app).size(), client_height);
}

void draw_downloads_panel(App& app)
{
    FloatWindow& window = app.tool(WindowKind::Downloads);
    if (!window.open)
        return;
    const Shown shown = visible(app);
    const Rect area = float_client_rect(app, window);
    const float limit = max_scroll(app, shown.size(), area.h);
    // Clamped at every frame, since the list may have become shorter, or the window taller, after
    // the scroll was set.
    window.scroll = std::clamp(window.scroll, 0.0F, limit);
    if (!draw_floating_frame(app, window, "Downloads", float_active(app, window), 0))
        return;

    const SDL_Rect clip = {area.x, area.y, area.w, area.h};
    SDL_SetRenderClipRect(app.sdl_renderer, &clip);
    const DownloadsPainter painter(app, area);
    if (shown.empty())
        painter.empty_notice();
    const int row_h = row_height(app);
    for (std::size_t row = 0; row < shown.size(); ++row) {
        const int top =
            area.y + static_cast<int>(static_cast<float>(row) * static_cast<float>(row_h) - window.scroll);
        // Rows wholly outside the area are skipped; those that straddle its edge are painted whole
        // and cut by the clip.
        if (top + row_h >= area.y && top <= area.bottom())
            painter.draw_row(top, row % 2 == 1, *shown[row]);
    }
    // Lifted before the scrollbar is drawn, so that neither it nor anything drawn later is cut to
    // the client area.
    SDL_SetRenderClipRect(app.sdl_renderer, nullptr);
    draw_client_scrollbar(app, window, limit);
}

// Expects the window to be open, which it does not test.
void click_downloads_panel(App& app, int x, int y)
{
    const Rect area = float_client_rect(app, app.tool(WindowKind::Downloads));
    if (!area.contains(x, y))
        return;
    const Shown shown = visible(app);
    const std::shared_ptr<DownloadProgress> download = row_at(app, shown, area, y);
    if (!download)
        return;
    const bool on_button = x >= area.right() - kButtonZone;
    // A running download answers only to its button. A finished one opens its folder at the button
    // and copies its path elsewhere. A failed one shows its error in full, which the row may have
    // had to shorten.
    switch (download->state.load()) {
    case DownloadState::Running:
        if (on_button)
            cancel(app, *download);
        break;
    case DownloadState::Finished:
        if (download->path.empty())
            break;
        if (on_button)
            open_folder(app, download->path);
        else
            copy_path(app, download->path);
        break;
    case DownloadState::Failed: flash_status(app, download->error); break;
    default: break;
    }
}

bool right_click_downloads_panel(App& app, int x, int y)
{
    const FloatWindow& window = app.tool(WindowKind::Downloads);
    const Rect area = float_client_rect(app, window);
    if (!window.open || !area.contains(x, y))
        return false;
    // A press below the last row clears the target and opens no menu, yet still counts as this
    // window's.
    app.download_menu_target = row_at(app, visible(app), area, y);
    if (app.download_menu_target)
        app.ui->open_context_menu(PointMenu::Download, static_cast<float>(x), static_cast<float>(y));
    return true;
}

void download_action(App& app, std::string_view action)
{
    // Taken and cleared in one step: a second word without a new right click does nothing, and the
    // app does not keep the record alive.
    const std::shared_ptr<DownloadProgress> download = std::exchange(app.download_menu_target, nullptr);
    if (!download)
        return;
    // The state counts as it is now, not as it was when the menu opened: a download that has
    // finished in between can be forgotten but no longer cancelled.
    const bool running = download->state == DownloadState::Running;
    if (action == "cancel" && running)
        cancel(app, *download);
    else if (action == "forget" && !running)
        forget(app, download);
    else if (action == "copy-url" && !download->address.empty())
        copy_url(app, download->address);
    else if (acts_on_file(action) && file_at_hand(app, *download))
        act_on_file(app, action, *download);
}

void open_folder(App& app, const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().generic_string();
    const std::string address = file_uri(folder);
    if (SDL_OpenURL(address.c_str()))
        flash_status(app, "Opening " + address);
    else
        flash_status(app, std::string("Could not open folder: ") + SDL_GetError());
}

}  // namespace quorvel::app
