#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct _XDisplay;
typedef union _XEvent XEvent;  // NOLINT(modernize-use-using): must match Xlib's declaration

namespace quorvel::test {

/// Hands every event of the connection to `handle` as it comes, until `stopping` is set: the loop of a
/// program that answers on a thread of its own.
void handle_events_until(_XDisplay* display, const std::atomic<bool>& stopping,
                         const std::function<void(XEvent&)>& handle);

/// Another program on the display that has copied something: it owns a selection and answers for it in
/// the forms it names, on a thread of its own, until it is dropped.
class SelectionOwner {
public:
    SelectionOwner(const std::string& display_name, const std::string& selection,
                   std::vector<std::string> targets, std::string bytes);
    ~SelectionOwner();
    SelectionOwner(const SelectionOwner&) = delete;
    SelectionOwner& operator=(const SelectionOwner&) = delete;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace quorvel::test
