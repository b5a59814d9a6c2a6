#include "typeset/math/math_items.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>
#include <unordered_map>

namespace quorvel {
namespace {

/// The number that tells an item kept apart; no form has it.
constexpr std::uint16_t kApart = std::numeric_limits<std::uint16_t>::max();

std::uint64_t bits(float number)
{
    return std::bit_cast<std::uint32_t>(number);
}

}  // namespace

MathItems::MathItems(std::initializer_list<MathItem> items)
{
    packed_.reserve(items.size());
    for (const MathItem& item : items)
        push_back(item);
}

MathItems::MathItems(const std::vector<MathItem>& items)
{
    packed_.reserve(items.size());
    for (const MathItem& item : items)
        push_back(item);
    shrink_to_fit();
}

MathItem MathItems::operator[](std::size_t index) const
{
    const Packed packed = packed_[index];
    if (packed.form == kApart)
        return apart_[std::bit_cast<std::uint32_t>(packed.x)];
    const Form& form = forms_[packed.form];
    return {.kind = form.kind,
            .glyph = packed.glyph,
            .x = packed.x,
            .y = form.y,
            .size = form.size,
            .width = form.width,
            .height = form.height};
}

MathItem MathItems::at(std::size_t index) const
{
    if (index >= size())
        throw std::out_of_range("MathItems: index out of range");
    return (*this)[index];
}

void MathItems::push_back(const MathItem& item)
{
    const Form form{
        .kind = item.kind, .y = item.y, .size = item.size, .width = item.width, .height = item.height};
    const std::uint16_t number =
        item.glyph <= std::numeric_limits<std::uint16_t>::max() ? form_of(form) : kApart;
    if (number == kApart) {
        packed_.push_back(
            {.x = std::bit_cast<float>(static_cast<std::uint32_t>(apart_.size())), .form = kApart});
        apart_.push_back(item);
        return;
    }
    packed_.push_back({.x = item.x, .glyph = static_cast<std::uint16_t>(item.glyph), .form = number});
}

std::uint16_t MathItems::form_of(const Form& form)
{
    // Forms are told apart by their bits, so that each number reads back as the very form it was given for.
    const auto key_of = [](const Form& of) {
        return (bits(of.y) << 32 | bits(of.size)) ^
               (bits(of.width) << 32 | bits(of.height)) * 0x9E3779B97F4A7C15u ^
               static_cast<std::uint64_t>(of.kind);
    };
    const std::uint64_t key = key_of(form);
    const auto same = [&](const Form& kept) {
        return kept.kind == form.kind && bits(kept.y) == bits(form.y) && bits(kept.size) == bits(form.size) &&
               bits(kept.width) == bits(form.width) && bits(kept.height) == bits(form.height);
    };
    if (last_form_ < forms_.size() && same(forms_[last_form_]))
        return last_form_;
    if (numbers_.empty())
        for (std::size_t number = 0; number < forms_.size(); ++number)
            numbers_.emplace(key_of(forms_[number]), static_cast<std::uint16_t>(number));
    if (const auto found = numbers_.find(key); found != numbers_.end()) {
        if (same(forms_[found->second]))
            return last_form_ = found->second;
        // A form whose key another's met first is rare; it is looked for among all.
        if (const auto kept = std::ranges::find_if(forms_, same); kept != forms_.end())
            return last_form_ = static_cast<std::uint16_t>(kept - forms_.begin());
    }
    if (forms_.size() >= kApart)
        return kApart;
    forms_.push_back(form);
    last_form_ = static_cast<std::uint16_t>(forms_.size() - 1);
    numbers_.emplace(key, last_form_);
    return last_form_;
}

void MathItems::shrink_to_fit()
{
    // The numbers of the forms serve only the items yet to be put in, and are found again if more are.
    numbers_ = {};
    packed_.shrink_to_fit();
    forms_.shrink_to_fit();
    apart_.shrink_to_fit();
}

std::size_t MathItems::allocated_bytes() const
{
    return packed_.capacity() * sizeof(Packed) + forms_.capacity() * sizeof(Form) +
           apart_.capacity() * sizeof(MathItem);
}

}  // namespace quorvel
