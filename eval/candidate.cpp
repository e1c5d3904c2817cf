#include "eval/candidate.h"

#include "game/endgame.h"
#include "movegen/castling.h"
#include "safety/king_safety.h"
#include "safety/replies.h"

namespace chess {

void RecordCandidate(i16 code) {
  ++state.CandCount;
  state.CandMove[state.CandCount] = code;
  ScoreCandidate();
  state.CandMaterial[state.CandCount] = state.BestMaterial;
  state.CandPositional[state.CandCount] = state.BestPositional;
}

void ScoreCandidate() {
  state.BestMaterial = kStartMaterial;
  state.BestPositional = kStartPositional;
  UpdatePly1BlackCastling();
  EnumerateBlackReplies();
  CopyPly1ToPly2();
  TestBlackKingPly2();
  if (state.ReplyFound == "") {
    state.BestMaterial = state.InCheck == "t" ? kMateMaterial : i16{0};
    state.BestPositional = 0;
  }
  TestCandidateMaterial();
}

void TestCandidateMaterial() {
  int white = 0, black = 0;
  for (int file = 1; file <= 8; ++file)
    for (int rank = 1; rank <= 8; ++rank) {
      const PieceCode code = state.Ply1Board[file][rank];
      (code.IsWhite() ? white : black) += MatingWeight(code);
    }
  if (white < kEnoughMaterial && black < kEnoughMaterial) {
    state.BestMaterial = 0;
    state.BestPositional = 0;
  }
}

}  // namespace chess
