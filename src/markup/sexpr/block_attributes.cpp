/*
 * Fills the fields of a node from the keywords and leading items of its element. Each reader gets
 * an `Element` whose `keywords` and `content` were already split at the first item that is not a
 * keyword. Most need no more than that, but headings and pages split the form again by rules of
 * their own, and a few readers also search the whole form for keywords that stand later. Items
 * taken from `content` here are gone when the content is read afterwards.
 */
#include "markup/sexpr/block_attributes.h"

#include <algorithm>
#include <limits>
#include <string>

#include "document/kinds.h"
#include "document/node_building.h"
#include "document/text_scanning.h"
#include "foundation/numbers.h"

namespace quorvel::sexpr {
namespace {

constexpr int kMaxColspan = 1000;
constexpr int kMaxRowspan = 65534;

/// The open interval of the scales or weights that make sense for a kind of block.
struct ScaleRange {
    float above;
    float below;
};

constexpr ScaleRange kImageScales{0.05f, 10.0f};
constexpr ScaleRange kCellWeights{0.15f, 20.0f};
// The upper bound lets through any weight below the largest float, while infinity falls back to 1.
constexpr ScaleRange kColumnWeights{0.05f, std::numeric_limits<float>::max()};

// The bounds themselves are outside: an image scale of 10 becomes 1, and 9.5 stays. A value that
// is not a number fails both comparisons and becomes 1 too.
float scale_within(std::string_view text, ScaleRange range)
{
    const float scale = leading_float(text);
    return scale > range.above && scale < range.below ? scale : 1.0f;
}

// Reads just the digits in front, so "120px" gives 120.
int pixel_size(std::string_view text)
{
    const std::string_view digits = leading_run(text, is_ascii_digit);
    return parse_digits(digits).value_or(0);
}

/// The last value of the keyword that is "left" or "right".
std::string_view side_named(const Keywords& keywords, std::string_view name)
{
    // A later value that names no side leaves an earlier one in force: `:float left :float top`
    // gives "left", where `Keywords::text` would give "top".
    std::string_view side;
    for (const auto& [keyword, value] : keywords)
        if (keyword == name && is_one_of(value.text, {"left", "right"}))
            side = value.text;
    return side;
}

std::string_view language_of(const Element& element)
{
    return element.keywords.text({":lang", ":language"});
}

/// Takes the next item as the level, if it is an atom that passes the test.
void take_level(Element& element, bool (*is_level)(std::string_view))
{
    if (!element.content.empty() && element.content.front().is_atom() &&
        is_level(element.content.front().text))
        element.node.level = sexpr_int(take_first(element.content), 0);
}

/// A level may stand before the keywords, after them, or both.
void read_level_and_label(Element& element, bool (*leads)(std::string_view),
                          bool (*follows)(std::string_view))
{
    // Starts again from the whole form, because a level in front of the keywords has stopped the
    // split made earlier. For `(h 2 :label x "T")` the 2 is taken first, then the label, and "T"
    // is left as content. When both places hold a level, the second overwrites the first.
    element.content = element.form.arguments();
    take_level(element, leads);
    element.keywords = Keywords::take_leading(element.content);
    take_level(element, follows);
    read_label(element);
}

void read_alignment(Element& element)
{
    element.node.set_align(canonical_align(element.keywords.text({":align"})));
    element.node.set_valign(canonical_valign(element.keywords.text({":valign"})));
}

std::string about_address(std::string_view subject)
{
    // "x" and "#x" both become "about:#x", and a subject that already has the prefix is kept as it
    // is.
    if (subject.starts_with("about:"))
        return std::string(subject);
    return concat({"about:", subject.starts_with('#') ? "" : "#", subject});
}

}  // namespace

void read_label(Element& element)
{
    element.node.set_label(element.keywords.text({":label", ":anchor"}));
}

void read_short_heading(Element& element)
{
    // The first place takes any atom but a keyword, so a word that is no number is used up as well
    // and the clamp below still gives a valid level. The second place takes a single digit from 1
    // to 6 only, so in `(h 2 2024 "T")` the 2024 stays in the heading.
    const auto is_any_word = [](std::string_view text) { return !text.starts_with(':'); };
    const auto is_level_digit = [](std::string_view text) {
        return text.size() == 1 && contains("123456", text);
    };
    read_level_and_label(element, is_any_word, is_level_digit);
    element.node.level = std::clamp(element.node.level, 1, kMaxHeadingLevel);
}

void read_heading(Element& element)
{
    const auto is_integer = [](std::string_view text) { return parse_int(text).has_value(); };
    read_level_and_label(element, is_integer, is_integer);
}

void read_page(Element& element)
{
    Items items = element.form.arguments();
    // Any atom counts as a name here, with or without a colon, so a pair such as `foo 1` does not
    // hide the keywords after it.
    element.keywords = Keywords::take_leading(items, [](const SExpr& name) { return name.is_atom(); });
    read_label(element);
    element.node.set_src(element.keywords.text({":src"}));
    element.node.set_alt(element.keywords.text({":alt"}));
    element.node.set_width(pixel_size(element.keywords.text({":width"})));
    element.node.set_height(pixel_size(element.keywords.text({":height"})));
}

void read_chrome(Element& element)
{
    read_label(element);
    element.node.set_summary(element.keywords.text({":role"}));
}

void read_aside(Element& element)
{
    read_label(element);
    element.node.set_src(side_named(element.keywords, ":side"));
}

void read_label_and_language(Element& element)
{
    read_label(element);
    element.node.set_src(language_of(element));
}

void read_thread(Element& element)
{
    element.node.set_label(element.keywords.text({":id", ":label"}));
    set_thread_title(element.doc, element.node.id, element.keywords.text({":subject", ":title"}));
}

void read_message(Element& element)
{
    const Keywords& keywords = element.keywords;
    element.node.set_label(keywords.text({":id", ":label"}));
    element.node.set_src(keywords.text({":from", ":author", ":by"}));
    element.node.set_summary(keywords.text({":date", ":at"}));

    // `alt` holds either the parent message or the subject, and the subject wins when both are
    // given. "#m1" and "m1" name the same parent.
    std::string_view parent = keywords.text({":in-reply-to", ":reply-to", ":parent"});
    consume_prefix(parent, "#");
    const std::string_view subject = keywords.text({":about"});
    element.node.set_alt(subject.empty() ? std::string(parent) : about_address(subject));
}

void read_collection(Element& element)
{
    read_label(element);
    element.node.set_summary(element.keywords.text({":view"}));
}

void read_figure(Element& element)
{
    read_label(element);
    element.node.set_float_side(side_named(element.keywords, ":float"));
}

void read_footnote(Element& element)
{
    element.node.set_label(element.keywords.text({":key", ":label"}));
}

void read_reference(Element& element)
{
    read_label(element);
    const Keywords all = Keywords::anywhere(element.form.arguments());
    // The first `:key` wins here, unlike in `Keywords::find`, and it replaces the label read above
    // even when its text is empty. The language then fills in for an empty label.
    if (const auto key = std::ranges::find(all, ":key", &Keywords::Pair::keyword); key != all.end())
        element.node.set_label(key->value.text);
    if (element.node.label().empty())
        element.node.set_label(language_of(element));
}

void read_include(Element& element)
{
    read_label(element);
    // The whole form is searched, as the excerpt may be written after the source.
    element.node.set_summary(Keywords::anywhere(element.form.arguments()).text({":excerpt", ":range"}));
    if (!element.content.empty())
        element.node.set_src(take_first(element.content).text);
}

void read_table(Element& element)
{
    read_figure(element);
    read_alignment(element);
    // Rows and cells keep "decimal", but a table does not. This must come after `read_alignment`,
    // which sets the value.
    if (element.node.align() == "decimal")
        element.node.set_align({});
    element.node.set_cols(canonical_cols(element.keywords.text({":cols"})));
    element.node.set_width(table_width_percent(element.keywords.text({":width"})));
}

void read_row(Element& element)
{
    read_alignment(element);
    const std::string_view part = element.keywords.text({":part"});
    if (part == "head")
        element.node.level = kHeadRow;
    else if (part == "foot")
        element.node.level = kFootRow;
}

void read_cell(Element& element)
{
    read_alignment(element);
    element.node.level = element.form.head() == "th" ? kHeaderCell : 0;
    element.node.set_scale(scale_within(element.keywords.text({":weight"}), kCellWeights));
    // A span of 0 becomes 1 and one of 5000 becomes 1000; a cell without the keyword spans 1.
    element.node.set_colspan(std::clamp(element.keywords.integer(":colspan", 1), 1, kMaxColspan));
    element.node.set_rowspan(std::clamp(element.keywords.integer(":rowspan", 1), 1, kMaxRowspan));
}

void read_image(Element& element)
{
    Node& image = element.node;
    if (!element.content.empty())
        image.set_src(take_first(element.content).text);

    // The order matters: the source has to be gone before the keywords behind it can lead the
    // content, and they before the text can. `(img "a.png" :scale 2 "A cat")` gives the source,
    // the scale 2 and the alternative text "A cat".
    const Keywords after_source = Keywords::take_leading(element.content);
    image.set_scale(scale_within(after_source.text({":scale"}), kImageScales));
    image.set_alt(after_source.text({":alt"}));
    // The string is used only when `:alt` gave nothing; otherwise it stays in the content.
    if (image.alt().empty() && !element.content.empty() && element.content.front().is_string())
        image.set_alt(take_first(element.content).text);

    const Keywords all = Keywords::anywhere(element.form.arguments());
    image.set_float_side(side_named(all, ":float"));
    // Every `:href` with some text adds a link of its own, wherever it stands in the form.
    for (const auto& [keyword, value] : all)
        if (keyword == ":href" && !value.text.empty())
            image.spans.push_back(inline_link({}, value.text));
}

void read_stretch(Element& element)
{
    element.node.set_summary(element.keywords.text({":summary"}));
    const SExpr* expanded = element.keywords.find({":expanded"});
    // The null check comes first, so a stretch without the keyword is set to not expanded.
    element.node.expanded = expanded && sexpr_bool(*expanded, true);
}

void read_column(Element& element)
{
    element.node.set_scale(scale_within(element.keywords.text({":weight"}), kColumnWeights));
}

}  // namespace quorvel::sexpr
