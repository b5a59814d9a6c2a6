/*
 * Checks how folded sections are turned into keys and back, by label where there is one and
 * otherwise by position.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/section_fold_keys.h"
#include "support/document_fixture.h"

namespace quorvel {
namespace {

using SectionFoldKeys = DocumentFixture;
using testing::UnorderedElementsAre;

TEST_F(SectionFoldKeys, AreALabelOrElseAPosition)
{
    const NodeId labelled = add(root, NodeKind::Article);
    doc.edit(labelled).set_label("own");
    const NodeId headed = add(root, NodeKind::Section);
    add(headed, NodeKind::Paragraph);
    doc.edit(add(headed, NodeKind::Heading)).set_label("intro");
    // Its first heading has no label, and the label of a later one is not used. The path counts
    // from 0: child 1 of the root, then child 2 of that.
    const NodeId plain = add(headed, NodeKind::Section);
    add(plain, NodeKind::NumberedHeading);
    doc.edit(add(plain, NodeKind::Heading)).set_label("second");

    EXPECT_THAT(folds_ids_to_keys(doc, {labelled, headed, plain, root, kNoNode}),
                UnorderedElementsAre("label:own", "label:intro", "path:1.2", "path:"));
    // path:1.0 leads to a paragraph, which cannot be folded, and "second" labels no section, so
    // both are dropped.
    EXPECT_THAT(folds_keys_to_ids(doc, {"label:own", "label:intro", "path:1.2", "path:1.0", "label:second"}),
                UnorderedElementsAre(labelled, headed, plain));
}

}  // namespace
}  // namespace quorvel
