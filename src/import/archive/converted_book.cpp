#include "import/archive/converted_book.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>

#include "document/caret.h"
#include "document/tree_walk.h"
#include "foundation/numbers.h"
#include "foundation/paths.h"
#include "foundation/percent_coding.h"
#include "foundation/text.h"
#include "foundation/url_parts.h"
#include "hypertext/locator.h"
#include "hypertext/text_selector.h"
#include "import/html/footnote_linking.h"
#include "import/html/fragment_import.h"
#include "import/html/tag_walk.h"
#include "import/local_addresses.h"
#include "import/shown_part.h"
#include "markup/markup.h"

namespace quorvel {
namespace {

/// What the addresses of a part are resolved against, so that those which stay in the package are known by
/// this prefix. The name is reserved and can belong to no real host.
constexpr std::string_view kPackageOrigin = "https://package.invalid/";

constexpr std::string_view kPictureExtensions[] = {".png", ".jpg", ".jpeg", ".gif", ".bmp", ".svg", ".webp"};

/// The picture extension that the entry name ends in, with its dot; empty when none does.
std::string_view picture_extension(std::string_view entry)
{
    for (const std::string_view extension : kPictureExtensions)
        if (ends_with_ci(entry, extension))
            return extension;
    return {};
}

struct ImportedPart {
    NodeId first = kNoNode;  ///< Its nodes are those from this one to the next part's first.
    std::unordered_map<std::string, std::string> labels;  ///< Its own ids, and what they became.
};

/// Quoting a passage scans the text of the whole book a few times, which is worth it for this many bytes
/// scanned in all.
constexpr std::size_t kQuotedBytesBudget = std::size_t{4} << 30;

/// A link, by its block and span, to the words of one of the targets.
struct LostLink {
    NodeId node = kNoNode;
    std::size_t span = 0;
    std::size_t target = 0;
};

bool is_task_label(std::string_view label)
{
    return label == kOpenTask || label == kDoneTask;
}

class Assembly {
public:
    Assembly(const std::vector<HtmlPart>& parts, const ZipArchive& archive, PartTables tables)
        : parts_(parts), archive_(archive), tables_(tables)
    {
        for (std::size_t i = 0; i < parts.size(); ++i)
            part_of_entry_.try_emplace(parts[i].entry, i);
    }

    ConvertedDocument run(const DocumentMeta& meta)
    {
        result_.doc.create(NodeKind::Doc);
        result_.doc.meta = meta;
        for (std::size_t i = 0; i < parts_.size(); ++i)
            import_part(i);
        for (NodeId id = 1; id < result_.doc.next_id(); ++id)
            settle_addresses(id);
        html_link_footnotes(result_.doc);
        quote_lost_anchors();
        if (archive_.text_left_out > 0)
            result_.doc.notices.push_back(shown_part_notice(
                archive_.text_given,
                concat({"the ", format_byte_size(archive_.text_given + archive_.text_left_out),
                        " of text in this file"})));
        return std::move(result_);
    }

private:
    void import_part(std::size_t index)
    {
        Document& doc = result_.doc;
        const std::string page = concat({kPackageOrigin, percent_encode_path(parts_[index].entry)});
        const HtmlOptions options{.base_url = page,
                                  .keep_structure = true,
                                  .keep_anchors = true,
                                  .page_url = page,
                                  .flatten_layout_tables = tables_ == PartTables::LayoutFlattened,
                                  .show_images = true};
        ImportedPart& part = imported_.emplace_back(ImportedPart{.first = doc.next_id()});
        html_append_blocks(doc, doc.root, body_content(parts_[index].html), options);
        for (NodeId id = part.first; id < doc.next_id(); ++id)
            if (const std::string label = doc.get(id).label(); !label.empty() && !is_task_label(label))
                doc.edit(id).set_label(
                    part.labels.try_emplace(label, unused_label(label, index)).first->second);
    }

    /// Ids need only be unique within their file, but the document holds them all.
    std::string unused_label(const std::string& label, std::size_t part)
    {
        std::string candidate = label;
        for (std::size_t n = part + 1; used_labels_.contains(candidate); ++n)
            candidate = concat({label, "-", std::to_string(n)});
        used_labels_.insert(candidate);
        return candidate;
    }

