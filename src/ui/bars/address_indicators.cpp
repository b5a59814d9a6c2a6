/*
 * Turns the page state into a row of small buttons and carries out a click on one. The list is
 * rebuilt from the state for measuring and again for drawing, so the reserved width matches the
 * drawn row only while the state stays the same between the two calls. A click either sends a
 * command with its argument through the frame or opens one of two popups. The popups are drawn
 * after the row, in the same ID scope in which they were opened.
 */
#include "ui/bars/address_indicators.h"

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "foundation/utf8.h"
#include "ui/bars/engine_tile.h"
#include "ui/core/hover_capture.h"
#include "ui/core/icons.h"
#include "ui/core/labels.h"
#include "ui/core/skin.h"
#include "ui/core/tool_widgets.h"
#include "ui/core/ui_state.h"

namespace quorvel::chrome {
namespace {

constexpr ImVec2 kIconSize{20, 20};
constexpr ImVec2 kButtonSize{28, 26};
// The offset of the first button from the row's corner. The x part also counts towards the row's
// width, so both uses must change together.
constexpr ImVec2 kFirstButton{2, 3};

constexpr const char* kLanguagesMenu = "##url_languages";
constexpr const char* kFeedsMenu = "##url_feeds";

// One button of the row, built afresh for each pass. The plain pointers refer to string literals,
// while `help` and `arg` own their text because they are put together from the page state. When
// `menu` is set, `command` and `arg` play no part in a click.
struct Indicator {
    const char* id;
    const char* name;  ///< What hover help calls it, and finds its topic by.
    const char* icon;
    const char* letter;  ///< Stands in for a missing icon.
    std::string help;
    UiCommand command = UiCommand::None;
    bool active = false;
    std::string arg{};
    const char* menu = nullptr;  ///< Opened in place of a command.
};

// True when the current font has a glyph of its own for each code point, which also holds for
// empty text. Control characters pass without a lookup. The range test has to come before the
// cast: with a 16-bit ImWchar, U+1F600 would be cut to U+F600 and the wrong glyph looked up.
bool font_can_show(std::string_view text)
{
    return std::ranges::all_of(utf8_code_points(text), [](char32_t c) {
        return c < ' ' || (c <= IM_UNICODE_CODEPOINT_MAX &&
                           ImGui::GetFont()->FindGlyphNoFallback(static_cast<ImWchar>(c)));
    });
}

// Prefers the language's own name, but one missing glyph is enough to fall back to `name`. The
// result refers into `language`, so it must not outlive that entry.
const std::string& language_label(const UiPageLanguage& language)
{
    return font_can_show(language.native_name) ? language.native_name : language.name;
}

// Both states send the same command under the same id; only the icon, letter, help and lit face
// differ.
Indicator revision_indicator(bool viewing_revision)
{
    constexpr const char* kId = "url_revision_snapshot";
    if (viewing_revision)
        return {kId, "Revision", "lock", "R", "Open editable document", UiCommand::OpenEditableDocument,
                true};
    return {kId,
            "Revision",
            "lock-open",
            "E",
            "View current revision (read-only)",
            UiCommand::OpenEditableDocument};
}

Indicator native_view_indicator(const UiState& state)
{
    const char* lead = state.native_view ? "Back to the web page: " : "Native view: ";
    return {"url_native",          "Native view",    "native", "W", lead + state.alternate_view_address,
            UiCommand::NativeView, state.native_view};
}

Indicator site_search_indicator(const UiState& state)
{
    const std::string& id = state.site_search_engine;
    // An id without a matching engine still gives a usable help text, as the id itself then takes
    // the place of the name.
    const UiSearchEngine* engine = find_engine(state, id);
    return {"url_search",
            "Search this site",
            "find",
            "?",
            "Search " + (engine ? engine->name : id),
            UiCommand::SearchSite,
            false,
            id};
}

Indicator languages_indicator(const UiState& state)
{
    Indicator indicator{"url_language", "Other languages", "language", "L", "This page in other languages:"};
    // The current language is left out of this list, although the popup shows it as a checked
    // entry.
    for (const UiPageLanguage& language : state.page_languages)
        if (!language.current)
            indicator.help += "\n  " + language_label(language);
    indicator.menu = kLanguagesMenu;
    return indicator;
}

// A single feed opens straight from the button, with its address as the argument. With two, the
// help reads "The page has 2 feeds" and the click opens the popup instead; the command set above
// is then not sent.
Indicator feeds_indicator(const std::vector<PageOffer>& feeds)
{
    Indicator indicator{"url_feed", "Feeds", "site-feed", "F", {}, UiCommand::OpenPageFeed};
    if (feeds.size() == 1) {
        indicator.help = fmt::format("Open the page's feed: {}\n{}", feeds.front().title, feeds.front().url);
        indicator.arg = feeds.front().url;
    } else {
        indicator.help = fmt::format("The page has {} feeds", feeds.size());
        indicator.menu = kFeedsMenu;
    }
    return indicator;
}

// The order of these tests is the order of the buttons from left to right.
std::vector<Indicator> indicators_of(const UiState& state)
{
    std::vector<Indicator> all;
    if (state.stored_document || state.revision_view)
        all.push_back(revision_indicator(state.revision_view));
    if (!state.alternate_view_address.empty())
        all.push_back(native_view_indicator(state));
    if (!state.site_search_engine.empty())
        all.push_back(site_search_indicator(state));
    if (!state.page_languages.empty())
        all.push_back(languages_indicator(state));
    if (!state.page_feeds.empty())
        all.push_back(feeds_indicator(state.page_feeds));
    if (state.reader_available)
        all.push_back({"url_reader", "Reader mode", "reader", "R",
                       state.reader_mode ? "Show the whole page (F9)" : "Reader mode (F9)",
                       UiCommand::ReaderMode, state.reader_mode});
    if (state.page_has_headings)
        all.push_back(
            {"url_outline", "Heading outline", "outline", "H",
             state.show_outline ? "Close heading outline (Ctrl+Shift+O)" : "Heading outline (Ctrl+Shift+O)",
             UiCommand::ToggleOutline});
    if (state.page_has_navigation)
        all.push_back({"url_nav", "Page navigation", "navigation", "N",
                       state.show_page_navigation ? "Close page navigation" : "Open page navigation",
                       UiCommand::PageNavigation, state.show_page_navigation});
    if (state.site_map_available)
        all.push_back({"url_sitemap", "Site map", "sitemap", "S",
                       state.show_site_map ? "Close site map" : "Open site map", UiCommand::ToggleSiteMap,
                       state.show_site_map});
    return all;
}

bool indicator_button(const Frame& frame, const Indicator& indicator)
{
    const IdScope scope(indicator.id);
    StyleScope style;
    push_toolbar_button_style(style, indicator.active);
    // Padding fills the icon out to the full button: (28 - 20) / 2 = 4 at the sides and (26 - 20)
    // / 2 = 3 above and below. Icon and letter buttons thus take the same 28 by 26, which the
    // row's fixed step relies on.
    style.var(ImGuiStyleVar_FramePadding, (kButtonSize - kIconSize) / 2 * frame.scale);
    SDL_Texture* icon = frame.icons.find(indicator.icon);
    const bool clicked = icon ? ImGui::ImageButton(indicator.id, icon, kIconSize * frame.scale)
                              : ImGui::Button(indicator.letter, kButtonSize * frame.scale);
    draw_toolbar_hover_face(indicator.active);
    note_hover_help(fmt::format("{}##{}", indicator.name, indicator.id), indicator.help);
    item_tooltip(indicator.help, ImGuiHoveredFlags_DelayNormal);
    return clicked;
}

void languages_menu(Frame& frame, LanguagesField& languages)
{
    ImGui::TextDisabled("Preferred languages (sent to web sites)");
    if (languages_field(frame, languages, "url_languages_field"))
        ImGui::CloseCurrentPopup();
    ImGui::Separator();
    ImGui::TextDisabled("This page in");
    for (int index = 0; const UiPageLanguage& language : frame.state.page_languages) {
        // The index keeps entries apart in ImGui even when two of them have the same label.
        const IdScope scope(index++);
        const std::string label = literal_label(language_label(language));
        // The current language is checked but disabled, so picking it cannot load the same page
        // again.
        menu_command(frame,
                     {.label = label.c_str(), .checked = language.current, .enabled = !language.current},
                     UiCommand::GoToAddress, language.url);
        item_tooltip(language.url, ImGuiHoveredFlags_DelayNormal);
    }
}

void feeds_menu(Frame& frame)
{
    for (int index = 0; const PageOffer& feed : frame.state.page_feeds) {
        const IdScope scope(index++);
        // The temporary label lives until the end of this full expression, so its pointer holds
        // for the whole call but must not be kept.
        menu_command(frame, {literal_label(feed.title).c_str()}, UiCommand::OpenPageFeed, feed.url);
        item_tooltip(feed.url, ImGuiHoveredFlags_DelayNormal);
    }
}

}  // namespace

float address_indicators_width(const Frame& frame)
{
    const auto count = static_cast<float>(indicators_of(frame.state).size());
    // Three buttons take 2 + 3 * 28 = 86 design pixels. An empty row takes none, not even the
    // leading offset.
    return count > 0 ? frame.px(kFirstButton.x + count * kButtonSize.x) : 0;
}

void draw_address_indicators(Frame& frame, LanguagesField& languages, ImVec2 corner)
{
    corner += kFirstButton * frame.scale;
    for (const Indicator& indicator : indicators_of(frame.state)) {
        ImGui::SetCursorScreenPos(corner);
        // The corner moves on before the click test, as the `continue` below would otherwise leave
        // the next button on top of this one.
        corner.x += frame.px(kButtonSize.x);
        if (!indicator_button(frame, indicator))
            continue;
        if (indicator.menu)
            ImGui::OpenPopup(indicator.menu);
        else
            frame.choose(indicator.command, indicator.arg);
    }
    if (const PopupScope popup{ImGui::BeginPopup(kLanguagesMenu)})
        languages_menu(frame, languages);
    if (const PopupScope popup{ImGui::BeginPopup(kFeedsMenu)})
        feeds_menu(frame);
}

}  // namespace quorvel::chrome
