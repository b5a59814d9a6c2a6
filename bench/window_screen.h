#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>

// An X server's screen seen from outside, as a person meets it: keys go in through XTest, and a change is
// what the server's own framebuffer shows, told by the damage that every drawing reports on the root.

namespace quorvel::app {

using WindowClock = std::chrono::steady_clock;

class WindowScreen {
public:
    explicit WindowScreen(const std::string& display_name) : display_(XOpenDisplay(display_name.c_str()))
    {
        if (!display_)
            throw std::runtime_error("cannot open display " + display_name);
        int error_base = 0;
        int major = 0;
        int minor = 0;
        if (!XDamageQueryExtension(display_, &damage_event_, &error_base) ||
            !XTestQueryExtension(display_, &error_base, &error_base, &major, &minor)) {
            XCloseDisplay(display_);
            throw std::runtime_error("the X server lacks DAMAGE or XTEST");
        }
        const Window root = XDefaultRootWindow(display_);
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, root, &attributes);
        width_ = attributes.width;
        height_ = attributes.height;
        damage_ = XDamageCreate(display_, root, XDamageReportRawRectangles);
        XSync(display_, False);
    }

    ~WindowScreen()
    {
        XDamageDestroy(display_, damage_);
        XCloseDisplay(display_);
    }

    WindowScreen(const WindowScreen&) = delete;
    WindowScreen& operator=(const WindowScreen&) = delete;

    /// Holds what the screen shows now, against which `await_change` compares; forgets damage before it.
    void remember()
    {
        XSync(display_, False);
        drain_damage();
        shown_ = pixels(0, 0, width_, height_);
    }

    /// The time at which the screen first shows something other than it remembers, when that comes before
    /// `patience` runs out. The picture it then shows is remembered.
    std::optional<WindowClock::time_point> await_change(std::chrono::milliseconds patience)
    {
        const std::optional<WindowClock::time_point> seen = await_first_difference(patience);
        // Whatever else is being drawn at this moment belongs to the same change.
        if (seen)
            remember();
        return seen;
    }

    /// As `await_change`, for a change within `area` of the screen: drawings elsewhere alone, as of a
    /// scrollbar whose thumb moves meanwhile, are passed over.
    std::optional<WindowClock::time_point> await_change_within(XRectangle area,
                                                               std::chrono::milliseconds patience)
    {
        const std::vector<std::uint32_t> before = pixels(area.x, area.y, area.width, area.height);
        const auto deadline = WindowClock::now() + patience;
        for (auto now = WindowClock::now(); now < deadline; now = WindowClock::now()) {
            const std::optional<WindowClock::time_point> seen =
                await_change(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
            if (!seen)
                return std::nullopt;
            if (pixels(area.x, area.y, area.width, area.height) != before)
                return seen;
        }
        return std::nullopt;
    }

    /// The first change, as `await_change` tells it, and the last drawing after it that left the screen
    /// other than it was before the key: the moment the whole change is shown. A program that draws a page
    /// in pieces shows its first long before its last. The drawings that follow the first are only noted
    /// until the screen rests for `quiet`, and told apart afterwards, so that reading pixels delays none.
    std::optional<std::pair<WindowClock::time_point, WindowClock::time_point>>
    await_whole_change(std::chrono::milliseconds patience, std::chrono::milliseconds quiet)
    {
        const std::optional<WindowClock::time_point> first = await_first_difference(patience);
        if (!first)
            return std::nullopt;
        std::vector<std::pair<XRectangle, WindowClock::time_point>> drawings;
        for (auto last = *first; WindowClock::now() - last < quiet;) {
            pollfd connection{ConnectionNumber(display_), POLLIN, 0};
            ::poll(&connection, 1, 1);
            XEventsQueued(display_, QueuedAfterReading);
            while (XPending(display_) > 0) {
                XEvent event{};
                XNextEvent(display_, &event);
                if (event.type != damage_event_ + XDamageNotify)
                    continue;
                last = WindowClock::now();
                drawings.emplace_back(reinterpret_cast<const XDamageNotifyEvent&>(event).area, last);
            }
        }
        auto whole = *first;
        for (const auto& [area, when] : drawings)
            if (when > whole && differs(area))
                whole = when;
        remember();
        return std::pair{*first, whole};
    }

    /// Waits until the middle of the screen shows a page of text, light with many dark letters on it, as a
    /// document's first screen does; answers the time of the drawing that showed it, if within `patience`.
    /// Before the window's first frame, the screen there is the server's black, or a blank window.
    std::optional<WindowClock::time_point> await_page_of_text(std::chrono::milliseconds patience)
    {
        const auto deadline = WindowClock::now() + patience;
        XSync(display_, False);
        for (;;) {
            std::optional<WindowClock::time_point> drawn;
            while (XPending(display_) > 0) {
                XEvent event{};
                XNextEvent(display_, &event);
                if (event.type == damage_event_ + XDamageNotify)
                    drawn = WindowClock::now();
            }
            if (drawn && shows_page_of_text())
                return drawn;
            if (!await_events(deadline))
                return std::nullopt;
        }
    }

    /// Waits until nothing has changed for `quiet`, or `patience` has run out; true in the first case.
    bool await_rest(std::chrono::milliseconds quiet, std::chrono::milliseconds patience)
    {
        const auto deadline = WindowClock::now() + patience;
        remember();
        while (WindowClock::now() < deadline)
            if (!await_change(quiet))
                return true;
        return false;
    }

    /// How many times the screen was drawn on within `period` from now, whether or not its pixels changed:
    /// the damage that comes in one burst, as a frame's rectangles do, counts once.
    int drawings_within(std::chrono::milliseconds period)
    {
        constexpr int kBurstMs = 4;
        XSync(display_, False);
        drain_damage();
        const auto deadline = WindowClock::now() + period;
        int drawings = 0;
        for (bool in_burst = false;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - WindowClock::now()).count();
            if (left <= 0)
                return drawings;
            pollfd connection{ConnectionNumber(display_), POLLIN, 0};
            const bool woken = ::poll(&connection, 1, static_cast<int>(in_burst ? kBurstMs : left)) > 0;
            XEventsQueued(display_, QueuedAfterReading);
            bool damaged = false;
            while (XPending(display_) > 0) {
                XEvent event{};
                XNextEvent(display_, &event);
                damaged = damaged || event.type == damage_event_ + XDamageNotify;
            }
            drawings += damaged && !in_burst;
            in_burst = woken && (damaged || in_burst);
        }
    }

