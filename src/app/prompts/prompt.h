#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/prompts/prompt_state.h"

namespace quorvel::app {

struct App;

/// What the status line shows before the minibuffer; empty for the kinds that do not use it.
const char* prompt_label(PromptKind kind);

bool minibuf_active(const App& app);

/// Whether the find bar is open, with or without the keys.
bool find_prompt_open(const App& app);

/// Whether keys and typed text go to a prompt rather than to the document.
bool prompt_has_keys(const App& app);

/// Replaces any open prompt. The opener then fills in `node` or `source_path`.
void open_prompt(App& app, PromptKind kind, std::string text = {});

/// Closes the prompt without committing it. The find texts are remembered.
void close_prompt(App& app);

/// Gives the keys back to the document: the find bar stays open, any other prompt closes.
void leave_prompt(App& app);

enum class SearchFocus { Keep, Take };

/// Opens the find bar with the remembered texts, or switches the open one to `Find` or `FindReplace`.
void open_search(App& app, PromptKind kind, SearchFocus focus);

/// Enters text in the prompt that has the keys.
void type_into_prompt(App& app, std::string_view text);

/// Erases the last character of the find text, or all of it while it is fresh.
void erase_in_prompt(App& app);

/// Copies the minibuffer's text into the open prompt.
void minibuf_sync_out(App& app);

/// Where the answer begins in the text of a secret prompt: after its first "?"; `npos` without one.
std::size_t secret_answer_start(std::string_view text);

/// Record the minibuffer's text in the history of paths and of addresses.
void minibuf_commit_path_hist(App& app);
void minibuf_commit_url_hist(App& app);

}  // namespace quorvel::app
