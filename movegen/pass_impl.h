// The generation pass itself; included by movegen/pass.h.
#pragma once

#include <cstdint>
#include <utility>

namespace chess {

namespace pass_detail {

// The record of a move that passed its trial, named by its squares.
inline TriedMove Passed(MoveKind kind, int from_file, int from_rank, int to_file, int to_rank) {
  TriedMove move;
  move.code = MakeMoveCode(from_file, from_rank, to_file, to_rank);
  move.kind = kind;
  move.from = static_cast<std::int8_t>(SquareOf(from_file, from_rank));
  move.to = static_cast<std::int8_t>(SquareOf(to_file, to_rank));
  return move;
}

constexpr bool IsPromotion(MoveKind kind) {
  return kind == MoveKind::kPushPromotion || kind == MoveKind::kCapturePromotion;
}

// Everything one pass works with, so that the steps below need few arguments.
template <Colour C, class KingTest, class Action>
struct Pass {
  using Own = ColourTraits<C>;
  const Board& source;
  Board& trial;
  PassRules rules;
  const KingTest& king_test;
  Action& action;

  // A move that takes one piece from one square to another, on a fresh copy;
  // a promotion leaves a queen. Then the king test.
  void TryPieceMove(MoveKind kind, int from_file, int from_rank, int to_file, int to_rank) {
    trial = source;
    trial[to_file][to_rank] = IsPromotion(kind) ? Own::kQueen : trial[from_file][from_rank];
    trial[from_file][from_rank] = "";
    if (!king_test.AttackedAfterMove(trial, SquareOf(from_file, from_rank), SquareOf(to_file, to_rank), kNoSquare))
      action(Passed(kind, from_file, from_rank, to_file, to_rank), std::as_const(trial));
  }

  // The kind of a pawn's move along `d` onto rank `to_rank`.
  static MoveKind PawnKind(Direction d, int to_rank) {
    const bool last = to_rank == Own::kLastRank;
    if (d.file == 0) return last ? MoveKind::kPushPromotion : MoveKind::kPush;
    return last ? MoveKind::kCapturePromotion : MoveKind::kPawnCapture;
  }

  // The rays in `directions`, each up to the board's edge, an own piece or
  // an enemy piece it takes. Kings and pawns go one square; a pawn moves
  // straight only onto an empty square and diagonally only onto an enemy.
  template <std::size_t N>
  void RunRays(const Direction (&directions)[N], int from_file, int from_rank, bool one_square, bool pawn) {
    for (const Direction d : directions) {
      int room = StepsToEdge(from_file, from_rank, d);
      int file = from_file + d.file, rank = from_rank + d.rank;
      for (; room > 0; --room) {
        const PieceCode target = source[file][rank];
        if (target.HasColourBit(Own::kOwnBit)) break;
        const bool takes = target.HasColourBit(Own::kEnemyBit);
        if (pawn && (d.file == 0 ? !target.IsEmpty() : !takes)) break;
        const MoveKind kind = pawn ? PawnKind(d, rank) : takes ? MoveKind::kPieceCapture : MoveKind::kPieceMove;
        TryPieceMove(kind, from_file, from_rank, file, rank);
        if (takes || one_square) break;
        file += d.file;
        rank += d.rank;
      }
    }
  }

  // The knight's eight jumps in their fixed order, onto any square on the
  // board that holds no own piece.
  void RunKnightJumps(int from_file, int from_rank) {
    for (const Direction jump : kKnightJumps) {
      const int to_file = from_file + jump.file, to_rank = from_rank + jump.rank;
      if (!OnBoard(to_file, to_rank)) continue;
      const PieceCode target = source[to_file][to_rank];
      if (target.HasColourBit(Own::kOwnBit)) continue;
      TryPieceMove(target.IsEmpty() ? MoveKind::kPieceMove : MoveKind::kPieceCapture, from_file, from_rank, to_file,
                   to_rank);
    }
  }

