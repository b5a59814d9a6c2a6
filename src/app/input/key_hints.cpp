/*
 * Joins key hints into a single line of text; an entry with an empty action adds just its key
 * names.
 */
#include "app/input/key_hints.h"

namespace quorvel::app {

std::string key_hint_line(std::span<const KeyHint> hints)
{
    std::string line;
    for (const KeyHint& hint : hints) {
        if (!line.empty())
            line += " \u00b7 ";
        line += hint.names;
        if (!hint.action.empty())
            line.append(" ").append(hint.action);
    }
    return line;
}

}  // namespace quorvel::app
