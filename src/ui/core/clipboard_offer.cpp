#include "ui/core/clipboard_offer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <vector>

#include <SDL3/SDL_events.h>

namespace quorvel::chrome {
namespace {

std::atomic<bool> has_text = true;

constexpr std::array<std::string_view, 4> kTextAtoms = {"UTF8_STRING", "TEXT", "STRING", "COMPOUND_TEXT"};

}  // namespace

bool offers_text(std::span<const std::string_view> forms)
{
    return std::ranges::any_of(forms, [](std::string_view form) {
        return form.starts_with("text/plain") || std::ranges::find(kTextAtoms, form) != kTextAtoms.end();
    });
}

bool clipboard_has_text()
{
    return has_text.load(std::memory_order_relaxed);
}

void note_clipboard_event(const SDL_Event& event)
{
    if (event.type != SDL_EVENT_CLIPBOARD_UPDATE)
        return;
    const SDL_ClipboardEvent& update = event.clipboard;
    std::vector<std::string_view> forms;
    for (Sint32 i = 0; i < update.num_mime_types && update.mime_types; ++i)
        if (update.mime_types[i])
            forms.emplace_back(update.mime_types[i]);
    has_text.store(offers_text(forms), std::memory_order_relaxed);
}

}  // namespace quorvel::chrome
