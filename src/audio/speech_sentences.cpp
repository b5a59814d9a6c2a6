/*
 * Turns the visible blocks of a view into a timed list of sentences with speakers, and picks the
 * one to start from. `speech_sentences` flattens a block into characters that carry their carets,
 * cuts that list at stops, line breaks or a length limit, and joins the pieces back into text.
 * Because the carets travel with the characters, a sentence can cross spans and still point back
 * into the document. Times are a running sum of estimates, so they depend on the blocks being
 * visited in order.
 */
#include "audio/speech_sentences.h"

#include <algorithm>
#include <optional>

#include "audio/speech_casting.h"
#include "document/metadata_record.h"
#include "document/text_queries.h"
#include "foundation/utf8.h"
#include "hypertext/agents.h"
#include "hypertext/attribution.h"

namespace quorvel {
namespace {

// Counted in characters, not bytes.
constexpr std::size_t kMaxSentence = 600;
constexpr std::string_view kPlaceholder = " ";

/// One character of a block, with the carets on either side of it.
struct SpeechChar {
    std::string_view bytes;
    Caret before;
    Caret after;
};

// Takes a whole UTF-8 character, since the no-break space is two bytes long.
bool is_space(std::string_view c)
{
    return c == " " || c == "\t" || c == "\n" || c == "\r" || c == "\u00A0";
}

// The ideographic full stop and the full-width "!" and "?" are normally followed by no space, so
// `sentence_cut` accepts them without one.
bool stops_without_space(std::string_view c)
{
    return c == "\u3002" || c == "\uFF01" || c == "\uFF1F";
}

bool is_closer(std::string_view c)
{
    return c == "\"" || c == "'" || c == ")" || c == "]" || c == "\u201D" || c == "\u2019";
}

bool is_heading(NodeKind kind)
{
    return kind == NodeKind::NumberedHeading || kind == NodeKind::Heading;
}

void append_span_chars(std::vector<SpeechChar>& chars, NodeId node, std::uint32_t index,
                       const InlineSpan& span)
{
    // An image or formula counts as one character, with offsets 0 and 1 on its two sides.
    if (span.kind == InlineKind::Image || span.kind == InlineKind::Math) {
        chars.push_back({kPlaceholder, {node, index, 0}, {node, index, 1}});
        return;
    }
    const std::string_view text = span.text;
    std::uint32_t offset = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t size = 1;
        // Caret offsets count code points: "é" takes two bytes but moves `offset` by one.
        while (at + size < text.size() && is_utf8_continuation(text[at + size]))
            ++size;
        chars.push_back({text.substr(at, size), {node, index, offset}, {node, index, offset + 1}});
        at += size;
        ++offset;
    }
}

/// The characters of a block; a record reads its fields alone, each after its separator.
std::vector<SpeechChar> block_chars(NodeView node)
{
    std::vector<SpeechChar> chars;
    const RecordGlue glue = record_glue(node);
    // A block without any field is not treated as a record, and all its spans are read.
    const bool record = std::ranges::find(glue.is_field, true) != glue.is_field.end();
    for (std::uint32_t i = 0; i < node.spans.size(); ++i) {
        if (record && !glue.is_field[i])
            continue;
        if (record) {
            const std::string_view separator = glue.glue[i];
            const Caret at{node.id, i, 0};
            for (std::size_t b = 0; b < separator.size();) {
                std::size_t size = 1;
                while (b + size < separator.size() && is_utf8_continuation(separator[b + size]))
                    ++size;
                // A separator is not part of the span's text, so both its carets sit at the start
                // of the field that follows.
                chars.push_back({separator.substr(b, size), at, at});
                b += size;
            }
        }
        append_span_chars(chars, node.id, i, node.spans[i]);
    }
    return chars;
}

/// Where the sentence that starts at `s` ends, before trailing white space is dropped.
std::size_t sentence_cut(const std::vector<SpeechChar>& chars, std::size_t s)
{
    // The caller has skipped leading white space, so `last_space` equal to `s` means that no space
    // has been met.
    std::size_t last_space = s;
    std::size_t j = s;
    while (j < chars.size() && j - s < kMaxSentence) {
        const std::string_view c = chars[j].bytes;
        if (is_space(c))
            last_space = j;
        if (c == "\n")
            return j + 1;
        // Further stops and closing quotes or brackets stay with the sentence, as in `Really?!"`.
        // A stop followed directly by other text is no end, so "3.14" remains whole.
        if (sentence_end(c)) {
            std::size_t k = j + 1;
            while (k < chars.size() && k - s < kMaxSentence &&
                   (sentence_end(chars[k].bytes) || is_closer(chars[k].bytes)))
                ++k;
            if (k >= chars.size() || is_space(chars[k].bytes) || stops_without_space(c))
                return k;
        }
        ++j;
    }
    // A sentence that reaches the limit is cut at its last space, or after 600 characters when it
    // has none.
    if (j - s == kMaxSentence && last_space > s)
        return last_space;
    return j;
}

struct Cut {
    std::size_t first = 0;
    std::size_t last = 0;  ///< After the last character.
};

std::vector<Cut> cut_sentences(const std::vector<SpeechChar>& chars)
{
    std::vector<Cut> cuts;
    std::size_t i = 0;
    for (;;) {
        while (i < chars.size() && is_space(chars[i].bytes))
            ++i;
        if (i >= chars.size())
            return cuts;
        const std::size_t cut = sentence_cut(chars, i);
        std::size_t end = cut;
        // The first character is not a space, so the trimmed range keeps at least one character.
        while (end > i && is_space(chars[end - 1].bytes))
            --end;
        cuts.push_back({i, end});
        // The cut lies beyond `i` in every case, so the loop moves on. It may leave white space,
        // which the next round skips.
        i = cut;
    }
}

int speaker_of(const SpeechView& view, const SpeechSentence& sentence, std::vector<std::string>& speakers)
{
    const Attribution at = attribution_at(*view.doc, sentence.start, view.links);
    const Attribution speaker = speaker_attribution(*view.doc, sentence.start.node, at);
    if (speaker.agents.empty())
        return -1;
    // When several agents are named, the first stands for them all.
    return speaker_index(speakers, agent_key(speaker.agents.front()));
}

// Nodes are not compared, so both carets must lie in the same block.
bool ends_after(const Caret& end, const Caret& caret)
{
    return end.span > caret.span || (end.span == caret.span && end.offset > caret.offset);
}

}  // namespace

