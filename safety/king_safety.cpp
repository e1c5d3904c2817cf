#include "safety/king_safety.h"

#include "game/state.h"

namespace chess {

namespace {

struct Step {
  int file;
  int rank;
};

// The eight rays from the king: toward rank 8, the a8 corner, file a, the a1
// corner, rank 1, the h1 corner, file h, the h8 corner. Even entries are
// orthogonal, odd ones diagonal.
constexpr Step kRays[8] = {{0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}};
constexpr Step kKnightSquares[8] = {{-2, 1}, {-1, 2}, {1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}};

constexpr bool OnBoard(int file, int rank) { return file >= 1 && file <= 8 && rank >= 1 && rank <= 8; }

// The king sought, the attacking codes, and the rank step from the king to
// the squares from which an enemy pawn captures onto it.
struct WhiteKingSought {
  static constexpr PieceCode King = "rb", Rook = "tn", Knight = "cn", Bishop = "an", Queen = "dn",
                             EnemyKing = "rn", Pawn = "pn";
  static constexpr int PawnRank = +1;
};
struct BlackKingSought {
  static constexpr PieceCode King = "rn", Rook = "tb", Knight = "cb", Bishop = "ab", Queen = "db",
                             EnemyKing = "rb", Pawn = "pb";
  static constexpr int PawnRank = -1;
};

template <class Sought>
void TestKing(const Board& board) {
  constexpr PieceCode King = Sought::King, Rook = Sought::Rook, Knight = Sought::Knight,
                      Bishop = Sought::Bishop, Queen = Sought::Queen,
                      EnemyKing = Sought::EnemyKing, Pawn = Sought::Pawn;
  constexpr int PawnRank = Sought::PawnRank;
  state.InCheck = "";
  int king_file = 0, king_rank = 0;
  for (int file = 1; file <= 8 && king_file == 0; ++file)
    for (int rank = 1; rank <= 8; ++rank)
      if (board[file][rank] == King) {
        king_file = file;
        king_rank = rank;
        break;
      }
  // A board without that king: nothing on it can attack the king.
  if (king_file == 0) return;

  bool attacked = false;
  for (int ray = 0; ray < 8; ++ray) {
    const Step step = kRays[ray];
    const bool diagonal = (ray & 1) != 0;
    int file = king_file + step.file;
    int rank = king_rank + step.rank;
    bool neighbour = true;
    while (OnBoard(file, rank)) {
      const PieceCode code = board[file][rank];
      if (!code.IsEmpty()) {
        if (diagonal ? (code == Bishop || code == Queen) : (code == Rook || code == Queen))
          attacked = true;
        else if (neighbour && code == EnemyKing)
          attacked = true;
        else if (neighbour && diagonal && step.rank == PawnRank && code == Pawn)
          attacked = true;
        break;
      }
      neighbour = false;
      file += step.file;
      rank += step.rank;
    }
  }
  for (const Step jump : kKnightSquares) {
    const int file = king_file + jump.file;
    const int rank = king_rank + jump.rank;
    if (OnBoard(file, rank) && board[file][rank] == Knight) attacked = true;
  }
  if (attacked) state.InCheck = "t";
}

}  // namespace

void TestWhiteKingPly1() {
  TestKing<WhiteKingSought>(state.Ply1Board);
}

void TestBlackKingPly1() {
  TestKing<BlackKingSought>(state.Ply1Board);
}

void TestBlackKingPly2() {
  TestKing<BlackKingSought>(state.Ply2Board);
}

}  // namespace chess
