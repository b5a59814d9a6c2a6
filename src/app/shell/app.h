/*
 * Gathers the records of the features into one object, which functions take as `App&` and read
 * without naming the base, as in `app.search_engines`. A field name found in two bases would be
 * ambiguous there. Bases are built before the members, so the fonts and the style already exist
 * when the layout and the renderer are given them.
 */
#pragma once

#include <memory>

#include "app/chrome_state/chrome_state.h"
#include "app/chrome_state/explorers_state.h"
#include "app/code/code_state.h"
#include "app/discovery/discovery_state.h"
#include "app/downloads/downloads_state.h"
#include "app/drawing/window_copy_state.h"
#include "app/fetch/fetch_state.h"
#include "app/gallery/gallery_state.h"
#include "app/gallery/image_loading_state.h"
#include "app/hypertext/hypertext_state.h"
#include "app/hypertext/passage_menus_state.h"
#include "app/identity/identity_state.h"
#include "app/identity/reply_state.h"
#include "app/input/context_target.h"
#include "app/input/input_state.h"
#include "app/input/pointer_state.h"
#include "app/library/library_state.h"
#include "app/library/marks_state.h"
#include "app/media/media_state.h"
#include "app/navigation/navigation_state.h"
#include "app/prompts/prompt_state.h"
#include "app/reading/reading_state.h"
#include "app/search/search_state.h"
#include "app/shell/buffers_state.h"
#include "app/shell/command_line.h"
#include "app/shell/shell_state.h"
#include "app/speech/speech_state.h"
#include "app/views/style_state.h"
#include "app/views/views_state.h"
#include "app/windows/float_window.h"
#include "app/windows/text_windows_state.h"
#include "layout/layout_engine.h"
#include "layout/renderer.h"
#include "typeset/images/image_cache.h"

struct SDL_Renderer;
struct SDL_Window;

namespace quorvel {
class Ui;
}

namespace quorvel::app {

/// The whole state of the running program, touched only by the main thread.
///
/// Each base is the record of one feature, declared beside it. Code that needs only that record takes it,
/// and not the `App`.
struct App : FontsState,
             StyleState,

             BuffersState,
             StatusState,
             FrameState,
             WindowCopyState,
             SessionState,
             ViewsState,
             SidePanelsState,

             WindowsState,
             InputState,
             PointerState,
             BlinkState,
             GamepadState,
             PromptsState,
             HelpState,

             NavigationState,
             FetchState,
             DownloadsState,
             MarksState,
             LibraryState,
             ContextClickState,
             ReplyState,
             ExplorersState,
             ChromeState,

             CollectionState,
             ImageLoadingState,
             ReadingState,
             SplitHistoryState,
             PassageMenusState,
             LinkPreviewState,
             CodeState,

             DiscoveryState,
             SearchState,
             IdentityState,
             MediaState,
             SpeechState {
    /// The window and the renderer must outlive the record.
    App(SDL_Window* window, SDL_Renderer* sdl_renderer);
    // The layout and the renderer hold addresses of `images` and `style` inside this object, so a
    // copy would point into the original. Deleting the copies also leaves the record without a
    // move.
    App(const App&) = delete;
    App& operator=(const App&) = delete;
    ~App();

    CliOptions options;
    // The destructor releases neither of these two pointers.
    SDL_Window* window;
    SDL_Renderer* sdl_renderer;
    int window_w = 1024;
    int window_h = 768;
    bool running = true;

    // The order matters: members are built as declared, and the next two take the address of
    // `images`. They are destroyed in reverse, so the cache outlives both.
    ImageCache images;
    LayoutEngine layout;
    Renderer renderer;
    // Null until it is set. The search bar's functions use it without a check, so it must be set
    // before they run.
    std::shared_ptr<Ui> ui;

    ContextPanel context;
};

}  // namespace quorvel::app
