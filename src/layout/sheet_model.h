#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"

// A document that is nothing but pictures of pages is read as sheets rather than as a column of text.

namespace quorvel {

enum class SheetMode : std::uint8_t {
    Scroll,  ///< One page below the other.
    Single,  ///< One page to a screen.
    Spread,  ///< Two upright pages to a screen.
    Grid,    ///< Rows of thumbnails.
};

/// How pages are scaled outside the grid.
enum class SheetFit : std::uint8_t { Width, Page, Zoom };

inline constexpr double kMinSheetZoom = 0.05;
inline constexpr double kMaxSheetZoom = 16;
inline constexpr double kMinSheetThumb = 60;
inline constexpr double kMaxSheetThumb = 800;

struct SheetSettings {
    SheetMode mode = SheetMode::Scroll;
    SheetFit fit = SheetFit::Width;
    double zoom = 1;     ///< Counts only with `SheetFit::Zoom`.
    bool cover = true;   ///< The first page is a spread of its own.
    bool rtl = false;    ///< The pages of a spread run from right to left.
    double thumb = 200;  ///< The height of a thumbnail.

    bool operator==(const SheetSettings&) const = default;
};

struct SheetPage {
    NodeId node = kNoNode;
    int width = 0;  ///< Of the picture, in pixels; above 0, as is the height.
    int height = 0;
    std::string src{};
    std::string alt{};
};

/// Pages that are shown side by side.
struct SheetGroup {
    int first = 0;
    int count = 0;

    bool operator==(const SheetGroup&) const = default;
};

std::string_view sheet_mode_name(SheetMode mode);
std::optional<SheetMode> parse_sheet_mode(std::string_view name);

std::string_view sheet_fit_name(SheetFit fit);
std::optional<SheetFit> parse_sheet_fit(std::string_view name);

/// A comic is read one whole page at a time, anything else by scrolling.
SheetSettings default_sheet_settings(bool comic);

/// The pages of a document in order; none if it holds more than pages, headings and the pages' own text.
std::vector<SheetPage> sheet_pages(const Document& doc);

/// Whether the pages come from a comic archive.
bool sheet_pages_comic(std::span<const SheetPage> pages);

/// Every page once and in order: alone, or in pairs where the settings ask for spreads.
std::vector<SheetGroup> sheet_groups(std::span<const SheetPage> pages, const SheetSettings& settings);

}  // namespace quorvel
