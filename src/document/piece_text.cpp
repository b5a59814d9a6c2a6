/*
 * Holds a text as a list of pieces that are not written again, and edits it by swapping a few of
 * them for new ones. The constructor and replace pass bytes through cut and make_piece, then have
 * sum_from renew the running totals that stand beside the list; lookups are wrong until that is
 * done. Lookups by position halve those totals to find one piece and scan only that one.
 * Comparisons take equal pointers for equal bytes, and so skip what copies still share.
 */
#include "document/piece_text.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "document/text_scanning.h"
#include "foundation/ascii.h"
#include "foundation/utf8.h"
#include "foundation/work_apart.h"

namespace quorvel {
namespace {

/// The size that a long text is cut into: an edit copies about this much, and a paragraph of 12 MB is a
/// few thousand pieces, whose running sums an edit writes again.
constexpr std::size_t kPieceBytes = 4096;
/// A piece that edits have grown past this is cut again.
constexpr std::size_t kLongestPiece = 2 * kPieceBytes;
/// A piece that edits have shrunk below this joins a neighbour, so that erasing leaves no crumbs.
constexpr std::size_t kShortestPiece = kPieceBytes / 4;

}  // namespace

PieceText::PieceText(std::string_view text) : pieces_(cut(text))
{
    sum_from(0);
}

// The bytes must not be empty, as the first and last are read. Both space flags are kept so that
// sum_from can join the counts of neighbours without reading their bytes, and all is counted
// before the bytes are moved away.
std::shared_ptr<const PieceText::Piece> PieceText::make_piece(std::string bytes)
{
    auto piece = std::make_shared<Piece>();
    bool after_space = true;
    piece->chars = static_cast<std::uint32_t>(utf8_length(bytes));
    piece->words = count_words(bytes, after_space);
    piece->line_ends = static_cast<std::uint32_t>(std::ranges::count(bytes, '\n'));
    piece->starts_in_word = !is_xml_space(bytes.front());
    piece->ends_on_space = is_xml_space(bytes.back());
    piece->bytes = std::move(bytes);
    return piece;
}

// Gives no pieces for an empty text and one for up to 8192 bytes. A longer one is divided evenly
// rather than leaving a short rest: 10000 bytes give a count of 3 and a step of 3333, so cuts fall
// at 3333 and 6666, each moved on to the next byte that begins a character.
PieceText::Pieces PieceText::cut(std::string_view text)
{
    Pieces pieces;
    if (text.empty())
        return pieces;
    const std::size_t count =
        text.size() <= kLongestPiece ? 1 : (text.size() + kPieceBytes - 1) / kPieceBytes;
    pieces.reserve(count);
    const std::size_t step = text.size() / count;
    std::size_t from = 0;
    for (std::size_t k = 1; k < count; ++k) {
        // A file's text of many megabytes in one block is read apart, and may be given up meanwhile.
        stop_if_given_up();
        // A long run of continuation bytes can carry the last cut past k * step; going at least
        // one byte on keeps the piece from being empty.
        std::size_t to = std::max(k * step, from + 1);
        while (to < text.size() && is_utf8_continuation(text[to]))
            ++to;
        // No character begins in what is left, so it goes whole into the last piece, which thus
        // has at least one byte.
        if (to >= text.size())
            break;
        pieces.push_back(make_piece(std::string(text.substr(from, to - from))));
        from = to;
    }
    pieces.push_back(make_piece(std::string(text.substr(from))));
    return pieces;
}

// Totals before `first` are kept and built upon, so they must be right already. Those after it are
// written again up to the end, since a changed piece shifts them all.
void PieceText::sum_from(std::size_t first)
{
    byte_ends_.resize(pieces_.size());
    char_ends_.resize(pieces_.size());
    word_ends_.resize(pieces_.size());
    line_end_ends_.resize(pieces_.size());
    for (std::size_t i = first; i < pieces_.size(); ++i) {
        const Piece& piece = *pieces_[i];
        // A word cut in two is counted in both pieces, as each is counted as if after a space.
        // With "ab" and "cd" side by side, 1 + 1 - 1 leaves the one word "abcd".
        const bool joins_a_word = i > 0 && !pieces_[i - 1]->ends_on_space && piece.starts_in_word;
        byte_ends_[i] = (i > 0 ? byte_ends_[i - 1] : 0) + piece.bytes.size();
        char_ends_[i] = (i > 0 ? char_ends_[i - 1] : 0) + piece.chars;
        word_ends_[i] = (i > 0 ? word_ends_[i - 1] : 0) + piece.words - (joins_a_word ? 1 : 0);
        line_end_ends_[i] = (i > 0 ? line_end_ends_[i - 1] : 0) + piece.line_ends;
    }
}

std::size_t PieceText::words(bool& after_space) const
{
    if (pieces_.empty())
        return 0;
    std::size_t words = word_ends_.back();
    // The first piece was counted as if after a space; here its first word only carries on one
    // that the caller has counted.
    if (!after_space && pieces_.front()->starts_in_word)
        --words;
    after_space = pieces_.back()->ends_on_space;
    return words;
}

// Finds the first piece that ends after `at`, so a byte on a boundary belongs to the later piece:
// with ends at 4000 and 8000, byte 4000 is in piece 1. An empty text gives 0, though there is no
// piece 0 to read.
std::size_t PieceText::piece_at(std::size_t at) const
{
    const auto holder = std::ranges::upper_bound(byte_ends_, at);
    const auto index = static_cast<std::size_t>(holder - byte_ends_.begin());
    return std::min(index, pieces_.empty() ? 0 : pieces_.size() - 1);
}

std::optional<std::size_t> PieceText::place_of(std::size_t index) const
{
    if (index == 0)
        return 0;
    // The index just past the last character is a valid place, the end of the text; anything
    // beyond has none.
    if (index >= length())
        return index == length() ? std::optional(size()) : std::nullopt;
    const auto holder =
        static_cast<std::size_t>(std::ranges::upper_bound(char_ends_, index) - char_ends_.begin());
    const std::size_t before = holder > 0 ? char_ends_[holder - 1] : 0;
    return piece_start(holder) + utf8_place_of(piece(holder), index - before).value_or(0);
}

std::size_t PieceText::char_index(std::size_t at) const
{
    if (at >= size())
        return length();
    const std::size_t holder = piece_at(at);
    const std::size_t before = holder > 0 ? char_ends_[holder - 1] : 0;
    return before + utf8_char_index(piece(holder), at - piece_start(holder));
}

std::size_t PieceText::line_ends_before(std::size_t at) const
{
    if (pieces_.empty())
        return 0;
    if (at >= size())
        return line_end_ends_.back();
    // Whole pieces before the holder come from the totals, so line feeds are counted only in the
    // part of one piece before `at`.
    const std::size_t holder = piece_at(at);
    const std::size_t before = holder > 0 ? line_end_ends_[holder - 1] : 0;
    return before + static_cast<std::size_t>(
                        std::ranges::count(piece(holder).substr(0, at - piece_start(holder)), '\n'));
}

// `at` must be less than size(); nothing here checks it.
char PieceText::operator[](std::size_t at) const
{
    const std::size_t holder = piece_at(at);
    return piece(holder)[at - piece_start(holder)];
}

std::string PieceText::substr(std::size_t at, std::size_t count) const
{
    if (at > size())
        throw std::out_of_range("PieceText::substr");
    count = std::min(count, size() - at);
    std::string part;
    part.reserve(count);
    // Only the first piece is entered part way, the others from their starts. A count of 0 never
    // enters the loop, so an empty text has no piece read.
    for (std::size_t i = piece_at(at); part.size() < count; ++i) {
        const std::string_view bytes = piece(i);
        const std::size_t from = part.empty() ? at - piece_start(i) : 0;
        part += bytes.substr(from, count - part.size());
    }
    return part;
}

std::string PieceText::str() const
{
    return substr(0);
}

void PieceText::replace(std::size_t at, std::size_t count, std::string_view text)
{
    if (at > size())
        throw std::out_of_range("PieceText::replace");
    count = std::min(count, size() - at);
    if (count == 0 && text.empty())
        return;
    if (pieces_.empty()) {
        pieces_ = cut(text);
        sum_from(0);
        return;
    }

    std::size_t first = piece_at(at);
    // The piece of the last byte removed, not of the byte after it, so that erasing up to a
    // boundary leaves the next piece untouched and shared.
    std::size_t last = count == 0 ? first : piece_at(at + count - 1);
    std::string region;
    region.reserve(at - piece_start(first) + text.size() + piece(last).size() + kPieceBytes);
    // The region is what stays of the first piece, the new text, and what stays of the last piece.
    // It is a copy, so other holders of the old pieces see no change.
    region += piece(first).substr(0, at - piece_start(first));
    region += text;
    region += piece(last).substr(at + count - piece_start(last));

    // The region must begin where a character does, unless it begins the text.
    if (first > 0 && !region.empty() && is_utf8_continuation(region.front())) {
        // Erasing the lead byte of a character at a piece's start gets here, for one. A single
        // step back is enough, as the piece before begins with a character or begins the text.
        region.insert(0, piece(first - 1));
        --first;
    }
    // A region under 1024 bytes takes in the next piece, or the one before if it is at the end.
    // With no neighbour it stays short, and if empty, cut makes nothing of it and the text has no
    // pieces.
    if (region.size() < kShortestPiece) {
        if (last + 1 < pieces_.size())
            region += piece(++last);
        else if (first > 0)
            region.insert(0, piece(--first));
    }

    Pieces made = cut(region);
    const auto from = pieces_.begin() + static_cast<std::ptrdiff_t>(first);
    pieces_.erase(from, from + static_cast<std::ptrdiff_t>(last - first + 1));
    pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(first),
                   std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    sum_from(first);
}

// Counts bytes, so the result may fall inside a character.
std::size_t PieceText::common_start(const PieceText& other) const
{
    const std::size_t most = std::min(size(), other.size());
    // The pieces that both share from the start are passed by their holders alone, as a letter far from the
    // start leaves thousands of them.
    const std::size_t count = std::min(pieces_.size(), other.pieces_.size());
    std::size_t shared = 0;
    while (shared < count && pieces_[shared] == other.pieces_[shared] && byte_ends_[shared] <= most)
        ++shared;
    std::size_t at = shared > 0 ? byte_ends_[shared - 1] : 0;
    // The pieces that hold `at`, found by stepping on rather than by halving at each piece.
    std::size_t ours = std::min(shared, pieces_.size() - 1);
    // With no pieces, size() - 1 wraps to the largest value and min gives 0; the loop is then not
    // entered, as `most` is 0.
    std::size_t theirs = std::min(shared, other.pieces_.size() - 1);
    while (at < most) {
        while (ours + 1 < pieces_.size() && byte_ends_[ours] <= at)
            ++ours;
        while (theirs + 1 < other.pieces_.size() && other.byte_ends_[theirs] <= at)
            ++theirs;
        // Pieces shared again after an edit are skipped whole only where both begin at `at`. If
        // the edit changed the length before them, they are out of step and their bytes are
        // compared.
        if (pieces_[ours] == other.pieces_[theirs] && piece_start(ours) == at &&
            other.piece_start(theirs) == at) {
            at += piece(ours).size();
            continue;
        }
        const std::string_view left = piece(ours).substr(at - piece_start(ours));
        const std::string_view right = other.piece(theirs).substr(at - other.piece_start(theirs));
        const std::size_t both = std::min({left.size(), right.size(), most - at});
        const std::size_t same = static_cast<std::size_t>(
            std::mismatch(left.begin(), left.begin() + both, right.begin()).first - left.begin());
        at += same;
        if (same < both)
            break;
    }
    return at;
}

// Both results index this text's pieces. With P Q R here and P X R there it gives {1, 2}: only Q
// differs. The second test in the loop for the end keeps the other text's pieces from being
// matched from both sides.
std::pair<std::size_t, std::size_t> PieceText::shared_pieces(const PieceText& other) const
{
    const std::size_t count = pieces_.size();
    const std::size_t theirs = other.pieces_.size();
    std::size_t first = 0;
    while (first < count && first < theirs && pieces_[first] == other.pieces_[first])
        ++first;
    std::size_t end = count;
    while (end > first && theirs - (count - end) > first &&
           pieces_[end - 1] == other.pieces_[theirs - (count - end) - 1])
        --end;
    return {first, end};
}

std::size_t PieceText::common_end(const PieceText& other, std::size_t most) const
{
    most = std::min({most, size(), other.size()});
    // The pieces that both share at their ends are passed by their holders alone, as a letter far from the
    // end leaves thousands of them, and as many of them as `most` holds are found from the sums kept of the
    // pieces, by halving: each is as long in both.
    const std::size_t count = pieces_.size();
    const std::size_t others = other.pieces_.size();
    std::size_t alike = 0;
    while (alike < std::min(count, others) && pieces_[count - 1 - alike] == other.pieces_[others - 1 - alike])
        ++alike;
    // Finds the earliest shared piece from which the rest fits in `most`. With three shared pieces
    // at 0, 4000 and 8000 in 12000 bytes and `most` 5000, it settles on piece 2 and 4000 bytes;
    // the loop below compares the remaining 1000 within piece 1.
    std::size_t ours = count - alike;
    for (std::size_t last = count; ours < last;) {
        const std::size_t middle = ours + (last - ours) / 2;
        if (size() - piece_start(middle) <= most)
            last = middle;
        else
            ours = middle + 1;
    }
    std::size_t shared = size() - piece_start(ours);
    std::size_t theirs = others - (count - ours);
    // The pieces that hold the byte before each end, found by stepping back rather than by halving.
    while (shared < most) {
        const std::size_t our_end = size() - shared;
        const std::size_t their_end = other.size() - shared;
        while (ours > 0 && (ours == pieces_.size() || piece_start(ours) >= our_end))
            --ours;
        while (theirs > 0 && (theirs == other.pieces_.size() || other.piece_start(theirs) >= their_end))
            --theirs;
        const std::string_view left = piece(ours).substr(0, our_end - piece_start(ours));
        const std::string_view right = other.piece(theirs).substr(0, their_end - other.piece_start(theirs));
        // A shared piece is skipped only if both ends stand at its end and it fits whole in what
        // `most` leaves.
        if (pieces_[ours] == other.pieces_[theirs] && left.size() == piece(ours).size() &&
            right.size() == left.size() && left.size() <= most - shared) {
            shared += left.size();
            continue;
        }
        const std::size_t both = std::min({left.size(), right.size(), most - shared});
        const std::size_t same = static_cast<std::size_t>(
            std::mismatch(left.rbegin(), left.rbegin() + static_cast<std::ptrdiff_t>(both), right.rbegin())
                .first -
            left.rbegin());
        shared += same;
        if (same < both)
            break;
    }
    return shared;
}

bool operator==(const PieceText& left, std::string_view right)
{
    if (left.size() != right.size())
        return false;
    for (std::size_t i = 0; i < left.piece_count(); ++i)
        if (left.piece(i) != right.substr(left.piece_start(i), left.piece(i).size()))
            return false;
    return true;
}

bool operator==(const PieceText& left, const PieceText& right)
{
    // The sizes must be compared first, as common_start goes no further than the shorter text:
    // "ab" shares all its bytes with "abc".
    return left.size() == right.size() && left.common_start(right) == left.size();
}

}  // namespace quorvel
