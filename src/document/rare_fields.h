#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

#include "document/shared_string.h"
#include "foundation/bit_count.h"

namespace quorvel {

/// Names the fields of a record that `RareFields` keeps: `numbers`, a tuple of pointers to its members of
/// four bytes, and `texts`, an array of pointers to its `SharedString` members. Together they name every
/// field of the record. Specialised beside each record.
template <class Fields>
struct FieldsOf;

/// A record of fields that are nearly always at their defaults, kept on the heap behind one pointer that
/// copies share. While every field is at its default there is nothing there at all. Where one text alone is
/// set, as a formula's source, a link's address or a footnote's label are, that text's own word is the
/// record's, with which field it is told in bits that the string leaves spare. Otherwise only the fields
/// that are not at their defaults are kept on the heap, each number in four bytes and each text in the one
/// word of its string, after a word that holds the count of owners and which fields are there: a picture's
/// source and alternative text take 24 bytes rather than a record of every field. What is kept never
/// changes; a write makes it again, as readers and edits write these fields seldom. Two are equal when their
/// fields are, however they came to hold them.
template <class Fields>
class RareFields {
    using Names = FieldsOf<Fields>;
    static constexpr std::size_t kNumberCount = std::tuple_size_v<decltype(Names::numbers)>;
    static constexpr std::size_t kTextCount = Names::texts.size();
    static_assert(kNumberCount + kTextCount <= 32, "which fields are kept is told in 32 bits");

public:
    RareFields() = default;
    RareFields(const Fields& fields) { set(fields); }
    RareFields(const RareFields& other) noexcept
    {
        word() = other.word();
        if (Kept* const kept = kept_record())
            kept->owners.fetch_add(1, std::memory_order_relaxed);
        else
            SharedString::hold(word());
    }
    RareFields(RareFields&& other) noexcept { word() = std::exchange(other.word(), 0); }
    RareFields& operator=(RareFields other) noexcept
    {
        std::swap(word(), other.word());
        return *this;
    }
    // Constant, so that a record of empty values can be made before the program starts. A text held alone
    // is let go by its string's own destructor.
    constexpr ~RareFields()
    {
        if (word() != 0 && (word() & kSingleTags) == 0)
            release(std::exchange(word(), 0));
    }

    /// Every field, those not kept at their defaults.
    Fields get() const
    {
        Fields fields{};
        if (single()) {
            fields.*Names::texts[single_text()] = single_;
            return fields;
        }
        const Kept* const kept = kept_record();
        if (!kept)
            return fields;
        for_each_number([&]<std::size_t Index>(auto field) {
            if (kept->holds(Index))
                fields.*field = number<std::remove_reference_t<decltype(fields.*field)>>(Index);
        });
        for (std::size_t index = 0; index < kTextCount; ++index)
            if (kept->holds(kNumberCount + index))
                fields.*Names::texts[index] = text(kNumberCount + index);
        return fields;
    }

    /// One field, read where it is kept without making the others.
    template <auto Field>
    decltype(auto) get() const
    {
        constexpr std::size_t index = index_of<Field>();
        static_assert(index < kNumberCount + kTextCount, "a field that `FieldsOf` names");
        const Kept* const kept = kept_record();
        if constexpr (index < kNumberCount) {
            using Value = std::remove_cvref_t<decltype(kDefaults.*Field)>;
            return kept && kept->holds(index) ? number<Value>(index) : kDefaults.*Field;
        } else {
            if (single())
                return single_text() == index - kNumberCount ? single_ : kDefaults.*Field;
            return kept && kept->holds(index) ? text(index) : kDefaults.*Field;
        }
    }

    template <class Value>
    void set(Value Fields::*field, std::type_identity_t<Value> value)
    {
        Fields fields = get();
        fields.*field = std::move(value);
        set(fields);
    }

    void set(const Fields& fields)
    {
        RareFields made;
        made.word() = pack(fields);
        *this = std::move(made);
    }

    /// Whether every field is at its default, told without reading any.
    bool at_defaults() const { return word() == 0; }