    std::size_t part_of_node(NodeId id) const
    {
        const auto after = std::ranges::upper_bound(imported_, id, {}, &ImportedPart::first);
        return after == imported_.begin() ? 0 : static_cast<std::size_t>(after - imported_.begin()) - 1;
    }

    /// Where a link of this part leads now: an anchor, an outside address, or "" for nowhere.
    std::string link_target(std::string_view href, std::size_t part)
    {
        if (const std::optional<std::string_view> anchor = strip_prefix(href, "#"))
            return "#" + label_in(part, *anchor);
        const std::optional<std::string_view> inside = strip_prefix(href, kPackageOrigin);
        if (!inside)
            return address_off_this_machine(href, "");
        const auto [path, fragment] = split_once(*inside, '#').value_or(TextHalves{*inside, {}});
        const auto target = part_of_entry_.find(percent_decode(path));
        if (target == part_of_entry_.end())
            return {};
        return "#" + (fragment.empty() ? part_anchor(target->second) : label_in(target->second, fragment));
    }

    std::string label_in(std::size_t part, std::string_view id)
    {
        const auto found = imported_[part].labels.find(std::string(id));
        return found == imported_[part].labels.end() ? std::string(id) : found->second;
    }

    /// The label of the first block of a part, which is given one if it has none.
    std::string part_anchor(std::size_t part)
    {
        const std::size_t end =
            part + 1 < imported_.size() ? imported_[part + 1].first : result_.doc.next_id();
        const NodeId first = imported_[part].first;
        if (first >= end)
            return {};
        if (const std::string label = result_.doc.get(first).label(); !label.empty() && !is_task_label(label))
            return label;
        std::string_view stem = parts_[part].entry;
        if (const auto folder = split_last(stem, '/'))
            stem = folder->after;
        if (const auto extension = split_last(stem, '.'))
            stem = extension->before;
        // An anchor is one word in the markup.
        std::string word;
        for (const char c : stem)
            word += is_ascii_alnum(c) || c == '_' ? c : '-';
        std::string label = unused_label(word.empty() ? "part" : word, part);
        result_.doc.edit(first).set_label(label);
        return label;
    }

    /// The file that a picture of the package is written to; "" when the address names none.
    std::string picture_file(std::string_view src)
    {
        const std::optional<std::string_view> inside = strip_prefix(src, kPackageOrigin);
        if (!inside)
            return address_off_this_machine(src, "");
        std::string entry = percent_decode(without_fragment(*inside));
        const std::string_view extension = picture_extension(entry);
        if (extension.empty() || !find_zip_entry(archive_, entry))
            return {};
        const auto [found, fresh] = picture_of_entry_.try_emplace(entry, std::string());
        if (fresh) {
            found->second = concat(
                {kPictureFolder, "/", std::to_string(result_.pictures.size() + 1), ascii_lower(extension)});
            result_.pictures.push_back({entry, found->second});
        }
        return found->second;
    }

    void settle_addresses(NodeId id)
    {
        Node& node = result_.doc.edit(id);
        const std::size_t part = part_of_node(id);
        if (node.kind == NodeKind::Image || node.kind == NodeKind::Page) {
            node.set_src(picture_file(node.src()));
            if (node.src().empty()) {
                result_.doc.detach(id);
                return;
            }
        }
        for (InlineSpan& span : node.spans) {
            if (span.kind == InlineKind::Image)
                span.set_src(picture_file(span.src()));
            if (span.kind == InlineKind::Image || span.kind == InlineKind::Link)
                if (!span.href().empty())
                    span.set_href(link_target(span.href(), part));
            if (span.kind == InlineKind::Link && span.href().empty())
                span.kind = InlineKind::Text;
            if (span.kind == InlineKind::Image && span.src().empty()) {
                span.kind = InlineKind::Text;
                span.text = span.alt().empty() ? std::string() : concat({"[", span.alt(), "]"});
            }
        }
    }

