#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "import/html/element_list.h"

namespace quorvel {

/// A test of one attribute: `[name]`, `[name=value]` or `[name*=value]`.
struct HintAttr {
    std::string name;   ///< In lower case.
    std::string value;  ///< Empty when the attribute need only be present.
    bool contains = false;

    bool operator==(const HintAttr&) const = default;
};

/// What one element must be, as in `div#main.post[lang=en]`.
struct HintCompound {
    std::string tag;  ///< In lower case; empty or "*" for any.
    std::string id;
    std::vector<std::string> classes;
    std::vector<HintAttr> attrs;

    bool operator==(const HintCompound&) const = default;
};

/// An element, after some of its ancestors from the outermost in. An empty selector matches nothing.
using HintSelector = std::vector<HintCompound>;

/// Reads compounds separated by white space. A fault gives an empty selector, and a message in `error`
/// unless that is null or already holds one.
HintSelector parse_hint_selector(std::string_view text, std::string* error = nullptr);

bool hint_matches(const HintSelector& selector, HtmlElems elems, ElemIndex element);

}  // namespace quorvel
