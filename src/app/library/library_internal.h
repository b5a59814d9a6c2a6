#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "app/shell/ids.h"
#include "document/document.h"

namespace quorvel::app {

struct App;
struct DocBuffer;

/// The strip at the right of the revision panel that its rows leave free.
inline constexpr int kRevisionScrollbarWidth = 12;

/// The result of reading or writing documents; nothing when the XML reader or writer refuses one.
template <typename Convert>
std::optional<std::invoke_result_t<Convert>> unless_invalid(Convert convert)
{
    try {
        return convert();
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

/// The document as markup, from which a stored document gets its title and its content id.
std::string markup_of(const Document& doc);

/// Nothing when the store lacks the revision or its text does not parse.
std::optional<Document> load_revision(std::string_view key, std::string_view revision);

/// The time of a row of the drafts and documents pages.
std::string listed_time(std::int64_t time);

/// Drops the buffer's draft, if it has one, and its scheduled autosave.
void end_draft(DocBuffer& buffer);

/// Whether the focused view is one of two tiles whose differences are marked.
bool focused_tile_is_compared(const App& app);

/// Shows a buffer in a tile, giving it a tab if it has none.
void show_as_tab(App& app, int view, BufferId id);

/// The buffer at a revision's address, made of this document if there is none yet.
BufferId revision_buffer(App& app, const std::string& address, Document doc);

}  // namespace quorvel::app
