#include "code/kept_highlight.h"

#include <algorithm>
#include <iterator>
#include <span>

#include "code/lexer.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

/// Line starts are kept at least this far apart, so that an edit relexes about this much more than it must.
constexpr std::size_t kFreshLineGap = 2048;
/// What is lexed past an edit at first; doubled while the lexer meets no kept line start in it.
constexpr std::size_t kFirstStretch = 8192;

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
    /// The byte of the new text up to which the stretch's classes hold; the kept ones hold from there.
    std::size_t end = 0;
    /// The kept line start that `end` is, or the number of them when the stretch runs to the end.
    std::size_t kept_from = 0;
};

KeptHighlight::KeptHighlight(std::string_view lang, const SpanText& text) : lang_(lang), text_(text)
{
    // Read apart from the document's own text, which keeps no joined copy for it.
    const std::string whole = text.substr(0);
    LexedLines lexed = lex_lines(lang_, whole);
    classes_ = std::move(lexed.classes);
    leave_room(classes_, 1);
    keep_fresh_lines(whole, lexed.fresh_lines, {}, whole.size() + 1, fresh_);
}

void KeptHighlight::update(const SpanText& text)
{
    // An unknown language keeps no line starts and has no classes to bring along.
    if (fresh_.empty()) {
        text_ = text;
        return;
    }
    const std::size_t old_size = text_.size();
    const std::size_t new_size = text.size();
    const std::size_t same_start = text.common_start(text_);
    if (same_start == old_size && old_size == new_size) {
        text_ = text;
        return;
    }
    const std::size_t same_end = text.common_end(text_, std::min(old_size, new_size) - same_start);

    // The text before the first changed byte is as it was, and so is the lexer's state at its line starts.
    const auto restart =
        std::prev(std::upper_bound(fresh_.begin(), fresh_.end(), same_start,
                                   [](std::size_t at, const FreshLine& line) { return at < line.byte; }));
    const FreshLine from = *restart;
    const Relexed relexed = relex(text, from, new_size - same_end, old_size - same_end);

    const std::size_t was_end =
        relexed.kept_from < fresh_.size() ? fresh_[relexed.kept_from].character : classes_.size();
    const std::size_t count =
        utf8_length(std::string_view(relexed.stretch).substr(0, relexed.end - from.byte));
    splice(classes_, from.character, was_end - from.character,
           std::span(relexed.lexed.classes).first(std::min(count, relexed.lexed.classes.size())));

    std::vector<FreshLine> fresh(fresh_.begin(), std::next(restart));
    keep_fresh_lines(relexed.stretch, relexed.lexed.fresh_lines, from, relexed.end - from.byte, fresh);
    const std::size_t now_end = from.character + count;
    for (auto kept = fresh_.begin() + static_cast<std::ptrdiff_t>(relexed.kept_from); kept != fresh_.end();
         ++kept)
        fresh.push_back({kept->byte + new_size - old_size, kept->character + now_end - was_end});
    fresh_ = std::move(fresh);
    text_ = text;
}

KeptHighlight::Relexed KeptHighlight::relex(const SpanText& text, FreshLine from, std::size_t changed_end,
                                            std::size_t was_changed_end) const
{
    for (std::size_t length = changed_end - from.byte + kFirstStretch;; length *= 2) {
        Relexed relexed;
        relexed.stretch = text.substr(from.byte, length);
        relexed.lexed = lex_lines(lang_, relexed.stretch);
        // The first line start after the change that the lexer meets outside every token where it met
        // one before: from there on the text, and so its classes, are as they were.
        auto kept = std::lower_bound(fresh_.begin(), fresh_.end(), was_changed_end,
                                     [](const FreshLine& line, std::size_t at) { return line.byte < at; });
        for (const std::size_t line : relexed.lexed.fresh_lines) {
            const std::size_t at = from.byte + line;
            if (at < changed_end)
                continue;
            const std::size_t was = at - changed_end + was_changed_end;
            while (kept != fresh_.end() && kept->byte < was)
                ++kept;
            if (kept == fresh_.end())
                break;
            if (kept->byte == was) {
                relexed.end = at;
                relexed.kept_from = static_cast<std::size_t>(kept - fresh_.begin());
                return relexed;
            }
        }
        if (from.byte + relexed.stretch.size() >= text.size()) {
            relexed.end = text.size();
            relexed.kept_from = fresh_.size();
            return relexed;
        }
    }
}

void KeptHighlight::keep_fresh_lines(std::string_view lexed, const std::vector<std::size_t>& fresh,
                                     FreshLine from, std::size_t up_to, std::vector<FreshLine>& into) const
{
    std::size_t counted = 0;
    std::size_t character = from.character;
    for (const std::size_t line : fresh) {
        if (line >= up_to)
            break;
        const std::size_t at = from.byte + line;
        if (!into.empty() && at < into.back().byte + kFreshLineGap)
            continue;
        character += utf8_length(lexed.substr(counted, line - counted));
        counted = line;
        into.push_back({at, character});
    }
}

}  // namespace quorvel
