#pragma once

#include <string>

#include "ui/core/ui_command.h"

namespace quorvel::app {

struct App;

/// Carries out a command in whichever family it belongs to. False when it belongs to none.
bool run_command(App& app, UiCommand command, const std::string& argument);

// Each family, in the file of its name, carries out its own commands and answers false for all others. An
// argument that does not parse makes a command do nothing.

bool run_navigation_command(App& app, UiCommand command, const std::string& argument);
bool run_context_command(App& app, UiCommand command, const std::string& argument);
bool run_panel_command(App& app, UiCommand command, const std::string& argument);
bool run_explorer_command(App& app, UiCommand command, const std::string& argument);
bool run_bookmark_command(App& app, UiCommand command, const std::string& argument);
bool run_annotation_command(App& app, UiCommand command, const std::string& argument);
bool run_reply_command(App& app, UiCommand command, const std::string& argument);
bool run_tab_command(App& app, UiCommand command, const std::string& argument);
bool run_document_command(App& app, UiCommand command, const std::string& argument);
bool run_editing_command(App& app, UiCommand command, const std::string& argument);
bool run_find_command(App& app, UiCommand command, const std::string& argument);
bool run_inline_style_command(App& app, UiCommand command, const std::string& argument);
bool run_insert_command(App& app, UiCommand command, const std::string& argument);
bool run_block_structure_command(App& app, UiCommand command, const std::string& argument);
bool run_split_command(App& app, UiCommand command, const std::string& argument);
bool run_tool_and_media_command(App& app, UiCommand command, const std::string& argument);
bool run_search_command(App& app, UiCommand command, const std::string& argument);
bool run_page_tool_command(App& app, UiCommand command, const std::string& argument);
bool run_view_mode_command(App& app, UiCommand command, const std::string& argument);
bool run_help_command(App& app, UiCommand command, const std::string& argument);
bool run_view_setting_command(App& app, UiCommand command, const std::string& argument);
bool run_preference_command(App& app, UiCommand command, const std::string& argument);
bool run_style_command(App& app, UiCommand command, const std::string& argument);

}  // namespace quorvel::app
