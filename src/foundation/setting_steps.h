#pragma once

#include <array>

// The values of the view settings that menus offer.
namespace quorvel {

inline constexpr std::array kMarginSteps = {2, 5, 10, 15, 20, 25, 30};
inline constexpr std::array kMeasureSteps = {60, 72, 90, 120, 160, 200, 300};
inline constexpr std::array kImageWidthSteps = {20, 40, 60, 80, 100};
inline constexpr std::array kSpeechRates = {50, 75, 100, 125, 150, 175, 200, 250};

}  // namespace quorvel