    /// Presses and releases a key, with Control and Shift held when asked; answers the moment the press was
    /// sent.
    WindowClock::time_point press(KeySym key, bool control = false, bool shift = false)
    {
        const KeyCode code = XKeysymToKeycode(display_, key);
        const KeyCode control_code = XKeysymToKeycode(display_, XK_Control_L);
        const KeyCode shift_code = XKeysymToKeycode(display_, XK_Shift_L);
        const auto sent = WindowClock::now();
        if (control)
            XTestFakeKeyEvent(display_, control_code, True, CurrentTime);
        if (shift)
            XTestFakeKeyEvent(display_, shift_code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XFlush(display_);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        if (shift)
            XTestFakeKeyEvent(display_, shift_code, False, CurrentTime);
        if (control)
            XTestFakeKeyEvent(display_, control_code, False, CurrentTime);
        XFlush(display_);
        return sent;
    }

    /// Moves the pointer to a point of the screen, pressing nothing.
    void move_pointer(int x, int y)
    {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XFlush(display_);
    }

    /// Presses and releases the first button with the pointer at a point of the screen.
    void click(int x, int y)
    {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XFlush(display_);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XFlush(display_);
    }

    void type(const std::string& letters)
    {
        for (const char letter : letters) {
            press(static_cast<KeySym>(letter));
            await_change(std::chrono::milliseconds(500));
        }
    }

    /// The window that the window manager lists first among its clients, as it stands on the screen.
    std::optional<XRectangle> client_area()
    {
        const std::optional<Window> window = first_client();
        if (!window)
            return std::nullopt;
        XWindowAttributes state{};
        if (!XGetWindowAttributes(display_, *window, &state))
            return std::nullopt;
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(display_, *window, XDefaultRootWindow(display_), 0, 0, &x, &y, &child);
        return XRectangle{static_cast<short>(x), static_cast<short>(y),
                          static_cast<unsigned short>(state.width),
                          static_cast<unsigned short>(state.height)};
    }

    /// Asks for the first client window to take a new size, as a person dragging its edge does; answers the
    /// moment the request was sent. The screen is remembered just before.
    WindowClock::time_point resize_client(int width, int height)
    {
        const std::optional<Window> window = first_client();
        if (!window)
            throw std::runtime_error("the window manager lists no window");
        remember();
        const auto sent = WindowClock::now();
        XResizeWindow(display_, *window, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XFlush(display_);
        return sent;
    }

    /// What the screen showed after a change of a window's size: when the window first drew a whole frame
    /// `width` by `height`, and when the last drawing came that changed more than a caret's blink does,
    /// before nothing more changed for `quiet`.
    struct Settled {
        std::optional<WindowClock::time_point> first_frame;
        std::optional<WindowClock::time_point> last_change;
    };

    Settled await_settled(int width, int height, std::chrono::milliseconds quiet,
                          std::chrono::milliseconds patience)
    {
        // A caret is a line a couple of pixels wide; a blink changes no more than this.
        constexpr std::size_t kBlinkPixels = 400;
        const auto deadline = WindowClock::now() + patience;
        Settled settled;
        auto last_seen = WindowClock::now();
        // The window manager draws the frame at once; the quiet is counted only once the program drew too.
        while (WindowClock::now() < deadline &&
               (!settled.first_frame || WindowClock::now() - last_seen < quiet)) {
            bool damaged = false;
            std::optional<WindowClock::time_point> at;
            while (XPending(display_) > 0) {
                XEvent event{};
                XNextEvent(display_, &event);
                if (event.type != damage_event_ + XDamageNotify)
                    continue;
                damaged = true;
                at = at.value_or(WindowClock::now());
                const XRectangle& area = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
                if (!settled.first_frame && area.width == width && area.height == height) {
                    settled.first_frame = at;
                    last_seen = *at;
                }
            }
            if (damaged) {
                std::vector<std::uint32_t> now = pixels(0, 0, width_, height_);
                std::size_t changed = 0;
                for (std::size_t i = 0; i < now.size(); ++i)
                    changed += now[i] != shown_[i];
                if (changed > kBlinkPixels) {
                    settled.last_change = at;
                    last_seen = *at;
                }
                shown_ = std::move(now);
            }
            pollfd connection{ConnectionNumber(display_), POLLIN, 0};
            ::poll(&connection, 1, 5);
            XEventsQueued(display_, QueuedAfterReading);
        }
        return settled;
    }

    /// Whether a top-level window is shown.
    bool window_shown()
    {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        XQueryTree(display_, XDefaultRootWindow(display_), &root, &parent, &children, &count);
        bool shown = false;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes state{};
            if (XGetWindowAttributes(display_, children[i], &state) && state.map_state == IsViewable &&
                state.width >= width_ / 2)
                shown = true;
        }
        XFree(children);
        return shown;
    }

private:
    /// The time of the first drawing that shows something other than the screen remembered; the screen
    /// is not remembered anew.
    std::optional<WindowClock::time_point> await_first_difference(std::chrono::milliseconds patience)
    {
        const auto deadline = WindowClock::now() + patience;
        for (;;) {
            while (XPending(display_) > 0) {
                XEvent event{};
                XNextEvent(display_, &event);
                if (event.type != damage_event_ + XDamageNotify)
                    continue;
                const auto seen = WindowClock::now();
                if (differs(reinterpret_cast<const XDamageNotifyEvent&>(event).area))
                    return seen;
            }
            if (!await_events(deadline))
                return std::nullopt;
        }
    }

    std::vector<std::uint32_t> pixels(int x, int y, int w, int h)
    {
        std::vector<std::uint32_t> rows(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        XImage* image = XGetImage(display_, XDefaultRootWindow(display_), x, y, static_cast<unsigned>(w),
                                  static_cast<unsigned>(h), AllPlanes, ZPixmap);
        if (!image)
            throw std::runtime_error("cannot read the screen");
        // A screen of 24 bits keeps each pixel in 32, as every server of this kind does.
        if (image->bits_per_pixel != 32) {
            XDestroyImage(image);
            throw std::runtime_error("the screen does not keep 32 bits to a pixel");
        }
        for (int row = 0; row < h; ++row)
            std::memcpy(&rows[static_cast<std::size_t>(row * w)], image->data + row * image->bytes_per_line,
                        static_cast<std::size_t>(w) * sizeof(std::uint32_t));
        XDestroyImage(image);
        return rows;
    }

    std::optional<Window> first_client()
    {
        const Atom list = XInternAtom(display_, "_NET_CLIENT_LIST", True);
        if (list == None)
            return std::nullopt;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, XDefaultRootWindow(display_), list, 0, 64, False, XA_WINDOW, &type,
                               &format, &count, &after, &data) != Success ||
            !data)
            return std::nullopt;
        std::optional<Window> first;
        if (count > 0 && format == 32)
            first = reinterpret_cast<const Window*>(data)[0];
        XFree(data);
        return first;
    }

