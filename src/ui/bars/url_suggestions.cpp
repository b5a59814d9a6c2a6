#include "ui/bars/url_suggestions.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

#include <imgui_internal.h>

#include "foundation/text.h"
#include "ui/core/panel_windows.h"
#include "ui/core/tool_widgets.h"
#include "ui/core/ui_state.h"

namespace quorvel::chrome {
namespace {

constexpr std::size_t kMostRows = 8;
constexpr float kScreenMargin = 6;
constexpr float kPadding = 8;

struct KindTraits {
    std::string_view label;
    int bonus;
};

KindTraits traits_of(SuggestionKind kind)
{
    switch (kind) {
    case SuggestionKind::Tab: return {"Tab", 60};
    case SuggestionKind::Bookmark: return {"Bookmark", 35};
    case SuggestionKind::History: break;
    }
    return {"History", 0};
}

/// How well a candidate matches; nothing when it does not.
std::optional<int> match_score(std::string_view query, const UrlBarSuggestion& candidate)
{
    if (query.empty())
        return 0;
    const std::size_t in_url = find_ci(candidate.url, query);
    const std::size_t in_title = find_ci(candidate.label, query);
    const std::size_t scheme_end = candidate.url.find("://");
    if (in_url == 0)
        return 700;
    if (in_title == 0)
        return 680;
    if (scheme_end != std::string::npos && in_url == scheme_end + 3)
        return 650;
    if (in_title != std::string::npos)
        return 500;
    return in_url == std::string::npos ? std::nullopt : std::optional(400);
}

float keyboard_allowance(const Frame& frame)
{
    constexpr float kLowScreen = 500;
    return frame.state.virtual_keyboard ? frame.px(ImGui::GetMainViewport()->Size.y < kLowScreen ? 200 : 220)
                                        : 0;
}

ImRect list_bounds(const Frame& frame, const SuggestionList& list, float row_height)
{
    const ImVec2 screen = ImGui::GetMainViewport()->Size;
    const float width =
        std::min(std::max(list.width, frame.px(190)), std::max(screen.x - 2 * kScreenMargin, 1.0F));
    const float room = std::max(screen.y - list.corner.y - kPadding - keyboard_allowance(frame), 0.0F);
    const float height = std::min(static_cast<float>(list.rows.size()) * row_height + kPadding, room);
    const float left = std::min(std::max(list.corner.x, kScreenMargin), screen.x - width - kScreenMargin);
    return {left, list.corner.y, left + width, list.corner.y + height};
}

void draw_row_texts(const UrlBarSuggestion& row, const ImRect& rect)
{
    const std::string_view kind = traits_of(row.kind).label;
    const float kind_left = rect.Max.x - text_width(kind) - kPadding;
    const float left = rect.Min.x + kPadding;
    const float top = rect.Min.y + 2;
    draw_text({kind_left, top}, theme::kPalette.text_dim, kind);
    ImGui::PushClipRect(rect.Min, {kind_left - kPadding, rect.Max.y}, true);
    draw_text({left, top}, theme::kPalette.text, first_nonempty({row.label, row.url}));
    draw_text({left, rect.GetCenter().y}, theme::kPalette.text_dim, row.url);
    ImGui::PopClipRect();
}

std::optional<SuggestionPick> draw_rows(SuggestionList& list, float row_height)
{
    // A pointer that merely rests where the list opens must not take the highlight from the keys.
    const bool pointer_moved = ImLengthSqr(ImGui::GetIO().MouseDelta) > 0;
    std::optional<SuggestionPick> pick;
    for (std::size_t index = 0; index < list.rows.size(); ++index) {
        const UrlBarSuggestion& row = list.rows[index];
        const IdScope scope(static_cast<int>(index));
        const bool highlighted = list.highlighted == index;
        StyleScope style;
        style.color(ImGuiCol_Header, {204, 212, 209})
            .color(ImGuiCol_HeaderHovered, highlighted ? Rgba(204, 212, 209) : Rgba(240, 245, 240));
        if (ImGui::Selectable("##suggestion", highlighted, 0, {0, row_height}))
            pick = {row};
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) {
            if (pointer_moved)
                list.highlighted = index;
            if (ImGui::IsMouseReleased(ImGuiMouseButton_Middle) && row.kind != SuggestionKind::Tab)
                pick = {row, true};
        }
        draw_row_texts(row, {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()});
    }
    return pick;
}

}  // namespace

std::vector<UrlBarSuggestion>
urlbar_suggestions(std::string_view query, std::span<const UrlBarSuggestion> candidates, std::size_t limit)
{
    struct Match {
        int score;
        const UrlBarSuggestion* candidate;
    };
    query = trimmed(query, kXmlSpaces);
    std::vector<Match> matches;
    std::unordered_set<std::string_view> taken;
    for (const UrlBarSuggestion& candidate : candidates) {
        const std::optional<int> score = match_score(query, candidate);
        if (score && !candidate.url.empty() && taken.insert(candidate.url).second)
            matches.push_back({*score + traits_of(candidate.kind).bonus, &candidate});
    }
    std::ranges::stable_sort(matches, std::greater(), &Match::score);

    std::vector<UrlBarSuggestion> best;
    for (const Match& match : std::span(matches).first(std::min(limit, matches.size())))
        best.push_back(*match.candidate);
    return best;
}

void SuggestionList::rank(std::string_view typed, const UrlCandidates& candidates)
{
    if (query == typed)
        return;
    query = typed;
    rows = urlbar_suggestions(typed, candidates ? candidates() : std::vector<UrlBarSuggestion>(), kMostRows);
    highlighted.reset();
}

void SuggestionList::highlight_next()
{
    if (!rows.empty())
        highlighted = highlighted ? std::min(*highlighted + 1, rows.size() - 1) : 0;
}

void SuggestionList::highlight_previous()
{
    if (!rows.empty())
        highlighted = (highlighted > 0U ? *highlighted : rows.size()) - 1;
}

void SuggestionList::close()
{
    open = false;
    query.reset();
    rows.clear();
    highlighted.reset();
}

std::optional<SuggestionPick> draw_suggestion_list(const Frame& frame, SuggestionList& list, bool editing)
{
    if (!list.open)
        return std::nullopt;
    const float row_height = std::max(2 * ImGui::GetTextLineHeight() + kPadding, frame.px(36));
    const ImRect bounds = list_bounds(frame, list, row_height);
    if (ImGui::IsKeyPressed(ImGuiKey_Tab) || (!editing && !bounds.Contains(ImGui::GetMousePos())))
        list.close();
    if (list.rows.empty() || bounds.GetHeight() < row_height)
        return std::nullopt;

    StyleScope style;
    style.var(ImGuiStyleVar_WindowPadding, {kPadding / 2, kPadding / 2})
        .var(ImGuiStyleVar_ItemSpacing, {0, 0});
    ImGui::SetNextWindowPos(bounds.Min);
    ImGui::SetNextWindowSize(bounds.GetSize());
    const WindowScope window(
        ImGui::Begin("##url_suggestions", nullptr,
                     kFixedWindow | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNavFocus));
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    return window ? draw_rows(list, row_height) : std::nullopt;
}

}  // namespace quorvel::chrome
