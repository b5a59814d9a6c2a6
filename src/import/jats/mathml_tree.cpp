/*
 * Builds a tree of elements from MathML text in one forward pass. The reader keeps a stack of
 * pointers from the root to the innermost open element: text is added to its top, a start tag adds
 * a child there, and an end tag shortens the stack.
 */
#include "import/jats/mathml_tree.h"

#include <cstddef>
#include <optional>

#include "foundation/html_entities.h"
#include "foundation/text.h"
#include "import/html/tag_walk.h"

namespace quorvel {
namespace {

constexpr std::size_t kMaxMathmlDepth = 64;

class MathmlReader {
public:
    explicit MathmlReader(MathmlElement& root) : open_{&root} {}

    void read(std::string_view text)
    {
        while (!text.empty()) {
            const std::string_view characters = before_any(text, "<");
            open_.back()->text += html_decode_entities(characters);
            text.remove_prefix(characters.size());
            if (!text.empty())
                text = after_markup(text);
        }
    }

private:
    std::string_view after_markup(std::string_view text)
    {
        if (comment_begins_at(text, 0))
            return text.substr(comment_end(text, 0));
        // A section without its end takes the rest of the text with it, since the fallback halves
        // are empty.
        if (text.starts_with("<![CDATA["))
            return split_once(text, "]]>").value_or(TextHalves{}).after;
        // A '<' that begins no markup is text, as in "a < b"; one character is consumed so that
        // the loop moves on.
        if (!tag_begins_at(text, 0) && !declaration_begins_at(text, 0)) {
            open_.back()->text += '<';
            return text.substr(1);
        }
        const std::optional<TagRef> tag = read_tag(text, 0);
        if (!tag)
            return {};
        if (tag->is_end_tag)
            close(after_last(tag->name, ':'));
        else if (!tag->name.empty())
            open(*tag);
        return text.substr(tag->end);
    }

    void open(const TagRef& tag)
    {
        // With the root and 64 elements open, the deepest leaves the stack first, so the newcomer
        // becomes its sibling and no level is added.
        if (open_.size() > kMaxMathmlDepth)
            open_.pop_back();
        std::vector<MathmlElement>& siblings = open_.back()->children;
        siblings.push_back({.name = std::string(after_last(tag.name, ':')), .attrs = tag.attrs});
        if (!tag.self_closed())
            open_.push_back(&siblings.back());
    }

    void close(std::string_view name)
    {
        // Depth 0 is the root, which stays open. An end tag that matches nothing is ignored; one
        // that matches also closes the unclosed elements within it.
        for (std::size_t depth = open_.size() - 1; depth > 0; --depth) {
            if (open_[depth]->name == name) {
                open_.resize(depth);
                return;
            }
        }
    }

    /// Only the innermost gets new children, so none of these moves.
    std::vector<MathmlElement*> open_;
};

}  // namespace

MathmlElement read_mathml(std::string_view mathml)
{
    MathmlElement root;
    MathmlReader(root).read(mathml);
    return root;
}

}  // namespace quorvel
