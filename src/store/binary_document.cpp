/*
 * Turns a document into a compact byte string and back. One set of field lists drives both
 * directions: each hands the same fields in the same order to a coder, either the writer that
 * appends them or the reader that fills them in, so the two layouts cannot drift apart. The stream
 * is a fixed prefix, the metadata, the root, the next id, the node count and then the nodes. A
 * failed check is kept by the byte reader and decides the result at the end; what parses is then
 * still tested for cycles and shared children.
 */
#include "store/binary_document.h"

#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "foundation/byte_reader.h"
#include "foundation/numbers.h"

namespace quorvel {

namespace {

// Stands before every encoding and must match on reading. Nothing else in the bytes tells the
// layout, so a changed field list needs a changed last byte, or earlier encodings would be read
// into the wrong fields.
constexpr std::string_view kMagicAndVersion = "QDOC\x01";

constexpr std::uint64_t kMaxNodes = 1 << 24;
constexpr std::uint64_t kMaxStringBytes = 256 * kMebibyte;

// A node has 22 fields and a span 13, and no field takes less than one byte: an empty text or list
// is still its zero length. A float takes four.
constexpr std::size_t kMinNodeBytes = 25;
constexpr std::size_t kMinSpanBytes = 13;

// Wider integers are LEB128: seven bits a byte, the least significant first.
constexpr int kGroupBits = 7;
constexpr std::uint8_t kGroupMask = 0x7F;
constexpr std::uint8_t kMoreFollows = 0x80;

// Lowest byte first whatever the machine's own order, as the reader's `little_endian` expects.
constexpr int kFloatByteShifts[] = {0, 8, 16, 24};

/// A flag, a kind or the marks: stored as the one byte that it is.
template <typename T>
concept ByteSized = sizeof(T) == 1;

template <typename T>
concept WideUnsigned = std::unsigned_integral<T> && !ByteSized<T>;

// The layout of each record, for the writer and the reader alike.

void meta_fields(auto& coder, auto& meta)
{
    coder(meta.title, meta.lang, meta.author, meta.front_matter);
}

void span_fields(auto& coder, auto& span, auto&& more)
{
    coder(span.kind, span.role, span.marks, span.text, more.href, more.rel, more.datetime, more.target,
          more.src, more.alt, span.width, span.height, span.display);
}

void node_fields(auto& coder, auto& node, auto&& more)
{
    coder(node.id, node.kind, node.parent, node.children, node.spans, node.level, more.colspan, more.rowspan,
          more.alt, more.src, node.expanded, more.summary, more.float_side, more.align, more.valign,
          more.cols, more.scale, more.width, more.height, more.label, more.tags, more.style);
}

class Writer {
public:
    void operator()(const auto&... fields) { (put(fields), ...); }

    std::string take_bytes() { return std::move(bytes_); }

private:
    void put(ByteSized auto value) { bytes_ += static_cast<char>(value); }

    // Each step keeps the low seven bits, for the cast to char drops the rest: 300 becomes 0xAC,
    // then 0x02.
    void put(WideUnsigned auto value)
    {
        for (; value > kGroupMask; value >>= kGroupBits)
            bytes_ += static_cast<char>(value | kMoreFollows);
        bytes_ += static_cast<char>(value);
    }

    /// Zigzag, which keeps small negative numbers short: 0, -1, 1, -2 become 0, 1, 2, 3.
    void put(int value)
    {
        // Shifted as unsigned, since doubling a large int could overflow. For -2 the doubled bits
        // are 0xFFFFFFFC, whose complement is 3.
        const std::uint32_t doubled = static_cast<std::uint32_t>(value) << 1;
        put(value < 0 ? ~doubled : doubled);
    }

    void put(float value)
    {
        for (const int shift : kFloatByteShifts)
            bytes_ += static_cast<char>(std::bit_cast<std::uint32_t>(value) >> shift);
    }

    void put(std::string_view text)
    {
        put(text.size());
        bytes_ += text;
    }

    // A text held in pieces is written from them, not joined first.
    void put(const std::same_as<SpanText> auto& text)
    {
        // The total length goes first, so that the reader takes the pieces back as one text.
        put(text.size());
        for (std::size_t i = 0; i < text.piece_count(); ++i)
            bytes_ += text.piece(i);
    }

    void put(const InlineSpan& span) { span_fields(*this, span, span.attributes.get()); }

    template <typename Item, std::size_t InPlace, std::size_t SharedFrom>
    void put(const CompactVector<Item, InPlace, SharedFrom>& items)
    {
        put(items.size());
        for (const Item& item : items)
            put(item);
    }

    void put(NodeIdsView ids)
    {
        put(ids.size());
        for (const NodeId id : ids)
            put(id);
    }

    void put(InlineSpansView spans)
    {
        put(spans.size());
        for (const InlineSpan& span : spans)
            put(span);
    }

    std::string bytes_{kMagicAndVersion};
};

class Reader {
public:
    explicit Reader(std::string_view bytes) : in_(bytes) {}

    void operator()(auto&... fields) { (take(fields), ...); }

    std::optional<Document> read_document()
    {
        Document doc;
        in_.expect(kMagicAndVersion);
        meta_fields(*this, doc.meta);
        take(doc.root);
        number();  // The next id, which follows from the count.
        // The smallest node size lets the count be judged before any node is added. It has to be
        // set by now, because the id checks within the nodes compare with it.
        node_count_ = in_.plausible_count(number(), kMinNodeBytes);
        in_.require(node_count_ <= kMaxNodes && doc.root <= node_count_);
        while (in_.ok() && doc.nodes.size() < node_count_)
            take(doc.nodes.append());
        return in_.finished() ? std::optional(std::move(doc)) : std::nullopt;
    }

private:
    std::uint64_t number()
    {
        std::uint64_t value = 0;
        // Shifts run from 0 to 63, which is ten bytes; an eleventh fails the check and ends the
        // loop, so a long run of set top bits cannot shift out of range.
        for (int shift = 0; in_.require(shift < 64); shift += kGroupBits) {
            const std::uint8_t byte = in_.byte();
            value |= static_cast<std::uint64_t>(byte & kGroupMask) << shift;
            if ((byte & kMoreFollows) == 0)
                break;
        }
        return value;
    }

