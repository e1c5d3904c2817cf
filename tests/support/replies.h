// Black's replies to a White candidate as White's search finds them, for
// tests and benchmarks that look at each reply.
#pragma once

#include "movegen/castling.h"
#include "safety/replies.h"

namespace chess::testing {

// Every legal Black reply to the candidate `ply1`, reached by White's move
// `white_move` (which may allow an en passant reply) with Black's castling
// rights `rights`, found by the search's own reply enumeration.
// `action(const TriedMove& reply, const Board& ply2)` sees each one with its
// position. Returns the number of replies.
template <class Action>
int ForEachReply(const Board& ply1, MoveCode white_move, CastlingRights rights, Action&& action) {
  Board ply2{};
  int replies = 0;
  EnumerateBlackReplies(
      ply1, ply2, PassRules{rights, white_move},
      [&](const Board& position, const TriedMove& reply) {
        ++replies;
        action(reply, position);
        return kDrawn;
      },
      [](ScorePair) {});
  return replies;
}

// Black's rights on `ply1` when both were kept before: each one whose king
// and rook stand at home.
inline CastlingRights BlackRightsOn(const Board& ply1) { return RightsKept<Colour::kBlack>(ply1, {}); }

}  // namespace chess::testing
