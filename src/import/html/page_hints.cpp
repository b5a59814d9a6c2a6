/*
 * Matches a site's rules to the elements of one page, then lets an import ask about each tag by
 * its address in the page's text. Binding fills two tables: the rule that governs each element,
 * and the main elements, which are kept apart. The hooks set on the options look up the first
 * table, so binding must come before attaching, and the import must read the very text that was
 * bound, not a copy.
 */
#include "import/html/page_hints.h"

#include <algorithm>
#include <cstddef>
#include <functional>

namespace quorvel {
namespace {

bool rule_matches(const HintRule& rule, HtmlElems elems, ElemIndex element)
{
    return std::ranges::any_of(
        rule.selectors, [&](const HintSelector& selector) { return hint_matches(selector, elems, element); });
}

HtmlHintKind hint_kind_of(const HintRule& rule)
{
    switch (rule.kind) {
    case HintRuleKind::Chrome: return HtmlHintKind::Chrome;
    case HintRuleKind::Content: return HtmlHintKind::Content;
    case HintRuleKind::Drop: return HtmlHintKind::Drop;
    case HintRuleKind::Thread: return HtmlHintKind::Thread;
    case HintRuleKind::Main: break;
    }
    return HtmlHintKind::None;
}

/// The element that starts at this address, if it has a rule; else `kNoElem`.
ElemIndex ruled_element_at(const PageHints& hints, const char* tag)
{
    const char* const text = hints.html.data();
    // A tag may come from some other text, and only `std::less` is sure to order pointers into
    // different arrays. One just past the end is refused too.
    if (std::less{}(tag, text) || !std::less{}(tag, text + hints.html.size()))
        return kNoElem;
    const ElemIndex element = element_starting_at(hints.elems, static_cast<std::size_t>(tag - text));
    return element != kNoElem && hints.rule_of[element] ? element : kNoElem;
}

HtmlHint hint_at(const PageHints& hints, const char* tag)
{
    const ElemIndex index = ruled_element_at(hints, tag);
    if (index == kNoElem)
        return {};
    const HintRule& rule = *hints.rule_of[index];
    const HtmlElem& element = hints.elems[index];
    const char* const text = hints.html.data();
    return {hint_kind_of(rule), rule.label, text + element.inner_begin, text + element.inner_end,
            text + element.end};
}

}  // namespace

PageHints bind_site_hints(const SiteHints& site, std::string_view html)
{
    PageHints hints{.html = html, .elems = html_elements(html)};
    hints.rule_of.resize(hints.elems.size());

    std::size_t main_end = 0;
    for (ElemIndex element = 0; element < hints.elems.size(); ++element) {
        for (const HintRule& rule : site.rules) {
            if (rule.kind != HintRuleKind::Main) {
                // The first matching rule wins, so the order of the site's rules is their
                // priority. A main rule is not recorded here, and an element can be main and still
                // have a rule of another kind.
                if (!hints.rule_of[element] && rule_matches(rule, hints.elems, element))
                    hints.rule_of[element] = &rule;
            } else if (hints.elems[element].start >= main_end && rule_matches(rule, hints.elems, element)) {
                // With a main at 100 to 900, a match at 300 lies within it and is passed over,
                // while one at 900 is taken. This also keeps an element that two main rules match
                // from being added twice.
                hints.mains.push_back(element);
                main_end = hints.elems[element].end;
            }
        }
    }
    return hints;
}

void attach_page_hints(HtmlOptions& options, const PageHints& hints)
{
    // Set before the options are copied below, so that message bodies still follow the other
    // hints.
    options.element_hint = [&hints](const char* tag) { return hint_at(hints, tag); };
    // Copied before the hook is set, so that a thread within a message is not built as one.
    options.build_element = [&hints, body_options = options](Document& doc, NodeId parent, const char* tag) {
        const ElemIndex element = ruled_element_at(hints, tag);
        if (element != kNoElem && hints.rule_of[element]->kind == HintRuleKind::Thread)
            build_thread(hints, element, doc, parent, body_options);
    };
}

}  // namespace quorvel
