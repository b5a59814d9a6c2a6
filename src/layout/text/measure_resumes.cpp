#include "layout/text/measure_resumes.h"

#include <algorithm>
#include <utility>

namespace quorvel::flow {
namespace {

/// A measure reads no further than the place it stopped at, but for a character or so after it: the text
/// kept must reach as far unchanged.
constexpr std::size_t kBytesPastPlace = 8;

}  // namespace

const MeasureCheckpoint* MeasureResumes::find(const Key& key, const SpanText& text)
{
    const auto found = std::ranges::find(kept_, key, &Kept::key);
    if (found == kept_.end())
        return nullptr;
    std::rotate(found, found + 1, kept_.end());
    const Kept& kept = kept_.back();
    const std::size_t shared = text.common_start(kept.text);
    // The latest place that the text before the edit holds.
    for (auto place = kept.checkpoints.rbegin(); place != kept.checkpoints.rend(); ++place) {
        if (place->unread.byte + kBytesPastPlace <= shared)
            return &*place;
    }
    return nullptr;
}

void MeasureResumes::store(const Key& key, const SpanText& text, std::vector<MeasureCheckpoint> checkpoints)
{
    auto found = std::ranges::find(kept_, key, &Kept::key);
    if (found == kept_.end()) {
        if (kept_.size() == kTextsKept)
            kept_.erase(kept_.begin());
        kept_.push_back({key, text, std::move(checkpoints)});
        return;
    }
    found->text = text;
    found->checkpoints = std::move(checkpoints);
    std::rotate(found, found + 1, kept_.end());
}

}  // namespace quorvel::flow
