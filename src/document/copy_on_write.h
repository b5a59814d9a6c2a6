#pragma once

#include <atomic>
#include <cstddef>
#include <utility>

namespace quorvel {

/// A `T` on the heap, or nothing, that copies share until one of them writes. Copies may live on
/// different threads.
///
/// `std::shared_ptr` would be twice the size, and its `use_count` is a relaxed load: it does not order a
/// write here after another thread's last read.
template <class T>
class CopyOnWrite {
public:
    CopyOnWrite() = default;
    explicit CopyOnWrite(T value) : box_(new Box{std::move(value)}) {}

    CopyOnWrite(const CopyOnWrite& other) noexcept : box_(other.box_)
    {
        if (box_)
            box_->owners.fetch_add(1, std::memory_order_relaxed);
    }

    CopyOnWrite(CopyOnWrite&& other) noexcept : box_(std::exchange(other.box_, nullptr)) {}

    CopyOnWrite& operator=(CopyOnWrite other) noexcept
    {
        std::swap(box_, other.box_);
        return *this;
    }

    // Constant, so that a record of empty values can be made before the program starts.
    constexpr ~CopyOnWrite()
    {
        if (box_)
            release(box_);
    }

    explicit operator bool() const { return box_ != nullptr; }
    /// Whether it holds a value that no copy shares.
    bool sole() const { return box_ && box_->owners.load(std::memory_order_acquire) == 1; }
    /// Whether both hold the one value, or both nothing.
    bool shares_with(const CopyOnWrite& other) const { return box_ == other.box_; }
    const T& operator*() const { return box_->value; }
    const T* operator->() const { return &box_->value; }

    /// The value for writing: made if there is none, cloned first if it is shared.
    T& write()
    {
        if (!box_)
            box_ = new Box;
        else if (box_->owners.load(std::memory_order_acquire) > 1)
            release(std::exchange(box_, new Box{box_->value}));
        return box_->value;
    }

private:
    struct Box {
        T value{};
        std::atomic<std::size_t> owners{1};
    };

    // Out of line, so that the many destructors of empty values stay a test and a branch.
    [[gnu::noinline]] static void release(Box* box) noexcept
    {
        if (box->owners.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete box;
    }

    Box* box_ = nullptr;
};

}  // namespace quorvel
