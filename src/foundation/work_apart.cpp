#include "foundation/work_apart.h"

namespace quorvel {
namespace {

/// The flag of the work apart that this thread runs, if any.
thread_local const std::atomic<bool>* t_given_up = nullptr;

}  // namespace

bool work_given_up()
{
    return t_given_up != nullptr && t_given_up->load(std::memory_order_relaxed);
}

void stop_if_given_up()
{
    if (work_given_up())
        throw WorkGivenUp{};
}

GivenUpWatch::GivenUpWatch(const std::atomic<bool>& given_up) : outer_(std::exchange(t_given_up, &given_up))
{
}

GivenUpWatch::~GivenUpWatch()
{
    t_given_up = outer_;
}

}  // namespace quorvel
