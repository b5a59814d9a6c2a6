/*
 * Sets metadata blocks and properties, each in a box that starts at the y it was given. Metadata
 * that forms a record is composed anew from its fields and the glue between them; other metadata
 * is set as its own text. A property puts its name beside its value where the column is wide
 * enough.
 */
#include <algorithm>
#include <string>

#include "document/metadata_record.h"
#include "layout/blocks/blocks.h"
#include "layout/text/composed_text.h"
#include "layout/text/paragraph.h"

namespace quorvel::flow {
namespace {

constexpr double kMinPropertyRowEm = 10;
constexpr double kNameShare = 0.36;

ComposedText glued_record(const NodeView& record)
{
    const RecordGlue joints = record_glue(record);
    ComposedText text(record.id);
    for (std::size_t index = 0; index < record.spans.size(); ++index) {
        // Spans that are not fields are dropped, and the glue stands in their place.
        if (!joints.is_field[index])
            continue;
        if (!joints.glue[index].empty())
            text.add({.role = InlineRole::Metadata, .text = std::string(joints.glue[index])}, {});
        // Each field keeps the index of its span in the record, which the glue, having no span,
        // goes without.
        text.add(record.spans[index], {.span = index});
    }
    return text;
}

bool is_name_and_value(const Document& doc, const NodeView& property)
{
    // The count is tested first, as the two lookups rely on it.
    return property.children.size() == 2 && doc.get(property.children[0]).kind == NodeKind::Name &&
           doc.get(property.children[1]).kind == NodeKind::Value;
}

}  // namespace

double layout_metadata(Pass& pass, const NodeView& node, Column column, double y)
{
    constexpr BlockRole role = BlockRole::MetadataBlock;
    const Column text = column.indented(pass.indent(role));
    const double text_top = y + pass.space_before(role);
    const double bottom = metadata_is_record(node) ? glued_record(node).lay_out(pass, role, text, text_top)
                                                   : layout_role_text(pass, node, role, text, text_top);
    return pass.add_box(node.id, column, y, bottom + pass.space_after(role));
}

double layout_property(Pass& pass, const NodeView& node, Column column, double y)
{
    const double gap = pass.indent(BlockRole::PropertyName);
    // In a narrow column, or with other children than a name and a value, the children stand one
    // under another.
    if (column.width < gap + kMinPropertyRowEm * pass.em() || !is_name_and_value(pass.doc, node))
        return pass.add_box(node.id, column, y, layout_children_sequential(pass, node.children, column, y));
    // A column of 532 with a gap of 32 gives the name 180, and the value 320 from 212 on.
    const double name_width = kNameShare * (column.width - gap);
    const double name_bottom = layout_node(pass, node.children[0], {column.x, name_width}, y);
    const double value_bottom = layout_node(pass, node.children[1], column.indented(name_width + gap), y);
    // Name and value start level, so the taller one sets the height.
    return pass.add_box(node.id, column, y, std::max(name_bottom, value_bottom));
}

}  // namespace quorvel::flow
