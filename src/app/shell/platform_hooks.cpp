#include "app/shell/platform_hooks.h"

#include <clocale>
#include <iostream>
#include <memory>
#include <string>

#include <SDL3/SDL.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "foundation/huge_pages.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"

namespace quorvel {

namespace {

/// A long document's tree and a long table's plan are arrays of megabytes, grown as they are read. The C
/// library's allocator maps a large block apart from its heap, but each time it frees one it raises that
/// bound to the block's size: once the text of a file of megabytes is freed, such arrays come from the heap,
/// and the room that each leaves behind as it grows stays resident beside it. With the bound held, blocks of
/// megabytes go back to the system when freed, and the heap keeps twice as much free at its top before it
/// gives that back, as the allocator's own rule would for this bound.
void hand_large_blocks_back()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kBlocksOfTheirOwn));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kBlocksOfTheirOwn));
#endif
}

/// A long text is read as a document on a thread of its own, so that a request to end meanwhile is answered.
/// The C library gives each thread a heap of its own, and it grows a thread's heap a page at a time, each
/// page with a call to the system: a document of a hundred megabytes costs some thirty thousand of them, and
/// its opening a tenth more time than on the window's thread, whose heap grows by more at once. Threads
/// that allocate at the same time are few and brief here, so they share the one heap.
void one_heap_for_all_threads()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace

void platform_pre_init()
{
    // In the "C" locale, Xlib refuses a window title that is not ASCII.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    hand_large_blocks_back();
    one_heap_for_all_threads();
}

void platform_init()
{
    const std::unique_ptr<char, decltype(&SDL_free)> root(SDL_GetPrefPath("Pellivant", "quorvel"), SDL_free);
    if (root)
        set_platform_root(root.get());
}

bool platform_text_input_at_start()
{
    return true;
}

void platform_window_ready(SDL_Window*) {}

float platform_default_ui_scale(SDL_Window* window)
{
    const float scale = window != nullptr ? SDL_GetWindowDisplayScale(window) : 0;
    return scale > 0 ? scale : 1;
}

void platform_auto_updates(bool) {}

void platform_check_for_update() {}

void platform_request_keyboard(SDL_Window*) {}

void platform_release_keyboard(SDL_Window*) {}

ExternalOpen open_external_url(std::string_view url)
{
    consume_prefix(url, "external:");
    if (!starts_with_any(url, {"http://", "https://", "mailto:"})) {
        std::cerr << "Refusing to open non-http(s)/mailto URL: " << url << '\n';
        return ExternalOpen::Refused;
    }
    if (!SDL_OpenURL(std::string(url).c_str())) {
        std::cerr << "SDL_OpenURL failed: " << SDL_GetError() << '\n';
        return ExternalOpen::Failed;
    }
    return ExternalOpen::Opened;
}

}  // namespace quorvel
