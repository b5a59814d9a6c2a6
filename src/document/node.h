#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "document/chunked_vector.h"
#include "document/compact_vector.h"
#include "document/rare_fields.h"
#include "document/shared_string.h"
#include "document/span_text.h"

namespace quorvel {

/// Names a node of one document. Ids count from 1 and are never reused. A document keeps a record of more
/// than eighty bytes for every id it has made, so none nears four billion, and a long one has millions: an
/// id is 32 bits, as are the lists of children that hold millions of them.
using NodeId = std::uint32_t;
inline constexpr NodeId kNoNode = 0;
/// No node has this id, and a document makes none once its next would be it, so that the id after its last
/// is always one that an id holds.
inline constexpr NodeId kIdBound = std::numeric_limits<NodeId>::max();

/// What a block is. Stored documents hold these numbers, so the order is fixed.
enum class NodeKind : std::uint8_t {
    Doc,
    NumberedHeading,  ///< "h1" to "h6", as importers make them.
    Heading,          ///< "h", the title of its parent.
    Article,
    Section,
    Paragraph,
    List,
    ListItem,
    Image,
    Stretch,  ///< Expands and collapses behind a one-line summary.
    Columns,
    Column,
    Quote,
    Rule,
    Include,  ///< Transcludes another document, or a part of one.
    CodeBlock,
    Note,
    DefList,
    Term,
    Def,
    Figure,
    Caption,
    Biblio,
    Ref,
    Table,
    Row,
    Cell,
    Thread,
    Message,
    Footnote,
    Collection,
    Chrome,  ///< The navigation, sidebar or other furniture of an imported page.
    Aside,
    Page,
    Summary,
    Metadata,
    Infobox,
    Properties,
    Property,
    Name,
    Value,
};
inline constexpr int kNodeKindCount = static_cast<int>(NodeKind::Value) + 1;

/// What a run of inline content is. Stored documents hold these numbers, so the order is fixed.
enum class InlineKind : std::uint8_t { Text, Em, Strong, Strike, Link, Code, Cite, FootnoteRef, Image, Math };
inline constexpr int kInlineKindCount = static_cast<int>(InlineKind::Math) + 1;

/// Whether a run is content, or says something about the content as a byline or a date does.
enum class InlineRole : std::uint8_t { Normal, Metadata };

/// Emphasis on top of a run's kind: any of the bits below.
using Marks = std::uint8_t;
inline constexpr Marks kMarkStrong = 1;
inline constexpr Marks kMarkEm = 2;
inline constexpr Marks kMarkStrike = 4;

/// U+FFFC, the whole text of an image or math run.
inline constexpr std::string_view kObjectReplacement = "\xEF\xBF\xBC";

/// Values of `Node::level` on a list, a row and a cell.
inline constexpr int kOrderedList = 1;
inline constexpr int kHeadRow = 1;
inline constexpr int kFootRow = 2;
inline constexpr int kHeaderCell = 1;

/// Values of `Node::label` on a list item that is a task.
inline constexpr std::string_view kOpenTask = "task";
inline constexpr std::string_view kDoneTask = "task-done";

/// The attributes of a run that most runs lack, named as in the XML format.
struct SpanAttributes {
    SharedString href{};      ///< The target of a link, the key of a citation.
    SharedString rel{};       ///< Relation words between blanks or tabs, such as "author".
    SharedString datetime{};  ///< The machine-readable form of a date that the text shows.
    SharedString src{};       ///< The address of an image, the TeX of a formula.
    SharedString alt{};       ///< The alternative text of an image.
    NodeId target = kNoNode;  ///< A node of the same document that the run points at.

