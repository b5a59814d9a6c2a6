#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "document/caret.h"
#include "document/document.h"
#include "document/folds.h"
#include "hypertext/quote_links.h"

// The visible text of a document cut into sentences for reading aloud, each with its place, its text, the
// time at which it is likely to begin, and its speaker. A sentence never spans two blocks.

namespace quorvel {

struct SpeechSentence {
    Caret start{};
    Caret end{};  ///< After its last character.
    std::string text{};
    double time = 0;   ///< When it is likely to begin, in seconds at the normal rate.
    int speaker = -1;  ///< Into `SpeechText::speakers`; -1 for nobody in particular.
};

/// What of a view is read.
struct SpeechView {
    const Document* doc = nullptr;
    NodeId cut = kNoNode;  ///< The block the view is narrowed to; `kNoNode` for all.
    bool reader = false;   ///< Chrome blocks are left out.
    const FoldMap* folds = nullptr;
    const std::unordered_set<NodeId>* folded_sections = nullptr;  ///< Of which only the heading is read.
    std::span<const QuoteLink> links{};
};

struct SpeechText {
    std::vector<SpeechSentence> sentences;
    std::vector<std::string> speakers;  ///< Their keys, in the order in which they first speak.
    double total_time = 0;
    std::size_t start = 0;  ///< The sentence at the caret.
};

/// The sentences of a view, and the one to start from at the caret.
SpeechText speech_sentences(const SpeechView& view, Caret caret);

/// Whether the character ends a sentence: ".", "!", "?", or an ellipsis or a full-width stop.
bool sentence_end(std::string_view character);

/// Whether a block is read: not in a footnote, not chrome in reader mode, and not inside a folded
/// section unless it is its heading.
bool speech_node_visible(const SpeechView& view, NodeId node);

/// The length a sentence of so many characters is likely to take, in seconds.
double speech_estimate(std::size_t characters);

}  // namespace quorvel
