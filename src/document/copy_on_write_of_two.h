#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace quorvel {

/// A `CopyOnWrite` of either an `A` or a `B`, or nothing, in one word: for the many values of a table
/// that take one of two forms of different sizes, each of which should cost only its own.
///
/// Which form it holds is the low bit of the pointer, so that telling them apart reads nothing more.
///
/// A `B` may be made with room of its own right after it, in its one allocation (`make_with_room`), for a
/// value whose size is known only as it is made and that keeps what it holds there, ending it itself: such
/// a value is never copied, and is read and written where it lies.
template <class A, class B>
class CopyOnWriteOfTwo {
public:
    CopyOnWriteOfTwo() = default;
    explicit CopyOnWriteOfTwo(A value) : held_(made<A>(std::move(value))) {}
    explicit CopyOnWriteOfTwo(B value) : held_(made<B>(std::move(value))) {}

    CopyOnWriteOfTwo(const CopyOnWriteOfTwo& other) noexcept : held_(other.held_)
    {
        if (held_)
            owners(held_).fetch_add(1, std::memory_order_relaxed);
    }
    CopyOnWriteOfTwo(CopyOnWriteOfTwo&& other) noexcept : held_(std::exchange(other.held_, 0)) {}
    CopyOnWriteOfTwo& operator=(CopyOnWriteOfTwo other) noexcept
    {
        std::swap(held_, other.held_);
        return *this;
    }
    ~CopyOnWriteOfTwo()
    {
        if (held_)
            release(held_);
    }

    explicit operator bool() const { return held_ != 0; }
    /// Whether it holds a `T`.
    template <class T>
    bool holds() const
    {
        if constexpr (tag<T>() == kSecond)
            return (held_ & kSecond) != 0;
        else
            return held_ != 0 && (held_ & kSecond) == 0;
    }
    /// Whether it holds a value that no copy shares.
    bool sole() const { return held_ != 0 && owners(held_).load(std::memory_order_acquire) == 1; }
    /// Whether both hold the one value, or both nothing.
    bool shares_with(const CopyOnWriteOfTwo& other) const { return held_ == other.held_; }

    /// The value, which is a `T`.
    template <class T>
    const T& get() const
    {
        return box<T>(held_)->value;
    }
    /// The value for writing, which is a `T` or nothing: made if there is none, cloned first if it is shared.
    template <class T>
    [[gnu::always_inline]] T& write()
    {
        if (!held_ || owners(held_).load(std::memory_order_acquire) > 1) [[unlikely]]
            held_ = own<T>(held_);
        return box<T>(held_)->value;
    }
    /// The value for writing where no copy shares it (`sole`), which is a `T`.
    template <class T>
    T& sole_value()
    {
        return box<T>(held_)->value;
    }
    /// Makes it hold a new `B`, made of nothing, in place of what it held, with `room` bytes after it in its
    /// allocation, which begin where the `B` ends.
    B& make_with_room(std::size_t room)
    {
        static_assert(sizeof(Box<B>) == sizeof(std::atomic<std::size_t>) + sizeof(B),
                      "the room begins where the value ends");
        void* const bytes = ::operator new(sizeof(Box<B>) + room);
        Box<B>* const made_box = std::construct_at(static_cast<Box<B>*>(bytes));
        CopyOnWriteOfTwo made;
        made.held_ = reinterpret_cast<std::uintptr_t>(made_box) | kSecond;
        *this = std::move(made);
        return made_box->value;
    }

private:
    static_assert(!std::is_same_v<A, B>);
    static constexpr std::uintptr_t kSecond = 1;

    // The count first, so that the value ends its box and room made after the box begins where it ends.
    template <class T>
    struct Box {
        std::atomic<std::size_t> owners{1};
        T value;
    };
    static_assert(alignof(Box<A>) > kSecond && alignof(Box<B>) > kSecond);

    template <class T>
    static constexpr std::uintptr_t tag()
    {
        static_assert(std::is_same_v<T, A> || std::is_same_v<T, B>);
        return std::is_same_v<T, B> ? kSecond : 0;
    }
    /// A new box of a `T` made of `parts`, tagged.
    template <class T, class... Parts>
    static std::uintptr_t made(Parts&&... parts)
    {
        return reinterpret_cast<std::uintptr_t>(new Box<T>{.value = T(std::forward<Parts>(parts)...)}) |
               tag<T>();
    }
    template <class T>
    static Box<T>* box(std::uintptr_t held)
    {
        // An `A` is held untagged, so that reading it costs what it costs in a `CopyOnWrite`.
        return reinterpret_cast<Box<T>*>(held - tag<T>());
    }
    static std::atomic<std::size_t>& owners(std::uintptr_t held)
    {
        return held & kSecond ? box<B>(held)->owners : box<A>(held)->owners;
    }

    /// A `T` of this one's own in place of `held`: a clone of the value it shares, or a new one.
    template <class T>
    [[gnu::noinline]] static std::uintptr_t own(std::uintptr_t held)
    {
        if (!held)
            return made<T>();
        const std::uintptr_t clone = made<T>(box<T>(held)->value);
        release(held);
        return clone;
    }

    // Out of line, so that the many destructors of empty values stay a test and a branch.
    [[gnu::noinline]] static void release(std::uintptr_t held) noexcept
    {
        if (owners(held).fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        if (held & kSecond) {
            // Its allocation may be larger than its box, with the room made after it.
            Box<B>* const held_box = box<B>(held);
            std::destroy_at(held_box);
            ::operator delete(static_cast<void*>(held_box));
        } else {
            delete box<A>(held);
        }
    }

    std::uintptr_t held_ = 0;
};

}  // namespace quorvel