    bool operator==(const SpanAttributes&) const = default;
};

// A field added to the record must be named below too, or it is dropped where it is kept.
static_assert(sizeof(SpanAttributes) == 5 * sizeof(SharedString) + 8);

template <>
struct FieldsOf<SpanAttributes> {
    static constexpr std::tuple numbers{&SpanAttributes::target};
    static constexpr std::array texts{&SpanAttributes::href, &SpanAttributes::rel, &SpanAttributes::datetime,
                                      &SpanAttributes::src, &SpanAttributes::alt};
};

/// A run of inline content in one style.
///
/// The small fields come first, so that they share one word, and the strings and the target that most runs
/// lack are kept apart: a table holds a run in each of its cells, and a block holds its one run in itself.
/// Each of those is read by its name and written by `set_` and its name.
struct InlineSpan {
    InlineKind kind = InlineKind::Text;
    InlineRole role = InlineRole::Normal;
    Marks marks = 0;
    bool display = false;      ///< A formula is set in display style.
    std::uint16_t width = 0;   ///< Of an image, in pixels; 0 when not given.
    std::uint16_t height = 0;  ///< Likewise.
    SpanText text{};
    RareFields<SpanAttributes> attributes{};

    const SharedString& href() const { return attributes.get<&SpanAttributes::href>(); }
    const SharedString& rel() const { return attributes.get<&SpanAttributes::rel>(); }
    const SharedString& datetime() const { return attributes.get<&SpanAttributes::datetime>(); }
    const SharedString& src() const { return attributes.get<&SpanAttributes::src>(); }
    const SharedString& alt() const { return attributes.get<&SpanAttributes::alt>(); }
    NodeId target() const { return attributes.get<&SpanAttributes::target>(); }

    void set_href(SharedString value) { attributes.set(&SpanAttributes::href, std::move(value)); }
    void set_rel(SharedString value) { attributes.set(&SpanAttributes::rel, std::move(value)); }
    void set_datetime(SharedString value) { attributes.set(&SpanAttributes::datetime, std::move(value)); }
    void set_src(SharedString value) { attributes.set(&SpanAttributes::src, std::move(value)); }
    void set_alt(SharedString value) { attributes.set(&SpanAttributes::alt, std::move(value)); }
    void set_target(NodeId value) { attributes.set(&SpanAttributes::target, value); }

    bool operator==(const InlineSpan&) const = default;
};
static_assert(sizeof(InlineSpan) == 32, "a block holds its first run in itself");

/// A run's `display` is a `bool`, whose byte holds 0 or 1: the vector of a block's runs tells what it holds
/// in that byte's other values, so that a block's one run, held in place, takes no more room than the run,
/// as a cell's does in every packed piece of a long table.
template <>
struct chunked::SpareByte<InlineSpan> {
    static_assert(std::is_same_v<decltype(InlineSpan::display), bool> &&
                  std::is_standard_layout_v<InlineSpan>);
    static constexpr bool kHas = true;
    static constexpr std::size_t kAt = offsetof(InlineSpan, display);
    static constexpr std::uint8_t kFirstFree = 2;
};

/// The attributes of a block that most blocks lack, named as in the XML format.
struct NodeAttributes {
    int colspan = 1;
    int rowspan = 1;
    /// The scale of an image, the weight of a column or cell.
    float scale = 1.0f;
    /// In pixels for a page or image, in percent of its table for a table or cell; 0 when not given.
    int width = 0;
    int height = 0;

