#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <stdexcept>
#include <utility>

// A list in one block of room, as a vector holds it, whose room may hold more elements past its end, standing
// as they were left. A column for pages takes the room of a spent column's lines over and keeps those lines
// after the ones it has written: the stretches it takes over from the column before are written over them
// where they stand, rather than each one let go and moved in again.

namespace quorvel {

/// Elements one after another, with those past the end that still stand: each element written at the end
/// takes the place of the one standing there. Copies hold the elements of the list alone.
template <typename Element>
class StandingList {
public:
    using value_type = Element;
    using iterator = Element*;
    using const_iterator = const Element*;

    StandingList() = default;
    StandingList(const StandingList& other) { append(other); }
    StandingList(StandingList&& other) noexcept { swap(other); }
    StandingList& operator=(const StandingList& other)
    {
        if (this != &other) {
            size_ = 0;
            append(other);
            let_go_from(size_);
        }
        return *this;
    }
    StandingList& operator=(StandingList&& other) noexcept
    {
        StandingList(std::move(other)).swap(*this);
        return *this;
    }
    ~StandingList()
    {
        clear();
        if (elements_)
            std::allocator<Element>().deallocate(elements_, capacity_);
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t capacity() const { return capacity_; }
    Element* data() { return elements_; }
    const Element* data() const { return elements_; }
    Element* begin() { return elements_; }
    Element* end() { return elements_ + size_; }
    const Element* begin() const { return elements_; }
    const Element* end() const { return elements_ + size_; }
    Element& operator[](std::size_t at) { return elements_[at]; }
    const Element& operator[](std::size_t at) const { return elements_[at]; }
    Element& at(std::size_t number)
    {
        if (number >= size_)
            throw std::out_of_range("StandingList::at");
        return elements_[number];
    }
    const Element& at(std::size_t number) const { return const_cast<StandingList&>(*this).at(number); }
    Element& front() { return elements_[0]; }
    const Element& front() const { return elements_[0]; }
    Element& back() { return elements_[size_ - 1]; }
    const Element& back() const { return elements_[size_ - 1]; }

    void push_back(const Element& element) { put_back(element); }
    void push_back(Element&& element) { put_back(std::move(element)); }

    /// Adds copies of `elements` at the end.
    void append(std::span<const Element> elements)
    {
        reserve(size_ + elements.size());
        const std::size_t over = std::min(elements.size(), standing_ - size_);
        std::copy_n(elements.begin(), over, elements_ + size_);
        std::uninitialized_copy(elements.begin() + static_cast<std::ptrdiff_t>(over), elements.end(),
                                elements_ + size_ + over);
        size_ += elements.size();
        standing_ = std::max(standing_, size_);
    }

    /// Keeps room for `count` elements, moving those that stand where it must make room anew.
    void reserve(std::size_t count)
    {
        if (count <= capacity_)
            return;
        const std::size_t room = std::max(count, 2 * capacity_);
        Element* moved = std::allocator<Element>().allocate(room);
        std::uninitialized_move(elements_, elements_ + standing_, moved);
        std::destroy(elements_, elements_ + standing_);
        if (elements_)
            std::allocator<Element>().deallocate(elements_, capacity_);
        elements_ = moved;
        capacity_ = room;
    }

    /// Lets every element go, those standing past the end too, and keeps the room.
    void clear()
    {
        size_ = 0;
        let_go_from(0);
    }

    void swap(StandingList& other) noexcept
    {
        std::swap(elements_, other.elements_);
        std::swap(size_, other.size_);
        std::swap(standing_, other.standing_);
        std::swap(capacity_, other.capacity_);
    }

    /// The elements that stand past the end, which the next ones written at the end take the places of.
    std::span<Element> standing() { return {elements_ + size_, standing_ - size_}; }
    std::span<const Element> standing() const { return {elements_ + size_, standing_ - size_}; }
    /// Ends the list after `count` elements and leaves those after them standing.
    void end_at(std::size_t count) { size_ = std::min(count, size_); }
    /// Ends the list `count` elements further on, over those standing there, as they stand.
    void take_standing(std::size_t count) { size_ += std::min(count, standing_ - size_); }
    /// Lets go of the elements that stand past `count`, and ends the list there if it is longer.
    void let_go_from(std::size_t count)
    {
        if (count >= standing_)
            return;
        std::destroy(elements_ + count, elements_ + standing_);
        standing_ = count;
        size_ = std::min(size_, count);
    }

private:
    template <typename Value>
    void put_back(Value&& element)
    {
        if (size_ < standing_) {
            elements_[size_++] = std::forward<Value>(element);
            return;
        }
        if (size_ == capacity_) {
            // The element may stand in this very room.
            Element kept(std::forward<Value>(element));
            reserve(std::max<std::size_t>(8, 2 * capacity_));
            std::construct_at(elements_ + size_, std::move(kept));
        } else {
            std::construct_at(elements_ + size_, std::forward<Value>(element));
        }
        standing_ = ++size_;
    }

    Element* elements_ = nullptr;
    std::size_t size_ = 0;
    std::size_t standing_ = 0;  ///< The elements that stand in the room, those of the list first.
    std::size_t capacity_ = 0;
};

}  // namespace quorvel
