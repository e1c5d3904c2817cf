// White's search: every legal White move is a candidate, scored by the worst
// case over Black's replies; an observer it is handed (the statistics panel
// in the game) follows every leaf.
#pragma once

#include <concepts>

#include "eval/statistics.h"
#include "game/move_table.h"
#include "game/state.h"
#include "movegen/castling.h"

namespace chess {

// One row of the candidate table: a legal White move as the pass found it
// (how to play it, its MoveCode included) and its worst-case score pair.
struct Candidate {
  TriedMove CandMove;
  ScorePair CandScore{};
};
// White's legal moves of this turn in the pass's order; none when White has
// no legal move.
using CandidateTable = MoveTable<Candidate>;

// What White's search returns: the candidate table and the panel's figures,
// the search's seconds among them.
struct WhiteSearch {
  CandidateTable candidates;
  SearchStatistics statistics;
};

// What the search can be handed: a SearchObserver, by its own type, so that
// the calls at every leaf are made to it directly rather than through the
// interface (the panel's are out of line, in eval/panel.cpp).
template <class Observer>
concept SearchObserverType = std::derived_from<Observer, SearchObserver>;

// Every legal White move on GameBoard with its score pair. `observer` is
// told of the search's start, of every leaf and of its end; the search ends
// early only by an exception the observer throws (SearchObserver).
template <SearchObserverType Observer>
WhiteSearch SearchWhiteMoves(const GameState& game, Observer& observer);
// Appends `move`, whose position is `ply1`, to the search's table with its
// score pair; `black` is Black's castling rights on the game's board.
template <SearchObserverType Observer>
void RecordCandidate(WhiteSearch& search, const TriedMove& move, const Board& ply1, CastlingRights black,
                     Observer& observer);
// The candidate's worst case over Black's replies: the lowest leaf pair, the
// mate pair when Black has no reply and is in check, the draw pair when
// Black has none and is not, or when neither side can mate. `code` is the
// candidate's move code, `black` Black's rights before it; every leaf is
// counted in `statistics` and told to `observer`.
template <SearchObserverType Observer>
ScorePair ScoreCandidate(const Board& ply1, MoveCode code, CastlingRights black, SearchStatistics& statistics,
                         Observer& observer);
// Whether neither side on `ply1` has mating material: the draw pair.
inline bool TestCandidateMaterial(const Board& ply1) { return NeitherSideCanMate(ply1); }

}  // namespace chess

#include "eval/search_impl.h"
