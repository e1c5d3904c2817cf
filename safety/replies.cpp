#include "safety/replies.h"

#include "eval/leaf.h"
#include "movegen/pass.h"

namespace chess {

void EnumerateBlackReplies() {
  state.ReplyFound = "";
  PrepareReplyLeaves();
  RunGenerationPass<BlackReplyOnPly1>([](const TriedMove& move) {
    state.ReplyFound = "t";
    EvaluateReplyLeaf(move);
  });
}

}  // namespace chess
