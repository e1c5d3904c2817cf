#include "eval/candidate.h"

#include "movegen/castling.h"
#include "safety/king_safety.h"
#include "safety/replies.h"

namespace chess {

namespace {

void SetBestPair(ScorePair pair) {
  state.BestMaterial = pair.material;
  state.BestPositional = pair.positional;
}

}  // namespace

void RecordCandidate(MoveCode code) {
  // The code goes into the table before the scoring: Black's en passant
  // replies read CandMove(CandCount) as White's last move.
  ++state.CandCount;
  state.CandMove[state.CandCount] = code;
  ScoreCandidate();
  state.CandMaterial[state.CandCount] = state.BestMaterial;
  state.CandPositional[state.CandCount] = state.BestPositional;
}

void ScoreCandidate() {
  SetBestPair(kMinimumStart);
  UpdatePly1BlackCastling();
  EnumerateBlackReplies();
  CopyPly1ToPly2();
  TestBlackKingPly2();
  if (state.ReplyFound == "") SetBestPair(state.InCheck == "t" ? kMatesBlack : kDrawn);
  TestCandidateMaterial();
}

void TestCandidateMaterial() {
  if (NeitherSideCanMate(state.Ply1Board)) SetBestPair(kDrawn);
}

}  // namespace chess
