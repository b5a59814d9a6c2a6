/*
 * Drives the whole program with seeded random input and tallies what happened, so that a failure
 * can be replayed from its seed and event count. The constructor turns the home directory, the
 * search path, the session bus and the working directory to a scratch area before run() starts the
 * program. For each event run() lets next_event() pick one kind of input by weight; the chosen
 * method records what it is about to do and then sends it. That record is shared with the watchdog
 * thread and the sanitizer callback, which print it if the process dies. When an event has closed
 * the program, the run starts it again and goes on.
 */
#include "soak/random_run.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include <fmt/core.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#include <sanitizer/common_interface_defs.h>
// The header above and the two calls in run() need the sanitizer runtime, so they are compiled
// only in builds that have it.
#define QUORVEL_HAS_SANITIZER_CALLBACKS 1
#endif

#include "app/shell/app.h"
#include "foundation/path_completion.h"
#include "foundation/user_dirs.h"
#include "support/temp_dir.h"
#include "support/time_budget.h"
#include "ui/menus/main_menus.h"

namespace quorvel::app {
namespace {

using Clock = std::chrono::steady_clock;

/// Longer than any frame takes in the optimised build; past it, the program counts as stuck.
constexpr auto kStuck = test::time_budget(std::chrono::seconds(10));

/// A long run says how far it has come, once for so many events.
constexpr int kProgressEvery = 10'000;

/// What the run is doing, for whoever must say so when it dies: an exception, the watchdog or a sanitizer.
struct Whereabouts {
    // Held by note() and run() while they replace the two strings.
    std::mutex mutex;
    std::string plan;
    std::string event;
};

Whereabouts& whereabouts()
{
    // The sanitizer callback takes no arguments, so the record has to be reachable without an
    // object. A local static is built at first use, before any thread can see it half made.
    static Whereabouts shared;
    return shared;
}

void print_whereabouts()
{
    // No lock: this runs while the process dies, perhaps with the lock held.
    const Whereabouts& shared = whereabouts();
    std::fprintf(stderr, "random run: %s, at %s\n", shared.plan.c_str(), shared.event.c_str());
}

/// Ends the process with the run's whereabouts when an event takes far too long.
class Watchdog {
public:
    Watchdog()
        : thread_([this](const std::stop_token& stop) {
              // The lock is held except while waiting, so progress_ can be read plainly here.
              std::unique_lock lock(mutex_);
              while (!stop.stop_requested()) {
                  const std::uint64_t seen = progress_;
                  // A wait that ends without progress has two possible causes, a timeout or a
                  // request to stop, and only the first is a failure; the second check tells them
                  // apart. Each tick ends the wait, and the next turn starts with the full time
                  // again.
                  if (!wake_.wait_for(lock, stop, kStuck, [&] { return progress_ != seen; }) &&
                      !stop.stop_requested()) {
                      std::fprintf(stderr, "random run: no answer for %lld s\n",
                                   static_cast<long long>(
                                       std::chrono::duration_cast<std::chrono::seconds>(kStuck).count()));
                      print_whereabouts();
                      // The stuck thread can't be made to throw from here, so the whole process is
                      // ended.
                      std::abort();
                  }
              }
          })
    {
    }

