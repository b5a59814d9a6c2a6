#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/views/left_place.h"
#include "document/caret.h"
#include "store/visit_basics.h"

namespace quorvel::app {

/// The link that led to a page.
struct NavLink {
    std::string target;  ///< As written in the page; empty when there was no link.
    std::string from;    ///< The address of the page that holds it.
    NodeId node = kNoNode;
    std::uint32_t span = 0;
};

/// How the page being opened is reached.
struct VisitContext {
    std::optional<VisitKind> kind;
    std::int64_t resume_visit = 0;  ///< An earlier visit to go on with, instead of recording a new one.
    bool resume = false;
};

struct NavHistoryEntry {
    std::string address;  ///< Canonical.
    Selection selection;
    double scroll = 0;
    LeftPlace left;
    NavLink link;
    std::int64_t visit_id = 0;
    std::string snapshot;  ///< The stored copy that a step back to the entry shows, if there is one.
};

/// The back and forward history of a tab or a document window.
struct NavHistory {
    std::vector<NavHistoryEntry> entries;  ///< Oldest first.
    int current = -1;
    int pending = -1;    ///< The entry that a step is opening, until its page is there.
    NavLink link;        ///< Of the navigation under way.
    VisitContext visit;  ///< Likewise.

    /// Null while there is none.
    NavHistoryEntry* current_entry()
    {
        return current >= 0 && current < std::ssize(entries) ? &entries[static_cast<std::size_t>(current)]
                                                             : nullptr;
    }

    VisitId current_visit()
    {
        const NavHistoryEntry* const entry = current_entry();
        return entry ? entry->visit_id : 0;
    }
};

}  // namespace quorvel::app
