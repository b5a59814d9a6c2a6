#include "markup/dialect/inline_writer.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "document/kinds.h"
#include "foundation/text.h"
#include "markup/common_syntax.h"
#include "markup/dialect/line_syntax.h"
#include "markup/markup.h"

namespace quorvel {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kAlwaysEscaped = "!#$()*<>[\\]_|~`";

struct MarkDelimiter {
    Marks mark = 0;
    std::string_view text;
};

/// In the order in which they open.
constexpr std::array<MarkDelimiter, 3> kDelimiters{
    {{kMarkStrong, "**"}, {kMarkEm, "*"}, {kMarkStrike, "~~"}}};

void append_escaped(std::string& out, std::string_view text)
{
    for (const char c : text) {
        if (c == '\n')
            out += "  ";
        else if (is_ascii_punct(c) && is_one_of(c, kAlwaysEscaped))
            out += '\\';
        out += c;
    }
}

bool has_balanced_parentheses(std::string_view text)
{
    std::size_t open = 0;
    for (const char c : text) {
        if (c == '(')
            ++open;
        else if (c == ')' && open-- == 0)
            return false;
    }
    return open == 0;
}

std::string wrapped_address(std::string_view address)
{
    return concat({"(<", replace_all(on_one_line(address), ">", "%3E"), ">)"});
}

std::string attribute(std::string_view key, std::string_view value)
{
    if (value.empty())
        return {};
    const std::string_view quote = value.find_first_of(" \"{}") == npos ? "" : "\"";
    return concat({key, "=", quote, on_one_line(value), quote});
}

/// The words that are not empty, in braces; nothing if both are.
std::string braced(std::string first, std::string_view second)
{
    append_separated(first, " ", second);
    return first.empty() ? first : concat({"{", first, "}"});
}

std::string span_attributes(const InlineSpan& span)
{
    return braced(attribute("rel", span.rel()), attribute("datetime", span.datetime()));
}

std::string written_image(const InlineSpan& image)
{
    const auto size = [](std::string_view key, int pixels) {
        return pixels == 0 ? std::string() : fmt::format("{}={}", key, pixels);
    };
    // Within a line, a blank ends the address of an image and begins its title.
    const bool must_wrap = image.src().empty() || image.src().view().find_first_of(kXmlSpaces) != npos;
    const std::string text = written_alt(image.alt()) +
                             (must_wrap ? wrapped_address(image.src()) : written_address(image.src())) +
                             braced(size("width", image.width), size("height", image.height));
    return image.href().empty() ? text : concat({"[", text, "]", written_address(image.href())});
}

std::string written_code(std::string_view text)
{
    const std::string code = on_one_line(text);
    const std::string fence = backticks_around(code, 1);
    const bool touches_fence = code.starts_with('`') || code.ends_with('`');
    const bool looks_padded = fence.size() > 1 && code.starts_with(' ') && code.ends_with(' ');
    const std::string_view padding = touches_fence || looks_padded ? " " : "";
    return concat({fence, padding, code, padding, fence});
}

std::string written_math(const InlineSpan& math)
{
    const std::string_view delimiter = math.display ? "$$" : "$";
    return concat({delimiter, trimmed(on_one_line(math.src())), delimiter});
}

/// Whether the run is text alone, with no brackets or delimiters but those of its marks.
bool is_bare_text(const InlineSpan& span)
{
    if (span.kind == InlineKind::Text)
        return span.rel().empty() && span.datetime().empty();
    return implied_mark(span.kind) != 0;
}

bool is_empty(const InlineSpan& span)
{
    if (span.kind == InlineKind::Math)
        return is_blank(span.src(), kXmlSpaces);
    return span.text.empty() &&
           (span.kind == InlineKind::Text || span.kind == InlineKind::Code || is_bare_text(span));
}

/// The marks that can be written around a run. What stands raw in it has no escapes, and a delimiter there
/// would close its mark early and spill the rest as text. Only stars know to look past code.
Marks writable_marks(const InlineSpan& span)
{
    Marks marks = effective_marks(span);
    for (const auto& [mark, delimiter] : kDelimiters) {
        const bool text_is_exposed =
            span.kind == InlineKind::Cite || (span.kind == InlineKind::Code && mark == kMarkStrike);
        if ((marks & mark) != 0 &&
            (contains(span.href(), delimiter) || contains(span.src(), delimiter) ||
             contains(span.alt(), delimiter) || (text_is_exposed && contains(span.text, delimiter))))
            marks &= ~mark;
    }
    return marks;
}

/// Writes runs one after another, and opens and closes each mark once for all neighbours that share it.
class InlineWriter {
public:
    enum class Place : std::uint8_t { Block, PipeCell };

    explicit InlineWriter(Place place) : place_(place) {}

    std::string write(InlineSpansView spans) &&
    {
        for (const InlineSpan& span : spans)
            if (!is_empty(span))
                write_span(span);
        flush_code();
        close_marks_not_in(0);
        return std::move(out_);
    }

private:
    void write_span(const InlineSpan& span)
    {
        const Marks marks = writable_marks(span);
        // The backticks of two neighbouring code runs would read as one run, so they are written as one.
        if (span.kind != InlineKind::Code || marks != open_marks())
            flush_code();
        close_marks_not_in(marks);

        if (is_bare_text(span)) {
            write_bare_text(span.text, marks);
        } else {
            open_missing_marks(marks);
            write_construct(span);
        }
    }

