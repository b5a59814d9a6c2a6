#pragma once

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "document/document.h"

namespace quorvel {

/// What the items of one list have in common.
struct ListSlot {
    int number = 0;      ///< The largest item number.
    bool mixed = false;  ///< Some items fold and some have a number or a task box, so arrows need room.

    bool operator==(const ListSlot&) const = default;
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

    /// Whether the slot of `list` is kept here.
    bool keeps(NodeId list) const { return lists_.contains(list); }
    /// Brings the slot of each list kept here that changed, or whose items changed, up to date, and calls
    /// `changed(list)` for each whose slot is no longer the one last answered. `lists` names those whose
    /// own nodes changed; the lists of the items noted since are added to them.
    template <typename Changed>
    void bring_up_to_date(const Document& doc, std::vector<NodeId>& lists, Changed changed)
    {
        lists.insert(lists.end(), noted_.begin(), noted_.end());
        noted_.clear();
        std::ranges::sort(lists);
        lists.erase(std::ranges::unique(lists).begin(), lists.end());
        for (const NodeId list : lists)
            if (!keeps_its_slot(doc, list))
                changed(list);
        lists.clear();
    }

    /// Forgets the lists from `first_gone` on, which the document no longer holds, and where an item from
    /// there bore out a fact of a list, that list's facts are read again from all its items.
    void forget_from(NodeId first_gone);

    bool empty() const { return lists_.empty(); }
    void clear()
    {
        lists_.clear();
        noted_.clear();
    }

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
    bool keeps_its_slot(const Document& doc, NodeId list);

    std::unordered_map<NodeId, Kept> lists_;
    /// The lists kept here whose items were noted since they were last brought up to date.
    std::vector<NodeId> noted_;
};

}  // namespace quorvel
