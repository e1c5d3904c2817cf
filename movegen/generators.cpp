#include "movegen/generators.h"

#include "eval/candidate.h"
#include "movegen/pass.h"

namespace chess {

void GenerateWhiteMoves() {
  state.CandCount = 0;
  state.PositionsAnalysed = 0;
  const i16 request = state.MoveRequest;
  RunGenerationPass<WhiteOnGameBoard>([request](const TriedMove& move) {
    if (request == move.code) PlayOnSource<WhiteOnGameBoard>(move);
    if (request == 1) RecordCandidate(move.code);
  });
}

void GenerateBlackMoves() {
  state.BlackCanMove = "";
  RunGenerationPass<BlackOnGameBoard>([](const TriedMove& move) {
    if (state.MoveRequest == 1) state.BlackCanMove = "t";
    if (state.MoveRequest == move.code) {
      PlayOnSource<BlackOnGameBoard>(move);
      state.MoveRequest = -1;
    }
  });
}

}  // namespace chess
