#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace quorvel {

/// A vector in two words rather than three: its elements' address, and 32-bit counts of them and of the room
/// for them. A document holds two in every node, and a long table has hundreds of thousands of nodes.
///
/// With `InPlace` 1 it holds room for one element in itself, where the address would be, and asks for room
/// elsewhere only for a second: most blocks hold one run, which then costs no allocation of its own.
///
/// It reads and writes as `std::vector` does, with plain pointers for iterators, and is made from and
/// compared with one. Appending to it or inserting into it moves its elements as `std::vector` does, so
/// references and iterators into it do not survive that; nor, for an element held in place, does a move of
/// the vector itself.
///
/// Elements that are plain bytes, such as the ids of a node's children, have their room grown and shrunk
/// where it lies when the allocator can do so: the room of the top of a long document, megabytes of ids, then
/// keeps its pages as it doubles rather than copying them into new ones, each touched for the first time.
template <class T, std::size_t InPlace = 0>
class CompactVector {
    static_assert(std::is_nothrow_move_constructible_v<T>, "elements are moved when the room grows");
    static_assert(InPlace <= 1, "room for one element in place, or none");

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
    CompactVector(std::vector<T>&& values)
    {
        assign(std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
    }
    CompactVector(const CompactVector& other) { assign(other.begin(), other.end()); }
    CompactVector(CompactVector&& other) noexcept { take(other); }

    CompactVector& operator=(const CompactVector& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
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
        if constexpr (counted_ahead<Iterator, Sentinel>) {
            const size_type count = checked_count(static_cast<size_type>(std::ranges::distance(first, last)));
            if (count > capacity_) {
                // Made in new room with only the count to bound them, as a new node's runs are read in.
                Room room(count);
                std::ranges::uninitialized_copy_n(std::move(first),
                                                  static_cast<std::iter_difference_t<Iterator>>(count),
                                                  room.data, std::unreachable_sentinel);
                clear();
                adopt(room);
                size_ = static_cast<std::uint32_t>(count);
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
        while (size_ < count)
            emplace_back(copy);
    }

    size_type size() const noexcept { return size_; }
    size_type capacity() const noexcept { return capacity_; }
    bool empty() const noexcept { return size_ == 0; }
    static constexpr size_type max_size() noexcept { return std::numeric_limits<std::uint32_t>::max(); }

    T* data() noexcept { return in_place() ? place() : storage_.heap; }
    const T* data() const noexcept { return const_cast<CompactVector*>(this)->data(); }
    iterator begin() noexcept { return data(); }
    iterator end() noexcept { return data() + size_; }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + size_; }

    /// The bytes of the room asked for elsewhere; 0 while the elements are held in place.
    size_type allocated_bytes() const noexcept { return in_place() ? 0 : std::size_t{capacity_} * sizeof(T); }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

    T& operator[](size_type index) { return data()[index]; }
    const T& operator[](size_type index) const { return data()[index]; }
    T& at(size_type index) { return data()[checked(index)]; }
    const T& at(size_type index) const { return data()[checked(index)]; }
    T& front() { return data()[0]; }
    const T& front() const { return data()[0]; }
    T& back() { return data()[size_ - 1]; }
    const T& back() const { return data()[size_ - 1]; }

    void reserve(size_type count)
    {
        if (count > capacity_)
            move_to_room(checked_count(count));
    }

    /// Gives back the room beyond the elements.
    void shrink_to_fit()
    {
        if (capacity_ > size_)
            move_to_room(size_);
    }

    void clear() noexcept
    {
        std::destroy(begin(), end());
        size_ = 0;
    }

    template <class... Arguments>
    T& emplace_back(Arguments&&... arguments)
    {
        if constexpr (kResizedWhereItLies) {
            if (size_ == capacity_) {
                // Made before the room moves, as an argument may be an element of this vector.
                T value(std::forward<Arguments>(arguments)...);
                move_to_room(grown(size_ + 1));
                std::construct_at(data() + size_, std::move(value));
                return data()[size_++];
            }
        }
        if (size_ == capacity_) {
            // Made first in the new room, as an argument may be an element of this vector.
            Room room(grown(size_ + 1));
            std::construct_at(room.data + size_, std::forward<Arguments>(arguments)...);
            relocate(data(), size_, room.data);
            adopt(room);
        } else {
            std::construct_at(data() + size_, std::forward<Arguments>(arguments)...);
        }
        return data()[size_++];
    }
    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }
    void pop_back()
    {
        std::destroy_at(data() + size_ - 1);
        --size_;
    }

    template <class... Arguments>
    iterator emplace(const_iterator position, Arguments&&... arguments)
    {
        const size_type index = offset(position);
        if (index == size_) {
            emplace_back(std::forward<Arguments>(arguments)...);
            return data() + index;
        }
        T value(std::forward<Arguments>(arguments)...);
        if (size_ == capacity_) {
            Room room(grown(size_ + 1));
            std::construct_at(room.data + index, std::move(value));
            relocate(data(), index, room.data);
            relocate(data() + index, size_ - index, room.data + index + 1);
            adopt(room);
        } else {
            T* const elements = data();
            std::construct_at(elements + size_, std::move(back()));
            std::move_backward(elements + index, elements + size_ - 1, elements + size_);
            elements[index] = std::move(value);
        }
        ++size_;
        return data() + index;
    }
    iterator insert(const_iterator position, const T& value) { return emplace(position, value); }
    iterator insert(const_iterator position, T&& value) { return emplace(position, std::move(value)); }

    template <std::input_iterator Iterator, std::sentinel_for<Iterator> Sentinel>
    iterator insert(const_iterator position, Iterator first, Sentinel last)
    {
        const size_type index = offset(position);
        if constexpr (counted_ahead<Iterator, Sentinel>) {
            const auto count = static_cast<size_type>(std::ranges::distance(first, last));
            if (count == 0)
                return data() + index;
            // The new elements are made in new room before any old one moves, as they may be copies of them.
            Room room(std::max(grown(size_ + count), size_ + count));
            std::ranges::uninitialized_copy(first, last, room.data + index, room.data + index + count);
            relocate(data(), index, room.data);
            relocate(data() + index, size_ - index, room.data + index + count);
            const size_type total = size_ + count;
            adopt(room);
            size_ = static_cast<std::uint32_t>(total);
        } else {
            for (size_type at = index; first != last; ++first, ++at)
                emplace(begin() + at, *first);
        }
        return data() + index;
    }
    iterator insert(const_iterator position, std::initializer_list<T> values)
    {
        return insert(position, values.begin(), values.end());
    }

    iterator erase(const_iterator position) { return erase(position, position + 1); }
    iterator erase(const_iterator first, const_iterator last)
    {
        T* const from = data() + offset(first);
        T* const to = data() + offset(last);
        if (from != to) {
            T* const kept_end = std::move(to, end(), from);
            std::destroy(kept_end, end());
            size_ = static_cast<std::uint32_t>(kept_end - data());
        }
        return from;
    }

    void resize(size_type count)
    {
        if (count < size_) {
            erase(begin() + count, end());
            return;
        }
        reserve(count);
        while (size_ < count)
            emplace_back();
    }
    void resize(size_type count, const T& value)
    {
        if (count < size_) {
            erase(begin() + count, end());
            return;
        }
        const T copy(value);
        reserve(count);
        while (size_ < count)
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
        return size_ == other.size_ && std::equal(begin(), end(), other.begin());
    }
    bool operator==(const std::vector<T>& other) const
    {
        return size_ == other.size() && std::equal(begin(), end(), other.begin());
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
    /// Whether the room is asked of `malloc`, so that `realloc` may grow or shrink it without copying.
    static constexpr bool kResizedWhereItLies =
        std::is_trivially_copyable_v<T> && alignof(T) <= alignof(std::max_align_t);

    static T* allocate(size_type count)
    {
        if constexpr (kResizedWhereItLies) {
            if (void* room = std::malloc(count * sizeof(T)))
                return static_cast<T*>(room);
            throw std::bad_alloc();
        } else {
            return std::allocator<T>().allocate(count);
        }
    }

    static void deallocate(T* room, size_type count) noexcept
    {
        if constexpr (kResizedWhereItLies)
            std::free(room);
        else
            std::allocator<T>().deallocate(room, count);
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
        if (index >= size_)
            throw std::out_of_range("CompactVector: index out of range");
        return index;
    }

    size_type offset(const_iterator position) const { return static_cast<size_type>(position - data()); }

    /// Room for at least `count`, doubling as `std::vector` does.
    size_type grown(size_type count) const
    {
        const size_type doubled = std::min<size_type>(std::size_t{capacity_} * 2, max_size());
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

    /// Whether the elements are held in the vector itself. Its room is then `InPlace`, never less, so that
    /// room asked for elsewhere is always for more.
    bool in_place() const noexcept { return InPlace != 0 && capacity_ == InPlace; }
    T* place() noexcept { return std::launder(reinterpret_cast<T*>(storage_.place)); }

    /// Gives back the room asked for elsewhere, whose elements have ended or moved, leaving the room in
    /// place.
    void give_back_room() noexcept
    {
        if (!in_place() && storage_.heap)
            deallocate(storage_.heap, capacity_);
        storage_.heap = nullptr;
        capacity_ = InPlace;
    }

    /// Takes the room over, whose elements have been made in it, giving back the old, whose have ended.
    void adopt(Room& room) noexcept
    {
        give_back_room();
        storage_.heap = std::exchange(room.data, nullptr);
        capacity_ = static_cast<std::uint32_t>(room.capacity);
    }

    /// Takes the elements of `other` into this empty vector, which holds no room elsewhere.
    void take(CompactVector& other) noexcept
    {
        if (other.in_place()) {
            relocate(other.place(), other.size_, place());
        } else {
            storage_.heap = std::exchange(other.storage_.heap, nullptr);
            capacity_ = std::exchange(other.capacity_, InPlace);
        }
        size_ = std::exchange(other.size_, 0);
    }

    /// Moves the elements into room for `count`, no fewer than them.
    void move_to_room(size_type count)
    {
        if constexpr (kResizedWhereItLies) {
            if (count > InPlace && !in_place() && storage_.heap) {
                void* room = std::realloc(storage_.heap, count * sizeof(T));
                // Room that could not shrink is still the elements' own.
                if (!room && count < capacity_)
                    return;
                if (!room)
                    throw std::bad_alloc();
                storage_.heap = static_cast<T*>(room);
                capacity_ = static_cast<std::uint32_t>(count);
                return;
            }
        }
        if (count > InPlace) {
            Room room(count);
            relocate(data(), size_, room.data);
            adopt(room);
        } else if constexpr (InPlace == 0) {
            give_back_room();
        } else if (!in_place()) {
            T* const elements = storage_.heap;
            const std::uint32_t room = capacity_;
            storage_.heap = nullptr;
            capacity_ = InPlace;
            relocate(elements, size_, data());
            if (elements)
                deallocate(elements, room);
        }
    }

    void release() noexcept
    {
        clear();
        give_back_room();
    }

    /// The address of the room elsewhere, or in its place the room for one element.
    union Storage {
        T* heap = nullptr;
        alignas(T) std::byte place[InPlace == 0 ? 1 : sizeof(T)];
    };

    Storage storage_{};
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = InPlace;
};

}  // namespace quorvel
