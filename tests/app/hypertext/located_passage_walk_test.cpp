#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "app/app_fixture.h"
#include "app/views/view_slots.h"
#include "document/text_queries.h"
#include "editing/selecting.h"
#include "hypertext/resolve_locator.h"

namespace quorvel::app {
namespace {

/// After a link to a passage is followed, its highlight marks the passage that the address names through
/// every edit, as a fresh reading of the address finds it: letters before, inside and after it, a deletion
/// across its ends, undo and redo, for a passage named by its text and one named by its block, in the
/// scrolling and the paged view.
class LocatedPassageWalk : public AppFixture {
protected:
    LocatedPassageWalk()
    {
        std::string text;
        for (int i = 1; i <= 30; ++i)
            text +=
                "# Heading " + std::to_string(i) + "\n\nBody of " + std::to_string(i) + ", with words.\n\n";
        start_with(text);
    }

    Pane& pane() { return focused_pane(app()); }

    /// What a fresh reading of the view's address marks now.
    std::vector<Selection> fresh_passage()
    {
        Locator locator = pane().locator;
        std::string missing;
        const std::optional<Selection> found = resolve_locator(buffer().doc, locator, missing).selection;
        return found ? std::vector{*found} : std::vector<Selection>{};
    }

    std::string marked_text()
    {
        return pane().point_ranges.empty() ? "(none)" : selected_text(buffer().doc, pane().point_ranges[0]);
    }

    /// A place in a block near where the passage was first found: in it, before it or after it.
    Caret near(std::mt19937& random, NodeId target)
    {
        const Document& doc = buffer().doc;
        const std::vector<NodeId> texts = text_nodes(doc, doc.root);
        auto at = std::ranges::find(texts, target);
        if (at == texts.end())
            at = texts.begin() + static_cast<std::ptrdiff_t>(texts.size() / 2);
        const auto index = static_cast<std::ptrdiff_t>(at - texts.begin()) +
                           std::uniform_int_distribution<std::ptrdiff_t>(-1, 2)(random);
        const NodeId node = texts[static_cast<std::size_t>(
            std::clamp<std::ptrdiff_t>(index, 0, static_cast<std::ptrdiff_t>(texts.size()) - 1))];
        const NodeView block = doc.get(node);
        if (block.spans.empty())
            return {node, 0, 0};
        const auto span = std::uniform_int_distribution<std::uint32_t>(
            0, static_cast<std::uint32_t>(block.spans.size()) - 1)(random);
        const auto length = static_cast<std::uint32_t>(block.spans[span].text.size());
        return {node, span, std::uniform_int_distribution<std::uint32_t>(0, length)(random)};
    }

    void walk(const std::string& fragment, bool paged, std::uint32_t seed)
    {
        command(UiCommand::GoToAddress, buffer().path + "#" + fragment);
        run_frames(2);
        if (paged) {
            command(UiCommand::PagedReading);
            run_frames(2);
        }
        ASSERT_FALSE(pane().point_ranges.empty()) << fragment;
        ASSERT_EQ(pane().point_ranges, fresh_passage()) << fragment;
        const NodeId target = pane().point_ranges[0].anchor.node;

        std::mt19937 random(seed);
        for (int step = 0; step < 60; ++step) {
            std::string did;
            switch (std::uniform_int_distribution<int>(0, 5)(random)) {
            case 0:
            case 1:
                pane().sel = selection_at(near(random, target));
                type("x");
                did = "a letter";
                break;
            case 2:
                pane().sel = selection_at(near(random, target));
                press(SDLK_BACKSPACE);
                did = "a backspace";
                break;
            case 3: {
                // Across one end of the passage, or both.
                const Caret one = near(random, target);
                const Caret other =
                    pane().point_ranges.empty()
                        ? near(random, target)
                        : (random() % 2 ? pane().point_ranges[0].anchor : pane().point_ranges[0].active);
                pane().sel = {one, other};
                press(SDLK_DELETE);
                did = "a deletion";
                break;
            }
            case 4:
                command(UiCommand::Undo);
                did = "an undo";
                break;
            default:
                command(UiCommand::Redo);
                did = "a redo";
                break;
            }
            run_frames();
            ASSERT_EQ(pane().point_ranges, fresh_passage())
                << fragment << (paged ? " paged" : "") << ", step " << step << " after " << did
                << ": marks \"" << marked_text() << "\"";
        }
    }
};

TEST_F(LocatedPassageWalk, TheHighlightFollowsEveryEdit)
{
    const std::uint32_t seeds[] = {1, 2, 3};
    for (const bool paged : {false, true})
        for (const std::string fragment : {":~:text=of%2012", "12", ":~:text=Body-,of%2020,-%2C%20with"})
            for (const std::uint32_t seed : seeds) {
                walk(fragment, paged, seed);
                if (HasFatalFailure())
                    return;
                // Each walk begins on the page as it was.
                command(UiCommand::GoToAddress, buffer().path);
                while (buffer().history.can_undo())
                    command(UiCommand::Undo);
                if (paged)
                    command(UiCommand::PagedReading);
                run_frames();
            }
}

}  // namespace
}  // namespace quorvel::app