    /// The alternative text of an image or page; the label of the message that a message answers.
    SharedString alt{};
    /// The address of an image, page or include; the language of a code block, the kind of a note, the
    /// author of a message, the side of an aside, the to-do keyword of a heading.
    SharedString src{};
    /// The summary line of a stretch, the excerpt of an include, the subject of a thread, the date of a
    /// message, the view of a collection, the role of page chrome.
    SharedString summary{};
    /// "left" or "right" when the block floats.
    SharedString float_side{};
    /// "left", "center", "right", "decimal" or empty.
    SharedString align{};
    /// "top", "middle", "bottom", "baseline" or empty.
    SharedString valign{};
    /// One of the letters l, c, r and d for each column of a table.
    SharedString cols{};
    /// The anchor by which links reach the block; the task state of a list item.
    SharedString label{};
    /// The tags of a heading.
    SharedString tags{};
    /// The name of a style variant for the block and all below it.
    SharedString style{};
    // The binary form of a document was fixed before the lines of a table, and carries neither.
    /// Which sides of a table's border are drawn: "void", "above", "below", "hsides", "vsides", "lhs",
    /// "rhs" or "box"; empty draws all four.
    SharedString frame{};
    /// Which lines inside a table are drawn: "none", "groups", "rows", "cols" or "all"; empty draws all.
    SharedString rules{};

    bool operator==(const NodeAttributes&) const = default;
};

// A field added to the record must be named below too, or it is dropped where it is kept.
static_assert(sizeof(NodeAttributes) == 24 + 12 * sizeof(SharedString));

template <>
struct FieldsOf<NodeAttributes> {
    static constexpr std::tuple numbers{&NodeAttributes::colspan, &NodeAttributes::rowspan,
                                        &NodeAttributes::scale, &NodeAttributes::width,
                                        &NodeAttributes::height};
    static constexpr std::array texts{
        &NodeAttributes::alt,        &NodeAttributes::src,   &NodeAttributes::summary,
        &NodeAttributes::float_side, &NodeAttributes::align, &NodeAttributes::valign,
        &NodeAttributes::cols,       &NodeAttributes::label, &NodeAttributes::tags,
        &NodeAttributes::style,      &NodeAttributes::frame, &NodeAttributes::rules,
    };
};

/// The children of a block, in document order. A long list, such as the rows of a long table, is shared by
/// the copies of its node until one of them changes it, so that a write to a neighbour of the node after
/// the document was copied, as each letter typed is, does not copy it. An only child is held in the
/// vector's own word, so that a block of one, such as the section of a heading or the row of a one-cell
/// table, asks for no room beside the node; so are two, most often, as the rows of a two-by-two table.
inline constexpr std::size_t kSharedChildrenFrom = 64;
using NodeIds = CompactVector<NodeId, 1, kSharedChildrenFrom>;
/// The runs of a block, in reading order. Most blocks hold one, which is kept in the node itself; a long
/// paragraph's are kept in chunks that copies share, so that a letter typed into it, with the document kept
/// for undo, copies the chunk of the run it changes rather than every run.
inline constexpr std::size_t kRunsChunk = 512;
using InlineSpans = ChunkedVector<InlineSpan, kRunsChunk>;
static_assert(sizeof(InlineSpans) == sizeof(InlineSpan),
              "a packed piece keeps a block's one run in the run's room");
/// The children of a block as a view of them reads them.
class NodeIdsView : public std::span<const NodeId> {
public:
    using std::span<const NodeId>::span;
    NodeIdsView(std::span<const NodeId> ids) noexcept : std::span<const NodeId>(ids) {}

    friend bool operator==(NodeIdsView a, NodeIdsView b) { return std::ranges::equal(a, b); }
};
/// A stretch of a block's runs, or of runs made apart, read as a span of them is.
using InlineSpansView = InlineSpans::View;

/// One block of a document.
///
/// The attributes that most blocks lack are kept apart, so that a block without them, such as a cell of a
/// long table, pays one pointer for all of them. Each is read by its name and written by `set_` and its name.
/// Its children are a vector of one word, and its first run is held in it, so that a block of one short
/// run, such as a paragraph or a cell, asks for no room of its own. The runs' vector tells in a byte of its
/// run what it holds, and the kind and the level lie in the word after it.
struct Node {
    NodeId id = kNoNode;
    NodeId parent = kNoNode;
    NodeIds children{};
    [[no_unique_address]] InlineSpans spans{};

