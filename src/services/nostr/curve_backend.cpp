/*
 * Holds the one process-wide record of curve operations, which is replaced whole and read by
 * reference.
 */
#include "services/nostr/curve_backend.h"

#include <utility>

namespace quorvel {
namespace {

NostrCurve& backend()
{
    static NostrCurve curve;
    return curve;
}

}  // namespace

const NostrCurve& nostr_curve()
{
    return backend();
}

void nostr_set_curve(NostrCurve curve)
{
    backend() = std::move(curve);
}

}  // namespace quorvel
