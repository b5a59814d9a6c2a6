#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "document/caret.h"
#include "editing/search_text.h"
#include "layout/glyph_index.h"

struct SDL_Rect;

// The find bar searches and changes the document of the focused view only.

namespace quorvel::app {

struct App;
struct Pane;

/// The numbers that the bar shows.
struct FindStatus {
    std::uint32_t count = 0;
    bool capped = false;        ///< There are more matches than are counted.
    std::uint32_t current = 0;  ///< The selected match, from 1; 0 when it is not among those counted.
    bool searching = false;     ///< The text is still being read, and nothing is counted yet.
};

/// Begins to read the text that the bar searches in the focused view, on a thread of its own.
void start_reading_searched_text(App& app);

/// Searches again, from where the typing began, after the find text has changed; once the text is read, where
/// a long document is still being read for it.
void find_retype(App& app);

/// Takes the texts of the chrome's bar: the find text, a line feed and the replacement.
void find_set_texts(App& app, std::string_view both);

/// Selects the next match, or the previous one; once the text is read, as `find_retype` does.
void find_step(App& app, bool backward);

/// Replaces the selection if it is a match, and steps to the next.
void find_replace_one(App& app);

/// Replaces every match in one undo step; while the bar is closed, with the texts it last had.
void find_replace_all(App& app);

/// The matches in a view that the bar counts, and one more, in document order. Searched once for each
/// change of the text or the document.
const SearchText::Matches& find_matches(App& app, Pane& pane);

/// The selections of the matches in a view from the `first` to before the `last`.
std::vector<Selection> find_hits(App& app, Pane& pane, std::size_t first, std::size_t last);

/// The selections of the matches in a view that lie among `blocks`, from the first of them to the last:
/// those that a band of its layout shows. Where `shown` names the places of its characters, those beyond the
/// first and the last of them may be left out.
std::vector<Selection> find_hits_among(App& app, Pane& pane, std::span<const NodeId> blocks,
                                       std::span<const Caret> shown = {});

/// The selections of the matches in a view that a band of its layout shows, looked for about the characters
/// in it, however long their blocks.
std::vector<Selection> find_hits_in(App& app, Pane& pane, const LayoutResult& layout, Band band);

/// Takes in the texts read apart that have finished, and does the searches that waited for them: at the start
/// of every frame, so that a frame shows all that it shows of the bar either before a text was read or after.
void do_owed_searches(App& app);

/// Does them at once, waiting for the text if need be: what closing the bar does, since a step asked for
/// before the bar closed is still asked for.
void finish_owed_searches(App& app);

/// Whether a view's text is being read on a thread, which the frames poll for.
bool find_reads_apart(const App& app);

/// Whether the searches asked for are done and the text read is taken in, so that the frame shows what the
/// bar counts: what a test or a bench waits for.
bool find_settled(const App& app);

/// Whether the view's selection is the match that the bar selected last.
bool find_is_current(const App& app, const Pane& pane);

FindStatus find_status(App& app);

/// Whether the bar is open in a view that can be seen.
bool find_bar_shown(const App& app);

/// The height that the bar takes from a view; 0 for a view without it.
int find_bar_h(const App& app, const Pane& pane);

/// The lowest strip of the focused view.
SDL_Rect find_bar_rect(const App& app);

}  // namespace quorvel::app