    /// Waits until the server sends more events, or the deadline passes; false in the second case.
    bool await_events(WindowClock::time_point deadline)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - WindowClock::now());
        if (left.count() <= 0)
            return false;
        pollfd connection{ConnectionNumber(display_), POLLIN, 0};
        ::poll(&connection, 1, static_cast<int>(left.count()));
        XEventsQueued(display_, QueuedAfterReading);
        return true;
    }

    bool shows_page_of_text()
    {
        // The middle of the window, below the chrome and above the status line.
        const int x = width_ / 10;
        const int y = height_ / 4;
        const int w = width_ * 8 / 10;
        const int h = height_ / 2;
        std::size_t dark = 0;
        std::size_t light = 0;
        for (const std::uint32_t pixel : pixels(x, y, w, h)) {
            const unsigned sum = (pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF);
            dark += sum < 300;
            light += sum > 450;
        }
        const auto area = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        return light > area / 8 && dark > area / 100;
    }

    bool differs(const XRectangle& area)
    {
        const int x = std::max(0, static_cast<int>(area.x));
        const int y = std::max(0, static_cast<int>(area.y));
        const int w = std::min(width_ - x, static_cast<int>(area.width));
        const int h = std::min(height_ - y, static_cast<int>(area.height));
        if (w <= 0 || h <= 0)
            return false;
        const std::vector<std::uint32_t> now = pixels(x, y, w, h);
        for (int row = 0; row < h; ++row)
            for (int column = 0; column < w; ++column)
                if (now[static_cast<std::size_t>(row * w + column)] !=
                    shown_[static_cast<std::size_t>((y + row) * width_ + x + column)])
                    return true;
        return false;
    }

    void drain_damage()
    {
        while (XPending(display_) > 0) {
            XEvent event{};
            XNextEvent(display_, &event);
        }
    }

    Display* display_;
    int damage_event_ = 0;
    Damage damage_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> shown_;
};

}  // namespace quorvel::app
