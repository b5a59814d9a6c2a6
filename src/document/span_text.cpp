/*
 * Edits, copies and reads a text that lies in the object itself, in a heap block or in shared
 * pieces. The form byte says which, and each method branches on it before it touches the storage.
 * Edits go through `replace`, which settles the new size first and then either edits the pieces,
 * changes form, or leaves the work to `replace_flat`. `release` and `take` move ownership between
 * objects, and both leave a valid empty text behind. Counts and searches read the pieces in place,
 * while `joined` builds the whole text once and keeps it.
 */
#include "document/span_text.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <ostream>
#include <stdexcept>
#include <utility>

#include "document/text_scanning.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

/// What `find` says of a byte of the text, read in the piece that holds it alone, as no character lies
/// across two pieces.
std::size_t in_holding_piece(const PieceText& text, std::size_t at,
                             std::size_t (*find)(std::string_view, std::size_t))
{
    // The finder works with offsets inside one piece, so the piece's start is taken off and added
    // back: for a piece starting at 1000, byte 1005 is asked for as 5, and an answer of 4 becomes
    // 1004.
    const std::size_t holder = text.piece_at(at);
    const std::size_t start = text.piece_start(holder);
    return start + find(text.piece(holder), at - start);
}

}  // namespace

struct SpanText::Long {
    PieceText pieces;

    Long() = default;
    explicit Long(PieceText text) : pieces(std::move(text)) {}
    // A copy is made to be edited, which would leave the joined text behind.
    Long(const Long& other) : pieces(other.pieces) {}
    Long& operator=(const Long&) = delete;

    // The view outlives the lock. It holds because `whole`, once set, is left alone until `edited`
    // drops it, so later readers get the same string.
    std::string_view joined() const
    {
        const std::scoped_lock lock(mutex);
        if (!whole)
            whole = pieces.str();
        return *whole;
    }

    // Ends every view that `joined` gave out of this object. It takes no lock, so it is for the
    // one who holds the text for writing.
    void edited() { whole.reset(); }

    std::size_t bytes() const
    {
        // Another thread may be joining the text just now, so `whole` is looked at only under the
        // lock.
        const std::scoped_lock lock(mutex);
        return pieces.list_bytes() + (whole ? whole->capacity() : 0);
    }

private:
    // Documents are read by jobs on other threads, which may read one text at once.
    mutable std::mutex mutex;
    mutable std::optional<std::string> whole;
};

// Expects `other` in a heap block or in pieces, as any other form would be read here as a `Heap`.
void SpanText::copy_held(const SpanText& other)
{
    set_form(other.form());
    if (other.form() == kPieces) {
        new (bytes_) CopyOnWrite<Long>(other.held());
    } else {
        // The copy's room is exactly its size, so spare room is not copied: 40 bytes in a block
        // with room for 60 get a block of 41, the last for the zero byte.
        new (bytes_) Heap(new char[other.heap().size + 1], other.heap().size, other.heap().size);
        std::memcpy(heap().data, other.heap().data, other.heap().size + 1);
    }
}

SpanText& SpanText::operator=(const SpanText& other)
{
    // The copy is made before the old text is dropped, so a failed allocation leaves this text as
    // it was.
    if (this != &other)
        *this = SpanText(other);
    return *this;
}

SpanText& SpanText::operator=(SpanText&& other) noexcept
{
    // Without this test, moving a text onto itself would release it before it was taken.
    if (this != &other) {
        release();
        take(other);
    }
    return *this;
}

void SpanText::take(SpanText& other) noexcept
{
    if (other.form() == kPieces)
        new (bytes_) CopyOnWrite<Long>(std::move(other.held()));
    else if (other.form() == kHeap)
        new (bytes_) Heap(other.heap());
    else
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    set_form(other.form());
    // A heap block now belongs to this object, so `other` is marked empty first, or its `release`
    // would delete the block. A moved-from `CopyOnWrite` is still an object to be destroyed, so
    // there the form stays until `release` has done so.
    other.set_form(other.form() == kPieces ? kPieces : kEmpty);
    other.release();
}

void SpanText::release() noexcept
{
    if (form() == kPieces)
        held().~CopyOnWrite<Long>();
    else if (form() == kHeap)
        delete[] heap().data;
    set_form(kEmpty);
    bytes_[0] = '\0';
}

const PieceText& SpanText::pieces() const
{
    // Valid only in the pieces form; callers test `form()` first, since the bytes would otherwise
    // be read as the wrong type.
    return held()->pieces;
}

const void* SpanText::pieces_list() const
{
    return form() == kPieces ? &*held() : nullptr;
}

std::size_t SpanText::pieces_list_bytes() const
{
    return form() == kPieces ? held()->bytes() : 0;
}

std::size_t SpanText::pieces_size() const
{
    return pieces().size();
}

