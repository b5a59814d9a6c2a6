#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/document.h"
#include "editing/alignment.h"
#include "foundation/string_map.h"

/// What a comparison keeps of each side between one comparison and the next: one token for the text of
/// each block, the same for the same text on either side, read again only where a block's stamp is new.
///
/// - `SharedVocabulary`: the tokens for texts, shared by both sides, given back when no block holds them.
/// - `SideTokens`: the text blocks of one side in order with their tokens, following an edit that keeps
///   the tree's shape through the nodes it changed.
namespace quorvel::diff {

/// Tokens for the texts of blocks, each of which stands for one text as long as a block of that text is
/// remembered, and then goes to the next new text.
class SharedVocabulary {
public:
    DiffToken take(std::string text);

    void give_back(DiffToken token);

private:
    struct Use {
        const std::string* text = nullptr;
        std::uint32_t count = 0;
    };

    StringMap<DiffToken> entries_;
    std::vector<Use> uses_;
    std::vector<DiffToken> free_;
};

/// The text blocks of one side in order, with their tokens, as the document stood when it was last read.
class SideTokens {
public:
    /// Brings the blocks and tokens up to `doc`: an edit that leaves the tree's shape as it was, as typing
    /// does, is followed through the nodes it changed; any other walks the tree again, and reads again the
    /// text of the blocks whose stamps are new.
    /// Answers whether the tree kept its shape.
    bool update(const Document& doc, SharedVocabulary& vocabulary);

    const std::vector<NodeId>& blocks() const { return blocks_; }
    const std::vector<DiffToken>& tokens() const { return tokens_; }
    /// The places in `tokens` read again by the latest update, if it followed the edit; else none, for then
    /// any may have changed.
    const std::vector<std::size_t>* replaced() const { return followed_ ? &replaced_ : nullptr; }
    /// The nodes whose stamps the latest update found changed, in the order of their ids, if it followed
    /// the edit; else none, for then any may have.
    const std::vector<NodeId>* edited() const { return followed_ ? &edited_ : nullptr; }

private:
    static constexpr std::uint32_t kNoPosition = UINT32_MAX;

    struct Kept {
        Stamp stamp = 0;  ///< That of the node when its text was read; a stamp names it in any document.
        DiffToken token = 0;
        std::uint32_t position = kNoPosition;  ///< In `blocks_`.
    };

    Kept& kept(NodeId id);

    DiffToken read(const Document& doc, NodeId id, SharedVocabulary& vocabulary);

    void read_all(const Document& doc, SharedVocabulary& vocabulary);

    /// Whether the edit since the last reading changed only nodes whose children, kind of block and whether
    /// they hold runs stayed as they were, so that the tree's walk meets the same blocks in the same order;
    /// if so the tokens of the changed blocks are read again.
    bool follow_text_edits(const Document& doc, SharedVocabulary& vocabulary);

    Document before_;
    std::vector<NodeId> blocks_;
    std::vector<DiffToken> tokens_;
    std::vector<Kept> kept_;
    std::vector<std::size_t> replaced_;
    std::vector<NodeId> edited_;
    bool followed_ = false;
};

}  // namespace quorvel::diff
