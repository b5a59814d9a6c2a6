#include "app/shell/count_job.h"

namespace quorvel::app {
namespace {

/// Below this many nodes a first count takes a few milliseconds, and the frame makes it itself.
constexpr std::size_t kNodesCountedApart = 200'000;

}  // namespace

bool counts_apart(const Document& doc)
{
    return doc.nodes.size() >= kNodesCountedApart;
}

}  // namespace quorvel::app
