// Owns the 4 KiB rule: what an input line keeps, typed at the prompt or read from a pipe.
#pragma once

#include <cstddef>
#include <string>

namespace chess::console {

// The most bytes of one input line that are kept: the first 4095 and, in the
// last place, the latest byte after them that is not a blank or tab, since
// Black's entry looks only at characters 1 to 3 and the last non-blank one.
// Leading blanks beyond the first 64 are dropped, so that a long run of them
// cannot push the move's letters out of the kept part.
inline constexpr std::size_t kMaxLineBytes = 4096;

// Adds `byte` at the end of `line` by the rule above.
void KeepByte(std::string& line, char byte);
// Whether `byte` may go in within `line` (not at its end) by
// the rule above: a full line grows only at its end.
bool FitsWithin(const std::string& line, char byte);

}  // namespace chess::console
