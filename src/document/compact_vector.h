#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace quorvel {

/// A vector in one word rather than three: its elements' address, with 32-bit counts of them and of the room
/// for them at the head of that room, so that a vector without room, such as the children of a paragraph,
/// is a null address. A document holds two in every node, and a long one has millions of nodes.
///
/// With `InPlace` 1 it holds room for one element in itself, where the address would be, and one byte beside
/// it that tells whether that room holds none, one, or the address of room elsewhere, at whose head the
/// counts then lie as above: most blocks hold one run, which then costs no allocation of its own. An element
/// of half a word, such as a node's id, is held in the other half of the word itself, beside a tag that no
/// address of room has, and the vector stays one word: a section of one heading holds its child so. Two such
/// elements fill the word, where the first, lying where the tag would, reads as neither a tag nor an address
/// (which has none of its three lowest bits set): a row of two cells holds them so, as do seven in eight of
/// any two ids. A member of this kind that is declared `[[no_unique_address]]` leaves the rest of its last
/// word to the members after it.
///
/// It reads and writes as `std::vector` does, with plain pointers for iterators, and is made from and
/// compared with one. Appending to it or inserting into it moves its elements as `std::vector` does, so
/// references and iterators into it do not survive that; nor, for an element held in place, does a move of
/// the vector itself, nor, where the word holds two, taking elements out or an access that can write.
///
/// Elements that are plain bytes, such as the ids of a node's children, have their room grown and shrunk
/// where it lies when the allocator can do so: the room of the top of a long document, megabytes of ids, then
/// keeps its pages as it doubles rather than copying them into new ones, each touched for the first time.
///
/// With `SharedFrom` above 0, copies share room for that many elements or more until one of them writes,
/// which then copies the elements into room of its own: a node is copied with its neighbours whenever one
/// of them is written after the document was copied, and the rows of a long table or the blocks of a long
/// document run to megabytes of ids. Such room keeps a count of its owners before the counts, which copies on
/// other threads may change, and every access that can write, such as `begin` on a vector that is not
/// constant, first makes the room the vector's own. As with any vector, what that access answers is for
/// writing this vector alone: do not write through it once the vector has been copied.
template <class T, std::size_t InPlace = 0, std::size_t SharedFrom = 0>
class CompactVector {
    /// Whether the one element held in place shares the vector's word with a tag, rather than lying beside a
    /// byte: an element of half a word, such as a node's id, fits beside a tag that no address of room has.
    static constexpr bool kInWord = InPlace == 1 && 2 * sizeof(T) == sizeof(void*) &&
                                    alignof(T) <= sizeof(T) && std::is_trivially_copyable_v<T>;