    /// The markup keeps the anchors of only some kinds of block, so a link to any other leads to its words.
    void quote_lost_anchors()
    {
        const std::unordered_map<std::string, NodeId> lost = lost_anchors();
        std::vector<LostLink> links;
        std::unordered_map<NodeId, std::size_t> target_of_node;
        std::vector<NodeId> targets;
        for (const NodeView node : TreeWalk(result_.doc, result_.doc.root))
            for (std::size_t span = 0; span < node.spans.size(); ++span) {
                const std::optional<NodeId> target = lost_target(node.spans[span], lost);
                if (!target)
                    continue;
                const auto [found, fresh] = target_of_node.try_emplace(*target, targets.size());
                if (fresh)
                    targets.push_back(*target);
                links.push_back({node.id, span, found->second});
            }
        if (links.empty())
            return;

        const std::vector<std::string> hrefs = hrefs_of(targets);
        for (const LostLink& link : links)
            if (!hrefs[link.target].empty())
                result_.doc.edit(link.node).spans[link.span].set_href(hrefs[link.target]);
    }

    /// Where links to these blocks lead: their words, as long as quoting them stays within its budget, and
    /// after that the anchor of their section.
    std::vector<std::string> hrefs_of(const std::vector<NodeId>& targets) const
    {
        const Document& doc = result_.doc;
        const std::size_t quoted =
            std::min(targets.size(), kQuotedBytesBudget / std::max<std::size_t>(text_bytes(), 1));
        std::vector<Selection> passages;
        for (std::size_t i = 0; i < quoted; ++i)
            passages.push_back(subtree_selection(doc, targets[i]));
        std::vector<std::string> hrefs;
        for (const Selector& quote : text_selectors(doc, kNoNode, passages))
            hrefs.push_back(format_locator(Locator{.point = quote}));
        for (std::size_t i = quoted; i < targets.size(); ++i)
            hrefs.push_back(section_anchor(targets[i]));
        return hrefs;
    }

    std::size_t text_bytes() const
    {
        std::size_t bytes = 0;
        for (const NodeView node : TreeWalk(result_.doc, result_.doc.root))
            for (const InlineSpan& span : node.spans)
                bytes += span.text.size();
        return bytes;
    }

    /// "#" and the anchor of the nearest block around this one that the markup keeps; empty when none has
    /// one.
    std::string section_anchor(NodeId id) const
    {
        const Document& doc = result_.doc;
        for (NodeId at = doc.get(id).parent; at != kNoNode; at = doc.get(at).parent) {
            const NodeView block = doc.get(at);
            if (markup_keeps_anchor(block.kind) && !block.label().empty())
                return "#" + block.label();
            if (block.kind == NodeKind::Section && !block.children.empty())
                if (const NodeView heading = doc.get(block.children.front());
                    heading.kind == NodeKind::Heading && !heading.label().empty())
                    return "#" + heading.label();
        }
        return {};
    }

    /// The anchors that the markup will not write, and their blocks, if those have words to quote.
    std::unordered_map<std::string, NodeId> lost_anchors() const
    {
        const Document& doc = result_.doc;
        std::unordered_map<std::string, NodeId> lost;
        for (const NodeView node : TreeWalk(doc, doc.root))
            if (!node.label().empty() && !is_task_label(node.label()) && !markup_keeps_anchor(node.kind) &&
                !subtree_selection(doc, node.id).empty())
                lost.try_emplace(node.label(), node.id);
        return lost;
    }

    static std::optional<NodeId> lost_target(const InlineSpan& span,
                                             const std::unordered_map<std::string, NodeId>& lost)
    {
        const std::optional<std::string_view> anchor = strip_prefix(span.href(), "#");
        if (span.kind != InlineKind::Link || !anchor)
            return std::nullopt;
        const auto found = lost.find(std::string(*anchor));
        return found == lost.end() ? std::nullopt : std::optional(found->second);
    }

    const std::vector<HtmlPart>& parts_;
    const ZipArchive& archive_;
    PartTables tables_;
    ConvertedDocument result_;
    std::vector<ImportedPart> imported_;
    std::unordered_map<std::string, std::size_t> part_of_entry_;
    std::unordered_map<std::string, std::string> picture_of_entry_;
    std::set<std::string> used_labels_;
};

}  // namespace

ConvertedDocument convert_html_parts(const std::vector<HtmlPart>& parts, const ZipArchive& archive,
                                     const DocumentMeta& meta, PartTables tables)
{
    return Assembly(parts, archive, tables).run(meta);
}

}  // namespace quorvel
