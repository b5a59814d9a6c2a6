#include "code/kept_highlight.h"

#include <algorithm>
#include <iterator>
#include <span>

#include "code/language_table.h"
#include "code/lexer.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

/// Line starts are kept at least this far apart, so that an edit relexes about this much more than it must.
constexpr std::size_t kFreshLineGap = 2048;
/// What is lexed past an edit at first; doubled while the lexer meets no kept line start in it.
constexpr std::size_t kFirstStretch = 8192;
/// How far past an edit the lexer goes on before it leaves the rest to be lexed when asked for, as when a
/// comment opened at the start of a long file turns all that follows into it.
constexpr std::size_t kFarthestRelexed = 1 << 20;
/// What is lexed at least when more classes are asked for: a screen of lines or so.
constexpr std::size_t kFirstLexed = 4096;

/// Room for letters typed after a text is lexed, so that the first of them moves its classes but once.
void leave_room(std::vector<CodeToken>& classes, std::size_t more)
{
    if (classes.size() + more > classes.capacity())
        classes.reserve(classes.size() + more + classes.size() / 64 + 4096);
}

/// Puts `with` in place of `count` classes from `at`, moving those after them once.
void splice(std::vector<CodeToken>& classes, std::size_t at, std::size_t count,
            std::span<const CodeToken> with)
{
    if (with.size() > count)
        leave_room(classes, with.size() - count);
    const std::size_t both = std::min(count, with.size());
    const auto place = classes.begin() + static_cast<std::ptrdiff_t>(at + both);
    std::copy_n(with.begin(), both, classes.begin() + static_cast<std::ptrdiff_t>(at));
    if (with.size() > count)
        classes.insert(place, with.begin() + static_cast<std::ptrdiff_t>(both), with.end());
    else
        classes.erase(place, place + static_cast<std::ptrdiff_t>(count - both));
}

}  // namespace

/// A stretch of the new text lexed from a kept line start, and where its classes meet the kept ones again.
struct KeptHighlight::Relexed {
    std::string stretch;
    LexedLines lexed;
    std::vector<FoundLine> lines;
    /// The byte of the new text up to which the stretch's classes hold; the kept ones hold from there.
    std::size_t end = 0;
    /// The kept line start that `end` is, or the number of them when the stretch runs to the end.
    std::size_t kept_from = 0;
    /// Where the stretch stopped short of both, the opening of the token across `end`.
    std::string end_opening;
};

std::vector<KeptHighlight::FoundLine> KeptHighlight::found_lines(const LexedLines& lexed)
{
    std::vector<FoundLine> lines;
    lines.reserve(lexed.fresh_lines.size() + lexed.inside_lines.size());
    auto inside = lexed.inside_lines.begin();
    for (const std::size_t at : lexed.fresh_lines) {
        for (; inside != lexed.inside_lines.end() && inside->at < at; ++inside)
            lines.push_back({inside->at, inside->opening});
        lines.push_back({at, kOutside});
    }
    for (; inside != lexed.inside_lines.end(); ++inside)
        lines.push_back({inside->at, inside->opening});
    return lines;
}

std::string_view KeptHighlight::opening_of(const LexedLines& lexed, const FoundLine& line)
{
    return line.opening == kOutside ? std::string_view() : std::string_view(lexed.openings[line.opening]);
}

/// The last of the line starts that a stretch of `size` bytes was lexed far enough past to tell them as
/// lexing the whole text does; none when there is none after its start.
const KeptHighlight::FoundLine* KeptHighlight::last_line_read_whole(const std::vector<FoundLine>& lines,
                                                                    std::size_t size)
{
    const auto past =
        std::upper_bound(lines.begin(), lines.end(), size < kLexerLookAhead ? 0 : size - kLexerLookAhead,
                         [](std::size_t at, const FoundLine& line) { return at < line.at; });
    if (past == lines.begin() || std::prev(past)->at == 0)
        return nullptr;
    return &*std::prev(past);
}

KeptHighlight::KeptHighlight(std::string_view lang, const SpanText& text)
    : lang_(lang), text_(text), known_(find_lang(lang_) != nullptr)
{
    if (known_)
        fresh_.push_back({});
}

std::span<const CodeToken> KeptHighlight::classes_through(std::size_t characters)
{
    while (known_ && classes_.size() < characters && !lexed_whole())
        lex_on(characters);
    return classes_;
}

void KeptHighlight::lex_on(std::size_t characters)
{
    const FreshLine from = lexed_;
    // A character takes a byte at least, so this many bytes hold every one still asked for.
    const std::size_t wanted = characters - from.character;
    std::size_t length =
        wanted > text_.size() ? text_.size() : std::max(kFirstLexed, wanted + kLexerLookAhead);
    for (;; length *= 2) {
        // Read apart from the document's own text, which keeps no joined copy for it.
        const std::string stretch = text_.substr(from.byte, length);
        const LexedLines lexed = lex_lines(lang_, stretch, from.opening);
        const std::vector<FoundLine> lines = found_lines(lexed);
        const bool to_the_end = from.byte + stretch.size() >= text_.size();
        const FoundLine* stop = to_the_end ? nullptr : last_line_read_whole(lines, stretch.size());
        if (!to_the_end && !stop)
            continue;
        const std::size_t end = to_the_end ? stretch.size() : stop->at;
        const std::size_t count = utf8_length(std::string_view(stretch).substr(0, end));
        classes_.insert(classes_.end(), lexed.classes.begin(),
                        lexed.classes.begin() +
                            static_cast<std::ptrdiff_t>(std::min(count, lexed.classes.size())));
        keep_fresh_lines(stretch, lexed, lines, from, end, fresh_);
        lexed_ = {from.byte + end, classes_.size(),
                  to_the_end ? std::string() : std::string(opening_of(lexed, *stop))};
        return;
    }
}

