/*
 * Generates chess moves by brute force, as a yardstick for other move code. Candidate moves are
 * collected piece by piece, each is played on a copy of the position, and those that leave the
 * mover's own king attacked are dropped. Squares are board[file][rank], both from 1 to 8, and a
 * move is the four digits from-file, from-rank, to-file, to-rank, so e2 to e4 is 5254. Castling
 * rights and the en passant file travel with the position, because the board alone cannot tell
 * them.
 */
#include "tests/support/reference_rules.h"

#include <cstdlib>
#include <string>

#include "tests/support/position.h"

namespace chess::testing {

namespace {

bool Inside(int f, int r) { return f >= 1 && f <= 8 && r >= 1 && r <= 8; }

// The sign doubles as the pawn direction: 1 moves up the ranks, -1 moves down, and -me is the
// opponent.
int Colour(PieceCode p) { return p.IsWhite() ? 1 : p.IsBlack() ? -1 : 0; }

bool AttackedBy(const Board& b, int f, int r, int by) {
  // Pawns of colour `by` attack from one rank behind (as seen from them).
  for (int df : {-1, 1}) {
    const int pf = f + df, pr = r - by;
    if (Inside(pf, pr) && Colour(b[pf][pr]) == by && b[pf][pr].KindLetter() == 'p') return true;
  }
  for (int df = -2; df <= 2; ++df)
    for (int dr = -2; dr <= 2; ++dr) {
      // The product is 2 or -2 only for steps of one by two squares, which leaves the eight knight
      // jumps.
      if (std::abs(df * dr) != 2) continue;
      const int nf = f + df, nr = r + dr;
      if (Inside(nf, nr) && Colour(b[nf][nr]) == by && b[nf][nr].KindLetter() == 'c') return true;
    }
  for (int df = -1; df <= 1; ++df)
    for (int dr = -1; dr <= 1; ++dr) {
      if (df == 0 && dr == 0) continue;
      const bool diagonal = df != 0 && dr != 0;
      for (int k = 1; k < 8; ++k) {
        const int nf = f + df * k, nr = r + dr * k;
        if (!Inside(nf, nr)) break;
        const PieceCode p = b[nf][nr];
        if (p.IsEmpty()) continue;
        if (Colour(p) == by) {
          const char kind = p.KindLetter();
          if (kind == 'd') return true;
          if (diagonal && kind == 'a') return true;
          if (!diagonal && kind == 't') return true;
          // The king shares the rays of the other pieces but reaches only their first square.
          if (k == 1 && kind == 'r') return true;
        }
        // The first piece met ends the ray whatever its colour, so nothing behind it can attack.
        break;
      }
    }
  return false;
}

}  // namespace

// A board without a king of that colour gives false; with several, the first by file and then rank
// decides.
bool ReferenceKingAttacked(const Board& board, bool white_king) {
  for (int f = 1; f <= 8; ++f)
    for (int r = 1; r <= 8; ++r) {
      const PieceCode p = board[f][r];
      if (p.KindLetter() == 'r' && p.IsWhite() == white_king && !p.IsEmpty())
        return AttackedBy(board, f, r, white_king ? -1 : 1);
    }
  return false;
}

// The move is not checked for legality. It works on a copy, so `pos` stays as it was and can be
// tried with the next code.
ReferencePosition ReferencePlay(const ReferencePosition& pos, int code) {
  ReferencePosition next = pos;
  Board& b = next.board;
  const int ff = code / 1000, fr = code / 100 % 10, tf = code / 10 % 10, tr = code % 10;
  const PieceCode piece = b[ff][fr];
  const int me = pos.white_to_move ? 1 : -1;
  next.en_passant_file = 0;
  // This must run before the pawn lands, while an empty target still tells en passant from a
  // capture. The pawn taken stands on the target file but on the mover's starting rank.
  if (piece.KindLetter() == 'p' && ff != tf && b[tf][tr].IsEmpty()) b[tf][fr] = "";  // en passant
  if (piece.KindLetter() == 'r' && std::abs(tf - ff) == 2) {                         // castling
    // A king landing on file 3 brings the rook from file 1 to 4; otherwise it comes from file 8 to
    // 6.
    const int rook_from = tf == 3 ? 1 : 8, rook_to = tf == 3 ? 4 : 6;
    b[rook_to][fr] = b[rook_from][fr];
    b[rook_from][fr] = "";
  }
  if (piece.KindLetter() == 'p' && std::abs(tr - fr) == 2) next.en_passant_file = ff;
  b[tf][tr] = piece;
  b[ff][fr] = "";
  // Comes after the pawn has been placed, so that the queen replaces it.
  if (piece.KindLetter() == 'p' && (tr == 8 || tr == 1)) b[tf][tr] = me == 1 ? PieceCode("db") : PieceCode("dn");
  // Both ends of the move are tested, since capturing a rook at home ends the right as surely as
  // moving it. A rook going from h1 to h8 (8188) clears white_h and black_h together.
  auto lose = [&](int f, int r) {
    if (f == 5 && r == 1) next.white_a = next.white_h = false;
    if (f == 1 && r == 1) next.white_a = false;
    if (f == 8 && r == 1) next.white_h = false;
    if (f == 5 && r == 8) next.black_a = next.black_h = false;
    if (f == 1 && r == 8) next.black_a = false;
    if (f == 8 && r == 8) next.black_h = false;
  };
  lose(ff, fr);
  lose(tf, tr);
  next.white_to_move = !pos.white_to_move;
  return next;
}

std::set<int> ReferenceLegalMoves(const ReferencePosition& pos) {
  const Board& b = pos.board;
  const int me = pos.white_to_move ? 1 : -1;
  std::set<int> pseudo;
  auto add = [&](int ff, int fr, int tf, int tr) { pseudo.insert(ff * 1000 + fr * 100 + tf * 10 + tr); };
  for (int f = 1; f <= 8; ++f)
    for (int r = 1; r <= 8; ++r) {
      const PieceCode p = b[f][r];
      if (Colour(p) != me) continue;
      const char kind = p.KindLetter();
      if (kind == 'p') {
        const int start = me == 1 ? 2 : 7;
        // The Inside test matters for a pawn already on its last rank, which has no square ahead.
        if (Inside(f, r + me) && b[f][r + me].IsEmpty()) {
          add(f, r, f, r + me);
          // Nested in the single step, so both squares must be empty. From the start rank the
          // second square is on the board.
          if (r == start && b[f][r + 2 * me].IsEmpty()) add(f, r, f, r + 2 * me);
        }
        for (int df : {-1, 1}) {
          const int tf = f + df, tr = r + me;
          if (!Inside(tf, tr)) continue;
          if (Colour(b[tf][tr]) == -me) add(f, r, tf, tr);
          const int ep_rank = me == 1 ? 5 : 4;
          // The value 0 for no en passant matches no file here, because tf has already been found
          // to be inside the board.
          if (pos.en_passant_file == tf && r == ep_rank && b[tf][r].KindLetter() == 'p' &&
              Colour(b[tf][r]) == -me && b[tf][tr].IsEmpty())
            add(f, r, tf, tr);
        }
        continue;
      }
      if (kind == 'c') {
        for (int df = -2; df <= 2; ++df)
          for (int dr = -2; dr <= 2; ++dr)
            if (std::abs(df * dr) == 2 && Inside(f + df, r + dr) && Colour(b[f + df][r + dr]) != me)
              add(f, r, f + df, r + dr);
        continue;
      }
      for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
          if (df == 0 && dr == 0) continue;
          const bool diagonal = df != 0 && dr != 0;
          if ((kind == 't' && diagonal) || (kind == 'a' && !diagonal)) continue;
          const int reach = kind == 'r' ? 1 : 7;
          for (int k = 1; k <= reach; ++k) {
            const int tf = f + df * k, tr = r + dr * k;
            // An own piece stops the ray before its square is added; an enemy piece is added as a
            // capture and then stops it.
            if (!Inside(tf, tr) || Colour(b[tf][tr]) == me) break;
            add(f, r, tf, tr);
            if (!b[tf][tr].IsEmpty()) break;
          }
        }
      if (kind == 'r') {
        const int home = me == 1 ? 1 : 8;
        const bool a_right = me == 1 ? pos.white_a : pos.black_a;
        const bool h_right = me == 1 ? pos.white_h : pos.black_h;
        if (f == 5 && r == home && !AttackedBy(b, 5, home, -me)) {
          // The b-file square must be empty but may be attacked, as only the rook crosses it. The
          // rook itself is not looked up: the right stands for it.
          if (a_right && b[2][home].IsEmpty() && b[3][home].IsEmpty() && b[4][home].IsEmpty() &&
              !AttackedBy(b, 4, home, -me) && !AttackedBy(b, 3, home, -me))
            add(5, home, 3, home);
          if (h_right && b[6][home].IsEmpty() && b[7][home].IsEmpty() && !AttackedBy(b, 6, home, -me) &&
              !AttackedBy(b, 7, home, -me))
            add(5, home, 7, home);
        }
      }
    }
  std::set<int> legal;
  for (int code : pseudo) {
    // Playing the move covers pins, checks and en passant discoveries alike. `next` has the other
    // side to move, so the king tested is that of pos.white_to_move.
    const ReferencePosition next = ReferencePlay(pos, code);
    if (!ReferenceKingAttacked(next.board, pos.white_to_move)) legal.insert(code);
  }
  return legal;
}

