#pragma once

#include "document/document.h"

namespace quorvel::app {

struct FetchJob;

/// The page that stands in for one that could not be fetched: what went wrong, and the ways out that the
/// address allows. What came from outside enters it as literal text and link targets, never as markup.
Document load_error_doc(const FetchJob& job);

}  // namespace quorvel::app