    /// The bytes asked for on the heap, also where copies share them; 0 while every field is at its default.
    std::size_t allocated_bytes() const
    {
        const Kept* const kept = kept_record();
        if (!kept)
            return 0;
        const std::size_t numbers = kept->numbers_kept();
        return Kept::bytes_for(numbers, kept->rank(kNumberCount + kTextCount) - numbers);
    }

    bool operator==(const RareFields& other) const
    {
        if (word() == other.word())
            return true;
        // The same fields are always kept in the same form.
        if (single() || other.single())
            return single() && other.single() && single_text() == other.single_text() &&
                   single_.view() == other.single_.view();
        const Kept* const kept = kept_record();
        if (!kept || !other.kept_record() || kept->present != other.kept_record()->present)
            return false;
        bool same = true;
        for_each_number([&]<std::size_t Index>(auto field) {
            using Value = std::remove_reference_t<decltype(kDefaults.*field)>;
            if (kept->holds(Index))
                same = same && number<Value>(Index) == other.template number<Value>(Index);
        });
        for (std::size_t index = kNumberCount; same && index < kNumberCount + kTextCount; ++index)
            same = !kept->holds(index) || text(index) == other.text(index);
        return same;
    }

private:
    static constinit inline const Fields kDefaults{};

    /// The word of `text` alone, tagged as that of text `index`, which it then owns; 0 where its tag would
    /// not fit.
    static std::uintptr_t single_word(const SharedString& text, std::size_t index)
    {
        SharedString held = text;
        const std::uintptr_t tag = index + 1;
        std::uintptr_t word = held.word_;
        if (word & SharedString::kInWord) {
            if (tag > kMostInWordTag)
                return 0;
            word |= tag << 4;
        } else {
            if (tag > kMostBlockTag)
                return 0;
            word |= tag << 1;
        }
        held.word_ = 0;
        return word;
    }

    /// The word at the head, then a four-byte word for each number kept, padded to a whole word, then a
    /// string for each text kept, all in the order of their fields.
    struct Kept {
        std::atomic<std::uint32_t> owners{1};
        std::uint32_t present = 0;

        bool holds(std::size_t index) const { return (present >> index) & 1; }
        /// Of the fields kept, how many come before field `index`.
        std::size_t rank(std::size_t index) const
        {
            return count_bits(present & ((std::uint64_t{1} << index) - 1));
        }
        std::size_t numbers_kept() const { return rank(kNumberCount); }
        static std::size_t number_words(std::size_t numbers) { return (numbers + 1) / 2 * 2; }
        static std::size_t bytes_for(std::size_t numbers, std::size_t texts)
        {
            return sizeof(Kept) + number_words(numbers) * 4 + texts * sizeof(SharedString);
        }

        std::uint32_t* words() { return reinterpret_cast<std::uint32_t*>(this + 1); }
        const std::uint32_t* words() const { return reinterpret_cast<const std::uint32_t*>(this + 1); }
        SharedString* texts()
        {
            return reinterpret_cast<SharedString*>(words() + number_words(numbers_kept()));
        }
        const SharedString* texts() const
        {
            return reinterpret_cast<const SharedString*>(words() + number_words(numbers_kept()));
        }
    };
    static_assert(sizeof(Kept) == 8 && alignof(SharedString) <= 8);

    /// The word of the one string that is either the text held alone or the address of the fields kept.
    constexpr std::uintptr_t& word() { return single_.word_; }
    constexpr std::uintptr_t word() const { return single_.word_; }

    /// A text held alone carries one more than its field's place among the texts: in bits 4 to 7 where it
    /// lies in the word, in bits 1 to 3 of a block's address. Fields kept on the heap have neither.
    static constexpr std::uintptr_t kSingleTags = 0xF;
    static constexpr std::size_t kMostInWordTag = 15;
    static constexpr std::size_t kMostBlockTag = 7;
    bool single() const { return (word() & kSingleTags) != 0; }
    std::size_t single_text() const
    {
        return (word() & SharedString::kInWord ? (word() >> 4) & 0xF : (word() >> 1) & 0x7) - 1;
    }
    const Kept* kept_record() const
    {
        return word() != 0 && !single() ? reinterpret_cast<const Kept*>(word()) : nullptr;
    }
    Kept* kept_record() { return word() != 0 && !single() ? reinterpret_cast<Kept*>(word()) : nullptr; }

