#pragma once

#include <string>

namespace quorvel::app {

struct App;
struct FetchJob;

/// How much of a fetch has arrived, and how fast; empty before its first byte.
std::string fetch_transfer_label(const FetchJob& job);

/// Draws the progress of the fetch that a view waits for, if it waits for one.
void draw_load_indicator(App& app, int view);

}  // namespace quorvel::app
