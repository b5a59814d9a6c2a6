#pragma once

#include <unordered_map>
#include <vector>

#include "document/document.h"

namespace quorvel {

/// What the items of one list have in common.
struct ListSlot {
    int number = 0;      ///< The largest item number.
    bool mixed = false;  ///< Some items fold and some have a number or a task box, so arrows need room.
};

/// The slots of the long lists of one view, kept from one layout to the next: an edit changes a list's slot
/// only where an item's number, task or nested list changes, so a letter typed in one item's text reads no
/// other item of its list, however long it is.
class ListSlots {
public:
    /// The slot of `list` in `doc`, the document that every change since the last answer has been noted of.
    ListSlot of(const Document& doc, NodeId list);

    /// The slot of `list` worked out over all of its items, for a layout that keeps none.
    static ListSlot tally(const Document& doc, NodeId list);

    /// Notes a node that an edit changed, or made, for the list that holds it.
    void note_change(const Document& doc, NodeId id);

    bool empty() const { return lists_.empty(); }
    void clear() { lists_.clear(); }

private:
    /// A list's facts, each with an item that bears it out: while that item still does, no item that is
    /// as it was can take the fact away, and only the items that changed can add to it.
    struct Kept {
        int number = 0;
        bool marked = false;    ///< Some item has a number or a task box.
        bool foldable = false;  ///< Some item holds a nested list with items.
        NodeId numbered = kNoNode;
        NodeId marked_by = kNoNode;
        NodeId folds_by = kNoNode;
        std::vector<NodeId> changed;  ///< Items noted since the last answer.
        bool all_changed = false;     ///< Too many to list: any item may have.

        ListSlot slot() const { return {number, marked && foldable}; }
        void take(const Document& doc, NodeId list, NodeId item);
        void take_all(const Document& doc, NodeId list);
        bool borne_out(const Document& doc, NodeId list) const;
    };

    void note_item(NodeId list, NodeId item);

    std::unordered_map<NodeId, Kept> lists_;
};

}  // namespace quorvel