    template <auto Field>
    static constexpr std::size_t index_of()
    {
        std::size_t found = kNumberCount + kTextCount;
        [&]<std::size_t... Index>(std::index_sequence<Index...>)
        {
            ((same_member(std::get<Index>(Names::numbers), Field) && (found = Index, true)), ...);
        }
        (std::make_index_sequence<kNumberCount>());
        for (std::size_t index = 0; index < kTextCount; ++index)
            if (same_member(Names::texts[index], Field))
                found = kNumberCount + index;
        return found;
    }
    template <class A, class B>
    static constexpr bool same_member(A a, B b)
    {
        if constexpr (std::is_same_v<A, B>)
            return a == b;
        else
            return false;
    }

    template <class Visit>
    static void for_each_number(Visit visit)
    {
        [&]<std::size_t... Index>(std::index_sequence<Index...>)
        {
            (visit.template operator()<Index>(std::get<Index>(Names::numbers)), ...);
        }
        (std::make_index_sequence<kNumberCount>());
    }

    template <class Value>
    Value number(std::size_t index) const
    {
        static_assert(sizeof(Value) == 4 && std::is_trivially_copyable_v<Value>);
        const Kept* const kept = kept_record();
        return std::bit_cast<Value>(kept->words()[kept->rank(index)]);
    }
    const SharedString& text(std::size_t index) const
    {
        const Kept* const kept = kept_record();
        return kept->texts()[kept->rank(index) - kept->numbers_kept()];
    }

    static std::uintptr_t pack(const Fields& fields)
    {
        std::uint32_t present = 0;
        std::size_t numbers = 0;
        std::size_t texts = 0;
        for_each_number([&]<std::size_t Index>(auto field) {
            if (!(fields.*field == kDefaults.*field)) {
                present |= std::uint32_t{1} << Index;
                ++numbers;
            }
        });
        for (std::size_t index = 0; index < kTextCount; ++index) {
            if (!(fields.*Names::texts[index]).empty()) {
                present |= std::uint32_t{1} << (kNumberCount + index);
                ++texts;
            }
        }
        if (present == 0)
            return 0;
        if (numbers == 0 && texts == 1) {
            const std::size_t index = static_cast<std::size_t>(std::countr_zero(present)) - kNumberCount;
            if (const std::uintptr_t word = single_word(fields.*Names::texts[index], index))
                return word;
        }
        Kept* const kept = new (::operator new(Kept::bytes_for(numbers, texts))) Kept;
        kept->present = present;
        std::uint32_t* word = kept->words();
        for_each_number([&]<std::size_t Index>(auto field) {
            if (kept->holds(Index))
                *word++ = std::bit_cast<std::uint32_t>(fields.*field);
        });
        if (numbers % 2)
            *word = 0;
        SharedString* text = kept->texts();
        for (std::size_t index = 0; index < kTextCount; ++index)
            if (kept->holds(kNumberCount + index))
                new (text++) SharedString(fields.*Names::texts[index]);
        return reinterpret_cast<std::uintptr_t>(kept);
    }

    // Out of line, so that the many destructors of empty values stay a test and a branch.
    [[gnu::noinline]] static void release(std::uintptr_t word) noexcept
    {
        Kept* const kept = reinterpret_cast<Kept*>(word);
        if (kept->owners.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        const std::size_t texts = kept->rank(kNumberCount + kTextCount) - kept->numbers_kept();
        std::destroy_n(kept->texts(), texts);
        kept->~Kept();
        ::operator delete(kept);
    }

    /// Empty, the one text held alone, or the address of the fields kept.
    SharedString single_;
};

}  // namespace quorvel
