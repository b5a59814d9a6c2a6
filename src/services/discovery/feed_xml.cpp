/*
 * Reads feed markup in a single forward pass into a flat vector of nodes linked by index, and
 * offers lookups over it. A stack of open elements decides which node receives text and children.
 * Malformed input never raises an error of its own: a stray end tag is skipped, an unclosed
 * element runs to the end, and a construct cut off by the end stops the pass with what was read so
 * far. Nodes also record offsets, so inner_markup needs the very source that was parsed.
 */
#include "services/discovery/feed_xml.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "foundation/html_entities.h"
#include "foundation/text.h"
#include "import/html/tag_helpers.h"

namespace quorvel::feed {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kNameEnds = " \t\n\v\f\r/>";

// Clamps a position beyond 32 bits, where a plain cast would wrap to a wrong place. An element
// lying wholly past the limit gets equal offsets, and inner_markup then returns nothing.
std::uint32_t offset(std::size_t position)
{
    return static_cast<std::uint32_t>(
        std::min<std::size_t>(position, std::numeric_limits<std::uint32_t>::max()));
}

/// One pass over the source. Open elements are counted by name, so that a stray end tag is dismissed
/// without searching the stack: a long run of them would otherwise take quadratic time.
class TreeReader {
public:
    explicit TreeReader(std::string_view source) : source_(source)
    {
        // The document node is put on the stack and never popped, so top() has a target even for
        // text outside every element.
        nodes_.emplace_back();
        open_.push_back(0);
    }

    XmlNodes read()
    {
        while (at_ < source_.size() && step()) {
        }
        // A content_end of 0 means still open; no real end can be 0, since a start tag comes
        // before it. The document node is left at 0.
        for (const std::int32_t index : open_) {
            if (index != 0 && nodes_[index].content_end == 0)
                nodes_[index].content_end = offset(source_.size());
        }
        return std::move(nodes_);
    }

private:
    /// Reads one construct; false when the source ends inside it.
    bool step()
    {
        const std::string_view rest = source_.substr(at_);
        if (rest[0] != '<')
            return character_data();
        // The order of these tests matters: comments and CDATA also begin with "<!" and would be
        // skipped as declarations if that test came first.
        if (rest.starts_with("<!--"))
            return skip_past(source_.find("-->", at_ + 4), 3);
        if (rest.starts_with("<![CDATA["))
            return cdata();
        if (rest.starts_with("<!"))
            return skip_past(declaration_close(source_, at_ + 2), 1);
        if (rest.starts_with("<?"))
            return skip_past(source_.find("?>", at_ + 2), 2);
        if (rest.starts_with("</"))
            return end_tag();
        return start_tag();
    }

    XmlNode& top() { return nodes_[open_.back()]; }

    bool skip_past(std::size_t found, std::size_t length)
    {
        if (found == npos)
            return false;
        at_ = found + length;
        return true;
    }

    bool character_data()
    {
        const std::size_t end = std::min(source_.find('<', at_), source_.size());
        // Appended, since children split an element's text: in "<a>x<b>y</b>z</a>" node a collects
        // "xz" and node b "y".
        top().text += html_decode_entities(source_.substr(at_, end - at_));
        at_ = end;
        return true;
    }

    bool cdata()
    {
        const std::size_t begin = at_ + 9;
        const std::size_t end = source_.find("]]>", begin);
        // The 9 above is the length of the opening mark. The text is stored before the end is
        // checked, so an unterminated section keeps all that follows and then ends the pass.
        top().text += source_.substr(begin, end == npos ? npos : end - begin);
        return skip_past(end, 3);
    }

    bool end_tag()
    {
        const std::size_t close = tag_close(source_, at_ + 1);
        if (close == npos)
            return false;
        // For "</b>" at position 0 the close is at 3, which leaves one character, "b". The slash
        // guarantees that the close is at least two past the start, so the length can't wrap.
        const std::string name = xml_name(source_.substr(at_ + 2, close - at_ - 2));
        const auto count = open_counts_.find(name);
        if (count != open_counts_.end() && count->second > 0)
            close_up_to(name);
        at_ = close + 1;
        return true;
    }

