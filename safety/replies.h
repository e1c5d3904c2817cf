// The second ply of White's search: Black's replies to one White candidate.
#pragma once

#include <optional>
#include <utility>

#include "movegen/pass.h"
#include "safety/king_safety.h"

namespace chess {

// Every legal Black reply to the candidate on `ply1` is played on `ply2`;
// `leaf(const Board& ply2, const TriedMove& reply)` gives the reply
// position's score pair, which is folded into the running minimum (from
// kMinimumStart, lowered by a strictly lower pair), and `after_leaf(running)`
// then sees the minimum. Returns the minimum, or nothing when Black has no
// legal reply. `rules` holds Black's rights on `ply1` and the candidate's
// code, which may allow an en passant reply.
template <class Leaf, class AfterLeaf>
std::optional<ScorePair> EnumerateBlackReplies(const Board& ply1, Board& ply2, PassRules rules, Leaf&& leaf,
                                               AfterLeaf&& after_leaf) {
  const BlackReplyKingTest king_test(ply1);
  bool found = false;
  ScorePair running = kMinimumStart;
  RunGenerationPass<Colour::kBlack>(ply1, ply2, rules, king_test, [&](const TriedMove& reply, const Board& after) {
    found = true;
    const ScorePair pair = leaf(after, reply);
    if (Below(pair, running)) running = pair;
    after_leaf(std::as_const(running));
  });
  if (!found) return std::nullopt;
  return running;
}

}  // namespace chess