    void write_bare_text(std::string_view text, Marks marks)
    {
        // A delimiter before a blank would not open.
        write_text(take_while(text, is_xml_space));
        if (text.empty())
            return;
        open_missing_marks(marks);
        if (text.starts_with('{') && out_.ends_with(')'))
            out_ += '\\';
        write_text(text);
    }

    void write_construct(const InlineSpan& span)
    {
        switch (span.kind) {
        case InlineKind::Code: code_ += span.text; break;
        case InlineKind::Image: write_raw(written_image(span)); break;
        case InlineKind::Math: write_raw(written_math(span)); break;
        case InlineKind::FootnoteRef: write_raw(concat({"[^", on_one_line(span.href()), "]"})); break;
        case InlineKind::Cite:
            write_raw(concat({"[", on_one_line(span.text), "]", written_address("cite:" + span.href())}));
            break;
        default:
            out_ += '[';
            // After the bracket, a caret would open a footnote reference.
            if (span.text.starts_with('^'))
                out_ += '\\';
            write_text(span.text);
            out_ += ']';
            if (span.kind == InlineKind::Link)
                write_raw(written_address(span.href()));
            write_raw(span_attributes(span));
        }
    }

    void write_text(std::string_view text)
    {
        append_escaped(out_, place_ == Place::PipeCell ? std::string_view(on_one_line(text)) : text);
    }

    void write_raw(const std::string& text)
    {
        out_ += place_ == Place::PipeCell ? replace_all(text, "|", "\\|") : text;
    }

    void flush_code()
    {
        if (!code_.empty())
            write_raw(written_code(std::exchange(code_, {})));
    }

    Marks open_marks() const
    {
        Marks marks = 0;
        for (const MarkDelimiter& delimiter : open_)
            marks |= delimiter.mark;
        return marks;
    }

    void open_missing_marks(Marks wanted)
    {
        const Marks missing = wanted & ~open_marks();
        for (const MarkDelimiter& delimiter : kDelimiters) {
            if ((missing & delimiter.mark) != 0) {
                out_ += delimiter.text;
                open_.push_back(delimiter);
            }
        }
    }

    void close_marks_not_in(Marks wanted)
    {
        if ((open_marks() & ~wanted) == 0)
            return;
        const std::string spaces = take_trailing_spaces();
        while ((open_marks() & ~wanted) != 0) {
            out_ += open_.back().text;
            open_.pop_back();
        }
        out_ += spaces;
    }

    /// A delimiter after a blank closes nothing in other readers, nor nested emphasis in this one, and at
    /// the start of a line it is a bullet: the blanks at the end of a marked run go after its delimiters.
    std::string take_trailing_spaces()
    {
        const std::size_t end = trimmed_right(out_, kXmlSpaces).size();
        std::string spaces = out_.substr(end);
        out_.resize(end);
        return spaces;
    }

    Place place_;
    std::string out_;
    std::string code_;
    std::vector<MarkDelimiter> open_;
};

/// Where a backslash keeps the line from opening a block, or `npos` if it opens none.
std::size_t place_for_escape(std::string_view line)
{
    if (line.starts_with("---") || line.starts_with(kColons))
        return 0;
    if (const auto marker = list_marker(line))
        return marker->length - 2;
    const std::size_t close = footnote_def_close(line);
    return close == 0 ? npos : close + 1;
}

void append_protected(std::string& out, std::string_view line)
{
    out += take_while(line, is_ascii_blank);
    if (const std::size_t at = place_for_escape(line); at != npos)
        out.append(line.substr(0, at)).append("\\").append(line.substr(at));
    else
        out += line;
    // An equals sign has no escape, but an underline may have no blank after it.
    if (is_run_of(line, "="))
        out += ' ';
}

}  // namespace

std::string serialize_inlines(NodeView node)
{
    return InlineWriter(InlineWriter::Place::Block).write(node.spans);
}

std::string serialize_pipe_cell(NodeView cell)
{
    return InlineWriter(InlineWriter::Place::PipeCell).write(cell.spans);
}

std::string protect_line_starts(std::string_view markup, FirstLine first)
{
    std::string out;
    for (const std::string_view line : split(markup, '\n')) {
        if (out.empty() && first == FirstLine::AfterMarker)
            out += line;
        else
            append_protected(out, line);
        out += '\n';
    }
    out.pop_back();
    return out;
}

std::string written_address(std::string_view address)
{
    if (address.starts_with('<') || !has_balanced_parentheses(address))
        return wrapped_address(address);
    return concat({"(", on_one_line(address), ")"});
}

std::string written_alt(std::string_view alt)
{
    return concat({"![", replace_all(on_one_line(alt), "](", "] ("), "]"});
}

std::string backticks_around(std::string_view code, std::size_t at_least)
{
    std::size_t length = at_least;
    std::size_t run = 0;
    for (const char c : code) {
        run = c == '`' ? run + 1 : 0;
        length = std::max(length, run + 1);
    }
    return std::string(length, '`');
}

std::string escape_markup(std::string_view text)
{
    std::string escaped;
    append_escaped(escaped, on_one_line(text));
    return protect_line_starts(escaped, FirstLine::Bare);
}

}  // namespace quorvel