  void TryCastling(const CastlingSide& side, bool right, MoveKind kind);  // below
  void TryEnPassant();                                                   // below
  void RunPiece(int file, int rank, PieceCode piece);                    // below
};

// Castling on a board: king and rook to their squares, both home squares empty.
inline void PlayCastling(Board& board, int rank, const CastlingSide& side) {
  board[side.king_reaches][rank] = board[kKingHomeFile][rank];
  board[side.king_passes][rank] = board[side.rook_home][rank];
  board[kKingHomeFile][rank] = "";
  board[side.rook_home][rank] = "";
}

// One side of castling, with the right that allows it: the squares between
// king and rook must be empty on the source board, and the king must be safe
// at home, on the square it passes (the king alone moved) and where it
// arrives (the rook moved too).
template <Colour C, class KingTest, class Action>
void Pass<C, KingTest, Action>::TryCastling(const CastlingSide& side, bool right, MoveKind kind) {
  constexpr int r = Own::kBackRank;
  bool clear = right;
  for (int file = side.first_between; file <= side.last_between; ++file) clear = clear && source[file][r].IsEmpty();
  if (!clear) return;
  trial = source;
  if (king_test.AttackedOnFreshCopy(trial)) return;
  trial[side.king_passes][r] = trial[kKingHomeFile][r];
  trial[kKingHomeFile][r] = "";
  if (king_test.Attacked(trial)) return;
  trial[side.king_reaches][r] = trial[side.king_passes][r];
  trial[side.king_passes][r] = trial[side.rook_home][r];
  trial[side.rook_home][r] = "";
  if (king_test.Attacked(trial)) return;
  action(Passed(kind, kKingHomeFile, r, side.king_reaches, r), std::as_const(trial));
}

// Every en passant case, once for each own pawn the scan meets. A case also
// needs the opponent's pawn on the captured square: the last move's code
// alone could have been made by another piece.
template <Colour C, class KingTest, class Action>
void Pass<C, KingTest, Action>::TryEnPassant() {
  static constexpr auto kCases = MakeEnPassantCases<C>();
  using Enemy = ColourTraits<Opponent(C)>;
  for (const EnPassantCase& c : kCases) {
    if (rules.opponent_last_move != c.opponent_move) continue;
    if (source[c.pawn_file][c.pawn_rank] != Own::kPawn) continue;
    if (source[c.captured_file][c.pawn_rank] != Enemy::kPawn) continue;
    trial = source;
    trial[c.captured_file][c.destination_rank] = Own::kPawn;
    trial[c.captured_file][c.pawn_rank] = "";
    trial[c.pawn_file][c.pawn_rank] = "";
    const Square taken = SquareOf(c.captured_file, c.pawn_rank);
    if (king_test.AttackedAfterMove(trial, SquareOf(c.pawn_file, c.pawn_rank),
                                    SquareOf(c.captured_file, c.destination_rank), taken))
      continue;
    TriedMove move = Passed(MoveKind::kEnPassant, c.pawn_file, c.pawn_rank, c.captured_file, c.destination_rank);
    move.captured = static_cast<std::int8_t>(taken);
    action(std::as_const(move), std::as_const(trial));
  }
}

// Every move of the piece on (file, rank), in the fixed order of its kind.
template <Colour C, class KingTest, class Action>
void Pass<C, KingTest, Action>::RunPiece(int file, int rank, PieceCode piece) {
  using Lines = LineOrder<C>;
  const bool rook = piece == Own::kRook, knight = piece == Own::kKnight, bishop = piece == Own::kBishop,
             queen = piece == Own::kQueen, king = piece == Own::kKing, pawn = piece == Own::kPawn;
  const bool one_square = king || pawn;
  if (rook || queen || king || pawn) RunRays(Lines::kForwardLine, file, rank, one_square, pawn);
  if (bishop || queen || king || pawn) RunRays(Lines::kForwardDiagonals, file, rank, one_square, pawn);
  if (rook || queen || king) RunRays(Lines::kOtherLines, file, rank, king, false);
  if (bishop || queen || king) RunRays(Lines::kBackDiagonals, file, rank, king, false);
  if (knight) RunKnightJumps(file, rank);
  if (pawn && rank == Own::kStartRank && source[file][rank + Own::kForward].IsEmpty() &&
      source[file][rank + 2 * Own::kForward].IsEmpty())
    TryPieceMove(MoveKind::kDoubleStep, file, rank, file, Own::kDoubleRank);
  if (king) {
    TryCastling(kCastlingA, rules.rights.a_side, MoveKind::kCastleA);
    TryCastling(kCastlingH, rules.rights.h_side, MoveKind::kCastleH);
  }
  if (pawn) TryEnPassant();
}

}  // namespace pass_detail

template <Colour C, class KingTest, class Action>
void RunGenerationPass(const Board& source, Board& trial, PassRules rules, const KingTest& king_test,
                       Action&& action) {
  pass_detail::Pass<C, KingTest, Action> pass{source, trial, rules, king_test, action};
  for (int file = 1; file <= 8; ++file)
    for (int rank = 1; rank <= 8; ++rank) {
      const PieceCode piece = source[file][rank];
      if (piece.HasColourBit(ColourTraits<C>::kOwnBit)) pass.RunPiece(file, rank, piece);
    }
}

template <Colour C>
void PlayMove(Board& board, const TriedMove& move) {
  using Own = ColourTraits<C>;
  const int from_file = FileOf(move.from), from_rank = RankOf(move.from);
  const int to_file = FileOf(move.to), to_rank = RankOf(move.to);
  switch (move.kind) {
    case MoveKind::kCastleA: pass_detail::PlayCastling(board, Own::kBackRank, kCastlingA); return;
    case MoveKind::kCastleH: pass_detail::PlayCastling(board, Own::kBackRank, kCastlingH); return;
    case MoveKind::kEnPassant: board[FileOf(move.captured)][RankOf(move.captured)] = ""; break;
    default: break;
  }
  board[to_file][to_rank] = pass_detail::IsPromotion(move.kind) ? Own::kQueen : board[from_file][from_rank];
  board[from_file][from_rank] = "";
}

}  // namespace chess