ReferencePosition ReferenceOfGame(const GameState& game, bool white_to_move, int opponent_last_move) {
  ReferencePosition pos;
  const Board& b = game.GameBoard;
  pos.board = b;
  pos.white_to_move = white_to_move;
  pos.white_a = game.WhiteCastle.a_side && b[5][1] == "rb" && b[1][1] == "tb";
  pos.white_h = game.WhiteCastle.h_side && b[5][1] == "rb" && b[8][1] == "tb";
  pos.black_a = game.BlackCastle.a_side && b[5][8] == "rn" && b[1][8] == "tn";
  pos.black_h = game.BlackCastle.h_side && b[5][8] == "rn" && b[8][8] == "tn";
  const int ff = opponent_last_move / 1000, fr = opponent_last_move / 100 % 10;
  const int tf = opponent_last_move / 10 % 10, tr = opponent_last_move % 10;
  const PieceCode pawn = white_to_move ? PieceCode("pn") : PieceCode("pb");
  // Black's 4745 (d7 to d5) gives file 4. A code of 0 fails on the starting rank, and the pawn
  // test rules out a rook making the same two steps.
  if (ff == tf && fr == (white_to_move ? 7 : 2) && tr == (white_to_move ? 5 : 4) && Inside(tf, tr) && b[tf][tr] == pawn)
    pos.en_passant_file = tf;
  return pos;
}

