#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/sexpr.h"
#include "foundation/text.h"

// What follows the word of an element: content, and keywords such as `:label` with one value each.

namespace quorvel::sexpr {

using Items = std::span<const SExpr>;

bool is_keyword(const SExpr& item);

/// Removes the first item, which must exist, and returns it.
const SExpr& take_first(Items& items);

/// Keywords with their values, in the order in which they were written.
class Keywords {
public:
    struct Pair {
        std::string_view keyword;
        const SExpr& value;
    };

    /// Removes the pairs that the items begin with, for as long as `is_name` accepts their first item.
    static Keywords take_leading(Items& items, bool (*is_name)(const SExpr&) = is_keyword);

    /// Every keyword among the items with the item after it, be that another keyword.
    static Keywords anywhere(Items items);

    void add(const SExpr& keyword, const SExpr& value) { pairs_.push_back({keyword.text, value}); }

    auto begin() const { return pairs_.begin(); }
    auto end() const { return pairs_.end(); }

    /// The value given last under any of the spellings, or null.
    const SExpr* find(WordList spellings) const;

    /// The text of that value; empty for a list and for none.
    std::string_view text(WordList spellings) const;

    /// That value as an integer.
    int integer(std::string_view keyword, int fallback) const;

private:
    std::vector<Pair> pairs_;
};

/// Items sorted into keywords with their values, and all the rest.
struct Arguments {
    Keywords keywords;
    /// A keyword that ends the list, and so has no value, is the last of these.
    std::vector<const SExpr*> others;
};

Arguments sort_arguments(Items items);

/// The items that are neither a keyword nor the value of one.
std::vector<const SExpr*> content_of(Items items);

/// The texts of the content, with the separator before each one that follows some text.
std::string joined_content(Items items, std::string_view separator);

}  // namespace quorvel::sexpr
