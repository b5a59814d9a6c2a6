#pragma once

#include "code/tag_lookup.h"

namespace quorvel::app {

/// What Go to Definition keeps between uses.
struct CodeState {
    TagsCache tags;
};

}  // namespace quorvel::app