std::string_view SpanText::joined() const
{
    return held()->joined();
}

char SpanText::operator[](std::size_t at) const
{
    return form() == kPieces ? pieces()[at] : flat_view()[at];
}

std::size_t SpanText::length() const
{
    return form() == kPieces ? pieces().length() : utf8_length(flat_view());
}

std::size_t SpanText::words(bool& after_space) const
{
    return form() == kPieces ? pieces().words(after_space) : count_words(flat_view(), after_space);
}

std::size_t SpanText::length_up_to(std::size_t limit) const
{
    return form() == kPieces ? std::min(pieces().length(), limit) : utf8_length_up_to(flat_view(), limit);
}

std::optional<std::size_t> SpanText::place_of(std::size_t index) const
{
    return form() == kPieces ? pieces().place_of(index) : utf8_place_of(flat_view(), index);
}

std::size_t SpanText::line_ends_before(std::size_t at) const
{
    if (form() == kPieces)
        return pieces().line_ends_before(at);
    // A place past the end counts the whole text. In "a\nb\nc", byte 3 has one line feed before
    // it.
    const std::string_view text = flat_view();
    return static_cast<std::size_t>(std::ranges::count(text.substr(0, std::min(at, text.size())), '\n'));
}

std::size_t SpanText::char_index(std::size_t at) const
{
    return form() == kPieces ? pieces().char_index(at) : utf8_char_index(flat_view(), at);
}

std::string SpanText::substr(std::size_t at, std::size_t count) const
{
    return form() == kPieces ? pieces().substr(at, count) : std::string(flat_view().substr(at, count));
}

std::size_t SpanText::character_start(std::size_t at) const
{
    // Past the end there is no character to look for, so neither the finder nor `piece_at` is
    // asked.
    if (at >= size())
        return size();
    return form() == kPieces ? in_holding_piece(pieces(), at, utf8_floor) : utf8_floor(flat_view(), at);
}

std::size_t SpanText::character_end(std::size_t at) const
{
    if (at >= size())
        return size();
    return form() == kPieces ? in_holding_piece(pieces(), at, utf8_ceil) : utf8_ceil(flat_view(), at);
}

std::size_t SpanText::common_start(const SpanText& other) const
{
    if (form() == kPieces && other.form() == kPieces)
        return pieces().common_start(other.pieces());
    // When just one of the two is in pieces, `view` joins it. The count is in bytes and may stop
    // inside a character.
    const std::string_view left = view();
    const std::string_view right = other.view();
    const std::size_t both = std::min(left.size(), right.size());
    return static_cast<std::size_t>(std::mismatch(left.begin(), left.begin() + both, right.begin()).first -
                                    left.begin());
}

std::pair<std::size_t, std::size_t> SpanText::shared_pieces(const SpanText& other) const
{
    // Both texts must be in pieces, as the form is not tested here.
    return pieces().shared_pieces(other.pieces());
}

std::size_t SpanText::common_end(const SpanText& other, std::size_t most) const
{
    if (form() == kPieces && other.form() == kPieces)
        return pieces().common_end(other.pieces(), most);
    const std::string_view left = view();
    const std::string_view right = other.view();
    // `most` lets a caller keep the end clear of a start already counted: "aaa" and "aa" share two
    // bytes at the start, which leaves 0 for the end.
    const auto both = static_cast<std::ptrdiff_t>(std::min({left.size(), right.size(), most}));
    return static_cast<std::size_t>(std::mismatch(left.rbegin(), left.rbegin() + both, right.rbegin()).first -
                                    left.rbegin());
}

std::size_t SpanText::piece_count() const
{
    return form() == kPieces ? pieces().piece_count() : (empty() ? 0 : 1);
}

std::string_view SpanText::piece(std::size_t index) const
{
    return form() == kPieces ? pieces().piece(index) : flat_view();
}

std::size_t SpanText::piece_start(std::size_t index) const
{
    return form() == kPieces ? pieces().piece_start(index) : 0;
}

std::size_t SpanText::piece_at(std::size_t at) const
{
    return form() == kPieces ? pieces().piece_at(at) : 0;
}

void SpanText::become_pieces(PieceText text)
{
    // The old storage goes before the new is built, so `text` must not depend on bytes held here.
    release();
    new (bytes_) CopyOnWrite<Long>(Long(std::move(text)));
    set_form(kPieces);
}