    std::string_view text()
    {
        const std::uint64_t size = number();
        in_.require(size <= kMaxStringBytes);
        return in_.take(size);
    }

    template <ByteSized T>
    void take(T& value)
    {
        value = static_cast<T>(in_.byte());
    }

    template <WideUnsigned T>
    void take(T& value)
    {
        value = static_cast<T>(number());
    }

    void take(int& value)
    {
        // Undoes the zigzag: 4 is even and gives 2, while 3 is odd and gives ~1, which is -2.
        const std::uint64_t zigzag = number();
        value = static_cast<int>(zigzag % 2 == 0 ? zigzag / 2 : ~(zigzag / 2));
    }

    void take(float& value) { value = std::bit_cast<float>(in_.little_endian<std::uint32_t>()); }

    /// An id is read whole, and one past what an id holds reads as `kIdBound`, which no node has, rather than
    /// as another node's: a node's own, its parent's and its children's are then refused by the count, and a
    /// run's target names nothing, as any target past the nodes does.
    void take(NodeId& id)
    {
        const std::uint64_t value = number();
        id = value < kIdBound ? static_cast<NodeId>(value) : kIdBound;
    }

    void take(std::string& value) { value = text(); }
    void take(SharedString& value) { value = text(); }
    void take(SpanText& value) { value.assign(text()); }

    void take(NodeIds& children)
    {
        const std::uint64_t count = number();
        in_.require(count <= node_count_);
        children.resize(in_.plausible_count(count, 1));
        for (NodeId& child : children) {
            take(child);
            in_.require(child <= node_count_);
        }
    }

    void take(InlineSpans& spans)
    {
        spans.resize(in_.plausible_count(number(), kMinSpanBytes));
        for (InlineSpan& span : spans) {
            // The field list mixes the span's own fields with its attributes, so these are
            // gathered in a local and handed over once all are read.
            SpanAttributes attributes;
            span_fields(*this, span, attributes);
            span.attributes.set(std::move(attributes));
            in_.require(static_cast<int>(span.kind) < kInlineKindCount && span.role <= InlineRole::Metadata);
        }
    }

    void take(Node& node)
    {
        NodeAttributes attributes;
        node_fields(*this, node, attributes);
        node.attributes.set(std::move(attributes));
        // The kind was cast from a raw byte, so its range is checked only here. The ids later
        // index the tables of `has_cycle` and `shares_a_child`, which do not check them.
        in_.require(static_cast<int>(node.kind) < kNodeKindCount && node.id <= node_count_ &&
                    node.parent <= node_count_);
    }

    ByteReader in_;
    std::size_t node_count_ = 0;
};

std::span<const NodeId> child_links(NodeView node)
{
    return node.children;
}

// An array of one lets `has_cycle` walk the parent as it walks the children.
std::array<NodeId, 1> parent_link(NodeView node)
{
    return {node.parent};
}

/// Peels off the nodes that nothing links to, over and over: only a cycle keeps any from being reached.
bool has_cycle(const Document& doc, auto links)
{
    std::vector<std::size_t> incoming(doc.next_id());
    for (const NodeView node : doc.nodes)
        for (const NodeId target : links(node))
            ++incoming[target];

    std::vector<NodeId> peeled;
    for (NodeId id = 1; id < doc.next_id(); ++id)
        if (incoming[id] == 0)
            peeled.push_back(id);
    // Walked by index, since `push_back` may move the vector's storage on the way.
    for (std::size_t next = 0; next < peeled.size(); ++next)
        for (const NodeId target : links(doc.get(peeled[next])))
            if (--incoming[target] == 0 && target != kNoNode)
                peeled.push_back(target);
    // Nodes on a cycle, or led to from one, keep a count above zero. Two nodes that are each
    // other's parent both start at 1, so none is peeled and 0 < 2.
    return peeled.size() < doc.nodes.size();
}

/// Each level of shared children doubles the length of a walk, so a few bytes could make it endless too.
bool shares_a_child(const Document& doc)
{
    std::vector<bool> reached(doc.next_id());
    for (std::vector<NodeId> pending = {doc.root}; !pending.empty();) {
        const NodeId id = pending.back();
        pending.pop_back();
        // A second arrival means that two lists, or one list twice, name the same child. `kNoNode`
        // is exempt, as it stands for no node.
        if (id != kNoNode && reached[id])
            return true;
        reached[id] = true;
        pending.insert(pending.end(), doc.get(id).children.begin(), doc.get(id).children.end());
    }
    return false;
}

bool is_tree(const Document& doc)
{
    return !has_cycle(doc, child_links) && !has_cycle(doc, parent_link) && !shares_a_child(doc);
}

}  // namespace

std::string encode_document(const Document& doc)
{
    Writer writer;
    meta_fields(writer, doc.meta);
    // The order here is matched by hand in `read_document`, unlike that of the field lists.
    writer(doc.root, doc.next_id(), doc.nodes.size());
    for (const NodeView node : doc.nodes)
        node_fields(writer, node, node.attributes.get());
    return writer.take_bytes();
}

std::optional<Document> decode_document(std::string_view bytes)
{
    try {
        std::optional<Document> doc = Reader(bytes).read_document();
        return doc && is_tree(*doc) ? doc : std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace quorvel
