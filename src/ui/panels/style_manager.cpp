/*
 * Lists the style sheets and lets the user create, edit, delete and pin them; changes to files and
 * pins go out as commands. The shared `StyleEditor` remembers its sheet by name, which is looked
 * up in the state again in each frame. The source is read when `loaded` differs from the name of
 * the sheet shown, so clearing `loaded` is the way to force a fresh read. Unsaved edits hold the
 * editor on its target: whoever wants to move on regardless must call `discard` before `retarget`.
 */
#include "ui/panels/style_manager.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "foundation/files.h"
#include "foundation/text.h"
#include "style/style_sheet_lookup.h"
#include "typeset/fonts/font_discovery.h"
#include "ui/core/panel_windows.h"
#include "ui/core/tool_widgets.h"
#include "ui/core/ui_state.h"
#include "ui/panels/style_sheets_panel.h"

namespace quorvel::chrome {
namespace {

using enum UiCommand;

// The id shared by the source field and the calls that abandon typing in it.
constexpr const char* kSourceField = "##style_source";

/// The sheet to edit: the target, or else the applied one, or else the first.
const StyleEntry* edited_sheet(const UiState& state, StyleEditor& editor)
{
    // The target may have gone from the list since the last frame, so it is looked up each time.
    // Null is returned only when there are no sheets at all.
    const StyleEntry* sheet = find_sheet(state, editor.target);
    if (sheet || state.styles.empty())
        return sheet;
    sheet = find_sheet(state, state.applied_style);
    if (!sheet)
        sheet = &state.styles.front();
    // Has to come first, as `retarget` does nothing while there are unsaved edits. Edits to a
    // sheet that is no longer listed are dropped here.
    editor.discard();
    editor.retarget(sheet->name);
    return sheet;
}

void load_sheet(StyleManager& manager, const StyleEntry& sheet)
{
    StyleEditor& editor = manager.editor;
    const FileContents file = read_file(sheet.path, kMaxEditedStyleBytes);
    // An active field would otherwise write its own copy of the old sheet over the new text.
    abandon_typing(kSourceField);
    // Set even if reading failed, so that an unreadable file is not read again in every frame.
    editor.loaded = sheet.name;
    editor.source.set(file.bytes);
    // The source counts as whole only if the file was read and the field gives back exactly the
    // same bytes. A text that was cut short is thereby kept from being edited and saved over the
    // complete file.
    editor.whole = file && editor.source.text() == file.bytes;
    editor.dirty = editor.fonts_did_not_fit = false;

    // The font fields come from the loaded style, not from the source text in the editor.
    if (DocStyle style; load_style(sheet.name, style)) {
        const FontOverrides fonts = preferred_fonts(style);
        manager.body_font.set(fonts.body);
        manager.heading_font.set(fonts.heading);
        manager.code_font.set(fonts.code);
    }
}

void sheet_list(const Frame& frame, StyleEditor& editor, ImVec2 size)
{
    const ChildScope list = begin_panel_list("##style_manager_list", size, ImGuiChildFlags_Border);
    if (!list)
        return;
    ImGui::TextDisabled("Edit theme");
    ImGui::Separator();
    for (const StyleEntry& sheet : frame.state.styles) {
        const IdScope id("mgr_" + sheet.name);
        const bool applied = sheet.name == frame.state.applied_style;
        // Has no effect while there are unsaved edits, which is what the note below the list
        // explains.
        if (list_row(sheet_row_text(sheet, applied), sheet.name == editor.target))
            editor.retarget(sheet.name);
        sheet_tooltip(sheet, applied);
    }
    if (editor.dirty)
        wrapped_text("Save or discard edits before switching themes.");
}

void create_section(Frame& frame, StyleManager& manager, const StyleEntry& sheet, bool stacked)
{
    ImGui::SeparatorText("Create / duplicate");
    // Creating a sheet discards the editor's state further down, so it is blocked while edits are
    // unsaved.
    const DisabledScope disabled(manager.editor.dirty);
    const float width =
        stacked ? kFullWidth : std::min(0.6F * ImGui::GetContentRegionAvail().x, frame.px(190));
    text_input("##new_style", manager.new_name, width, "my-theme");
    if (!next_button("Create from selected"))
        return;
    // An empty field still gives a name: "night" becomes "night-custom".
    const std::string name =
        manager.new_name.empty() ? sheet.name + "-custom" : std::string(manager.new_name.text());
    // The argument holds the new name on the first line and the sheet to copy on the second.
    frame.choose(CreateStyle, join({name, sheet.name}, "\n"));
    manager.editor.discard();
    // The new sheet is not in this frame's list yet. If it is still absent when next looked up,
    // `edited_sheet` falls back to another one.
    manager.editor.retarget(name);
}

void file_buttons(Frame& frame, StyleEditor& editor, const StyleEntry& sheet)
{
    // The first line of the argument is the name and the rest is the source, which may have line
    // breaks of its own. Nothing is marked as saved here: `dirty` stays set until `style_manager`
    // sees the save count change.
    if (button(editor.dirty ? "Save changes *" : "Save", editor.whole))
        frame.choose(SaveStyle, join({sheet.name, editor.source.text()}, "\n"));
    if (next_button("Discard changes"))
        editor.discard();
    // Deleting takes two presses. The first swaps the button for "Confirm delete", which stays
    // until a successful `retarget` resets it.
    if (!editor.confirming_delete) {
        editor.confirming_delete = next_button("Delete...");
    } else if (next_button("Confirm delete")) {
        frame.choose(DeleteStyle, sheet.name);
        // Clears `dirty`, without which the move to the default style would be refused.
        editor.discard();
        editor.retarget(frame.state.default_style);
    }
}

void font_picker(const char* label, FieldText<128>& family, std::string_view filter)
{
    // The three pickers use the same inner ids, and the label is what tells them apart.
    const IdScope id(label);
    ImGui::TextUnformatted(label);
    text_input("##family", family, kFullWidth);
    ImGui::SetNextItemWidth(kFullWidth);
    const ComboScope combo{ImGui::BeginCombo("##installed_fonts", "Browse fonts...")};
    if (!combo)
        return;
    // The installed families are asked for only while the combo is open, thanks to the return
    // above.
    for (const std::string& installed : fontconfig_list_families()) {
        if (!filter.empty() && !contains_ci(installed, filter))
            continue;
        if (list_row(installed, installed == family.text()))
            family.set(installed);
        item_tooltip(installed);
    }
}

void insert_font_overrides(StyleManager& manager)
{
    StyleEditor& editor = manager.editor;
    const FontOverrides fonts{std::string(manager.body_font.text()), std::string(manager.heading_font.text()),
                              std::string(manager.code_font.text())};
    // Yields nothing when the result would be too long; the source then stays as it was and the
    // section shows a warning.
    const auto source = with_font_overrides(editor.source.text(), fonts);
    editor.fonts_did_not_fit = !source;
    if (source) {
        abandon_typing(kSourceField);
        editor.source.set(*source);
        // The overrides are only put into the editor; they reach the file with the next save.
        editor.dirty = true;
    }
}

void font_section(StyleManager& manager)
{
    ImGui::SeparatorText("Font selection");
    text_input("##font_filter", manager.font_filter, kFullWidth, "Search fonts...");
    font_picker("Body", manager.body_font, manager.font_filter.text());
    font_picker("Headings", manager.heading_font, manager.font_filter.text());
    font_picker("Code", manager.code_font, manager.font_filter.text());
    if (button("Insert font overrides", manager.editor.whole))
        insert_font_overrides(manager);
    if (manager.editor.fonts_did_not_fit)
        warning_text("The font overrides do not fit: the source would be too long to edit here.");
}

void own_sheet_sections(Frame& frame, StyleManager& manager, const StyleEntry& sheet)
{
    StyleEditor& editor = manager.editor;
    dim_text(sheet.path);
    // About a quarter of the remaining height, with a lower limit: 600 gives 156, while 400 gives
    // 104 and is raised to 115 at a scale of 1.
    const float height = std::max(0.26F * ImGui::GetContentRegionAvail().y, frame.px(115));
    if (!editor.whole)
        warning_text("The source could not be loaded whole, so it cannot be edited here.");
    else if (text_area(kSourceField, editor.source, height, ImGuiInputTextFlags_AllowTabInput))
        editor.dirty = true;
    file_buttons(frame, editor, sheet);
    font_section(manager);
}

void preset_sections()
{
    wrapped_text("Bundled preset (read-only). Create a personal copy above to edit it.");
    dim_text("Your files are saved under XDG_DATA_HOME/quorvel/styles.");
    ImGui::SeparatorText("Font selection");
    dim_text("Duplicate this preset to customize its fonts.");
}

void page_pin(Frame& frame, const std::string& key, const StyleEntry& sheet)
{
    // Every page key has the same two buttons, so the key has to be part of their ids.
    const IdScope id(key);
    const auto pin = frame.state.style_pins.find(key);
    const bool pinned = pin != frame.state.style_pins.end();
    wrapped_text(fmt::format("{}: {}", key, pinned ? pin->second : "(not assigned)"));
    if (next_button("Pin here"))
        frame.choose(PinStyleTarget, join({key, sheet.name}, "\n"));
    // The Unpin button is not even drawn unless the key has a pin.
    if (pinned && next_button("Unpin"))
        frame.choose(RemoveStylePin, key);
}

void pin_section(Frame& frame, StyleManager& manager, const StyleEntry& sheet, bool stacked)
{
    ImGui::SeparatorText("Automatic styles");
    if (frame.state.style_pin_keys.empty())
        dim_text("Open a web domain or service to assign its style.");
    for (const std::string& key : frame.state.style_pin_keys)
        page_pin(frame, key, sheet);

    // The negative width leaves 105 units at the right for the button; when stacked, the field
    // takes the full width.
    text_input("##manual_style_pin", manager.pin_key, stacked ? kFullWidth : -frame.px(105),
               "domain:example.org or service:lemmy");
    if (next_button("Pin target"))
        frame.choose(PinStyleTarget, join({manager.pin_key.text(), sheet.name}, "\n"));

    const OpenScope<ImGui::TreePop> tree{ImGui::TreeNode("All saved assignments")};
    if (!tree)
        return;
    for (const auto& [key, style] : frame.state.style_pins) {
        const IdScope id(key);
        wrapped_text(fmt::format("{} = {}", key, style));
        if (next_button("Remove"))
            frame.choose(RemoveStylePin, key);
    }
}

void sheet_sections(Frame& frame, StyleManager& manager, const StyleEntry& sheet, bool stacked)
{
    // The one place that triggers loading, after a change of target as well as after a discard.
    if (manager.editor.loaded != sheet.name)
        load_sheet(manager, sheet);
    // As a group, all the sections count as one item, so the caller's `SameLine` puts the whole
    // column beside the list and not just its first line.
    ImGui::BeginGroup();
    wrapped_text(sheet_title(sheet));
    create_section(frame, manager, sheet, stacked);
    ImGui::SeparatorText("Source editor");
    if (sheet.user_owned)
        own_sheet_sections(frame, manager, sheet);
    else
        preset_sections();
    pin_section(frame, manager, sheet, stacked);
    ImGui::EndGroup();
}

}  // namespace

// Refuses while there are unsaved edits, so that text from one sheet cannot end up under the name
// of another. It only changes the name; the source follows when `sheet_sections` notices the
// difference.
void StyleEditor::retarget(std::string_view name)
{
    if (dirty)
        return;
    target = name;
    confirming_delete = false;
}

// Does not restore the text itself: with `loaded` empty, the next `sheet_sections` reads the sheet
// from its file again.
void StyleEditor::discard()
{
    dirty = false;
    loaded.clear();
}

void style_manager(Frame& frame, StyleManager& manager)
{
    const UiState& state = frame.state;
    // A changed count means that a save went through, so the edits are no longer pending and the
    // sheet is read afresh. This comes before the drawing so that the frame already shows the
    // saved state.
    if (std::exchange(manager.seen_save_count, state.style_save_count) != state.style_save_count)
        manager.editor.discard();

    const float width = ImGui::GetContentRegionAvail().x;
    const bool stacked = width < frame.px(480);
    wrapped_text("Create personal themes, edit source, fonts, and automatic assignments");
    ImGui::Separator();
    // Drawn before the sheet is looked up, so a click in the list takes effect in the same frame.
    // Beside the sections the list gets 28% of the width up to a limit: 600 gives 168, while 1000
    // gives 220 at a scale of 1.
    sheet_list(frame, manager.editor,
               stacked ? ImVec2(0, frame.px(120)) : ImVec2(std::min(0.28F * width, frame.px(220)), 0));
    if (const StyleEntry* sheet = edited_sheet(state, manager.editor)) {
        if (!stacked)
            ImGui::SameLine();
        sheet_sections(frame, manager, *sheet, stacked);
    }
}

void rest_style_manager(StyleManager& manager)
{
    // Unsaved edits survive the closing of the windows and are there again on reopening.
    if (manager.editor.dirty)
        return;
    // Reopening then picks a sheet anew and reads it from its file, so changes made there in the
    // meantime are seen.
    manager.editor.discard();
    manager.editor.retarget("");
}

}  // namespace quorvel::chrome
