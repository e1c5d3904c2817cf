// White's search, top-down: GenerateWhiteMoves hands each legal White move
// to RecordCandidate; ScoreCandidate runs Black's replies
// (EnumerateBlackReplies), scores each reply's position (ReplyLeaves), keeps
// the lowest pair and tells the observer of every leaf (LeafSearched).
// Included by eval/search.h.
#pragma once

#include <optional>

#include "eval/leaf.h"
#include "movegen/generators.h"
#include "safety/king_safety.h"
#include "safety/replies.h"

namespace chess {

template <SearchObserverType Observer>
WhiteSearch SearchWhiteMoves(const GameState& game, Observer& observer) {
  WhiteSearch search;
  search.statistics.TotalSeconds = game.TotalSeconds;
  observer.SearchStarted(search.statistics);
  const CastlingRights black = game.BlackCastle;
  GenerateWhiteMoves(game, [&search, black, &observer](const TriedMove& move, const Board& ply1) {
    RecordCandidate(search, move, ply1, black, observer);
  });
  observer.SearchEnded(search.statistics);
  return search;
}

template <SearchObserverType Observer>
void RecordCandidate(WhiteSearch& search, const TriedMove& move, const Board& ply1, CastlingRights black,
                     Observer& observer) {
  const ScorePair worst = ScoreCandidate(ply1, move.code, black, search.statistics, observer);
  search.candidates.Append({move, worst});
}

template <SearchObserverType Observer>
ScorePair ScoreCandidate(const Board& ply1, MoveCode code, CastlingRights black, SearchStatistics& statistics,
                         Observer& observer) {
  // The panel shows the running minimum from its start.
  statistics.RunningMinimum = kMinimumStart;
  const ReplyLeaves leaves(ply1);
  Board ply2{};
  const std::optional<ScorePair> lowest = EnumerateBlackReplies(
      ply1, ply2, PassRules{RightsKept<Colour::kBlack>(ply1, black), code},
      [&leaves](const Board& reply, const TriedMove& move) { return leaves.Score(reply, move.from, move.to); },
      [&statistics, &observer](ScorePair running) {
        ++statistics.PositionsAnalysed;
        statistics.RunningMinimum = running;
        observer.LeafSearched(statistics);
      });
  if (TestCandidateMaterial(ply1)) return kDrawn;
  if (lowest) return *lowest;
  return TestBlackKing(ply1) ? kMatesBlack : kDrawn;
}

}  // namespace chess
