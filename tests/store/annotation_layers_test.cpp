#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/annotation_layers.h"
#include "support/memory_database.h"

namespace quorvel {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;

Annotation annotation(const char* id, const char* motivation = "note")
{
    return {id, motivation, "b\0\xFF"s, "spare", {{"doc:1", "v", "#a"}, {"doc:2"}}};
}

const AnnotationLayer kLayer{"layer:1", "local", "Mine", {annotation("a"), annotation("A", "other")}};

TEST(AnnotationLayerFormat, ReadsBackWhatItWrote)
{
    EXPECT_EQ(serialize_annotation_layer({"layer:"}),
              "quorvel-annotation-layer 1\n\0\0\0\6layer:"s + std::string(12, '\0'));
    EXPECT_EQ(parse_annotation_layer(serialize_annotation_layer(kLayer)), kLayer);
}

TEST(AnnotationLayerFormat, RefusesTruncatedPaddedAndDamagedBytes)
{
    const std::string bytes = serialize_annotation_layer(kLayer);
    EXPECT_FALSE(parse_annotation_layer(bytes + '\0'));
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        EXPECT_FALSE(parse_annotation_layer(bytes.substr(0, at))) << at;
        std::string damaged = bytes;
        damaged[at] = '\xFF';
        if (const auto layer = parse_annotation_layer(damaged)) {
            EXPECT_EQ(serialize_annotation_layer(*layer), damaged) << at;
        }
    }
}

TEST(AnnotationLayerOperations, ChangeNothingWithoutADatabase)
{
    AnnotationLayer layer = kLayer;
    EXPECT_FALSE(create_annotation_layer(kLocalScope, "Mine"));
    EXPECT_FALSE(add_annotation(layer, annotation("b")));
    EXPECT_FALSE(remove_annotation(layer, "a"));
    EXPECT_FALSE(update_annotation_body(layer, "a", "new"));
    EXPECT_TRUE(update_annotation_body(layer, "a", layer.annotations[0].body));
    EXPECT_EQ(layer, kLayer);
}

class AnnotationLayers : public testing::Test {
protected:
    std::vector<std::uint32_t> counts_in_history(std::size_t limit = 24) const
    {
        std::vector<std::uint32_t> counts;
        for (const AnnotationLayerRevision& entry : annotation_layer_history(layer, limit))
            counts.push_back(entry.annotation_count);
        return counts;
    }

    test::ScopedDatabase<> db;
    AnnotationLayer layer = create_annotation_layer(kLocalScope, "Mine").value();
};

TEST_F(AnnotationLayers, EveryChangeAddsARevisionThatCanBeRestored)
{
    ASSERT_TRUE(add_annotation(layer, annotation("a")) && add_annotation(layer, annotation("b")));
    const AnnotationLayer earlier = layer;
    ASSERT_TRUE(update_annotation_body(layer, "b", "new") && remove_annotation(layer, "a"));
    EXPECT_EQ(load_annotation_layer(layer.id).value().annotations.at(0).body, "new");

    ASSERT_TRUE(restore_annotation_layer_revision(layer, earlier.revision));
    EXPECT_EQ(layer.annotations, earlier.annotations);
    EXPECT_THAT(counts_in_history(), ElementsAre(2, 1, 2, 2, 1, 0));
    EXPECT_THAT(counts_in_history(2), ElementsAre(2, 1));
    EXPECT_THAT(list_annotation_layers(), ElementsAre(layer));
}

TEST_F(AnnotationLayers, RefuseWhatWouldNotBeValid)
{
    ASSERT_TRUE(add_annotation(layer, annotation("a", "highlight")));
    const AnnotationLayer before = layer;
    for (const Annotation& bad :
         {annotation("a"), annotation(""), annotation("b", ""), Annotation{"b", "note"},
          Annotation{"b", "note", "", "", {AnnotationTarget{}}}})
        EXPECT_FALSE(add_annotation(layer, bad));
    EXPECT_FALSE(update_annotation_body(layer, "a", "text"));
    EXPECT_FALSE(remove_annotation(layer, "unknown"));
    EXPECT_FALSE(restore_annotation_layer_revision(layer, create_annotation_layer("", "").value().revision));
    EXPECT_EQ(layer, before);
}

TEST_F(AnnotationLayers, SurviveADamagedStore)
{
    const std::string first = layer.revision;
    ASSERT_TRUE(add_annotation(layer, annotation("a")));
    db->object_revisions[first].parent = layer.revision;
    EXPECT_THAT(counts_in_history(), ElementsAre(1, 0));
    db->object_revisions[first].kind = "other";
    EXPECT_THAT(counts_in_history(), ElementsAre(1));

    db->object_revisions[create_annotation_layer("", "").value().revision].body = "garbage";
    db->object_revisions[create_annotation_layer("", "").value().revision].body =
        serialize_annotation_layer(kLayer);
    EXPECT_THAT(list_annotation_layers(), ElementsAre(layer));
}

}  // namespace
}  // namespace quorvel