    NodeKind kind = NodeKind::Paragraph;
    /// False when a stretch or a list item is folded.
    bool expanded = true;
    /// The level of a heading or section, a list item's own number, or `kOrderedList` and its kin.
    int level = 0;
    RareFields<NodeAttributes> attributes{};

    int colspan() const { return attributes.get<&NodeAttributes::colspan>(); }
    int rowspan() const { return attributes.get<&NodeAttributes::rowspan>(); }
    float scale() const { return attributes.get<&NodeAttributes::scale>(); }
    int width() const { return attributes.get<&NodeAttributes::width>(); }
    int height() const { return attributes.get<&NodeAttributes::height>(); }
    const SharedString& alt() const { return attributes.get<&NodeAttributes::alt>(); }
    const SharedString& src() const { return attributes.get<&NodeAttributes::src>(); }
    const SharedString& summary() const { return attributes.get<&NodeAttributes::summary>(); }
    const SharedString& float_side() const { return attributes.get<&NodeAttributes::float_side>(); }
    const SharedString& align() const { return attributes.get<&NodeAttributes::align>(); }
    const SharedString& valign() const { return attributes.get<&NodeAttributes::valign>(); }
    const SharedString& cols() const { return attributes.get<&NodeAttributes::cols>(); }
    const SharedString& frame() const { return attributes.get<&NodeAttributes::frame>(); }
    const SharedString& rules() const { return attributes.get<&NodeAttributes::rules>(); }
    const SharedString& label() const { return attributes.get<&NodeAttributes::label>(); }
    const SharedString& tags() const { return attributes.get<&NodeAttributes::tags>(); }
    const SharedString& style() const { return attributes.get<&NodeAttributes::style>(); }

    void set_colspan(int value) { attributes.set(&NodeAttributes::colspan, value); }
    void set_rowspan(int value) { attributes.set(&NodeAttributes::rowspan, value); }
    void set_scale(float value) { attributes.set(&NodeAttributes::scale, value); }
    void set_width(int value) { attributes.set(&NodeAttributes::width, value); }
    void set_height(int value) { attributes.set(&NodeAttributes::height, value); }
    void set_alt(SharedString value) { attributes.set(&NodeAttributes::alt, std::move(value)); }
    void set_src(SharedString value) { attributes.set(&NodeAttributes::src, std::move(value)); }
    void set_summary(SharedString value) { attributes.set(&NodeAttributes::summary, std::move(value)); }
    void set_float_side(SharedString value) { attributes.set(&NodeAttributes::float_side, std::move(value)); }
    void set_align(SharedString value) { attributes.set(&NodeAttributes::align, std::move(value)); }
    void set_valign(SharedString value) { attributes.set(&NodeAttributes::valign, std::move(value)); }
    void set_cols(SharedString value) { attributes.set(&NodeAttributes::cols, std::move(value)); }
    void set_frame(SharedString value) { attributes.set(&NodeAttributes::frame, std::move(value)); }
    void set_rules(SharedString value) { attributes.set(&NodeAttributes::rules, std::move(value)); }
    void set_label(SharedString value) { attributes.set(&NodeAttributes::label, std::move(value)); }
    void set_tags(SharedString value) { attributes.set(&NodeAttributes::tags, std::move(value)); }
    void set_style(SharedString value) { attributes.set(&NodeAttributes::style, std::move(value)); }

    bool operator==(const Node&) const = default;
};
static_assert(sizeof(Node) == 64, "a long table holds a node for each cell, a long page one for each block");

#ifndef NDEBUG
/// Debug builds keep in each view the count of writes its document had made when it was read, and check it
/// at each read through the view, so that a view held across a write is found where it is used.
#define QUORVEL_CHECKED_VIEWS 1
#endif

/// Counts the writes to one table of nodes in debug builds, where views check it; nothing in others.
/// A copy counts afresh; the table moved from counts afresh too, and its views follow its nodes to the new
/// one.
struct WriteCount {
#ifdef QUORVEL_CHECKED_VIEWS
    WriteCount() = default;
    WriteCount(const WriteCount&) {}
    WriteCount(WriteCount&& other) noexcept : count(std::exchange(other.count, fresh())) {}
    WriteCount& operator=(const WriteCount&)
    {
        ++*count;
        return *this;
    }
    WriteCount& operator=(WriteCount&&) noexcept
    {
        ++*count;
        return *this;
    }
    ~WriteCount() = default;

