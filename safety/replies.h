// The second ply of White's search.
#pragma once

namespace chess {

// Every legal Black reply to the candidate on Ply1Board is played on
// Ply2Board and handed to EvaluateLeaf. Sets ReplyFound "t" when there is one.
void EnumerateBlackReplies();

}  // namespace chess
