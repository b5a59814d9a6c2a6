#pragma once

#include <string_view>

#include "document/document.h"

namespace quorvel {

/// A post and its comments, from the two answers of the instance at `instance_url`. Any may be empty.
Document lemmy_post_document(std::string_view post_response, std::string_view comments_response,
                             std::string_view instance_url);

}  // namespace quorvel