// The material rule restated: a side needs a pawn, rook or queen, or
// knights (4) and bishops (5) worth 10.
bool ReferenceInsufficientMaterial(const Board& board) {
  int sum[2] = {0, 0};
  for (int f = 1; f <= 8; ++f)
    for (int r = 1; r <= 8; ++r) {
      const PieceCode p = board[f][r];
      if (p.IsEmpty()) continue;
      const char kind = p.KindLetter();
      // One pawn, rook or queen reaches the limit by itself. Two knights make 8 and a knight with
      // a bishop 9, both too little, while two bishops make 10.
      sum[p.IsWhite() ? 0 : 1] += kind == 'c' ? 4 : kind == 'a' ? 5 : kind == 'r' ? 0 : 10;
    }
  return sum[0] < 10 && sum[1] < 10;
}

// The standard position with every castling right, White to move.
ReferencePosition ReferenceStartingPosition() {
  ReferencePosition start;
  // Kinds from file a to file h; the letter added below gives the colour, 'b' for White and 'n'
  // for Black.
  const char* const kBackRank[8] = {"t", "c", "a", "d", "r", "a", "c", "t"};
  for (int f = 1; f <= 8; ++f) {
    const std::string file(1, static_cast<char>('a' + f - 1));
    Put(start.board, file + "1", std::string(kBackRank[f - 1]) + "b");
    Put(start.board, file + "2", "pb");
    Put(start.board, file + "7", "pn");
    Put(start.board, file + "8", std::string(kBackRank[f - 1]) + "n");
  }
  start.white_a = start.white_h = start.black_a = start.black_h = true;
  return start;
}

}  // namespace chess::testing
