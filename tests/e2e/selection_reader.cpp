/*
 * Asks a selection's owner for its content and collects the answer from a property on a window of
 * its own, whole or in pieces. After ask(), read_on() is called until it returns true; it passes
 * the first answer to take_answer() and later pieces to take_piece(). Deleting the property is
 * what tells the owner to send the next piece, so a transfer is paused by leaving the property in
 * place. read_selection() wraps these steps in one wait, while read_multiple() asks for several
 * forms in one request on a separate connection.
 */
#include "e2e/selection_reader.h"

#include <climits>
#include <stdexcept>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "e2e/child_process.h"

namespace quorvel::test {
namespace {

constexpr const char* kProperty = "QUORVEL_TEST_ANSWER";

// A property's value, as text for format 8 or as atoms for format 32. In other cases both stay
// empty, as for a property that does not exist, whose type is None and format 0.
struct Property {
    Atom type = None;
    int format = 0;
    std::string bytes;
    std::vector<Atom> atoms;
};

Property read_property(Display* display, Window window, Atom property)
{
    Property read;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length counts units of four bytes, hence the division, and is large enough to fetch the
    // whole value at once. False leaves the property in place, so the caller decides when the
    // owner may go on.
    if (XGetWindowProperty(display, window, property, 0, LONG_MAX / 4, False, AnyPropertyType, &read.type,
                           &read.format, &count, &after, &data) != Success)
        throw std::runtime_error("cannot read the answer's property");
    if (read.format == 8)
        read.bytes.assign(reinterpret_cast<const char*>(data), count);
    if (read.format == 32) {
        // Xlib hands 32-bit items over as longs.
        const auto* items = reinterpret_cast<const long*>(data);
        for (unsigned long i = 0; i < count; ++i)
            read.atoms.push_back(static_cast<Atom>(items[i]));
    }
    if (data)
        XFree(data);
    return read;
}

}  // namespace

struct SelectionReader::Connection {
    explicit Connection(const std::string& name) : display(XOpenDisplay(name.c_str()))
    {
        if (!display)
            throw std::runtime_error("cannot open display " + name);
        window = XCreateSimpleWindow(display, XDefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        // Pieces are announced only by property events, so these must be selected before anything
        // is asked for. SelectionNotify comes without a mask.
        XSelectInput(display, window, PropertyChangeMask);
        property = XInternAtom(display, kProperty, False);
        XSync(display, False);
    }

    ~Connection() { XCloseDisplay(display); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    std::string name(Atom atom) const
    {
        char* text = XGetAtomName(display, atom);
        std::string named = text ? text : "";
        if (text)
            XFree(text);
        return named;
    }

    Display* display;
    Window window = 0;
    Atom property = None;
};

SelectionReader::SelectionReader(const std::string& display_name)
    : connection_(std::make_unique<Connection>(display_name))
{
}

SelectionReader::~SelectionReader() = default;

void SelectionReader::ask(const std::string& selection, const std::string& target)
{
    // Without this reset, read_on() would take the last answer or refusal for the new one.
    bytes_.reset();
    received_.clear();
    type_.clear();
    names_.clear();
    items_.clear();
    incremental_ = refused_ = false;
    pieces_ = 0;
    Display* display = connection_->display;
    XConvertSelection(display, XInternAtom(display, selection.c_str(), False),
                      XInternAtom(display, target.c_str(), False), connection_->property, connection_->window,
                      CurrentTime);
    XFlush(display);
}

bool SelectionReader::read_on()
{
    Display* display = connection_->display;
    // The round trip brings in the events that the X server has already sent. XNextEvent() then
    // runs only while some are pending, so the call never blocks waiting for the owner.
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == SelectionNotify && event.xselection.requestor == connection_->window) {
            // An owner refuses a request by naming no property.
            if (event.xselection.property == None)
                refused_ = true;
            else
                take_answer();
        }
        // PropertyNewValue leaves out the notices of this reader's own deletions. The notice for
        // the first answer comes before its SelectionNotify, while incremental_ is still false, so
        // that answer is not taken for a piece.
        if (event.type == PropertyNotify && event.xproperty.atom == connection_->property &&
            event.xproperty.state == PropertyNewValue && incremental_ && pieces_ != stop_after_)
            take_piece();
    }
    return refused_ || bytes_.has_value();
}

void SelectionReader::take_answer()
{
    const Property answer = read_property(connection_->display, connection_->window, connection_->property);
    type_ = connection_->name(answer.type);
    // The type INCR announces a transfer in pieces; the value beside it is no content, so bytes_
    // stays unset and read_on() goes on returning false.
    incremental_ = type_ == "INCR";
    if (!incremental_)
        bytes_ = answer.bytes;
    if (answer.type == XA_ATOM)
        for (const Atom atom : answer.atoms)
            names_.push_back(connection_->name(atom));
    // The raw numbers are kept for every 32-bit answer, but names only for the type ATOM, as other
    // numbers need not be atoms.
    items_.assign(answer.atoms.begin(), answer.atoms.end());
    // Deleting the first answer of a transfer in pieces asks for the first piece.
    XDeleteProperty(connection_->display, connection_->window, connection_->property);
    XFlush(connection_->display);
}

void SelectionReader::take_piece()
{
    const Property piece = read_property(connection_->display, connection_->window, connection_->property);
    type_ = connection_->name(piece.type);
    // An empty piece ends the transfer and is not counted: "ab", "c" and "" give "abc" with
    // pieces_ at 2.
    if (piece.bytes.empty())
        bytes_ = std::move(received_);
    else
        ++pieces_;
    received_ += piece.bytes;
    // With stop_after_ at 2, the second piece is stored but its property stays, so the owner waits
    // until resume() deletes it.
    if (pieces_ == stop_after_)
        return;
    XDeleteProperty(connection_->display, connection_->window, connection_->property);
    XFlush(connection_->display);
}

void SelectionReader::resume()
{
    // pieces_ counts up from 0 and so never equals -1: the transfer now runs to its end.
    stop_after_ = -1;
    XDeleteProperty(connection_->display, connection_->window, connection_->property);
    XFlush(connection_->display);
}

unsigned long SelectionReader::window() const
{
    return connection_->window;
}

void SelectionReader::close_window()
{
    XDestroyWindow(connection_->display, connection_->window);
    // On return the window is gone for the owner too, even in the middle of a transfer.
    XSync(connection_->display, False);
}

void SelectionReader::take(const std::string& selection)
{
    Display* display = connection_->display;
    XSetSelectionOwner(display, XInternAtom(display, selection.c_str(), False), connection_->window,
                       CurrentTime);
    XSync(display, False);
}

std::optional<std::string> read_selection(const std::string& display_name, const std::string& selection,
                                          const std::string& target)
{
    SelectionReader reader(display_name);
    reader.ask(selection, target);
    // A refusal also ends the wait, with bytes_ still unset; only silence throws.
    if (!eventually([&] { return reader.read_on(); }))
        throw std::runtime_error("no answer for the selection " + selection + " as " + target);
    return reader.bytes();
}

// Without a value as a whole when the owner refuses the request, and with an empty entry for each
// form that it could not give. `pump` runs before each look for the answer, so an owner on the
// calling thread can do its work there.
std::optional<std::vector<std::optional<PartAnswer>>> read_multiple(const std::string& display_name,
                                                                    const std::string& selection,
                                                                    const std::vector<std::string>& targets,
                                                                    const std::function<void()>& pump)
{
    const SelectionReader::Connection connection(display_name);
    Display* display = connection.display;
    // Xlib takes 32-bit items as longs. Each form is followed by the property for its answer, so
    // two targets A and B give A, QUORVEL_TEST_PART_0, B, QUORVEL_TEST_PART_1.
    std::vector<long> pairs;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        pairs.push_back(static_cast<long>(XInternAtom(display, targets[i].c_str(), False)));
        const std::string part = "QUORVEL_TEST_PART_" + std::to_string(i);
        pairs.push_back(static_cast<long>(XInternAtom(display, part.c_str(), False)));
    }
    // The list must be in place before the request, because the owner reads it from the property
    // that the request names. The length counts items, not bytes: 4 for two targets.
    XChangeProperty(display, connection.window, connection.property, XInternAtom(display, "ATOM_PAIR", False),
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(pairs.data()),
                    static_cast<int>(pairs.size()));
    XConvertSelection(display, XInternAtom(display, selection.c_str(), False),
                      XInternAtom(display, "MULTIPLE", False), connection.property, connection.window,
                      CurrentTime);
    XFlush(display);
    std::optional<XSelectionEvent> notice;
    const bool answered = eventually([&] {
        pump();
        XSync(display, False);
        XEvent event;
        // This check does not block, and it leaves events of other types in the queue.
        while (!notice && XCheckTypedWindowEvent(display, connection.window, SelectionNotify, &event))
            notice = event.xselection;
        return notice.has_value();
    });
    if (!answered)
        throw std::runtime_error("no answer for the selection " + selection + " as MULTIPLE");
    if (notice->property == None)
        return std::nullopt;
    // Read again, because the owner marks a form that it could not convert by putting None in the
    // list.
    const Property answered_pairs = read_property(display, connection.window, connection.property);
    std::vector<std::optional<PartAnswer>> parts;
    // The properties stand at the odd places: for A, P0, B, None, place 1 is read as the first
    // part and place 3 gives an empty one.
    for (std::size_t i = 1; i < answered_pairs.atoms.size(); i += 2) {
        if (answered_pairs.atoms[i] == None) {
            parts.emplace_back();
            continue;
        }
        const Property part = read_property(display, connection.window, answered_pairs.atoms[i]);
        parts.push_back(PartAnswer{.type = connection.name(part.type),
                                   .bytes = part.bytes,
                                   .items = {part.atoms.begin(), part.atoms.end()}});
    }
    return parts;
}

}  // namespace quorvel::test
