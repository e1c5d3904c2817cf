// The prompt as row 19 shows it, for the tests that look at that row.
#pragma once

#include <string>
#include <string_view>

#include "game/entry.h"

namespace chess::testing {

// The game's prompt, then the question mark and blank the prompt operation adds.
inline constexpr std::string_view kPromptShown = "Black's Move (coordinate notation)? ";
static_assert(kPromptShown.substr(0, kPromptShown.size() - 2) == kBlackPrompt);

// Row 19 (80 columns) showing the prompt and `typed` after it, nothing else.
inline std::string PromptRow(std::string_view typed) {
  std::string row = std::string(kPromptShown) + std::string(typed);
  row.resize(80, ' ');
  return row;
}

}  // namespace chess::testing
