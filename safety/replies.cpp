/*
 * Scores on state.Ply2Board each Black reply that the generation pass reports for state.Ply1Board,
 * and keeps the lowest pair in state.BestMaterial and state.BestPositional.
 */
#include "safety/replies.h"

#include "eval/leaf.h"
#include "eval/panel.h"
#include "movegen/pass.h"

namespace chess {

void EnumerateBlackReplies() {
  state.ReplyFound = "";
  const ReplyLeaves leaves(state.Ply1Board);
  RunGenerationPass<BlackReplyOnPly1>([&leaves](const TriedMove& move) {
    state.ReplyFound = "t";
    const ScorePair leaf = leaves.Score(state.Ply2Board, SquareOf(move.from_file, move.from_rank),
                                        SquareOf(move.to_file, move.to_rank));
    // The running minimum: strictly lower, material first.
    if (leaf.material < state.BestMaterial ||
        (leaf.material == state.BestMaterial && leaf.positional < state.BestPositional)) {
      // Neither field is reset in this function, so the minimum carries on from the values they
      // hold on entry.
      state.BestMaterial = leaf.material;
      state.BestPositional = leaf.positional;
    }
    ShowSearchStatistics();
  });
}

}  // namespace chess