    // The caller must know that the name is open, or everything down to the document node would be
    // closed. In "<a><b></a>" both b and a end at the "<" of "</a>".
    void close_up_to(const std::string& name)
    {
        const std::uint32_t end = offset(at_);
        for (bool closed = false; !closed && open_.size() > 1;) {
            XmlNode& node = top();
            closed = node.name == name;
            if (node.content_end == 0)
                node.content_end = end;
            --open_counts_[node.name];
            open_.pop_back();
        }
    }

    bool start_tag()
    {
        const std::size_t close = tag_close(source_, at_ + 1);
        if (close == npos)
            return false;
        std::string_view tag = source_.substr(at_ + 1, close - at_ - 1);
        const bool empty = consume_suffix(tag, "/");
        // The index the node will have once it is pushed below. Indices are stored because
        // pointers would dangle when the vector grows.
        const auto index = static_cast<std::int32_t>(nodes_.size());
        XmlNode node;
        node.name = xml_name(tag);
        // Lower-casing ASCII keeps the length, so the name's size is also where the attributes
        // begin in the tag.
        node.attrs = tag.substr(node.name.size());
        node.content_begin = offset(close + 1);
        // An empty element is complete at once and is not put on the stack; otherwise the
        // following siblings would become its children.
        node.content_end = empty ? node.content_begin : 0;
        top().child_indices.push_back(index);
        if (!empty) {
            ++open_counts_[node.name];
            open_.push_back(index);
        }
        nodes_.push_back(std::move(node));
        at_ = close + 1;
        return true;
    }

    std::string_view source_;
    std::size_t at_ = 0;
    XmlNodes nodes_;
    std::vector<std::int32_t> open_;
    std::unordered_map<std::string, std::int64_t> open_counts_;
};

}  // namespace

std::size_t tag_close(std::string_view source, std::size_t from)
{
    for (std::size_t at = from; at < source.size(); ++at) {
        const char c = source[at];
        if (c == '>')
            return at;
        if (c == '"' || c == '\'') {
            // Jumps to the matching quote, so the ">" in title="a>b" does not end the tag. A quote
            // that is never closed gives npos.
            at = source.find(c, at + 1);
            if (at == npos)
                return npos;
        }
    }
    return npos;
}

std::size_t declaration_close(std::string_view source, std::size_t from)
{
    int depth = 0;
    for (std::size_t at = from; at < source.size(); ++at) {
        if (source[at] == '[')
            ++depth;
        else if (source[at] == ']')
            --depth;
        else if (source[at] == '>' && depth <= 0)
            return at;
    }
    return npos;
}

XmlNodes parse_xml(std::string_view source)
{
    return TreeReader(source).read();
}

std::string xml_name(std::string_view tag_text)
{
    return ascii_lower(before_any(tag_text, kNameEnds));
}

// The pointer refers into the vector and is valid until that vector is changed or destroyed.
// Deeper descendants are not searched.
const XmlNode* child(const XmlNodes& nodes, const XmlNode& node, std::string_view name)
{
    for (const std::int32_t index : node.child_indices) {
        if (nodes[index].name == name)
            return &nodes[index];
    }
    return nullptr;
}

std::vector<const XmlNode*> children(const XmlNodes& nodes, const XmlNode& node, std::string_view name)
{
    std::vector<const XmlNode*> found;
    for (const std::int32_t index : node.child_indices) {
        if (nodes[index].name == name)
            found.push_back(&nodes[index]);
    }
    return found;
}

std::string child_text(const XmlNodes& nodes, const XmlNode& node, std::string_view name)
{
    const XmlNode* found = child(nodes, node, name);
    return found ? trimmed(found->text) : std::string();
}

std::string trimmed(std::string_view text)
{
    return collapse_whitespace(text, kXmlSpaces);
}

std::string_view inner_markup(std::string_view source, const XmlNode& node)
{
    // Also covers empty elements and the document node, whose end is 0, and keeps the substring
    // inside a source shorter than the offsets.
    if (node.content_begin >= node.content_end || node.content_end > source.size())
        return {};
    return source.substr(node.content_begin, node.content_end - node.content_begin);
}

std::string text_construct(std::string_view source, const XmlNode* node)
{
    if (!node)
        return {};
    // In XHTML the words sit in child elements, which the node's own text leaves out, so the
    // markup is read from the source. Other types hold their text, already decoded, in the node.
    if (html_keyword_attr(node->attrs, "type") == "xhtml")
        return html_to_plain(inner_markup(source, *node));
    return html_to_plain(node->text);
}

}  // namespace quorvel::feed
