// The second ply of White's search.
#pragma once

namespace chess {

// Every legal Black reply to the candidate on Ply1Board is played on
// Ply2Board and scored as a leaf (ReplyLeaves), its pair folded into the
// running minimum BestMaterial, BestPositional. Sets ReplyFound "t" when there is one.
void EnumerateBlackReplies();

}  // namespace chess