    static std::unique_ptr<std::uint64_t> fresh()
    {
        return std::make_unique<std::uint64_t>(0);
    }

    std::unique_ptr<std::uint64_t> count = fresh();
#endif
};

/// What a view of a node checks at each read in debug builds: that no write to its document has come since
/// it was read. Empty in other builds.
class ViewCheck {
public:
    ViewCheck() = default;
    explicit ViewCheck([[maybe_unused]] const WriteCount& writes) noexcept
#ifdef QUORVEL_CHECKED_VIEWS
        : writes_(writes.count.get()), seen_(*writes.count)
#endif
    {
    }

    /// Always true of a view of a `Node` and in release builds.
    bool current() const noexcept
    {
#ifdef QUORVEL_CHECKED_VIEWS
        return !writes_ || *writes_ == seen_;
#else
        return true;
#endif
    }

    void operator()() const noexcept
    {
#ifdef QUORVEL_CHECKED_VIEWS
        if (!current()) {
            std::fputs("a view of a node was read after a write to its document\n", stderr);
            std::abort();
        }
#endif
    }

private:
#ifdef QUORVEL_CHECKED_VIEWS
    const std::uint64_t* writes_ = nullptr;
    std::uint64_t seen_ = 0;
#endif
};

/// A list of a node read through a view of it: reached only when asked for, so that a view read for its
/// kind or its id costs no trip to the list's room, and checked against its document at each read.
template <typename List>
class CheckedList {
public:
    using size_type = std::size_t;

    std::size_t size() const noexcept { return list().size(); }
    bool empty() const noexcept { return list().empty(); }
    decltype(auto) operator[](std::size_t index) const noexcept { return list()[index]; }
    decltype(auto) front() const noexcept { return list().front(); }
    decltype(auto) back() const noexcept { return list().back(); }
    decltype(auto) at(std::size_t index) const { return list().at(index); }

protected:
    CheckedList() = default;
    CheckedList(const List& list, ViewCheck check) noexcept : list_(&list), check_(check) {}

    const List& list() const noexcept
    {
        check_();
        return *list_;
    }

private:
    const List* list_ = nullptr;
    [[no_unique_address]] ViewCheck check_;
};

/// The children of a view of a node.
class NodeChildren : public CheckedList<NodeIds> {
public:
    using value_type = NodeId;
    using iterator = const NodeId*;
    using const_iterator = const NodeId*;

    NodeChildren() = default;

    const NodeId* begin() const noexcept { return list().begin(); }
    const NodeId* end() const noexcept { return list().end(); }
    const NodeId* data() const noexcept { return list().data(); }
    std::reverse_iterator<const NodeId*> rbegin() const noexcept { return std::reverse_iterator(end()); }
    std::reverse_iterator<const NodeId*> rend() const noexcept { return std::reverse_iterator(begin()); }
    NodeIdsView subspan(std::size_t offset, std::size_t count = std::dynamic_extent) const
    {
        return NodeIdsView(*this).subspan(offset, count);
    }
    operator NodeIdsView() const noexcept { return {data(), size()}; }

    friend bool operator==(const NodeChildren& a, const NodeChildren& b)
    {
        return std::ranges::equal(a.list(), b.list());
    }
    friend bool operator==(const NodeChildren& a, NodeIdsView b) { return std::ranges::equal(a.list(), b); }

private:
    friend struct NodeView;
    NodeChildren(const NodeIds& ids, ViewCheck check) noexcept : CheckedList(ids, check) {}
};

/// The runs of a view of a node.
class NodeRuns : public CheckedList<InlineSpans> {
public:
    using value_type = InlineSpan;
    using iterator = InlineSpansView::iterator;

