// White's search, top-down: GenerateWhiteMoves hands each legal White move
// to RecordCandidate; ScoreCandidate runs Black's replies
// (EnumerateBlackReplies), scores each reply's position (ReplyLeaves), keeps
// the lowest pair and shows the panel (ShowSearchStatistics) after every
// leaf.
#include "eval/search.h"

#include "eval/leaf.h"
#include "eval/panel.h"
#include "movegen/castling.h"
#include "movegen/generators.h"
#include "safety/king_safety.h"
#include "safety/replies.h"

namespace chess {

void SearchWhiteMoves() {
  state.CandCount = 0;
  state.PositionsAnalysed = 0;
  GenerateWhiteMoves([](const TriedMove& move, const Board& ply1) { RecordCandidate(move, ply1); });
}

void RecordCandidate(const TriedMove& move, const Board& ply1) {
  const auto row = static_cast<std::size_t>(++state.CandCount);
  state.CandMove[row] = move.code;
  state.CandTriedMove[row] = move;
  const ScorePair worst = ScoreCandidate(ply1, move.code);
  state.CandMaterial[row] = worst.material;
  state.CandPositional[row] = worst.positional;
}

ScorePair ScoreCandidate(const Board& ply1, MoveCode code) {
  // The panel shows the running minimum from its start.
  state.BestMaterial = kMinimumStart.material;
  state.BestPositional = kMinimumStart.positional;
  const ReplyLeaves leaves(ply1);
  const std::optional<ScorePair> lowest = EnumerateBlackReplies(
      ply1, state.Ply2Board, PassRules{UpdatePly1BlackCastling(ply1), code},
      [&leaves](const Board& ply2, const TriedMove& reply) { return leaves.Score(ply2, reply.from, reply.to); },
      [](ScorePair running) {
        state.BestMaterial = running.material;
        state.BestPositional = running.positional;
        ShowSearchStatistics();
      });
  if (TestCandidateMaterial(ply1)) return kDrawn;
  if (lowest) return *lowest;
  return TestBlackKingPly2(ply1) ? kMatesBlack : kDrawn;
}

bool TestCandidateMaterial(const Board& ply1) { return NeitherSideCanMate(ply1); }

}  // namespace chess
