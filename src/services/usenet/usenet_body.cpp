/*
 * Lays out an article's body as document blocks, in the order in which they stand in the text. For
 * plain text, the signature is located first, on the raw lines; the lines before it are parsed
 * into quote depth and text, and a patch is looked for among those. Prose, patch and signature are
 * then appended one after another, so they split the body without overlapping. HTML bodies skip
 * all of this and go to the shared HTML builder.
 */
#include "services/usenet/usenet_body.h"

#include <optional>

#include "foundation/text.h"
#include "services/common/forum_builders.h"

namespace quorvel {
namespace {

/// A separator this near the end starts a signature: itself and at most 15 lines after it.
constexpr std::size_t kLongestSignature = 16;
// The length of "diff --git " with its closing blank.
constexpr std::size_t kShortestDiffLine = 11;

std::string quote_markers(int depth)
{
    std::string markers;
    for (int level = 0; level < depth; ++level)
        markers += "> ";
    return markers;
}

/// The lines up to the last one that holds more than blanks.
std::vector<std::string_view> meaningful_lines(std::string_view body)
{
    std::vector<std::string_view> lines = split_lines(body);
    while (!lines.empty() && is_blank(lines.back()))
        lines.pop_back();
    return lines;
}

/// Where the signature's separator stands, or the line count when there is none.
std::size_t signature_start(const std::vector<std::string_view>& lines)
{
    // Only the last separator counts. Among 20 lines, one at index 4 is 16 from the end and starts
    // a signature; one at index 3 is too far off, and any earlier one would be farther still.
    // Blank lines at the end were removed before, so they do not add to the distance.
    for (std::size_t at = lines.size(); at-- > 0;) {
        if (lines[at] == "-- " || lines[at] == "--")
            return lines.size() - at <= kLongestSignature ? at : lines.size();
    }
    return lines.size();
}

// Strips markers written as ">>" or "> >" alike: "> > text" gives depth 2 and "text". Just one
// blank after the last marker is dropped, so the indentation of quoted code survives. An unquoted
// line keeps its leading blanks.
BodyLine quoted_line(std::string_view line)
{
    BodyLine parsed;
    std::size_t at = 0;
    while (at < line.size() && line[at] == '>') {
        ++parsed.depth;
        ++at;
        // One blank may stand between two markers.
        if (at + 1 < line.size() && line[at] == ' ' && line[at + 1] == '>')
            ++at;
    }
    if (parsed.depth > 0 && at < line.size() && line[at] == ' ')
        ++at;
    parsed.text = line.substr(at);
    return parsed;
}

// Parses the lines before `end` and, for flowed text, joins each line that ends in a blank with
// the next: "Hello " and "world" become "Hello world". The blank at the end is kept, as it parts
// the words.
std::vector<BodyLine> body_lines(const std::vector<std::string_view>& raw, std::size_t end, bool flowed)
{
    std::vector<BodyLine> lines;
    bool soft = false;
    for (std::size_t at = 0; at < end; ++at) {
        BodyLine line = quoted_line(raw[at]);
        if (!flowed) {
            lines.push_back(std::move(line));
            continue;
        }
        // Flowed text puts an extra blank before some lines, and it is removed here. For quoted
        // lines, quoted_line has already dropped it.
        if (line.depth == 0 && line.text.starts_with(' '))
            line.text.erase(0, 1);
        // Has to be worked out before the line's text is moved away below. A "-- " line ends in a
        // blank but is a separator, so nothing is joined to it.
        const bool this_soft = !line.text.empty() && line.text.ends_with(' ') && line.text != "-- ";
        // A change of quote depth ends a paragraph even after a soft line, so a reply never runs
        // into the text it quotes.
        if (soft && !lines.empty() && lines.back().depth == line.depth)
            lines.back().text += line.text;
        else
            lines.push_back(std::move(line));
        soft = this_soft;
    }
    return lines;
}

bool is_diff_start(const BodyLine& line)
{
    return line.depth == 0 && line.text.size() >= kShortestDiffLine && line.text.starts_with("diff --git ");
}

/// Where an attached patch begins, if the body carries one.
std::optional<std::size_t> patch_start(const std::vector<BodyLine>& lines)
{
    // The patch starts at the first unquoted "---" that has a "diff --git" line after it, so the
    // summary between the two belongs to the patch. If no diff follows the first candidate, none
    // follows a later one either, and the search can stop.
    for (std::size_t at = 0; at < lines.size(); ++at) {
        if (lines[at].depth != 0 || (lines[at].text != "---" && !is_diff_start(lines[at])))
            continue;
        for (std::size_t later = at; later < lines.size(); ++later) {
            if (is_diff_start(lines[later]))
                return at;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

bool looks_like_code(std::string_view text)
{
    return text.starts_with('\t') || starts_with_any(text, {"    ", "diff ", "@@ ", "+++ ", "--- a/"});
}

// Turns the collected lines into one block and empties `run` for the next. All lines of a run are
// quoted or none is, so the first one speaks for the rest.
void flush_run(Document& doc, NodeId parent, std::vector<BodyLine>& run)
{
    if (run.empty())
        return;
    if (run.front().depth > 0) {
        std::vector<BodyLine> shown = run;
        // The quote block itself stands for the first level, so only deeper levels get markers: a
        // line of depth 2 is shown with one "> ".
        for (BodyLine& line : shown)
            line.text.insert(0, quote_markers(line.depth - 1));
        forum::add_text_block(doc, parent, NodeKind::Quote, join_lines(shown));
    } else if (run.size() == 1) {
        forum::add_text_block(doc, parent, NodeKind::Paragraph, run.front().text);
    } else {
        // Half of the lines looking like code is enough: 2 of 4 make a code block, 1 of 3 a
        // paragraph. A single line is always a paragraph, however it is indented.
        std::size_t code = 0;
        for (const BodyLine& line : run)
            code += looks_like_code(line.text);
        const NodeKind kind = 2 * code >= run.size() ? NodeKind::CodeBlock : NodeKind::Paragraph;
        forum::add_text_block(doc, parent, kind, join_lines(run));
    }
    run.clear();
}

void append_prose(Document& doc, NodeId parent, const std::vector<BodyLine>& lines, std::size_t end)
{
    std::vector<BodyLine> run;
    for (std::size_t at = 0; at < end; ++at) {
        const BodyLine& line = lines[at];
        // A quoted line with nothing after its markers is blank too and ends the run.
        if (is_blank(line.text)) {
            flush_run(doc, parent, run);
            continue;
        }
        // Only the step between quoted and unquoted text starts a new block; depths 1 and 2 may
        // share one.
        if (!run.empty() && (run.front().depth > 0) != (line.depth > 0))
            flush_run(doc, parent, run);
        run.push_back(line);
    }
    flush_run(doc, parent, run);
}

void append_patch(Document& doc, NodeId parent, const std::vector<BodyLine>& lines, std::size_t start)
{
    std::vector<BodyLine> patch(lines.begin() + static_cast<std::ptrdiff_t>(start), lines.end());
    // Quote parsing took any leading ">" off the patch's lines as well, so the markers are put
    // back in full.
    for (BodyLine& line : patch)
        line.text.insert(0, quote_markers(line.depth));
    forum::add_text_block(doc, parent, NodeKind::CodeBlock, join_lines(patch));
}

void append_signature(Document& doc, NodeId parent, const std::vector<std::string_view>& raw,
                      std::size_t start)
{
    // Built from the raw lines, so flowed joining and quote parsing do not touch it. Empty lines
    // directly after the separator are dropped, since no line feed is added while the text is
    // still empty.
    std::string signature;
    for (std::size_t at = start + 1; at < raw.size(); ++at) {
        if (!signature.empty())
            signature += '\n';
        signature += raw[at];
    }
    // Leaves before the paragraph is created, so a bare separator adds no empty block.
    if (is_blank(signature, " \t\n"))
        return;
    forum::add_meta(doc, doc.create(NodeKind::Paragraph, parent), "-- \n" + signature);
}

}  // namespace

void append_usenet_body(Document& doc, NodeId parent, std::string_view body, bool flowed)
{
    const std::vector<std::string_view> raw = meaningful_lines(body);
    if (raw.empty())
        return;
    // Must come before body_lines, which could otherwise join signature lines or take their quote
    // markers off.
    const std::size_t signature = signature_start(raw);
    const std::vector<BodyLine> lines = body_lines(raw, signature, flowed);
    const std::optional<std::size_t> patch = patch_start(lines);
    append_prose(doc, parent, lines, patch.value_or(lines.size()));
    if (patch)
        append_patch(doc, parent, lines, *patch);
    if (signature < raw.size())
        append_signature(doc, parent, raw, signature);
}

void add_article_body(Document& doc, NodeId parent, const NntpArticle& article)
{
    if (article.html)
        forum::append_html(doc, parent, article.body, "", forum::Images::Named);
    else
        append_usenet_body(doc, parent, article.body, article.flowed);
    for (const std::string& label : article.attachments)
        forum::add_note(doc, parent, "Attachment: " + label);
}

std::string join_lines(const std::vector<BodyLine>& lines)
{
    std::string text;
    for (std::size_t at = 0; at < lines.size(); ++at) {
        if (at > 0)
            text += '\n';
        text += lines[at].text;
    }
    return text;
}

}  // namespace quorvel