bool sentence_end(std::string_view character)
{
    return character == "." || character == "!" || character == "?" || character == "\u2026" ||
           stops_without_space(character);
}

double speech_estimate(std::size_t characters)
{
    // At 15 characters a second, 90 characters take 6 seconds; 3 characters would take 0.2 and are
    // raised to 0.4.
    return std::max(static_cast<double>(characters) / 15.0, 0.4);
}

bool speech_node_visible(const SpeechView& view, NodeId node)
{
    const Document& doc = *view.doc;
    NodeId from = kNoNode;
    for (NodeId at = node; at != kNoNode;) {
        const NodeView walked = doc.get(at);
        if (walked.kind == NodeKind::Footnote || (walked.kind == NodeKind::Chrome && view.reader))
            return false;
        const bool section = walked.kind == NodeKind::Article || walked.kind == NodeKind::Section;
        // `from` is the child through which the walk came up. A folded section therefore hides
        // everything except what lies in a heading directly beneath it.
        if (section && at != node && view.folded_sections != nullptr && view.folded_sections->contains(at) &&
            !is_heading(doc.get(from).kind))
            return false;
        // Blocks above the cut are not looked at, so a fold outside a narrowed view does not hide
        // its content.
        if (at == view.cut)
            break;
        from = at;
        at = walked.parent;
    }
    return true;
}

SpeechText speech_sentences(const SpeechView& view, Caret caret)
{
    SpeechText text;
    const Document& doc = *view.doc;
    std::vector<NodeId> nodes;
    collect_text_nodes(doc, view.cut != kNoNode ? view.cut : doc.root, nodes);
    bool caret_met = false;
    std::optional<std::size_t> start;
    for (const NodeId id : nodes) {
        const bool caret_node = id == caret.node;
        // Noted before the visibility test, so a caret in a hidden block moves the start to the
        // next block that has sentences.
        caret_met = caret_met || caret_node;
        if (fold_hiding(doc, id, view.folds) != kNoNode || !speech_node_visible(view, id))
            continue;
        const std::vector<SpeechChar> chars = block_chars(doc.get(id));
        const std::size_t first_new = text.sentences.size();
        for (const Cut& cut : cut_sentences(chars)) {
            SpeechSentence sentence;
            sentence.start = chars[cut.first].before;
            sentence.end = chars[cut.last - 1].after;
            for (std::size_t i = cut.first; i < cut.last; ++i)
                sentence.text += chars[i].bytes;
            // Taken before this sentence's own estimate is added, so it is the sum of those before
            // it.
            sentence.time = text.total_time;
            text.total_time += speech_estimate(cut.last - cut.first);
            sentence.speaker = speaker_of(view, sentence, text.speakers);
            text.sentences.push_back(std::move(sentence));
        }
        if (start || !caret_met || text.sentences.size() == first_new)
            continue;
        if (!caret_node) {
            start = first_new;
            continue;
        }
        // A caret between two sentences gets the later one. If the caret is past the last sentence
        // here, `start` stays unset and the next block with sentences supplies it.
        for (std::size_t i = first_new; i < text.sentences.size() && !start; ++i)
            if (ends_after(text.sentences[i].end, caret))
                start = i;
    }
    // With nothing to read after the caret, the last sentence is chosen. If the caret's block was
    // never met, `start` keeps its 0.
    if (start)
        text.start = *start;
    else if (caret_met && !text.sentences.empty())
        text.start = text.sentences.size() - 1;
    return text;
}

}  // namespace quorvel
