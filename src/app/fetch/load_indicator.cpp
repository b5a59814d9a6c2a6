/*
 * Draws a thin progress strip along the top of a view that waits for a fetch, and below it a box
 * with a spinner, the host, the elapsed time and the transfer figures. The job comes from
 * `pane_fetch`, and the counts from the meter in its shared record, which the worker updates while
 * the main thread draws. With a known length the strip fills from the left; otherwise a segment
 * sweeps across it.
 */
#include "app/fetch/load_indicator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include <SDL3/SDL.h>
#include <fmt/format.h>

#include "app/fetch/fetch_jobs.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "foundation/text.h"
#include "foundation/transfer_labels.h"
#include "ui/core/chrome_metrics.h"
#include "ui/core/theme_drawing.h"

namespace quorvel::app {

namespace {

using theme::kPalette;

constexpr std::array<std::string_view, 4> kSpin = {"◐", "◓", "◑", "◒"};
constexpr std::size_t kHostStandIn = 32;

/// The host of an address with "://", else its first bytes.
std::string_view host_of(std::string_view address)
{
    if (const std::size_t scheme = address.find("://"); scheme != address.npos && address.size() > 2) {
        std::string_view rest = address.substr(scheme + 3);
        return rest.substr(0, rest.find('/'));
    }
    return address.substr(0, kHostStandIn);
}

struct Strip {
    SDL_Rect area;
    // The width before it was raised to at least 1, so it can be zero or negative in a very narrow
    // view.
    int unclamped_width;
};

void draw_progress(App& app, const Strip& strip, const TransferMeter& meter, float elapsed)
{
    const SDL_Rect& area = strip.area;
    // Both counts are copied once, so the test and the width below agree even if the worker moves
    // on in between.
    const std::int64_t received = meter.received;
    const std::int64_t expected = meter.expected;
    // With 250 of 1000 bytes, a strip 800 wide is filled for 200 pixels. When more arrives than
    // was announced, the announced length is no longer used and the sweep takes over.
    if (expected > 0 && received <= expected) {
        const auto bar = static_cast<int>(static_cast<double>(area.w) * static_cast<double>(received) /
                                          static_cast<double>(expected));
        if (bar != 0)
            theme::fill(app.sdl_renderer, {area.x, area.y, bar, area.h}, kPalette.accent);
        return;
    }
    // Of unknown length: a segment sweeps across every 1.25 s.
    const float phase = elapsed * 0.8F - std::floor(elapsed * 0.8F);
    // The segment is never shorter than 40 pixels: a quarter of 163 rounds down to 40, and from
    // 164 on the quarter is at least 41.
    const int segment = strip.unclamped_width <= 163 ? 40 : area.w / 4;
    // The position runs past the end by one segment, so the segment slides in at the left and out
    // at the right. For a width of 400 and a segment of 100, 0.625 s gives phase 0.5 and position
    // 250, which fills 150 to 250.
    const auto pos = static_cast<int>(phase * static_cast<float>(area.w + segment));
    const int from = std::max(area.x, area.x + pos - segment);
    const int to = std::min(area.x + pos, area.x + area.w);
    if (to > from)
        theme::fill(app.sdl_renderer, {from, area.y, to - from, area.h}, kPalette.accent);
}

std::string indicator_text(const FetchJob& job, Ticks now, float elapsed)
{
    // Ticks count milliseconds, so the four glyphs make a full turn in 600 ms.
    std::string text = concat({kSpin[(now / 150) % kSpin.size()], "  ",
                               job.purpose == FetchPurpose::Preview ? "Preview " : "Loading ",
                               host_of(job.address), "…", fmt::format("  {:.1f} s", elapsed)});
    append_separated(text, "  ·  ", fetch_transfer_label(job));
    return text;
}

}  // namespace

std::string fetch_transfer_label(const FetchJob& job)
{
    const TransferMeter& meter = job.shared->meter;
    const std::int64_t started = meter.started_ms;
    const std::int64_t received = meter.received;
    // A negative count would become a huge number in the unsigned cast, hence the floor of 0. A
    // negative start time stands for a transfer that has not begun and gives a duration of 0.
    return transfer_label(static_cast<std::uint64_t>(std::max<std::int64_t>(received, 0)), meter.expected,
                          started < 0 ? 0 : steady_ms() - started);
}

void draw_load_indicator(App& app, int view)
{
    const FetchJob* const job = pane_fetch(app, view);
    if (!job)
        return;
    const Pane& pane = app.panes[static_cast<std::size_t>(view)];
    const Ticks now = now_ticks();
    const float elapsed = static_cast<float>(now - job->started_ticks) / 1000.0F;

    const int unclamped = pane.view_w - kSbW;
    const int width = std::max(1, unclamped);
    const int left = pane.view_x + (pane.scrollbar_left ? kSbW : 0);
    const int strip_h = std::max(3, static_cast<int>(app.ui_scale * 3));
    const Strip strip{{left, pane.view_y + 2, width, strip_h}, unclamped};
    // Lifts any clip rectangle still set on the renderer, which could otherwise cut the strip or
    // the box.
    SDL_SetRenderClipRect(app.sdl_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(app.sdl_renderer, SDL_BLENDMODE_BLEND);
    theme::fill(app.sdl_renderer, strip.area, kPalette.accent_light, 200);
    draw_progress(app, strip, job->shared->meter, elapsed);

    const Font& font = app.ui_font;
    const std::string text = fit_text(font, indicator_text(*job, now, elapsed), std::max(width - 32, 40));
    const int text_w = font.measure(text);
    // The box ends 8 pixels before the strip's right end. Text that uses the full `width - 32`
    // makes it begin 8 pixels after the left end.
    const SDL_Rect box = {left + width - text_w - 24, pane.view_y + strip_h + 10, text_w + 16,
                          font.height() + 6};
    theme::fill(app.sdl_renderer, box, kPalette.notice, 235);
    theme::outline(app.sdl_renderer, box, kPalette.shadow);
    app.renderer.draw_text(font, static_cast<float>(box.x + 8),
                           static_cast<float>(box.y + font.ascender() + 3), text, kPalette.notice_text);
}

}  // namespace quorvel::app
