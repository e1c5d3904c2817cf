#include "safety/replies.h"

#include "eval/leaf.h"
#include "movegen/pass.h"

namespace chess {

void EnumerateBlackReplies() {
  state.ReplyFound = "";
  RunGenerationPass<BlackReplyOnPly1>([](const TriedMove&) {
    state.ReplyFound = "t";
    EvaluateLeaf();
  });
}

}  // namespace chess
