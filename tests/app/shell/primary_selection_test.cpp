#include <memory>
#include <string>

#include <SDL3/SDL_clipboard.h>
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "support/plain_paragraphs.h"

namespace quorvel::app {
namespace {

std::string primary_selection()
{
    const std::unique_ptr<char, decltype(&SDL_free)> text(SDL_GetPrimarySelectionText(), SDL_free);
    return text ? text.get() : "";
}

using PrimarySelection = AppFixture;

TEST_F(PrimarySelection, FollowsTheLastSelectionOfKeysHoweverLongTheEarlierOnes)
{
    const test::PlainParagraphs text = test::plain_paragraphs(40'000);
    start_with(text.markup);
    SDL_SetPrimarySelectionText("from another program");

    press(SDLK_A, SDL_KMOD_CTRL | SDL_KMOD_SHIFT);
    ASSERT_TRUE(run_frames_until([] { return primary_selection() != "from another program"; }));
    EXPECT_EQ(primary_selection(), text.copied);

    // A short selection made while the text of a long one is still being made is the one that stays.
    press(SDLK_A, SDL_KMOD_CTRL | SDL_KMOD_SHIFT);
    press(SDLK_HOME, SDL_KMOD_CTRL);
    press(SDLK_END, SDL_KMOD_SHIFT);
    const std::string first = text.copied.substr(0, text.copied.find('\n'));
    ASSERT_TRUE(run_frames_until([&] { return primary_selection() == first; }));
    run_frames(20);
    EXPECT_EQ(primary_selection(), first);
}

TEST_F(PrimarySelection, ASelectionWhoseCopyIsEmptyLeavesItAsItWas)
{
    start_with("First paragraph\n\nSecond paragraph\n");
    press(SDLK_END, SDL_KMOD_SHIFT);
    ASSERT_TRUE(run_frames_until([] { return primary_selection() == "First paragraph"; }));

    // From the end of one block to the start of the next selects no character.
    press(SDLK_END);
    press(SDLK_RIGHT, SDL_KMOD_SHIFT);
    run_frames(20);
    EXPECT_EQ(primary_selection(), "First paragraph");
}

}  // namespace
}  // namespace quorvel::app