    // Called after each finished event. The count changes under the lock, so a tick can't fall
    // between the watchdog's test and its going to sleep and be missed.
    void tick()
    {
        {
            const std::scoped_lock lock(mutex_);
            ++progress_;
        }
        wake_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::uint64_t progress_ = 0;
    // Declared last on purpose: the thread uses the members above, so they must exist before it
    // starts. At destruction it goes first, asking the thread to stop and joining it while they
    // are still alive. The stop request also ends the wait, so nobody sits out the ten seconds.
    std::jthread thread_;
};

// Keys of the keymap and of the keyboard reference, with the keys a person moves and edits with.
constexpr std::array kNamedKeys = {
    SDLK_RETURN,      SDLK_ESCAPE,       SDLK_BACKSPACE, SDLK_TAB,         SDLK_SPACE,  SDLK_DELETE,
    SDLK_INSERT,      SDLK_LEFT,         SDLK_RIGHT,     SDLK_UP,          SDLK_DOWN,   SDLK_HOME,
    SDLK_END,         SDLK_PAGEUP,       SDLK_PAGEDOWN,  SDLK_PLUS,        SDLK_MINUS,  SDLK_EQUALS,
    SDLK_LEFTBRACKET, SDLK_RIGHTBRACKET, SDLK_BACKSLASH, SDLK_GRAVE,       SDLK_PERIOD, SDLK_COMMA,
    SDLK_SLASH,       SDLK_KP_ENTER,     SDLK_F1,        SDLK_F2,          SDLK_F3,     SDLK_F4,
    SDLK_F5,          SDLK_F6,           SDLK_F7,        SDLK_F8,          SDLK_F9,     SDLK_F10,
    SDLK_F11,         SDLK_F12,          SDLK_AC_BACK,   SDLK_APPLICATION,
};

/// Chords as people press them: mostly plain keys and Ctrl, now and then every other mix.
constexpr SDL_Keymod kCtrlShift = SDL_KMOD_CTRL | SDL_KMOD_SHIFT;
constexpr SDL_Keymod kAltShift = SDL_KMOD_ALT | SDL_KMOD_SHIFT;
constexpr SDL_Keymod kCtrlAlt = SDL_KMOD_CTRL | SDL_KMOD_ALT;
// Repeated entries are weights: of twelve, three are plain, two each are Shift, Ctrl and
// Ctrl+Shift, and one each is Alt, Alt+Shift and Ctrl+Alt.
constexpr SDL_Keymod kModifiers[] = {SDL_KMOD_NONE,  SDL_KMOD_NONE, SDL_KMOD_NONE, SDL_KMOD_SHIFT,
                                     SDL_KMOD_SHIFT, SDL_KMOD_CTRL, SDL_KMOD_CTRL, kCtrlShift,
                                     kCtrlShift,     SDL_KMOD_ALT,  kAltShift,     kCtrlAlt};

/// What people type: words, markup, and scripts of every width.
constexpr std::string_view kWords[] = {"a", "e", "t", " ", "the ", "word", "Hello, world. ", "x", "1", "42"};
constexpr std::string_view kMarkup[] = {
    "#",   "## ", "*", "**",  "_", "`",  "```",          "[", "]", "(", ")", "- ",
    "1. ", ">",   "|", ":::", "$", "$$", "\\frac{1}{2}", "/", "\n"};
// Letters of two, three and four bytes in UTF-8, a letter with a separate combining accent, and a
// word written from right to left.
constexpr std::string_view kScripts[] = {"é", "日本", "🙂", "e\u0301", "שלום"};

/// Arguments such as the chrome hands to commands, and some it never would; most commands take none.
constexpr std::string_view kArguments[] = {"0",
                                           "1",
                                           "2",
                                           "-1",
                                           "999999",
                                           "on",
                                           "off",
                                           "tour.md",
                                           "examples/welcome.md",
                                           "https://example.org/",
                                           "gemini://example.org/",
                                           "#top",
                                           "style",
                                           "h1",
                                           "\xff\xfe"};

// An extent of zero or less counts as one, so that coordinate() has a valid range to draw from.
float sized(int extent)
{
    return static_cast<float>(std::max(extent, 1));
}

void say_how_far(int done, int events, Clock::time_point started)
{
    std::printf("random run: %d of %d events after %.0f s\n", done, events,
                std::chrono::duration<double>(Clock::now() - started).count());
    // Output to a pipe or a file is held back in a buffer; without the flush a long run would look
    // silent.
    std::fflush(stdout);
}

}  // namespace

// For seed 7 and 500 events this gives "seed 7, 500 events (scripts/soak 7 500)", which holds the
// command to run it again.
std::string RunPlan::replay() const
{
    return fmt::format("seed {}, {} events (scripts/soak {} {})", seed, events, seed, events);
}

// The old working directory is read in the initialiser list, before the body changes it; the
// destructor needs it to go back.
RandomRun::RandomRun()
    : home_("HOME", dirs.path()),
      // A link to the web would hand itself to another program; here none is found.
      search_path_("PATH", dirs.make_dir("bin")), desktop_bus_("DBUS_SESSION_BUS_ADDRESS", "disabled:"),
      previous_directory_(std::filesystem::current_path().string())
{
    // With no file dialog, each prompt for a file falls back to the minibuffer, which the run can answer.
    SDL_SetHintWithPriority(SDL_HINT_FILE_DIALOG_DRIVER, "absent", SDL_HINT_OVERRIDE);
    // A relative path typed into a prompt lands here too.
    std::filesystem::current_path(dirs.path());
}

RandomRun::~RandomRun()
{
    std::filesystem::current_path(previous_directory_);
}

RunTally RandomRun::run(const RunPlan& plan)
{
    {
        const std::scoped_lock lock(whereabouts().mutex);
        whereabouts().plan = plan.replay();
        whereabouts().event = "the start";
    }
#ifdef QUORVEL_HAS_SANITIZER_CALLBACKS
    __sanitizer_set_death_callback(print_whereabouts);
#endif
    // Seeding here and not in the constructor lets a second run on the same object begin its draws
    // afresh, just as the cleared tally does.
    random_.seed(plan.seed);
    tally_ = {};
    const auto started = Clock::now();
    // A copy of the tour, rather than the installed file, is the document edited and saved.
    start(dirs.write("tour.md", test::read_test_file(data_file("examples/tour.md"))));

    // Created after the first start, so that start is not timed. Leaving the function, by return
    // or by exception, stops and joins its thread.
    Watchdog watchdog;
    for (int event = 0; event < plan.events; ++event) {
        event_ = event;
        // Until the chosen input names itself, the record would still show the previous event.
        note("the frame");
        try {
            // Read before the input, so that count_effects() can tell whether the event changed
            // the text.
            const std::uint64_t edits = focused_edits();
            next_event();
            // Random input can close the program. The later events need it running, so it is
            // started again within the same event.
            if (!app().running)
                restart();
            count_effects(edits);
        } catch (const std::exception& error) {
            // The new message carries the plan and the event number, which the original exception
            // doesn't know, and keeps the original text at its end.
            throw std::runtime_error(fmt::format("{}, at event {}: {}", plan.replay(), event, error.what()));
        }
        // Reached only once the event is wholly done, so the time limit covers the input, a
        // restart and the counting together.
        watchdog.tick();
        ++tally_.events;
        if (tally_.events % kProgressEvery == 0)
            say_how_far(tally_.events, plan.events, started);
    }
#ifdef QUORVEL_HAS_SANITIZER_CALLBACKS
    // Past this point a dying process has nothing to do with the run, so its whereabouts would
    // mislead.
    __sanitizer_set_death_callback(nullptr);
#endif
    tally_.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    return tally_;
}

void RandomRun::next_event()
{
    // Each kind of input, with its share of a hundred events.
    using Feed = void (RandomRun::*)();
    // The shares have to add up to 100. With less, some rolls would feed nothing; with more, the
    // last entries would come up less often than stated or not at all.
    constexpr std::pair<int, Feed> kShares[] = {
        {22, &RandomRun::type_text},     {30, &RandomRun::press_chord}, {12, &RandomRun::click_somewhere},
        {5, &RandomRun::drag_somewhere}, {8, &RandomRun::turn_wheel},   {16, &RandomRun::run_command},
        {3, &RandomRun::open_example},   {1, &RandomRun::drop_file},    {1, &RandomRun::resize_window},
        {2, &RandomRun::rest_or_restart}};
    // A roll of 60 loses 22 and is 38, loses 30 and is 8, and 8 is below 12: a click.
    int roll = pick(100);
    for (const auto& [share, feed] : kShares) {
        if (roll < share) {
            (this->*feed)();
            return;
        }
        roll -= share;
    }
}

// Two events in a hundred come here and one in twenty of those restarts, so about one event in a
// thousand does. The others let one to five frames pass without input.
void RandomRun::rest_or_restart()
{
    if (one_in(20))
        restart();
    else
        run_frames(1 + pick(5));
}

void RandomRun::type_text()
{
    std::string text;
    // One to four pieces. A third of them are markup, a quarter of the remaining two thirds, so
    // one sixth, are scripts, and the other half are plain words.
    for (int piece = 1 + pick(4); piece > 0; --piece) {
        std::span<const std::string_view> pieces = kWords;
        if (one_in(3))
            pieces = kMarkup;
        else if (one_in(4))
            pieces = kScripts;
        text += one_of(pieces);
    }
    note("typing \"" + text + "\"");
    type(text);
}

void RandomRun::press_chord()
{
    const SDL_Keymod modifiers = one_of<SDL_Keymod>(kModifiers);
    // Choices 0 to 25 are letters, 26 to 35 digits, and the rest index the named keys: 28 is the
    // digit 2 and 36 is Return. This relies on SDL's key codes for letters and for digits being
    // consecutive.
    const int choice = pick(36 + static_cast<int>(kNamedKeys.size()));
    const SDL_Keycode key = choice < 26   ? SDLK_A + choice
                            : choice < 36 ? SDLK_0 + (choice - 26)
                                          : kNamedKeys[choice - 36];
    note(fmt::format("key {:#x} with modifiers {:#x}", key, modifiers));
    // Return can confirm a prompt that writes a file, so it goes through the check in
    // press_return(). The keypad's Enter is sent on as plain Return.
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
        press_return(modifiers);
    else
        press(key, modifiers);
}

float RandomRun::coordinate(int extent)
{
    return std::uniform_real_distribution<float>(0, sized(extent))(random_);
}

void RandomRun::click_somewhere()
{
    const float x = coordinate(app().window_w);
    const float y = coordinate(app().window_h);
    // Of ten rolls, seven press the left button, two the right and one the middle. The local name
    // "button" hides the fixture's method, hence the qualified call below.
    const int roll = pick(10);
    const Uint8 button = roll < 7 ? SDL_BUTTON_LEFT : roll < 9 ? SDL_BUTTON_RIGHT : SDL_BUTTON_MIDDLE;
    const int clicks = one_in(6) ? 2 + pick(2) : 1;
    note(fmt::format("{} clicks of button {} at {:.0f},{:.0f}", clicks, button, x, y));
    move_mouse(x, y);
    // Each press and release carries its number in the series, as SDL reports double and triple
    // clicks, so a triple click is six events.
    for (int click = 1; click <= clicks; ++click)
        for (const bool down : {true, false})
            AppFixture::button(x, y, button, down, click);
}

void RandomRun::drag_somewhere()
{
    float x = coordinate(app().window_w);
    float y = coordinate(app().window_h);
    note(fmt::format("drag from {:.0f},{:.0f}", x, y));
    move_mouse(x, y);
    AppFixture::button(x, y, SDL_BUTTON_LEFT, true);
    for (int step = 1 + pick(6); step > 0; --step) {
        const float to_x = coordinate(app().window_w);
        const float to_y = coordinate(app().window_h);
        SDL_Event motion{};
        motion.type = SDL_EVENT_MOUSE_MOTION;
        motion.motion.windowID = SDL_GetWindowID(app().window);
        // The motion event has to say itself that the left button is held; a plain motion would
        // look like hovering.
        motion.motion.state = SDL_BUTTON_LMASK;
        motion.motion.x = to_x;
        motion.motion.y = to_y;
        motion.motion.xrel = to_x - x;
        motion.motion.yrel = to_y - y;
        send(motion);
        // The next step's relative motion starts from here, and after the last step the button is
        // let go where the pointer really is.
        x = to_x;
        y = to_y;
    }
    AppFixture::button(x, y, SDL_BUTTON_LEFT, false);
}

void RandomRun::turn_wheel()
{
    const float x = coordinate(app().window_w);
    const float y = coordinate(app().window_h);
    const SDL_Keymod modifiers = one_in(5) ? SDL_KMOD_CTRL : one_in(5) ? SDL_KMOD_SHIFT : SDL_KMOD_NONE;
    // From -3 to 3 notches; zero is included, so a wheel event that turns nothing is tried too.
    const float notches = static_cast<float>(pick(7) - 3);
    note(fmt::format("wheel {} at {:.0f},{:.0f} with modifiers {:#x}", notches, x, y, modifiers));
    move_mouse(x, y);
    // A wheel event has no field for modifiers, so they are put into SDL's keyboard state before
    // it is sent.
    SDL_SetModState(modifiers);
    SDL_Event event{};
    event.type = SDL_EVENT_MOUSE_WHEEL;
    event.wheel.windowID = SDL_GetWindowID(app().window);
    if (one_in(6))
        event.wheel.x = notches;
    else
        event.wheel.y = notches;
    event.wheel.mouse_x = x;
    event.wheel.mouse_y = y;
    send(event);
    // The state outlasts the event; left set, Ctrl or Shift would seem held during later input.
    SDL_SetModState(SDL_KMOD_NONE);
}

void RandomRun::run_command()
{
    // Tabs and splits come up more often than their share of the table.
    constexpr std::array kTabsAndSplits = {
        UiCommand::NewTab,           UiCommand::CloseTab,         UiCommand::NextTab,
        UiCommand::PreviousTab,      UiCommand::RestoreClosedTab, UiCommand::SplitIndependent,
        UiCommand::TrailTiles,       UiCommand::IndependentTiles, UiCommand::SwapPanes,
        UiCommand::JoinKeepLeft,     UiCommand::JoinKeepRight,    UiCommand::SideBySide,
        UiCommand::Stacked,          UiCommand::PopOutToWindow,   UiCommand::MoveWindowToTab,
        UiCommand::SelectTabByIndex,
    };
    // The other two thirds of the time any command from 1 to kLastUiCommand is drawn; 0 never is.
    const UiCommand command = one_in(3) ? one_of<UiCommand>(kTabsAndSplits)
                                        : static_cast<UiCommand>(1 + pick(static_cast<int>(kLastUiCommand)));
    // Opening a page in the system's browser would start another program.
    if (command == UiCommand::OpenInBrowser)
        return;
    const std::string argument(one_in(2) ? std::string_view() : one_of<std::string_view>(kArguments));
    note(fmt::format("command {} with \"{}\"", static_cast<int>(command), argument));
    AppFixture::command(command, argument);
}

void RandomRun::open_example()
{
    const chrome::ExampleEntry& example = one_of<chrome::ExampleEntry>(chrome::example_entries());
    // An entry without a label is not opened. The event is then spent without input but still
    // counts in the tally.
    if (example.label == nullptr)
        return;
    note(fmt::format("example {}", example.file));
    AppFixture::command(UiCommand::OpenExample, std::string(example.file));
}

void RandomRun::drop_file()
{
    constexpr std::array<std::string_view, 4> kDropped = {"examples/math.md", "examples/sample.org",
                                                          "examples/gemini-sample.gmi", "icons/bold.png"};
    const std::string path = data_file(one_of<std::string_view>(kDropped));
    if (path.empty())
        return;
    const float x = coordinate(app().window_w);
    const float y = coordinate(app().window_h);
    note(fmt::format("dropping {} at {:.0f},{:.0f}", path, x, y));
    SDL_Event event{};
    event.type = SDL_EVENT_DROP_FILE;
    event.drop.windowID = SDL_GetWindowID(app().window);
    event.drop.x = x;
    event.drop.y = y;
    // The event only borrows this pointer, so path has to live until send() has returned.
    event.drop.data = path.c_str();
    send(event);
}

void RandomRun::resize_window()
{
    // From a large screen down to 60 by 40, where hardly anything of the layout can fit.
    constexpr std::array<std::array<int, 2>, 5> kSizes = {
        {{1280, 800}, {640, 480}, {320, 200}, {1920, 1080}, {60, 40}}};
    const auto [width, height] = one_of<std::array<int, 2>>(kSizes);
    note(fmt::format("resizing to {}x{}", width, height));
    SDL_SetWindowSize(app().window, width, height);
    // A window system may apply a new size late, so two frames pass before the next input relies
    // on it.
    run_frames(2);
}

// Unlike the first start in run(), this one names no document, so the program comes up from its
// saved session.
void RandomRun::restart()
{
    note("restarting on the session");
    ++tally_.restarts;
    start();
}

std::uint64_t RandomRun::focused_edits()
{
    return buffer().edits;
}

// An event counts as one edit at most, however many changes it made: typing four pieces adds one.
void RandomRun::count_effects(std::uint64_t edits_before)
{
    if (focused_edits() != edits_before)
        ++tally_.edits;
    tally_.most_tabs = std::max(tally_.most_tabs, static_cast<int>(app().tabs.size()));
}

// Stands between random Return presses and the disk. In the two prompts that write a file, a path
// outside the scratch directory is answered with Escape and counted as a guarded write; everywhere
// else Return goes through with its modifiers.
void RandomRun::press_return(SDL_Keymod modifiers)
{
    const bool writes =
        app().prompt.kind == PromptKind::ExportAs || app().prompt.kind == PromptKind::SavePdfAs;
    if (writes && writes_outside(app().minibuf.text())) {
        ++tally_.guarded_writes;
        press(SDLK_ESCAPE);
        return;
    }
    press(SDLK_RETURN, modifiers);
}

bool RandomRun::writes_outside(std::string_view typed) const
{
    // A name that has no absolute form, such as an empty one, is kept back too: the run cannot tell
    // where the program would write it.
    std::error_code error;
    // A relative name is resolved against the working directory, which the constructor set to the
    // scratch directory. Normalising then removes "..", so "../x" shows up as a path beside the
    // scratch directory and not inside it.
    const std::filesystem::path path =
        std::filesystem::absolute(expand_user_path(typed), error).lexically_normal();
    if (error)
        return true;
    const std::filesystem::path root = std::filesystem::path(dirs.path()).lexically_normal();
    // Paths are compared by component, not by character: for a root /tmp/ab the path /tmp/abc/x
    // differs at the second name and is outside. Only if the whole root is matched does the path
    // lie within it.
    const auto [first_different, unused] = std::ranges::mismatch(root, path);
    return first_different != root.end();
}

// To be called before the input is sent; called afterwards, a crash would be blamed on the event
// before.
void RandomRun::note(std::string_view what)
{
    const std::scoped_lock lock(whereabouts().mutex);
    whereabouts().event = fmt::format("event {}: {}", event_, what);
    // With the variable set, each note is also printed at once, which leaves a full trace of the
    // input up to the failure.
    if (std::getenv("QUORVEL_SOAK_TRACE"))
        std::fprintf(stderr, "%s\n", whereabouts().event.c_str());
}

}  // namespace quorvel::app
