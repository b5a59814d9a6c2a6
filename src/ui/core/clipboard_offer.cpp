#include "ui/core/clipboard_offer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include <SDL3/SDL_clipboard.h>
#include <SDL3/SDL_events.h>

#include "foundation/charset.h"

namespace quorvel::chrome {
namespace {

std::atomic<bool> has_text = true;

constexpr std::array<std::string_view, 4> kTextAtoms = {"UTF8_STRING", "TEXT", "STRING", "COMPOUND_TEXT"};

/// The forms that text is asked for in, best first: the X selection conventions' names and MIME types, as
/// SDL's own reading of text tries them.
constexpr std::array<const char*, 5> kTextForms = {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain",
                                                   "TEXT", "STRING"};

ClipboardFormReader& form_reader()
{
    static ClipboardFormReader reader;
    return reader;
}

}  // namespace

std::optional<ClipboardForm> read_clipboard_form_from_sdl(const char* form)
{
    std::size_t size = 0;
    const std::unique_ptr<void, decltype(&SDL_free)> data(SDL_GetClipboardData(form, &size), SDL_free);
    if (!data)
        return std::nullopt;
    return ClipboardForm{.type = form, .bytes = {static_cast<const char*>(data.get()), size}};
}

std::string read_clipboard_text()
{
    for (const char* form : kTextForms) {
        const std::optional<ClipboardForm> read =
            form_reader() ? form_reader()(form) : read_clipboard_form_from_sdl(form);
        // TEXT may come in any type of text; COMPOUND_TEXT is one that the program cannot read.
        if (!read || read->type == "COMPOUND_TEXT")
            continue;
        // STRING is Latin-1 by the X selection conventions; other text is UTF-8, or says nothing.
        const HandedCharset charset = read->type == "STRING" ? HandedCharset::Latin1 : HandedCharset::Utf8;
        return handed_text_to_utf8(read->bytes, charset);
    }
    return {};
}

void read_clipboard_through(ClipboardFormReader reader)
{
    form_reader() = std::move(reader);
}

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
