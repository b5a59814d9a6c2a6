/*
 * Splits the items of an element into keyword pairs and content. Items are spans that shrink from
 * the front as things are taken from them, and the results point into the parsed expressions
 * instead of copying them. Those expressions must therefore outlive each `Keywords` and
 * `Arguments` made here.
 */
#include "markup/sexpr/arguments.h"

#include <cstddef>

namespace quorvel::sexpr {

bool is_keyword(const SExpr& item)
{
    return item.is_atom() && item.text.starts_with(':');
}

const SExpr& take_first(Items& items)
{
    const SExpr& first = items.front();
    items = items.subspan(1);
    return first;
}

Keywords Keywords::take_leading(Items& items, bool (*is_name)(const SExpr&))
{
    Keywords keywords;
    for (; items.size() >= 2 && is_name(items[0]); items = items.subspan(2))
        keywords.add(items[0], items[1]);
    return keywords;
}

Keywords Keywords::anywhere(Items items)
{
    Keywords keywords;
    // Moves on by one item, not two, so `:a :b 1` gives both `:a` with `:b` and `:b` with `1`;
    // `take_leading` would give just the first pair.
    for (std::size_t at = 0; at + 1 < items.size(); ++at)
        if (is_keyword(items[at]))
            keywords.add(items[at], items[at + 1]);
    return keywords;
}

const SExpr* Keywords::find(WordList spellings) const
{
    const SExpr* last = nullptr;
    for (const auto& [keyword, value] : pairs_)
        if (is_one_of(keyword, spellings))
            last = &value;
    return last;
}

std::string_view Keywords::text(WordList spellings) const
{
    const SExpr* value = find(spellings);
    return value ? value->text : std::string_view();
}

int Keywords::integer(std::string_view keyword, int fallback) const
{
    const SExpr* value = find({keyword});
    return value ? sexpr_int(*value, fallback) : fallback;
}

Arguments sort_arguments(Items items)
{
    Arguments arguments;
    while (!items.empty()) {
        const SExpr& item = take_first(items);
        if (is_keyword(item) && !items.empty())
            arguments.keywords.add(item, take_first(items));
        else
            arguments.others.push_back(&item);
    }
    return arguments;
}

std::vector<const SExpr*> content_of(Items items)
{
    std::vector<const SExpr*> content = sort_arguments(items).others;
    // Only the last of the others can be a keyword, since an earlier one would have taken the item
    // after it as its value.
    if (!content.empty() && is_keyword(*content.back()))
        content.pop_back();
    return content;
}

std::string joined_content(Items items, std::string_view separator)
{
    std::string text;
    for (const SExpr* item : content_of(items))
        text.append(text.empty() ? "" : separator).append(item->text);
    return text;
}

}  // namespace quorvel::sexpr
