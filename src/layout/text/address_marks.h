#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "document/document.h"

namespace quorvel::flow {

/// Whether each of the few long paragraphs laid out last may hold a bare address or is a link, by its node
/// and the node's stamp: a long text laid out again at each letter typed beside it, as a long cell's is, is
/// not searched through for an address's mark each time. Of the last paragraph of one long run that held no
/// mark, the run is kept too, its pieces shared, so that after an edit only what the edit changed is looked
/// at.
class AddressMarks {
public:
    /// What is known of the paragraph since its last edit; nothing where it is not.
    std::optional<bool> known(const Document& doc, NodeId node, Stamp stamp) const
    {
        const auto found = std::ranges::find_if(kept_, [&](const Kept& kept) {
            return kept.doc == &doc && kept.node == node && kept.stamp == stamp;
        });
        return found != kept_.end() ? std::optional(found->marks) : std::nullopt;
    }

    /// The lone run that the paragraph held, at whatever stamp, where it held no mark; null where none is
    /// kept.
    const SpanText* run_without_marks(const Document& doc, NodeId node) const
    {
        const auto found = std::ranges::find_if(
            kept_, [&](const Kept& kept) { return kept.doc == &doc && kept.node == node; });
        return found != kept_.end() && found->run ? &*found->run : nullptr;
    }

    /// Keeps what a table of the paragraph's lines, or a search, tells of it, with its lone run `run` where
    /// that holds no mark. A run kept of the paragraph before, which held no mark either, stays where none
    /// is given.
    void note(const Document& doc, NodeId node, Stamp stamp, bool marks, const SpanText* run = nullptr)
    {
        std::optional<SpanText> kept_run;
        if (!marks && run && run->in_pieces())
            kept_run = *run;
        const auto earlier = std::ranges::find_if(
            kept_, [&](const Kept& kept) { return kept.doc == &doc && kept.node == node; });
        if (earlier != kept_.end()) {
            if (!marks && !kept_run)
                kept_run = std::move(earlier->run);
            kept_.erase(earlier);
        }
        if (kept_.size() == kTextsKept)
            kept_.erase(kept_.begin());
        // One run at most, that of the paragraph typed into, so that no text of a document closed since
        // stays.
        if (kept_run)
            for (Kept& kept : kept_)
                kept.run.reset();
        kept_.push_back({&doc, node, stamp, marks, std::move(kept_run)});
    }

private:
    static constexpr std::size_t kTextsKept = 8;

    struct Kept {
        const Document* doc = nullptr;
        NodeId node = kNoNode;
        Stamp stamp = 0;
        bool marks = true;
        std::optional<SpanText> run;
    };
    std::vector<Kept> kept_;
};

}  // namespace quorvel::flow
