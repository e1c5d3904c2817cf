#include "movegen/generators.h"

#include "eval/candidate.h"
#include "movegen/pass.h"

namespace chess {

void GenerateWhiteMoves() {
  state.CandCount = 0;
  state.PositionsAnalysed = 0;
  const i16 request = state.MoveRequest;
  RunGenerationPass<WhiteOnGameBoard>([request](const TriedMove& move) {
    // The requested move is played on GameBoard while the pass still scans
    // it. That is safe: its from-square is empty from then on, so no later
    // move has its code, and with a code requested nothing is recorded; the
    // rest of the pass only tries moves on Ply1Board.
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
