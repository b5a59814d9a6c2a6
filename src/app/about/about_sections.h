#pragma once

#include <vector>

#include "app/about/about_info.h"

struct SDL_Renderer;

namespace quorvel::app {

/// What the running program has and lacks, in page order. The renderer may be null.
std::vector<AboutSection> about_sections(SDL_Renderer* renderer);

}  // namespace quorvel::app