void SpanText::replace(std::size_t at, std::size_t count, std::string_view text)
{
    const std::size_t old_size = size();
    // Must come before the next step, where `old_size - at` would wrap round. With 10 bytes, `at`
    // 7 and `count` npos, 3 bytes are replaced.
    if (at > old_size)
        throw std::out_of_range("SpanText::replace");
    count = std::min(count, old_size - at);
    const std::size_t new_size = old_size - count + text.size();

    if (form() == kPieces) {
        // Between the two limits a text keeps the form it has: one in pieces cut to 40000 bytes
        // stays in pieces, at 30000 it is joined, and grown to 40000 again it stays in one block.
        if (new_size >= kOutOfPieces) {
            Long& text_in_pieces = held().write();
            text_in_pieces.pieces.replace(at, count, text);
            // Dropped only after the pieces are changed, as `text` may be a view of the joined
            // text.
            text_in_pieces.edited();
        } else {
            std::string whole = pieces().str();
            whole.replace(at, count, text);
            // `whole` already has the bytes of `text`, so the pieces can go; `replace_flat` needs
            // a text that is not in pieces, here an empty one.
            release();
            replace_flat(0, 0, whole);
        }
    } else if (new_size >= kInPieces) {
        PieceText text_in_pieces(flat_view());
        text_in_pieces.replace(at, count, text);
        become_pieces(std::move(text_in_pieces));
    } else {
        replace_flat(at, count, text);
    }
}

// Needs a text not in pieces, and `at + count` within it; `replace` has seen to both.
void SpanText::replace_flat(std::size_t at, std::size_t count, std::string_view text)
{
    const std::string_view old = flat_view();
    const std::size_t new_size = old.size() - count + text.size();
    // `std::less` orders pointers into unrelated blocks too, which a plain `<` need not. A `text`
    // that starts within the old bytes would be overwritten while being moved, so it is sent
    // through a fresh block.
    const bool overlaps = std::less_equal<>()(old.data(), text.data()) &&
                          std::less<>()(text.data(), old.data() + old.size() + 1);
    const std::size_t room = form() == kHeap ? heap().capacity() : kInPlace;

    if (new_size > room || overlaps) {
        // Into a block of its own, grown as a string grows, so that text typed at the end copies the whole
        // only now and then; a text given whole, as a reader gives each run, takes no more than it needs.
        const bool whole = at == 0 && count == old.size();
        // Appending to 10 bytes in place to make 20 gives max(20, 30) = 30, but the same 20 given
        // whole take 20. Growth starts from a room below `kInPieces`, so the doubled room stays
        // within the 24 bits of `Heap`.
        const std::size_t capacity = new_size <= kInPlace ? kInPlace
                                     : new_size <= room   ? room
                                     : whole              ? new_size
                                                          : std::max(new_size, 2 * room);
        const bool in_place = capacity == kInPlace;
        auto fresh = std::make_unique_for_overwrite<char[]>(capacity + 1);
        std::memcpy(fresh.get(), old.data(), at);
        text.copy(fresh.get() + at, text.size());
        std::memcpy(fresh.get() + at + text.size(), old.data() + at + count, old.size() - at - count);
        fresh[new_size] = '\0';
        // Only now, since both `old` and `text` may lie in the storage being freed. An allocation
        // that failed above has changed nothing.
        release();
        if (in_place) {
            // At 15 bytes the closing zero lands on the form byte, and `form_in_place(15)` is 0 as
            // well, so the two agree.
            std::memcpy(bytes_, fresh.get(), new_size + 1);
            set_form(form_in_place(new_size));
        } else {
            new (bytes_) Heap(fresh.release(), new_size, capacity);
            set_form(kHeap);
        }
        return;
    }

    char* bytes = flat_data();
    // The tail moves first, or a `text` longer than `count` would overwrite it. Putting ", " for
    // the space in "hello world" shifts "world" from byte 6 to 7.
    std::memmove(bytes + at + text.size(), bytes + at + count, old.size() - at - count);
    text.copy(bytes + at, text.size());
    bytes[new_size] = '\0';
    if (form() == kHeap)
        heap().size = new_size;
    else
        set_form(form_in_place(new_size));
}

void SpanText::resize(std::size_t count, char fill)
{
    if (count < size())
        erase(count);
    else
        append(std::string(count - size(), fill));
}

bool SpanText::equal_held(const SpanText& left, const SpanText& right)
{
    // Copies that still share one list are equal without a byte being compared.
    if (left.form() == SpanText::kPieces && right.form() == SpanText::kPieces)
        return left.held().shares_with(right.held()) || left.pieces() == right.pieces();
    if (left.form() == SpanText::kPieces || right.form() == SpanText::kPieces) {
        const SpanText& held = left.form() == SpanText::kPieces ? left : right;
        const SpanText& flat = left.form() == SpanText::kPieces ? right : left;
        // Compares the pieces with the flat text directly, so that nothing is joined for it.
        return held.pieces() == flat.flat_view();
    }
    return left.flat_view() == right.flat_view();
}

std::ostream& operator<<(std::ostream& out, const SpanText& text)
{
    // Written piece by piece, which spares joining a long text; an empty flat text has no pieces
    // and writes nothing.
    for (std::size_t i = 0; i < text.piece_count(); ++i)
        out << text.piece(i);
    return out;
}

}  // namespace quorvel
