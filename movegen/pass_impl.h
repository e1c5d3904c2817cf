// The generation pass itself; included by movegen/pass.h.
#pragma once

#include "movegen/castling.h"
#include "safety/king_safety.h"

namespace chess {

inline void WhiteOnGameBoard::TestKing() { TestWhiteKingPly1(); }
inline void BlackOnGameBoard::TestKing() { TestBlackKingPly1(); }
inline void BlackReplyOnPly1::TestKing() { TestBlackKingPly2(); }
inline void BlackReplyOnPly1::BeginPass() { PrepareBlackReplyKingTests(); }
inline void BlackReplyOnPly1::TestKingOnFreshCopy() { TestBlackKingPly2OnFreshCopy(); }
inline void BlackReplyOnPly1::TestKingAfter(int from, int to, int emptied) {
  TestBlackKingPly2AfterMove(from, to, emptied);
}

namespace pass_detail {

// The record of a move that passed its trial, named by its squares.
inline TriedMove Passed(MoveKind kind, int step, int from_file, int from_rank, int to_file, int to_rank) {
  TriedMove move;
  move.code = MakeMoveCode(from_file, from_rank, to_file, to_rank);
  move.kind = kind;
  move.step = step;
  move.from_file = from_file;
  move.from_rank = from_rank;
  move.to_file = to_file;
  move.to_rank = to_rank;
  return move;
}

// A move of steps 1 to 6 on a fresh copy: the piece moves, a pawn reaching
// the last rank in steps 1 and 2 becomes a queen; then the king test.
template <class S, class Action>
inline void TryPieceMove(Action& action, int step, MoveKind kind, int from_file, int from_rank,
                         int to_file, int to_rank) {
  S::FreshCopy();
  Board& trial = S::Trial();
  trial[to_file][to_rank] = trial[from_file][from_rank];
  trial[from_file][from_rank] = "";
  if (step <= 2 && to_rank == S::kLastRank && trial[to_file][to_rank] == S::kPawn)
    trial[to_file][to_rank] = S::kQueen;
  S::TestKingAfter(SquareIndex(from_file, from_rank), SquareIndex(to_file, to_rank), -1);
  if (state.InCheck == "") {
    action(Passed(kind, step, from_file, from_rank, to_file, to_rank));
  }
}

// Rays of steps 1 to 4 in the given directions. Kings and pawns go one square.
template <class S, class Action, std::size_t N>
inline void RunRays(Action& action, int step, const Direction (&directions)[N], int from_file,
                    int from_rank, bool one_square, bool pawn) {
  const Board& source = S::Source();
  for (const Direction d : directions) {
    int room = StepsToEdge(from_file, from_rank, d);
    int file = from_file + d.file;
    int rank = from_rank + d.rank;
    for (; room > 0; --room) {
      const PieceCode target = source[file][rank];
      if (target.HasColourBit(S::kOwn)) break;
      if (pawn && step == 1 && !target.IsEmpty()) break;
      if (pawn && step == 2 && !target.HasColourBit(S::kEnemy)) break;
      TryPieceMove<S>(action, step, MoveKind::kStep, from_file, from_rank, file, rank);
      if (target.HasColourBit(S::kEnemy) || one_square) break;
      file += d.file;
      rank += d.rank;
    }
  }
}

// One side of castling, with the right that allows it: the squares between
// king and rook must be empty on the source board, and the king must be safe
// at home, on the square it passes (the king alone moved) and where it
// arrives (the rook moved too).
template <class S, class Action>
inline void TryCastling(Action& action, const CastlingSide& side, Flag right, MoveKind kind) {
  constexpr int r = S::kBackRank;
  S::FreshCopy();
  S::TestKingOnFreshCopy();
  const Board& source = S::Source();
  bool clear = true;
  for (int file = side.first_between; file <= side.last_between; ++file) clear = clear && source[file][r].IsEmpty();
  if (!clear || state.InCheck != "" || right != "") return;
  Board& trial = S::Trial();
  trial[side.king_passes][r] = trial[kKingHomeFile][r];
  trial[kKingHomeFile][r] = "";
  S::TestKing();
  if (state.InCheck != "") return;
  trial[side.king_reaches][r] = trial[side.king_passes][r];
  trial[side.king_passes][r] = trial[side.rook_home][r];
  trial[side.rook_home][r] = "";
  S::TestKing();
  if (state.InCheck != "") return;
  action(Passed(kind, 7, kKingHomeFile, r, side.king_reaches, r));
}

// Castling on a board: king and rook to their squares, both home squares empty.
inline void PlayCastling(Board& board, int rank, const CastlingSide& side) {
  board[side.king_reaches][rank] = board[kKingHomeFile][rank];
  board[side.king_passes][rank] = board[side.rook_home][rank];
  board[kKingHomeFile][rank] = "";
  board[side.rook_home][rank] = "";
}

// Every en passant case, once for each own pawn the scan meets. A case also
// needs the opponent's pawn on the captured square: the last move's code
// alone could have been made by another piece.
template <class S, class Action>
inline void TryEnPassant(Action& action) {
  const MoveCode last = S::OpponentLastMove();
  for (const EnPassantCase& c : S::kEnPassantCases) {
    if (last != c.opponent_move) continue;
    const Board& source = S::Source();
    if (source[c.pawn_file][c.pawn_rank] != S::kPawn) continue;
    if (source[c.captured_file][c.pawn_rank] != S::kEnemyPawn) continue;
    S::FreshCopy();
    Board& trial = S::Trial();
    trial[c.captured_file][c.destination_rank] = S::kPawn;
    trial[c.captured_file][c.pawn_rank] = "";
    trial[c.pawn_file][c.pawn_rank] = "";
    S::TestKingAfter(SquareIndex(c.pawn_file, c.pawn_rank), SquareIndex(c.captured_file, c.destination_rank),
                     SquareIndex(c.captured_file, c.pawn_rank));
    if (state.InCheck != "") continue;
    TriedMove move =
        Passed(MoveKind::kEnPassant, 8, c.pawn_file, c.pawn_rank, c.captured_file, c.destination_rank);
    move.captured_file = c.captured_file;
    move.captured_rank = c.pawn_rank;
    action(static_cast<const TriedMove&>(move));
  }
}

}  // namespace pass_detail

template <class S, class Action>
void RunGenerationPass(Action&& action) {
  using namespace pass_detail;
  S::BeginPass();
  for (int file = 1; file <= 8; ++file) {
    for (int rank = 1; rank <= 8; ++rank) {
      const PieceCode piece = S::Source()[file][rank];
      if (!piece.HasColourBit(S::kOwn)) continue;
      const bool rook = piece == S::kRook, knight = piece == S::kKnight,
                 bishop = piece == S::kBishop, queen = piece == S::kQueen,
                 king = piece == S::kKing, pawn = piece == S::kPawn;
      const bool one_square = king || pawn;
      if (rook || queen || king || pawn) RunRays<S>(action, 1, S::kStep1, file, rank, one_square, pawn);
      if (bishop || queen || king || pawn) RunRays<S>(action, 2, S::kStep2, file, rank, one_square, pawn);
      if (rook || queen || king) RunRays<S>(action, 3, S::kStep3, file, rank, king, false);
      if (bishop || queen || king) RunRays<S>(action, 4, S::kStep4, file, rank, king, false);
      if (knight) {
        for (const Direction jump : kKnightJumps) {
          const int to_file = file + jump.file, to_rank = rank + jump.rank;
          if (!OnBoard(to_file, to_rank) || S::Source()[to_file][to_rank].HasColourBit(S::kOwn)) continue;
          TryPieceMove<S>(action, 5, MoveKind::kKnightJump, file, rank, to_file, to_rank);
        }
      }
      if (pawn && rank == S::kStartRank && S::Source()[file][rank + S::kForward].IsEmpty() &&
          S::Source()[file][rank + 2 * S::kForward].IsEmpty())
        TryPieceMove<S>(action, 6, MoveKind::kDoubleStep, file, rank, file, S::kDoubleRank);
      if (king) {
        TryCastling<S>(action, kCastlingA, S::CastleA(), MoveKind::kCastleA);
        TryCastling<S>(action, kCastlingH, S::CastleH(), MoveKind::kCastleH);
      }
      if (pawn) TryEnPassant<S>(action);
    }
  }
}

template <class S>
void PlayOnSource(const TriedMove& move) {
  Board& board = S::Source();
  switch (move.kind) {
    case MoveKind::kStep:
    case MoveKind::kKnightJump: {
      PieceCode& to = board[move.to_file][move.to_rank];
      to = board[move.from_file][move.from_rank];
      board[move.from_file][move.from_rank] = "";
      if (move.step == 1 && to == S::kPawn) state.QuietMoves = 0;
      if (move.step <= 2 && move.to_rank == S::kLastRank && to == S::kPawn) to = S::kQueen;
      break;
    }
    case MoveKind::kDoubleStep:
      board[move.to_file][move.to_rank] = board[move.from_file][move.from_rank];
      board[move.from_file][move.from_rank] = "";
      state.QuietMoves = 0;
      break;
    case MoveKind::kCastleA:
      pass_detail::PlayCastling(board, S::kBackRank, kCastlingA);
      break;
    case MoveKind::kCastleH:
      pass_detail::PlayCastling(board, S::kBackRank, kCastlingH);
      break;
    case MoveKind::kEnPassant:
      board[move.to_file][move.to_rank] = S::kPawn;
      board[move.captured_file][move.captured_rank] = "";
      board[move.from_file][move.from_rank] = "";
      break;
  }
}

}  // namespace chess
