#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "typeset/math/math_face.h"

namespace quorvel {

/// A glyph or a rule at its place in a formula.
struct MathItem {
    enum class Kind : std::uint8_t { Glyph, Rule };

    Kind kind = Kind::Glyph;
    GlyphId glyph = 0;
    float x = 0;
    float y = 0;       ///< A glyph's baseline, a rule's bottom edge.
    float size = 1;    ///< The scale of a glyph.
    float width = 0;   ///< Of a rule.
    float height = 0;  ///< Of a rule.

    bool operator==(const MathItem&) const = default;
};

/// The items of a set formula, read as a vector of them is but kept in a third of its room: each item is
/// its left edge and glyph beside the number of its form (its kind, baseline, scale and a rule's size),
/// which the items of a formula share, as the glyphs of one row share their baseline and scale. A formula
/// of megabytes, which is kept while it is in use, so keeps about eight bytes an item. An item whose form
/// or glyph the number cannot name is kept whole apart.
class MathItems {
public:
    /// Reads the items in order, each made whole as it is read.
    class const_iterator {
    public:
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = MathItem;
        using difference_type = std::ptrdiff_t;
        using reference = MathItem;

        const_iterator() = default;
        MathItem operator*() const { return (*items_)[index_]; }
        MathItem operator[](difference_type offset) const { return (*items_)[shifted(offset)]; }
        const_iterator& operator++() { return ++index_, *this; }
        const_iterator operator++(int) { return {items_, index_++}; }
        const_iterator& operator--() { return --index_, *this; }
        const_iterator operator--(int) { return {items_, index_--}; }
        const_iterator& operator+=(difference_type offset) { return index_ = shifted(offset), *this; }
        const_iterator& operator-=(difference_type offset) { return index_ = shifted(-offset), *this; }
        friend const_iterator operator+(const_iterator at, difference_type offset) { return at += offset; }
        friend const_iterator operator+(difference_type offset, const_iterator at) { return at += offset; }
        friend const_iterator operator-(const_iterator at, difference_type offset) { return at -= offset; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b)
        {
            return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b)
        {
            return a.index_ == b.index_;
        }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b)
        {
            return a.index_ <=> b.index_;
        }

    private:
        friend class MathItems;
        const_iterator(const MathItems* items, std::size_t index) : items_(items), index_(index) {}
        std::size_t shifted(difference_type offset) const
        {
            return static_cast<std::size_t>(static_cast<difference_type>(index_) + offset);
        }

        const MathItems* items_ = nullptr;
        std::size_t index_ = 0;
    };

    MathItems() = default;
    MathItems(std::initializer_list<MathItem> items);
    explicit MathItems(const std::vector<MathItem>& items);

    std::size_t size() const { return packed_.size(); }
    bool empty() const { return packed_.empty(); }
    MathItem operator[](std::size_t index) const;
    /// Throws `std::out_of_range` past the last item.
    MathItem at(std::size_t index) const;
    MathItem front() const { return (*this)[0]; }
    MathItem back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    void push_back(const MathItem& item);
    /// Gives back the room beyond the items.
    void shrink_to_fit();
    /// The bytes of the room it holds.
    std::size_t allocated_bytes() const;

private:
    /// What an item is but for its left edge and its glyph.
    struct Form {
        MathItem::Kind kind = MathItem::Kind::Glyph;
        float y = 0;
        float size = 1;
        float width = 0;
        float height = 0;

        bool operator==(const Form&) const = default;
    };
    struct Packed {
        float x = 0;  ///< Or, of an item kept apart, the bits of its place there.
        std::uint16_t glyph = 0;
        std::uint16_t form = 0;
    };
    static_assert(sizeof(Packed) == 8);

    std::uint16_t form_of(const Form& form);

    std::vector<Packed> packed_;
    std::vector<Form> forms_;
    std::vector<MathItem> apart_;
    /// The numbers of the forms by a hash of their bits, while items are put in.
    std::unordered_map<std::uint64_t, std::uint16_t> numbers_;
    std::uint16_t last_form_ = 0;  ///< The form found last, which the next item most often shares.
};

}  // namespace quorvel
