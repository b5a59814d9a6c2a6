/*
 * Converts an annotation layer to its byte form and back. The form is a fixed header line followed
 * by strings and lists, each led by a 32-bit length or count, so texts may hold any bytes. Writer
 * and reader go through the fields in the same order, and a change to one needs the same change in
 * the other. Both apply the same validity rules, so a layer that breaks them is neither written
 * nor accepted.
 */
#include "store/annotation_layer_format.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <utility>

#include "foundation/byte_reader.h"

namespace quorvel {

namespace {

constexpr std::string_view kHeader = "quorvel-annotation-layer 1\n";

// Lower bounds for the encoded sizes, used to judge the counts read. A target has three lengths of
// 4 bytes, which makes 12. An annotation has four lengths, a target count and at least one target,
// which is more than 24. A bound above the true minimum could turn away good layers.
constexpr std::size_t kMinAnnotationBytes = 24;
constexpr std::size_t kMinTargetBytes = 12;

/// Lengths and counts are 32 bits wide, the most significant byte first.
constexpr int kNumberShifts[] = {24, 16, 8, 0};

bool valid(const Annotation& annotation)
{
    return !annotation.id.empty() && !annotation.motivation.empty() && !annotation.targets.empty() &&
           std::ranges::none_of(annotation.targets, &std::string::empty, &AnnotationTarget::source);
}

bool valid(const AnnotationLayer& layer)
{
    std::unordered_set<std::string_view> ids;
    return layer.id.starts_with(kLayerIdPrefix) &&
           std::ranges::all_of(layer.annotations, [&](const Annotation& annotation) {
               // Inserting a repeated id reports false, which makes the whole layer invalid. The
               // set holds views into the layer's own strings.
               return valid(annotation) && ids.insert(annotation.id).second;
           });
}

void put_number(std::string& out, std::size_t number)
{
    // The cast keeps the lowest 8 bits of each shift, so 258 is written as 0, 0, 1, 2.
    for (const int shift : kNumberShifts)
        out += static_cast<char>(number >> shift);
}

template <typename... Strings>
void put_strings(std::string& out, const Strings&... texts)
{
    ((put_number(out, texts.size()), out += texts), ...);
}

// Each length is read before the bytes it announces, and the comma fold fills the strings from
// left to right.
template <typename... Strings>
void take_strings(ByteReader& in, Strings&... texts)
{
    ((texts = in.take(in.big_endian<std::uint32_t>())), ...);
}

}  // namespace

std::string serialize_annotation_layer(const AnnotationLayer& layer)
{
    if (!valid(layer))
        return {};
    std::string out(kHeader);
    put_strings(out, layer.id, layer.scope, layer.title);
    put_number(out, layer.annotations.size());
    for (const Annotation& annotation : layer.annotations) {
        put_strings(out, annotation.id, annotation.motivation, annotation.body, annotation.reserved);
        put_number(out, annotation.targets.size());
        for (const AnnotationTarget& target : annotation.targets)
            put_strings(out, target.source, target.version, target.locator);
    }
    // When the whole fits in 32 bits, so did every length and count.
    return std::in_range<std::uint32_t>(out.size()) ? out : std::string();
}

std::optional<AnnotationLayer> parse_annotation_layer(std::string_view bytes)
{
    ByteReader in(bytes);
    in.expect(kHeader);
    AnnotationLayer layer;
    take_strings(in, layer.id, layer.scope, layer.title);
    // The count is checked against the bytes before the resize, so that a damaged one does not
    // reserve a huge list.
    layer.annotations.resize(in.plausible_count(in.big_endian<std::uint32_t>(), kMinAnnotationBytes));
    for (Annotation& annotation : layer.annotations) {
        take_strings(in, annotation.id, annotation.motivation, annotation.body, annotation.reserved);
        annotation.targets.resize(in.plausible_count(in.big_endian<std::uint32_t>(), kMinTargetBytes));
        for (AnnotationTarget& target : annotation.targets)
            take_strings(in, target.source, target.version, target.locator);
    }
    // Bytes left over after the last annotation also make the input fail.
    if (!in.finished() || !valid(layer))
        return std::nullopt;
    return layer;
}

}  // namespace quorvel
