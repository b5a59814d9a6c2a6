/*
 * Turns the text of a sheet into sites with their rules. Each top-level form goes through a reader
 * that collects hosts and hands each nested list to a rule, whose elements become selectors, a
 * label or thread fields depending on the rule's kind. A fault is appended to the caller's error
 * text and reading goes on, so one bad element does not cost the rest of the sheet. Forms keep the
 * order of the text, on which the lookup by host relies.
 */
#include "import/html/site_sheets.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "foundation/sexpr.h"
#include "foundation/text.h"
#include "foundation/url_parts.h"

namespace quorvel {
namespace {

template <typename Value>
struct Keyword {
    std::string_view word;
    Value value;
};

constexpr Keyword<HintRuleKind> kRuleKinds[] = {
    {"main", HintRuleKind::Main}, {"chrome", HintRuleKind::Chrome}, {"content", HintRuleKind::Content},
    {"drop", HintRuleKind::Drop}, {"thread", HintRuleKind::Thread},
};

// Pairs a word with the member it fills, so that these fields share one branch in
// `read_thread_field`.
constexpr Keyword<HintField HintRule::*> kMessageFields[] = {
    {"title", &HintRule::title},
    {"author", &HintRule::author},
    {"date", &HintRule::date},
    {"score", &HintRule::score},
};

// Callers must spell out `Value`, because it cannot be deduced from an array that has yet to
// convert to a span. An unknown word gives nothing.
template <typename Value>
std::optional<Value> look_up(std::span<const Keyword<Value>> table, std::string_view word)
{
    const auto found = std::ranges::find(table, word, &Keyword<Value>::word);
    return found == table.end() ? std::nullopt : std::optional(found->value);
}

// Holds only a view of the path and a pointer to the error text, so both must outlive the reader.
class SheetReader {
public:
    SheetReader(std::string_view path, std::string* errors) : path_(path), errors_(errors) {}

    std::optional<SiteHints> site(const SExpr& form) const
    {
        if (form.head() != "site") {
            error("top level holds only (site \"host\" …) forms");
            return std::nullopt;
        }
        SiteHints site{.source = std::string(path_)};
        for (const SExpr& element : form.arguments()) {
            if (element.is_list())
                add_rule(site, element);
            else if (const std::string_view host = without_www(element.text); !host.empty())
                site.hosts.push_back(ascii_lower(host));
        }
        // Checked after all elements, since hosts and rules may come in any order. Rules already
        // read are discarded with the form, but their errors stay reported.
        if (site.hosts.empty()) {
            error("(site) without a host");
            return std::nullopt;
        }
        return site;
    }

private:
    void add_rule(SiteHints& site, const SExpr& form) const
    {
        // An empty list has no first child to read; its blank keyword is in no table and is
        // reported as an unknown rule.
        const std::string keyword = form.children.empty() ? "" : form.children.front().text;
        const std::optional<HintRuleKind> kind = look_up<HintRuleKind>(kRuleKinds, keyword);
        if (!kind) {
            error("unknown rule (" + keyword + " …)");
            return;
        }
        HintRule rule{.kind = *kind};
        for (const SExpr& element : form.arguments())
            read_rule_element(rule, element);

        // Only a rule with at least one selector is kept. The message selector of a thread is
        // checked first, so a thread that lacks both gets the one error about its message.
        const bool is_thread = rule.kind == HintRuleKind::Thread;
        if (is_thread && rule.message.empty())
            error("thread without (message \"selector\")");
        else if (!rule.selectors.empty())
            site.rules.push_back(std::move(rule));
        else if (!is_thread)
            error("(" + keyword + ") without a selector");
    }

    void read_rule_element(HintRule& rule, const SExpr& element) const
    {
        // In (chrome menu "div.top a.nav") the bare word becomes the label and the string a
        // selector. In a thread, strings are selectors and everything else is a field. What fits
        // neither case reaches `selector`, which reports anything but a string.
        if (rule.kind == HintRuleKind::Chrome && element.is_atom())
            rule.label = element.text;
        else if (rule.kind == HintRuleKind::Thread && !element.is_string())
            read_thread_field(rule, element);
        else if (HintSelector read = selector(element); !read.empty())
            rule.selectors.push_back(std::move(read));
    }

    void read_thread_field(HintRule& rule, const SExpr& form) const
    {
        const std::string_view name = form.head();
        const std::span<const SExpr> arguments = form.arguments();
        if (const auto member = look_up<HintField HintRule::*>(kMessageFields, name)) {
            // `.*` applies the member pointer that the second `*` takes out of the optional. A
            // field given twice keeps the later value.
            if (!arguments.empty())
                rule.** member = field(arguments);
        } else if (name == "heading" && !arguments.empty()) {
            rule.heading = arguments.front().text;
        } else if (name == "message" && !arguments.empty()) {
            rule.message = selector(arguments.front());
        } else if (name == "body" && !arguments.empty()) {
            rule.body = selector(arguments.front());
        } else {
            error("unknown thread field");
        }
    }

    // Needs at least one argument, which the caller checks. In (score ".votes" "(\\d+) points")
    // the first is the selector and the second the pattern; without a second, or with one that
    // does not compile, the pattern keeps its default and the selector still counts.
    HintField field(std::span<const SExpr> arguments) const
    {
        HintField read{.selector = selector(arguments.front())};
        // Leaving here on an empty selector means that its pattern is never compiled, nor
        // reported.
        if (read.selector.empty() || arguments.size() < 2)
            return read;
        if (const std::optional<HintPattern> pattern = HintPattern::compile(arguments[1].text))
            read.pattern = *pattern;
        else
            error("bad regex \"" + arguments[1].text + '"');
        return read;
    }

    // Reports its own faults, so callers need only test the result for being empty.
    HintSelector selector(const SExpr& expression) const
    {
        if (!expression.is_string()) {
            error("selector must be a \"string\"");
            return {};
        }
        std::string fault;
        HintSelector read = parse_hint_selector(expression.text, &fault);
        if (!fault.empty())
            error("selector \"" + expression.text + "\": " + fault);
        return read;
    }

    void error(std::string_view message) const
    {
        if (errors_)
            *errors_ += concat({path_, ": ", message, "\n"});
    }

    std::string_view path_;
    std::string* errors_;
};

}  // namespace

// A form that yields no site is passed over, and the ones after it are still read.
std::vector<SiteHints> parse_site_hints(std::string_view text, std::string_view path, std::string* errors)
{
    const SheetReader reader(path, errors);
    std::vector<SiteHints> sites;
    for (const SExpr& form : sexpr_parse_all(text))
        if (std::optional<SiteHints> site = reader.site(form))
            sites.push_back(std::move(*site));
    return sites;
}

bool site_hints_match_host(const SiteHints& site, std::string_view host)
{
    return std::ranges::any_of(site.hosts,
                               [host](std::string_view domain) { return host_in_domain(host, domain); });
}

}  // namespace quorvel
