/*
 * Decides whether a document can be shown as sheets, collects its pages and groups them for
 * display. The pages found by `sheet_pages` are what the comic test and the grouping work on. The
 * modes and fits are also turned into names and back, through tables indexed by the enumerators'
 * values.
 */
#include "layout/sheet_model.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "document/tree_walk.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

// Must stand in the order of the enumerators. The names are also written to "pages.conf", where a
// line with an unknown name is passed over.
constexpr std::array<std::string_view, 4> kModeNames{"scroll", "single", "spread", "grid"};
constexpr std::array<std::string_view, 3> kFitNames{"width", "page", "zoom"};

template <typename Enum>
std::string_view name_of(Enum value, std::span<const std::string_view> names)
{
    const auto index = static_cast<std::size_t>(value);
    // A value beyond the table takes the first name.
    return names[index < names.size() ? index : 0];
}

template <typename Enum>
std::optional<Enum> value_named(std::string_view name, std::span<const std::string_view> names)
{
    const auto found = std::ranges::find(names, name);
    return found == names.end() ? std::nullopt : std::optional(static_cast<Enum>(found - names.begin()));
}

/// Whether a block may stand between the pages without being shown.
bool accompanies_pages(const NodeView& node)
{
    if (node.kind != NodeKind::Paragraph)
        return node.kind == NodeKind::Heading;
    // A paragraph without spans passes too, as `all_of` holds for an empty range.
    return node.label().starts_with("page-") ||
           std::ranges::all_of(node.spans, [](const InlineSpan& span) { return span.text.empty(); });
}

bool is_upright(const SheetPage& page)
{
    // A square page counts as upright.
    return page.height >= page.width;
}

}  // namespace

std::string_view sheet_mode_name(SheetMode mode)
{
    return name_of(mode, kModeNames);
}

std::optional<SheetMode> parse_sheet_mode(std::string_view name)
{
    return value_named<SheetMode>(name, kModeNames);
}

std::string_view sheet_fit_name(SheetFit fit)
{
    return name_of(fit, kFitNames);
}

std::optional<SheetFit> parse_sheet_fit(std::string_view name)
{
    return value_named<SheetFit>(name, kFitNames);
}

SheetSettings default_sheet_settings(bool comic)
{
    return comic ? SheetSettings{.mode = SheetMode::Single, .fit = SheetFit::Page} : SheetSettings{};
}

std::vector<SheetPage> sheet_pages(const Document& doc)
{
    std::vector<SheetPage> pages;
    TreeWalk walk(doc, doc.root);
    for (const NodeView node : walk) {
        if (node.kind == NodeKind::Doc || node.kind == NodeKind::Section)
            continue;
        // Only the document and its sections are entered; any other block is judged as a whole.
        walk.skip_children();
        // A page without a width or height falls to the next test, which refuses it, and so the
        // document yields no pages at all.
        if (node.kind == NodeKind::Page && node.width() > 0 && node.height() > 0)
            pages.push_back({node.id, node.width(), node.height(), node.src(), node.alt()});
        else if (!accompanies_pages(node))
            return {};
    }
    return pages;
}

bool sheet_pages_comic(std::span<const SheetPage> pages)
{
    // Only the first page is looked at.
    return !pages.empty() && contains(pages.front().src, "//archive:");
}

std::vector<SheetGroup> sheet_groups(std::span<const SheetPage> pages, const SheetSettings& settings)
{
    // Five upright pages group as 0, 1-2, 3-4 with a cover and as 0-1, 2-3, 4 without. A wide page
    // stands alone, as does the page before it if still unpaired.
    const auto begins_pair = [&](std::size_t page) {
        return settings.mode == SheetMode::Spread && !(settings.cover && page == 0) &&
               page + 1 < pages.size() && is_upright(pages[page]) && is_upright(pages[page + 1]);
    };
    std::vector<SheetGroup> groups;
    // The step runs after the push, so `groups.back()` exists and moves past the pages just
    // grouped.
    for (std::size_t page = 0; page < pages.size(); page += static_cast<std::size_t>(groups.back().count))
        groups.push_back({static_cast<int>(page), begins_pair(page) ? 2 : 1});
    return groups;
}

}  // namespace quorvel
