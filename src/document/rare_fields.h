#pragma once

#include <type_traits>
#include <utility>

#include "document/copy_on_write.h"

namespace quorvel {

/// A record of fields that are nearly always at their defaults, kept on the heap behind one pointer that
/// copies share until one of them writes. While no field has been set there is nothing there at all, and a
/// read answers the defaults without allocating. Two are equal when their fields are, however they came to
/// hold them.
template <class Fields>
class RareFields {
public:
    RareFields() = default;
    RareFields(Fields fields) { set(std::move(fields)); }

    const Fields& get() const { return box_ ? *box_ : kDefaults; }

    /// Writing a field its default where none is set keeps the record absent.
    template <class Value>
    void set(Value Fields::*field, std::type_identity_t<Value> value)
    {
        if (!box_ && value == kDefaults.*field)
            return;
        box_.write().*field = std::move(value);
    }

    void set(Fields fields)
    {
        if (fields == kDefaults)
            box_ = {};
        else
            box_ = CopyOnWrite(std::move(fields));
    }

    bool operator==(const RareFields& other) const
    {
        return box_.shares_with(other.box_) || get() == other.get();
    }

private:
    static constinit inline const Fields kDefaults{};

    CopyOnWrite<Fields> box_;
};

}  // namespace quorvel