    NodeRuns() = default;

    iterator begin() const noexcept { return InlineSpansView(list()).begin(); }
    iterator end() const noexcept { return InlineSpansView(list()).end(); }
    InlineSpansView first(std::size_t count) const noexcept { return InlineSpansView(list()).first(count); }
    InlineSpansView subspan(std::size_t offset,
                            std::size_t count = std::numeric_limits<std::size_t>::max()) const noexcept
    {
        return InlineSpansView(list()).subspan(offset, count);
    }
    std::span<const InlineSpan> row_from(std::size_t index) const noexcept
    {
        return InlineSpansView(list()).row_from(index);
    }
    std::span<const InlineSpan> row_before(std::size_t end) const noexcept
    {
        return InlineSpansView(list()).row_before(end);
    }
    operator InlineSpansView() const noexcept { return list(); }

    friend bool operator==(const NodeRuns& a, const NodeRuns& b) { return a.list() == b.list(); }
    friend bool operator==(const NodeRuns& a, InlineSpansView b) { return InlineSpansView(a.list()) == b; }

private:
    friend struct NodeView;
    NodeRuns(const InlineSpans& runs, ViewCheck check) noexcept : CheckedList(runs, check) {}
};

/// The attributes of a node, as a view of it reads them.
class NodeAttributesView {
public:
    NodeAttributes get() const
    {
        check_();
        return fields_->get();
    }
    template <auto Field>
    decltype(auto) get() const
    {
        check_();
        return fields_->template get<Field>();
    }
    bool at_defaults() const
    {
        check_();
        return fields_->at_defaults();
    }
    std::size_t allocated_bytes() const
    {
        check_();
        return fields_->allocated_bytes();
    }
    operator const RareFields<NodeAttributes>&() const noexcept
    {
        check_();
        return *fields_;
    }

    friend bool operator==(const NodeAttributesView& a, const NodeAttributesView& b)
    {
        a.check_();
        b.check_();
        return *a.fields_ == *b.fields_;
    }

private:
    friend struct NodeView;
    NodeAttributesView(const RareFields<NodeAttributes>& fields, ViewCheck check) noexcept
        : fields_(&fields), check_(check)
    {
    }

    const RareFields<NodeAttributes>* fields_;
    [[no_unique_address]] ViewCheck check_;
};

/// A node for reading, as `Document::get` answers it: its fields as values and its children, runs and
/// attributes as views of them.
///
/// It lives until the next write to its document (`edit`, `create`, any link or unlink), and so do the
/// views of its members: read the node again after one. A `Node` converts to a view of itself, which lives
/// as long as it does.
struct NodeView {
    NodeId id = kNoNode;
    NodeId parent = kNoNode;
    NodeChildren children{};
    NodeRuns spans{};
    NodeKind kind = NodeKind::Paragraph;
    bool expanded = true;
    int level = 0;
    NodeAttributesView attributes;

    /// An empty paragraph whose id is `kNoNode`, as a bad id reads.
    NodeView() : NodeView(none()) {}
    // Made at every read of a node, and mostly read for a field or two, which inlined it costs alone.
    [[gnu::always_inline]] NodeView(const Node& node) noexcept : NodeView(node, ViewCheck()) {}

    template <auto Field>
    decltype(auto) field() const
    {
        return attributes.get<Field>();
    }

