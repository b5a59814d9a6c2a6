/*
 * Feeds made-up clipboard events to the chrome one by one and checks after each whether it reports
 * text; the answer is kept between calls, and up to the last offer it flips each time, so a stale
 * one would show.
 */
#include <array>
#include <string_view>
#include <vector>

#include <SDL3/SDL_events.h>
#include <gtest/gtest.h>

#include "ui/core/clipboard_offer.h"

namespace quorvel::test {
namespace {

struct Offer {
    std::vector<const char*> forms;
    bool text;
};

SDL_Event clipboard_update(std::vector<const char*>& forms)
{
    SDL_Event event{};
    event.clipboard.type = SDL_EVENT_CLIPBOARD_UPDATE;
    event.clipboard.num_mime_types = static_cast<Sint32>(forms.size());
    // The event only borrows the array, so the forms must outlive it.
    event.clipboard.mime_types = forms.data();
    return event;
}

// The menus' answer follows each change of the clipboard's owner, from the forms the change offers alone.
TEST(ClipboardOffer, FollowsTheFormsOfEachChange)
{
    std::vector<Offer> offers = {
        {{"TARGETS", "UTF8_STRING", "TEXT"}, true},
        {{"image/png"}, false},
        {{"text/plain;charset=utf-8"}, true},
        {{}, false},
        {{"TIMESTAMP", "STRING"}, true},
        {{"text/uri-list", "image/png"}, false},
        {{"text/plain"}, true},
        {{"COMPOUND_TEXT"}, true},
    };
    for (Offer& offer : offers) {
        const SDL_Event event = clipboard_update(offer.forms);
        chrome::note_clipboard_event(event);
        EXPECT_EQ(chrome::clipboard_has_text(), offer.text) << offer.forms.size();
    }
    // The last offer held text, so an unrelated event has to leave the answer true.
    SDL_Event other{};
    other.type = SDL_EVENT_KEY_DOWN;
    chrome::note_clipboard_event(other);
    EXPECT_TRUE(chrome::clipboard_has_text());
}

}  // namespace
}  // namespace quorvel::test
