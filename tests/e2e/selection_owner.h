#pragma once

#include <memory>
#include <string>
#include <vector>

namespace quorvel::test {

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