void KeptHighlight::update(const SpanText& text)
{
    const std::size_t old_size = text_.size();
    const std::size_t new_size = text.size();
    const std::size_t same_start = known_ ? text.common_start(text_) : 0;
    // An unknown language has no classes to bring along, nor has an edit that leaves the lexed part and the
    // bytes the lexer looked at past it as they were.
    const bool past_lexed = !lexed_whole() && same_start >= lexed_.byte + kLexerLookAhead;
    if (!known_ || past_lexed || (same_start == old_size && old_size == new_size)) {
        text_ = text;
        return;
    }
    const std::size_t same_end = text.common_end(text_, std::min(old_size, new_size) - same_start);

    // The text before the first changed byte is as it was, and so is the lexer's state at its line starts;
    // inside a token, so is the state of one that far before it, past what the token's opening looked at.
    auto restart =
        std::prev(std::upper_bound(fresh_.begin(), fresh_.end(), same_start,
                                   [](std::size_t at, const FreshLine& line) { return at < line.byte; }));
    while (!restart->opening.empty() && restart->byte + kLexerLookAhead > same_start)
        --restart;
    const FreshLine from = *restart;
    const Relexed relexed = relex(text, from, new_size - same_end, old_size - same_end);
    const bool met_kept = relexed.kept_from < kept_lines();

    const std::size_t was_end =
        relexed.kept_from < fresh_.size() ? fresh_[relexed.kept_from].character : classes_.size();
    const std::size_t count =
        utf8_length(std::string_view(relexed.stretch).substr(0, relexed.end - from.byte));
    splice(classes_, from.character, was_end - from.character,
           std::span(relexed.lexed.classes).first(std::min(count, relexed.lexed.classes.size())));

    std::vector<FreshLine> fresh(fresh_.begin(), std::next(restart));
    keep_fresh_lines(relexed.stretch, relexed.lexed, relexed.lines, from, relexed.end - from.byte, fresh);
    const std::size_t now_end = from.character + count;
    for (auto kept = fresh_.begin() + static_cast<std::ptrdiff_t>(std::min(relexed.kept_from, fresh_.size()));
         kept != fresh_.end(); ++kept)
        fresh.push_back({kept->byte + new_size - old_size, kept->character + now_end - was_end,
                         std::move(kept->opening)});
    fresh_ = std::move(fresh);
    lexed_ = met_kept
                 ? FreshLine{lexed_.byte + new_size - old_size, classes_.size(), std::move(lexed_.opening)}
                 : FreshLine{relexed.end, classes_.size(), relexed.end_opening};
    text_ = text;
}

KeptHighlight::Relexed KeptHighlight::relex(const SpanText& text, const FreshLine& from,
                                            std::size_t changed_end, std::size_t was_changed_end)
{
    relexed_ = 0;
    const std::size_t kept_count = kept_lines();
    // Where lexing had stopped, as the new text has it.
    const std::size_t was_lexed_end = lexed_.byte + text.size() - text_.size();
    for (std::size_t length = changed_end - from.byte + kFirstStretch;; length *= 2) {
        Relexed relexed;
        relexed.stretch = text.substr(from.byte, length);
        relexed.lexed = lex_lines(lang_, relexed.stretch, from.opening);
        relexed.lines = found_lines(relexed.lexed);
        relexed_ += relexed.stretch.size();
        // The first line start after the change that the lexer meets outside every token where it met
        // one before, or where it had stopped: from there on the text, and so its classes, are as they were.
        std::size_t kept = static_cast<std::size_t>(
            std::lower_bound(fresh_.begin(), fresh_.end(), was_changed_end,
                             [](const FreshLine& line, std::size_t at) { return line.byte < at; }) -
            fresh_.begin());
        for (const FoundLine& line : relexed.lines) {
            const std::size_t at = from.byte + line.at;
            if (at < changed_end)
                continue;
            const std::size_t was = at - changed_end + was_changed_end;
            while (kept < kept_count && kept_line(kept).byte < was)
                ++kept;
            if (kept == kept_count)
                break;
            if (kept_line(kept).byte == was && kept_line(kept).opening == opening_of(relexed.lexed, line)) {
                relexed.end = at;
                relexed.kept_from = kept;
                return relexed;
            }
        }
        relexed.kept_from = kept_count;
        if (from.byte + relexed.stretch.size() >= text.size()) {
            relexed.end = text.size();
            return relexed;
        }
        // Past where lexing had stopped, or far past the change, it may stop at any line start outside every
        // token, and go on when more classes are asked for.
        if (from.byte + relexed.stretch.size() > std::min(was_lexed_end, changed_end + kFarthestRelexed))
            if (const FoundLine* line = last_line_read_whole(relexed.lines, relexed.stretch.size())) {
                relexed.end = from.byte + line->at;
                relexed.end_opening = opening_of(relexed.lexed, *line);
                return relexed;
            }
    }
}

void KeptHighlight::keep_fresh_lines(std::string_view lexed, const LexedLines& lines,
                                     const std::vector<FoundLine>& found, const FreshLine& from,
                                     std::size_t up_to, std::vector<FreshLine>& into) const
{
    std::size_t counted = 0;
    std::size_t character = from.character;
    for (const FoundLine& line : found) {
        if (line.at >= up_to)
            break;
        const std::size_t at = from.byte + line.at;
        if (!into.empty() && at < into.back().byte + kFreshLineGap)
            continue;
        character += utf8_length(lexed.substr(counted, line.at - counted));
        counted = line.at;
        into.push_back({at, character, std::string(opening_of(lines, line))});
    }
}

}  // namespace quorvel