    static_assert(std::is_nothrow_move_constructible_v<T>, "elements are moved when the room grows");
    static_assert(InPlace <= 1, "room for one element in place, or none");
    static_assert(SharedFrom == 0 || InPlace == 0 || kInWord, "only room elsewhere is shared");
    /// Whether an access that can write may ask for room: that of shared room copies it, and that of two
    /// elements held in the word moves them out, since what is written there could read as a tag.
    static constexpr bool kWritesAsk = SharedFrom > 0 || kInWord;

public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    CompactVector() noexcept = default;
    CompactVector(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
    explicit CompactVector(size_type count) { resize(count); }
    CompactVector(size_type count, const T& value) { assign(count, value); }
    template <std::input_iterator Iterator, std::sentinel_for<Iterator> Sentinel>
    CompactVector(Iterator first, Sentinel last)
    {
        assign(std::move(first), std::move(last));
    }
    CompactVector(const std::vector<T>& values) { assign(values.begin(), values.end()); }
    explicit CompactVector(std::span<const T> values) { assign(values.begin(), values.end()); }
    CompactVector(std::vector<T>&& values)
    {
        assign(std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
    }
    CompactVector(const CompactVector& other)
    {
        if constexpr (kInWord) {
            if (other.in_place()) {
                layout_ = other.layout_;
                return;
            }
        }
        if (other.shareable())
            share(other);
        else
            assign(other.begin(), other.end());
    }
    CompactVector(CompactVector&& other) noexcept { take(other); }

    CompactVector& operator=(const CompactVector& other)
    {
        if (this == &other)
            return *this;
        if constexpr (kInWord) {
            if (other.in_place()) {
                release();
                layout_ = other.layout_;
                return *this;
            }
        }
        if (other.shareable()) {
            release();
            share(other);
        } else {
            assign(other.begin(), other.end());
        }
        return *this;
    }
    CompactVector& operator=(CompactVector&& other) noexcept
    {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    CompactVector& operator=(std::initializer_list<T> values)
    {
        assign(values.begin(), values.end());
        return *this;
    }

    ~CompactVector() { release(); }

    template <std::input_iterator Iterator, std::sentinel_for<Iterator> Sentinel>
    void assign(Iterator first, Sentinel last)
    {
        // The elements are all replaced, so shared room is let go rather than copied first.
        if (shared_with_another())
            release();
        if constexpr (counted_ahead<Iterator, Sentinel>) {
            const size_type count = checked_count(static_cast<size_type>(std::ranges::distance(first, last)));
            if (count > capacity()) {
                // Made in new room with only the count to bound them, as a new node's runs are read in.
                Room room(count);
                std::ranges::uninitialized_copy_n(std::move(first),
                                                  static_cast<std::iter_difference_t<Iterator>>(count),
                                                  room.data, std::unreachable_sentinel);
                clear();
                adopt(room);
                set_count(count);
                hold_in_word();
                return;
            }
        }
        clear();
        for (; first != last; ++first)
            emplace_back(*first);
    }
    void assign(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
    void assign(size_type count, const T& value)
    {
        const T copy(value);
        clear();
        reserve(count);
        while (size() < count)
            emplace_back(copy);
    }

    size_type size() const noexcept { return count(); }
    size_type capacity() const noexcept { return room(); }
    bool empty() const noexcept { return size() == 0; }
    static constexpr size_type max_size() noexcept { return std::numeric_limits<std::uint32_t>::max(); }

    /// For writing, so that shared room is first made this vector's own.
    T* data() noexcept(!kWritesAsk)
    {
        own();
        return elements();
    }
    const T* data() const noexcept { return elements(); }
    iterator begin() noexcept(!kWritesAsk) { return data(); }
    iterator end() noexcept(!kWritesAsk) { return data() + size(); }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + size(); }

    /// The bytes of the room asked for elsewhere, also where copies share it; 0 while the elements are held
    /// in place.
    size_type allocated_bytes() const noexcept
    {
        return in_place() || !heap() ? 0 : head_bytes(room()) + std::size_t{room()} * sizeof(T);
    }
    /// Whether this vector and `other` hold their elements in the one room, as copies of a long one do.
    bool shares_room_with(const CompactVector& other) const noexcept
    {
        return heap() != nullptr && heap() == other.heap();
    }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    reverse_iterator rbegin() noexcept(!kWritesAsk) { return reverse_iterator(end()); }
    reverse_iterator rend() noexcept(!kWritesAsk) { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

    T& operator[](size_type index) { return data()[index]; }
    const T& operator[](size_type index) const { return data()[index]; }
    T& at(size_type index) { return data()[checked(index)]; }
    const T& at(size_type index) const { return data()[checked(index)]; }
    T& front() { return data()[0]; }
    const T& front() const { return data()[0]; }
    T& back() { return data()[size() - 1]; }
    const T& back() const { return data()[size() - 1]; }

    void reserve(size_type count)
    {
        if (count > capacity())
            move_to_room(checked_count(count));
    }

    /// Gives back the room beyond the elements, unless other copies hold it too.
    void shrink_to_fit()
    {
        if (capacity() > size() && !shared_with_another())
            move_to_room(size());
        hold_in_word();
    }

    void clear() noexcept
    {
        // Elements that other copies hold stay theirs.
        if (shared_with_another()) {
            release();
            return;
        }
        std::destroy(elements(), elements() + size());
        set_count(0);
    }

    template <class... Arguments>
    T& emplace_back(Arguments&&... arguments)
    {
        own(1);
        if constexpr (kInWord) {
            // A second element joins the first in the word where the two fit there.
            if (in_place() && size() == 1) {
                T pair[2] = {*place(), T(std::forward<Arguments>(arguments)...)};
                if (fits_as_pair(pair)) {
                    std::memcpy(layout_.bytes, pair, sizeof pair);
                    return place()[1];
                }
                move_to_room(grown(2));
                std::construct_at(elements() + 1, pair[1]);
                return counted_last();
            }
        }
        if constexpr (kResizedWhereItLies) {
            if (size() == capacity()) {
                // Made before the room moves, as an argument may be an element of this vector.
                T value(std::forward<Arguments>(arguments)...);
                move_to_room(grown(size() + 1));
                std::construct_at(elements() + size(), std::move(value));
                return counted_last();
            }
        }
        if (size() == capacity()) {
            // Made first in the new room, as an argument may be an element of this vector.
            Room room(grown(size() + 1));
            std::construct_at(room.data + size(), std::forward<Arguments>(arguments)...);
            relocate(elements(), size(), room.data);
            adopt(room);
        } else {
            std::construct_at(elements() + size(), std::forward<Arguments>(arguments)...);
        }
        counted_last();
        // Room reserved for more than the word holds is kept for the elements to come, rather than given
        // back at the first and grown again at the third.
        if (capacity() <= 2)
            hold_in_word();
        return elements()[size() - 1];
    }
    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }
    void pop_back()
    {
        own();
        std::destroy_at(elements() + size() - 1);
        set_count(size() - 1);
    }

    template <class... Arguments>
    iterator emplace(const_iterator position, Arguments&&... arguments)
    {
        const size_type index = offset(position);
        own(1);
        if (index == size()) {
            emplace_back(std::forward<Arguments>(arguments)...);
            return elements() + index;
        }
        T value(std::forward<Arguments>(arguments)...);
        if (size() == capacity()) {
            Room room(grown(size() + 1));
            std::construct_at(room.data + index, std::move(value));
            relocate(elements(), index, room.data);
            relocate(elements() + index, size() - index, room.data + index + 1);
            adopt(room);
        } else {
            T* const held = elements();
            std::construct_at(held + size(), std::move(back()));
            std::move_backward(held + index, held + size() - 1, held + size());
            held[index] = std::move(value);
        }
        set_count(size() + 1);
        hold_in_word();
        return elements() + index;
    }
    iterator insert(const_iterator position, const T& value) { return emplace(position, value); }
    iterator insert(const_iterator position, T&& value) { return emplace(position, std::move(value)); }

    template <std::input_iterator Iterator, std::sentinel_for<Iterator> Sentinel>
    iterator insert(const_iterator position, Iterator first, Sentinel last)
    {
        const size_type index = offset(position);
        own();
        if constexpr (counted_ahead<Iterator, Sentinel>) {
            const auto count = static_cast<size_type>(std::ranges::distance(first, last));
            if (count == 0)
                return elements() + index;
            // An only element is held in place, as it is when appended.
            if (in_place() && size() + count <= InPlace) {
                emplace_back(*first);
                return elements() + index;
            }
            // The new elements are made in new room before any old one moves, as they may be copies of them.
            Room room(std::max(grown(size() + count), size() + count));
            std::ranges::uninitialized_copy(first, last, room.data + index, room.data + index + count);
            relocate(elements(), index, room.data);
            relocate(elements() + index, size() - index, room.data + index + count);
            const size_type total = size() + count;
            adopt(room);
            set_count(total);
            hold_in_word();
        } else {
            for (size_type at = index; first != last; ++first, ++at)
                emplace(begin() + at, *first);
        }
        return elements() + index;
    }
    iterator insert(const_iterator position, std::initializer_list<T> values)
    {
        return insert(position, values.begin(), values.end());
    }

    iterator erase(const_iterator position) { return erase(position, position + 1); }
    iterator erase(const_iterator first, const_iterator last)
    {
        const size_type first_index = offset(first);
        const size_type last_index = offset(last);
        own();
        T* const from = elements() + first_index;
        T* const to = elements() + last_index;
        if (from != to) {
            T* const kept_end = std::move(to, end(), from);
            std::destroy(kept_end, end());
            set_count(static_cast<size_type>(kept_end - elements()));
            hold_in_word();
        }
        return elements() + first_index;
    }
    void resize(size_type count)
    {
        if (count < size()) {
            erase(begin() + count, end());
            return;
        }
        reserve(count);
        while (size() < count)
            emplace_back();
    }
    void resize(size_type count, const T& value)
    {
        if (count < size()) {
            erase(begin() + count, end());
            return;
        }
        const T copy(value);
        reserve(count);
        while (size() < count)
            emplace_back(copy);
    }

    void swap(CompactVector& other) noexcept
    {
        CompactVector taken(std::move(other));
        other = std::move(*this);
        *this = std::move(taken);
    }
    friend void swap(CompactVector& left, CompactVector& right) noexcept { left.swap(right); }

    bool operator==(const CompactVector& other) const
    {
        return size() == other.size() &&
               (shares_room_with(other) || std::equal(begin(), end(), other.begin()));
    }
    bool operator==(const std::vector<T>& other) const
    {
        return size() == other.size() && std::equal(begin(), end(), other.begin());
    }

    template <class Predicate>
    friend size_type erase_if(CompactVector& vector, Predicate predicate)
    {
        T* const kept_end = std::remove_if(vector.begin(), vector.end(), std::move(predicate));
        const auto removed = static_cast<size_type>(vector.end() - kept_end);
        vector.erase(kept_end, vector.end());
        return removed;
    }
    friend size_type erase(CompactVector& vector, const T& value)
    {
        return erase_if(vector, [&](const T& element) { return element == value; });
    }

private:
    /// Whether the vector is the address of its room alone, so that one without room is a null address: a
    /// leaf of a document, such as a paragraph, has no children. Otherwise it holds room for `InPlace` in
    /// itself, and a byte that tells what that room holds.
    static constexpr bool kCountsApart = InPlace == 0;
    /// The byte of a vector with room in place, while that room holds the address of room elsewhere; while
    /// it holds the elements, the byte is their count.
    static constexpr std::uint8_t kElsewhere = InPlace + 1;

    /// The counts, which lie at the head of the room elsewhere.
    struct Counts {
        std::uint32_t size = 0;
        std::uint32_t capacity = 0;
    };
    /// The bytes before the elements in the room elsewhere, which keep them aligned.
    static constexpr std::size_t kCountsBytes = std::max(sizeof(Counts), alignof(T));
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "the room is asked for as bytes");

    /// Whether copies share long room. Its count of owners lies before the counts, which lie right before
    /// the elements in all room, so that the room's capacity, read first, tells whether it has one.
    static constexpr bool kShares = SharedFrom > 0;
    using Owners = std::atomic<std::size_t>;
    static_assert(!kShares || (alignof(T) <= sizeof(Counts) && sizeof(Owners) == 8),
                  "the counts lie before the elements");
    static constexpr bool shared_kind(size_type capacity) noexcept
    {
        return kShares && capacity >= SharedFrom;
    }
    /// The bytes before the elements in room for `capacity`.
    static constexpr std::size_t head_bytes(size_type capacity) noexcept
    {
        return kCountsBytes + (shared_kind(capacity) ? sizeof(Owners) : 0);
    }

    /// Whether the room is asked of `malloc`, so that `realloc` may grow or shrink it without copying.
    static constexpr bool kResizedWhereItLies =
        std::is_trivially_copyable_v<T> && alignof(T) <= alignof(std::max_align_t);

    /// Room for `count` elements, after the counts where they lie apart, and after a count of one owner where
    /// copies share it.
    static T* allocate(size_type count)
    {
        const std::size_t bytes = head_bytes(count) + count * sizeof(T);
        void* room = nullptr;
        if constexpr (kResizedWhereItLies) {
            room = std::malloc(bytes);
            if (!room)
                throw std::bad_alloc();
        } else {
            room = ::operator new(bytes);
        }
        return elements_in(room, count);
    }

    /// Gives back room for `capacity` elements.
    static void deallocate(T* elements, size_type capacity) noexcept
    {
        if constexpr (kResizedWhereItLies)
            std::free(head_of(elements, capacity));
        else
            ::operator delete(head_of(elements, capacity));
    }

    /// The elements of new room for `capacity` that starts at `room`, whose counts, and count of owners where
    /// it has one, are made here.
    static T* elements_in(void* room, size_type capacity) noexcept
    {
        if (shared_kind(capacity))
            std::construct_at(static_cast<Owners*>(room), 1);
        T* const elements = elements_after_head(room, capacity);
        std::construct_at(counts_of(elements),
                          Counts{.size = 0, .capacity = static_cast<std::uint32_t>(capacity)});
        return elements;
    }
    static T* elements_after_head(void* room, size_type capacity) noexcept
    {
        return reinterpret_cast<T*>(static_cast<std::byte*>(room) + head_bytes(capacity));
    }
    /// Steps back through an address rather than a pointer: the head lies before the first element, which
    /// the optimiser would otherwise read as an index out of the elements' bounds.
    static void* head_of(T* elements, size_type capacity) noexcept
    {
        return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(elements) - head_bytes(capacity));
    }
    static Counts* counts_of(T* elements) noexcept
    {
        return reinterpret_cast<Counts*>(reinterpret_cast<std::uintptr_t>(elements) - kCountsBytes);
    }
    /// The count of owners of shared room.
    static Owners& owners_of(T* elements) noexcept
    {
        return *reinterpret_cast<Owners*>(reinterpret_cast<std::uintptr_t>(elements) -
                                          head_bytes(SharedFrom));
    }

    /// Whether a range's length is known before it is read, as that of moved elements is.
    template <class Iterator, class Sentinel>
    static constexpr bool counted_ahead =
        std::forward_iterator<Iterator> || std::sized_sentinel_for<Sentinel, Iterator>;

    /// Room for elements not yet made, given back unless adopted.
    struct Room {
        explicit Room(size_type count) : data(allocate(count)), capacity(count) {}
        Room(const Room&) = delete;
        Room& operator=(const Room&) = delete;
        ~Room()
        {
            if (data)
                deallocate(data, capacity);
        }

        T* data;
        size_type capacity;
    };

    static size_type checked_count(size_type count)
    {
        if (count > max_size())
            throw std::length_error("CompactVector: too many elements");
        return count;
    }

    size_type checked(size_type index) const
    {
        if (index >= size())
            throw std::out_of_range("CompactVector: index out of range");
        return index;
    }

    size_type offset(const_iterator position) const { return static_cast<size_type>(position - elements()); }

    /// Room for at least `count`, doubling as `std::vector` does.
    size_type grown(size_type count) const
    {
        const size_type doubled = std::min<size_type>(std::size_t{room()} * 2, max_size());
        return std::max(checked_count(count), doubled);
    }

    /// Moves `count` elements into uninitialised room and ends them where they were.
    static void relocate(T* from, size_type count, T* to) noexcept
    {
        if (count == 0)
            return;
        if constexpr (std::is_trivially_copyable_v<T>) {
            std::memcpy(static_cast<void*>(to), from, count * sizeof(T));
        } else {
            std::uninitialized_move(from, from + count, to);
            std::destroy(from, from + count);
        }
    }

    std::uint32_t count() const noexcept
    {
        if constexpr (kInWord) {
            if (!in_place())
                return counts_of(layout_.address())->size;
            return layout_.counted() ? layout_.tag() >> 1 : 2;
        } else if constexpr (kCountsApart) {
            return layout_.heap ? counts_of(layout_.heap)->size : 0;
        } else {
            return in_place() ? layout_.held : counts_of(layout_.storage.heap)->size;
        }
    }
    /// Only a vector with room elsewhere or in place counts elements, so a count above 0 needs room.
    void set_count(size_type count) noexcept
    {
        if constexpr (kInWord) {
            if (in_place() && !layout_.counted())
                lessen_pair(count);
            else if (in_place())
                layout_.set_tag(InWord::kInPlace | static_cast<std::uint32_t>(count) << 1);
            else
                counts_of(layout_.address())->size = static_cast<std::uint32_t>(count);
        } else if constexpr (kCountsApart) {
            if (layout_.heap)
                counts_of(layout_.heap)->size = static_cast<std::uint32_t>(count);
        } else if (in_place()) {
            layout_.held = static_cast<std::uint8_t>(count);
        } else {
            counts_of(layout_.storage.heap)->size = static_cast<std::uint32_t>(count);
        }
    }
    std::uint32_t room() const noexcept
    {
        if constexpr (kInWord) {
            if (!in_place())
                return counts_of(layout_.address())->capacity;
            return layout_.counted() ? InPlace : 2;
        } else if constexpr (kCountsApart) {
            return layout_.heap ? counts_of(layout_.heap)->capacity : 0;
        } else {
            return in_place() ? InPlace : counts_of(layout_.storage.heap)->capacity;
        }
    }
    /// The elements elsewhere, or null.
    T* heap() const noexcept
    {
        if constexpr (kInWord)
            return in_place() ? nullptr : layout_.address();
        else if constexpr (kCountsApart)
            return layout_.heap;
        else
            return in_place() ? nullptr : layout_.storage.heap;
    }
    /// Takes `elements` as the room elsewhere, of `capacity`, keeping the count where it lies in the room; a
    /// null address leaves the vector with its room in place, holding none.
    void set_heap(T* elements, size_type capacity) noexcept
    {
        if constexpr (kInWord) {
            if (elements)
                layout_.set_address(elements);
            else if (!in_place())
                layout_ = {};
        } else if constexpr (kCountsApart) {
            layout_.heap = elements;
        } else if (elements) {
            layout_.storage.heap = elements;
            layout_.held = kElsewhere;
        } else if (!in_place()) {
            layout_.held = 0;
        }
        if (elements)
            counts_of(elements)->capacity = static_cast<std::uint32_t>(capacity);
    }

    /// Counts the element just made after the others, and answers it.
    T& counted_last() noexcept
    {
        set_count(size() + 1);
        return elements()[size() - 1];
    }

    /// Whether the elements are held in the vector itself. Its room is then `InPlace`, never less, so that
    /// room asked for elsewhere is always for more.
    bool in_place() const noexcept
    {
        if constexpr (kInWord)
            return (layout_.tag() & InWord::kAddressBits) != 0;
        else if constexpr (kCountsApart)
            return false;
        else
            return layout_.held != kElsewhere;
    }
    T* place() const noexcept
    {
        if constexpr (kInWord)
            return std::launder(reinterpret_cast<T*>(
                const_cast<std::byte*>(layout_.bytes + (layout_.counted() ? InWord::kPlaceAt : 0))));
        else if constexpr (kCountsApart)
            return nullptr;
        else
            return std::launder(reinterpret_cast<T*>(const_cast<std::byte*>(layout_.storage.place)));
    }
    /// The elements, without making shared room this vector's own.
    T* elements() const noexcept { return in_place() ? place() : heap(); }

    /// Whether copies of this vector would share its room.
    bool shareable() const noexcept { return kShares && heap() && shared_kind(room()); }
    /// Whether another vector holds this one's room too, so that it must not be written.
    bool shared_with_another() const noexcept
    {
        if constexpr (kShares)
            return shareable() && owners_of(heap()).load(std::memory_order_acquire) > 1;
        else
            return false;
    }
    /// Takes a share of the room of `other` into this vector, which holds no room.
    void share(const CompactVector& other) noexcept
    {
        if constexpr (kShares) {
            set_address(other.heap());
            owners_of(heap()).fetch_add(1, std::memory_order_relaxed);
        }
    }
    /// Makes the room this vector's own, copying the elements first if another vector holds them too; where
    /// it is about to take `adding` more than its room holds, the copy keeps room for them and an eighth
    /// more, not the doubled room that growing it just after would ask: the top of a long document, which a
    /// reader's copy shares, is most often given one more block and no further.
    void own(size_type adding = 0)
    {
        if constexpr (kInWord) {
            if (in_place() && !layout_.counted())
                move_pair_out();
        }
        if (shared_with_another()) {
            const std::size_t wanted = std::size_t{size()} + adding;
            const std::size_t spare =
                std::max(wanted, std::min(wanted + wanted / 8, std::size_t{max_size()}));
            copy_to_room(wanted <= room() ? room() : spare);
        }
    }

    /// Whether two elements fit in the word: the one that lies where the tag would must read as neither.
    static bool fits_as_pair(const T* pair) noexcept
    {
        std::uint32_t at_tag = 0;
        std::memcpy(&at_tag, reinterpret_cast<const std::byte*>(pair) + InWord::kTagAt, sizeof at_tag);
        return (at_tag & InWord::kAddressBits) != 0 && !InWord::is_count(at_tag);
    }
    /// Moves up to two elements held in room of their own into the word, where they fit, giving the room
    /// back: a node's children come down to one or two after an edit took one out.
    void hold_in_word() noexcept
    {
        if constexpr (kInWord) {
            if (in_place() || size() > 2 || shareable())
                return;
            T* const held = heap();
            const size_type count = size();
            if (count == 2 && !fits_as_pair(held))
                return;
            T kept[2];
            std::memcpy(kept, held, count * sizeof(T));
            deallocate(held, room());
            layout_ = {};
            if (count == 2) {
                std::memcpy(layout_.bytes, kept, sizeof kept);
            } else if (count == 1) {
                std::memcpy(layout_.bytes + InWord::kPlaceAt, kept, sizeof(T));
                layout_.set_tag(InWord::kInPlace | 2);
            }
        }
    }
    /// Moves the two elements in the word into room of their own, before anything is written to them.
    void move_pair_out()
    {
        Room room(2);
        relocate(place(), 2, room.data);
        layout_ = {};
        set_heap(std::exchange(room.data, nullptr), 2);
        set_count(2);
    }
    /// Leaves the first `count` of the two elements in the word, no more than one, held as one is.
    void lessen_pair(size_type count) noexcept
    {
        if (count == 2)
            return;
        T first;
        std::memcpy(&first, layout_.bytes, sizeof first);
        layout_ = {};
        if (count == 1) {
            std::memcpy(layout_.bytes + InWord::kPlaceAt, &first, sizeof first);
            layout_.set_tag(InWord::kInPlace | 2);
        }
    }
    /// Copies the elements, which another vector holds too, into room of this vector's own for `count`.
    void copy_to_room(size_type count)
    {
        const size_type held = size();
        if (count == 0) {
            release();
            return;
        }
        Room room(count);
        std::uninitialized_copy_n(elements(), held, room.data);
        release();
        set_heap(std::exchange(room.data, nullptr), room.capacity);
        set_count(held);
    }
    /// Lets go of room that another vector still holds, leaving this one without room; answers whether it
    /// did. Whoever lets go last ends the elements.
    bool let_go_of_shared_room() noexcept
    {
        if constexpr (kShares) {
            // A sole owner has no one to race with, and spares the write.
            if (shareable() && owners_of(heap()).load(std::memory_order_acquire) > 1 &&
                owners_of(heap()).fetch_sub(1, std::memory_order_acq_rel) > 1) {
                set_address(nullptr);
                return true;
            }
        }
        return false;
    }

    /// Gives back the room asked for elsewhere, which is this vector's alone and whose elements have ended or
    /// moved, leaving the room in place. Where the counts lie in the room, they go with it.
    void give_back_room() noexcept
    {
        if (T* const held = heap())
            deallocate(held, room());
        if constexpr (kCountsApart)
            layout_.heap = nullptr;
        else
            set_heap(nullptr, InPlace);
    }

    /// Takes the room over, whose elements have been made in it, giving back the old, whose have ended.
    void adopt(Room& room) noexcept
    {
        const size_type count = size();
        give_back_room();
        set_heap(std::exchange(room.data, nullptr), room.capacity);
        set_count(count);
    }

    /// Takes the elements of `other` into this empty vector, which holds no room elsewhere.
    void take(CompactVector& other) noexcept
    {
        if constexpr (kInWord) {
            layout_ = std::exchange(other.layout_, {});
        } else if constexpr (kCountsApart) {
            layout_.heap = std::exchange(other.layout_.heap, nullptr);
        } else {
            if (other.in_place())
                relocate(other.place(), other.layout_.held, place());
            else
                layout_.storage.heap = std::exchange(other.layout_.storage.heap, nullptr);
            layout_.held = std::exchange(other.layout_.held, 0);
        }
    }

    /// Moves the elements into room for `count`, no fewer than them.
    void move_to_room(size_type count)
    {
        if (shared_with_another()) {
            copy_to_room(count);
            return;
        }
        if constexpr (kResizedWhereItLies) {
            // Room whose head grows by a count of owners, or loses it, is made anew.
            if (count > InPlace && heap() && shared_kind(count) == shared_kind(room())) {
                void* moved = std::realloc(head_of(heap(), room()), head_bytes(count) + count * sizeof(T));
                // Room that could not shrink is still the elements' own.
                if (!moved && count < room())
                    return;
                if (!moved)
                    throw std::bad_alloc();
                // The counts came along at the room's head.
                set_heap(elements_after_head(moved, count), count);
                return;
            }
        }
        if (count > InPlace) {
            Room room(count);
            relocate(elements(), size(), room.data);
            adopt(room);
        } else if constexpr (kCountsApart) {
            give_back_room();
        } else if (!in_place()) {
            // The address is read before the elements take its place.
            T* const held = heap();
            const Counts counts = *counts_of(held);
            if constexpr (kInWord)
                layout_ = {};
            else
                layout_.held = 0;
            relocate(held, counts.size, place());
            set_count(counts.size);
            deallocate(held, counts.capacity);
        }
    }

    void release() noexcept
    {
        if constexpr (kShares) {
            // Every node ends its list this way, most of them short or none, so the room's head is read once.
            T* const held = heap();
            if (!held) {
                set_count(0);
                return;
            }
            const Counts counts = *counts_of(held);
            if (shared_kind(counts.capacity) && let_go_of_shared_room())
                return;
            std::destroy(held, held + counts.size);
            deallocate(held, counts.capacity);
            set_address(nullptr);
        } else {
            std::destroy(elements(), elements() + size());
            set_count(0);
            give_back_room();
        }
    }

    /// The address of the room elsewhere, or in its place the room for one element.
    union Storage {
        T* heap = nullptr;
        alignas(T) std::byte place[InPlace == 0 ? 1 : sizeof(T)];
    };

    /// With the counts apart the vector is the address of its elements alone; else it holds room in place, or
    /// that address, and the byte that tells which.
    struct CountsApart {
        T* heap = nullptr;
    };
    struct CountsBeside {
        // Provided, and the member so declared, so that the room after the byte is left to whatever follows
        // the vector where it is declared so in turn.
        CountsBeside() noexcept {}
        Storage storage{};
        std::uint8_t held = 0;
    };
    /// The address of the room elsewhere, or in its place a tag and the room for one element: the tag lies in
    /// the address's low half, where room, whose address is a whole number of words, has no odd bit.
    struct InWord {
        static constexpr std::uint32_t kInPlace = 1;
        /// The low bits of the address of room's elements, which lie a whole number of words into room that
        /// the allocator aligns: none is set, and a tag or the first of two elements sets one.
        static constexpr std::uint32_t kAddressBits = 7;
        /// Whether the tag tells a count of elements in place, none or one; else the word holds two.
        static constexpr bool is_count(std::uint32_t tag) noexcept
        {
            return tag == kInPlace || tag == (kInPlace | 2);
        }
        bool counted() const noexcept { return is_count(tag()); }
        static constexpr std::size_t kTagAt = std::endian::native == std::endian::little ? 0 : sizeof(T);
        static constexpr std::size_t kPlaceAt = sizeof(T) - kTagAt;

        InWord() noexcept { set_tag(kInPlace); }

        std::uint32_t tag() const noexcept
        {
            std::uint32_t tag = 0;
            std::memcpy(&tag, bytes + kTagAt, sizeof tag);
            return tag;
        }
        void set_tag(std::uint32_t tag) noexcept { std::memcpy(bytes + kTagAt, &tag, sizeof tag); }
        T* address() const noexcept
        {
            T* elements = nullptr;
            std::memcpy(&elements, bytes, sizeof elements);
            return elements;
        }
        void set_address(T* elements) noexcept { std::memcpy(bytes, &elements, sizeof elements); }

        alignas(void*) std::byte bytes[sizeof(void*)]{};
    };
    static_assert(!kInWord || sizeof(std::uint32_t) == sizeof(T));

    /// Sets the address of room elsewhere, or with none leaves the vector holding none.
    void set_address(T* elements) noexcept
    {
        if constexpr (kInWord) {
            if (elements)
                layout_.set_address(elements);
            else
                layout_ = {};
        } else {
            layout_.heap = elements;
        }
    }

    [[no_unique_address]] std::conditional_t<kInWord, InWord,
                                             std::conditional_t<kCountsApart, CountsApart, CountsBeside>>
        layout_{};
};

}  // namespace quorvel