    int colspan() const { return field<&NodeAttributes::colspan>(); }
    int rowspan() const { return field<&NodeAttributes::rowspan>(); }
    float scale() const { return field<&NodeAttributes::scale>(); }
    int width() const { return field<&NodeAttributes::width>(); }
    int height() const { return field<&NodeAttributes::height>(); }
    const SharedString& alt() const { return field<&NodeAttributes::alt>(); }
    const SharedString& src() const { return field<&NodeAttributes::src>(); }
    const SharedString& summary() const { return field<&NodeAttributes::summary>(); }
    const SharedString& float_side() const { return field<&NodeAttributes::float_side>(); }
    const SharedString& align() const { return field<&NodeAttributes::align>(); }
    const SharedString& valign() const { return field<&NodeAttributes::valign>(); }
    const SharedString& cols() const { return field<&NodeAttributes::cols>(); }
    const SharedString& frame() const { return field<&NodeAttributes::frame>(); }
    const SharedString& rules() const { return field<&NodeAttributes::rules>(); }
    const SharedString& label() const { return field<&NodeAttributes::label>(); }
    const SharedString& tags() const { return field<&NodeAttributes::tags>(); }
    const SharedString& style() const { return field<&NodeAttributes::style>(); }

    /// The vector that holds the runs, whose chunks copies share, for a reader that keeps them to tell
    /// later runs from these.
    const InlineSpans& runs_kept() const { return spans.list(); }

    /// The vector that holds the children, for the model's own code that measures what copies share.
    const NodeIds& children_kept() const { return children.list(); }

    /// The bytes of a whole record of it and of the lists of children and runs it holds apart.
    std::size_t record_bytes() const
    {
        return sizeof(Node) + children.list().allocated_bytes() + spans.list().allocated_bytes();
    }

    /// The node as a value of its own, which lives apart from the document.
    explicit operator Node() const
    {
        return {.id = id,
                .parent = parent,
                .children = children.list(),
                .spans = spans.list(),
                .kind = kind,
                .expanded = expanded,
                .level = level,
                .attributes = attributes};
    }

    /// Whether the two hold the same fields, children and runs.
    friend bool operator==(const NodeView& a, const NodeView& b)
    {
        return a.id == b.id && a.parent == b.parent && a.kind == b.kind && a.expanded == b.expanded &&
               a.level == b.level && a.children_kept() == b.children_kept() &&
               a.runs_kept() == b.runs_kept() && a.attributes == b.attributes;
    }

    /// Whether no write to its document has come since the view was read; always true of a view of a
    /// `Node` and in release builds.
    bool current() const { return check_.current(); }

private:
    friend class NodeTable;

    static const Node& none()
    {
        // Never destroyed: work apart from the window's thread may still read it as the process exits.
        static const Node& empty = *new Node;
        return empty;
    }

    [[gnu::always_inline]] NodeView(const Node& node, ViewCheck check) noexcept
        : id(node.id), parent(node.parent), children(node.children, check), spans(node.spans, check),
          kind(node.kind), expanded(node.expanded), level(node.level), attributes(node.attributes, check),
          check_(check)
    {
    }

    /// Of a node held in parts, as a packed piece of a table holds it.
    struct Parts {
        NodeId id;
        NodeId parent;
        const NodeIds& children;
        const InlineSpans& spans;
        NodeKind kind;
        bool expanded;
        int level;
        const RareFields<NodeAttributes>& attributes;
    };
    [[gnu::always_inline]] NodeView(const Parts& parts, ViewCheck check) noexcept
        : id(parts.id), parent(parts.parent), children(parts.children, check), spans(parts.spans, check),
          kind(parts.kind), expanded(parts.expanded), level(parts.level), attributes(parts.attributes, check),
          check_(check)
    {
    }

    [[no_unique_address]] ViewCheck check_;
};

}  // namespace quorvel

template <>
inline constexpr bool std::ranges::enable_borrowed_range<quorvel::NodeIdsView> = true;
template <>
inline constexpr bool std::ranges::enable_borrowed_range<quorvel::NodeChildren> = true;
template <>
inline constexpr bool std::ranges::enable_borrowed_range<quorvel::NodeRuns> = true;
