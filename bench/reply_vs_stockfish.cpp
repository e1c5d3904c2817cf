// White's reply beside a strong engine's depth-2 search, from the same
// positions, interleaved in one run. The real game runs on an 80x25
// pseudo-terminal; Stockfish (when it is installed) chooses each of Black's
// moves, which the driver types into the game, and is then asked
// `position ... moves ...` and `go depth 2` from the position the game has
// just searched. Timed for the game: from the typed line's end until the
// last byte of White's reply (the screen fully drawn, the prompt shown) has
// arrived; for Stockfish: from the `go` until its `bestmove` line has
// arrived. The floor under both, a program that does no work and only
// answers (floor_responder.cpp), is timed after each reply the same way, on
// a pseudo-terminal like the game's and on pipes like Stockfish's. Run it on
// one core, e.g.
//   taskset -c 3 build/bench/chess_vs_stockfish [black moves, default 24] [rounds, default 3]
// so that the game and Stockfish (started by it) share that core.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/game_on_terminal.h"
#include "console/clock.h"

namespace {

using chess::console::MonotonicNanoseconds;

std::string FindStockfish() {
  std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  path += ":/usr/games";
  std::size_t begin = 0;
  while (begin <= path.size()) {
    const std::size_t end = std::min(path.find(':', begin), path.size());
    const std::string candidate = path.substr(begin, end - begin) + "/stockfish";
    if (end > begin && access(candidate.c_str(), X_OK) == 0) return candidate;
    begin = end + 1;
  }
  return {};
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "chess_vs_stockfish: %s\n", what.c_str());
  std::exit(1);
}

// A program on two pipes: its standard input and its standard output.
class PipedProgram {
 public:
  explicit PipedProgram(const std::string& binary) {
    int to_program[2], from_program[2];
    if (pipe(to_program) != 0 || pipe(from_program) != 0) Fail("pipes for " + binary);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(to_program[0], STDIN_FILENO);
      dup2(from_program[1], STDOUT_FILENO);
      close(to_program[1]);
      close(from_program[0]);
      execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(to_program[0]);
    close(from_program[1]);
    in_ = to_program[1];
    out_ = from_program[0];
  }
  ~PipedProgram() {
    close(in_);
    waitpid(pid_, nullptr, 0);
    close(out_);
  }
  PipedProgram(const PipedProgram&) = delete;
  PipedProgram& operator=(const PipedProgram&) = delete;

  void Send(const std::string& text) {
    if (write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) Fail("writing to a program");
  }
  // Reads lines until one starts with `word`; returns it.
  std::string WaitFor(std::string_view word) {
    for (;;) {
      const std::size_t newline = buffer_.find('\n');
      if (newline != std::string::npos) {
        std::string line = buffer_.substr(0, newline);
        buffer_.erase(0, newline + 1);
        if (line.rfind(word, 0) == 0) return line;
        continue;
      }
      Fill();
    }
  }
  // Reads until `count` bytes have come; drops them.
  void WaitForBytes(std::size_t count) {
    while (buffer_.size() < count) Fill();
    buffer_.erase(0, count);
  }

 private:
  void Fill() {
    char chunk[4096];
    const ssize_t n = read(out_, chunk, sizeof chunk);
    if (n <= 0) Fail("a program stopped answering");
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string buffer_;
};

// Stockfish on two pipes, spoken to in UCI.
class Engine {
 public:
  explicit Engine(const std::string& binary) : program_(binary) {
    program_.Send("uci\n");
    program_.WaitFor("uciok");
    program_.Send("setoption name Threads value 1\nucinewgame\nisready\n");
    program_.WaitFor("readyok");
  }
  ~Engine() { program_.Send("quit\n"); }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The best move at `depth` after `moves` from the start, and the time
  // from the `go` until the answer (ns).
  std::string BestMove(const std::string& moves, int depth, std::int64_t* took = nullptr) {
    program_.Send("position startpos moves " + moves + "\nisready\n");
    program_.WaitFor("readyok");
    const std::int64_t start = MonotonicNanoseconds();
    program_.Send("go depth " + std::to_string(depth) + "\n");
    const std::string line = program_.WaitFor("bestmove");
    if (took != nullptr) *took = MonotonicNanoseconds() - start;
    const std::size_t space = line.find(' ');
    const std::size_t end = line.find(' ', space + 1);
    return line.substr(space + 1, end == std::string::npos ? std::string::npos : end - space - 1);
  }

 private:
  PipedProgram program_;
};

// The floor under each round trip: the responder, which does no work, on a
// pseudo-terminal like the game's and on pipes like Stockfish's.
class Floors {
 public:
  Floors() : on_pipes_(CHESS_FLOOR_RESPONDER) {
    if (!on_terminal_.Started() || on_terminal_.ReadUntilQuiet(chess::bench::kStartNanoseconds) == 0)
      Fail("the floor responder did not start");
  }
  // The round trip of `line` on the pseudo-terminal (ns).
  std::int64_t OnTerminal(const std::string& line) {
    const std::int64_t typed = on_terminal_.Type(line);
    return on_terminal_.ReadUntilQuiet() - typed;
  }
  // The same on the pipes (ns).
  std::int64_t OnPipes(const std::string& line) {
    const std::int64_t start = MonotonicNanoseconds();
    on_pipes_.Send(line + "\n");
    on_pipes_.WaitForBytes(kReplyBytes);
    return MonotonicNanoseconds() - start;
  }

 private:
  static constexpr std::size_t kReplyBytes = 60;  // what the responder answers
  chess::bench::GameOnTerminal on_terminal_{CHESS_FLOOR_RESPONDER};
  PipedProgram on_pipes_;
};

// Just enough of the board to write the game's moves in UCI: a pawn that
// reaches the last rank becomes a queen ("q"), castling and en passant move
// the second piece.
class UciBoard {
 public:
  UciBoard() {
    const char* rows[8] = {"RNBQKBNR", "PPPPPPPP", "........", "........",
                           "........", "........", "pppppppp", "rnbqkbnr"};
    for (int rank = 0; rank < 8; ++rank)
      for (int file = 0; file < 8; ++file) squares_[file][rank] = rows[rank][file];
  }
  // `move` as four characters "e7e5"; returns it in UCI.
  std::string Play(const std::string& move) {
    const int ff = move[0] - 'a', fr = move[1] - '1', tf = move[2] - 'a', tr = move[3] - '1';
    const char piece = squares_[ff][fr];
    std::string uci = move.substr(0, 4);
    if ((piece == 'K' || piece == 'k') && std::abs(tf - ff) == 2) {
      const int rook_from = tf > ff ? 7 : 0, rook_to = tf > ff ? 5 : 3;
      squares_[rook_to][fr] = squares_[rook_from][fr];
      squares_[rook_from][fr] = '.';
    }
    if ((piece == 'P' || piece == 'p') && ff != tf && squares_[tf][tr] == '.') squares_[tf][fr] = '.';
    squares_[tf][tr] = piece;
    squares_[ff][fr] = '.';
    if (piece == 'P' && tr == 7) squares_[tf][tr] = 'Q', uci += 'q';
    if (piece == 'p' && tr == 0) squares_[tf][tr] = 'q', uci += 'q';
    return uci;
  }

 private:
  char squares_[8][8];
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

struct Timings {
  std::vector<double> game_ms, stockfish_ms, terminal_floor_ms, pipe_floor_ms;
  void Add(const Timings& more) {
    for (auto [to, from] : {std::pair{&game_ms, &more.game_ms}, std::pair{&stockfish_ms, &more.stockfish_ms},
                            std::pair{&terminal_floor_ms, &more.terminal_floor_ms},
                            std::pair{&pipe_floor_ms, &more.pipe_floor_ms}})
      to->insert(to->end(), from->begin(), from->end());
  }
};

double Milliseconds(std::int64_t nanoseconds) { return static_cast<double>(nanoseconds) / 1e6; }

// One game: `black_moves` of Black's moves, each followed by the game's
// reply and Stockfish's search of the same position.
void PlayRound(Engine& engine, Floors& floors, int black_moves, Timings& timings) {
  chess::bench::GameOnTerminal game;
  if (!game.Started() || game.ReadUntilQuiet(chess::bench::kStartNanoseconds) == 0) Fail("the game did not start");
  UciBoard board;
  std::string moves = board.Play(game.WhiteMove(1).empty() ? "g1f3" : game.WhiteMove(1));
  for (int n = 2; n <= black_moves + 1; ++n) {
    const std::string black = engine.BestMove(moves, 1);
    if (black == "(none)") return;  // the game is over
    moves += ' ';
    moves += board.Play(black);
    const std::int64_t typed = game.Type(black.substr(0, 4));
    const std::int64_t drawn = game.ReadUntilQuiet();
    const std::string white = game.WhiteMove(n);
    if (white.empty()) {
      if (game.ResultLine().find_first_not_of(' ') != std::string::npos) return;  // Black's move ended the game
      Fail("the game did not answer " + black + " with move " + std::to_string(n));
    }
    std::int64_t engine_took = 0;
    engine.BestMove(moves, 2, &engine_took);
    timings.game_ms.push_back(Milliseconds(drawn - typed));
    timings.stockfish_ms.push_back(Milliseconds(engine_took));
    timings.terminal_floor_ms.push_back(Milliseconds(floors.OnTerminal(black.substr(0, 4))));
    timings.pipe_floor_ms.push_back(Milliseconds(floors.OnPipes(black.substr(0, 4))));
    moves += ' ';
    moves += board.Play(white);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string stockfish = FindStockfish();
  if (stockfish.empty()) {
    std::printf("stockfish is not installed (apt-get install stockfish): side-by-side measurement skipped\n");
    return 0;
  }
  const int black_moves = argc > 1 ? std::atoi(argv[1]) : 24;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  if (black_moves < 1 || rounds < 1) Fail("usage: chess_vs_stockfish [black moves] [rounds]");
  signal(SIGPIPE, SIG_IGN);

  Engine engine(stockfish);
  Floors floors;
  Timings all;
  for (int round = 1; round <= rounds; ++round) {
    Timings timings;
    PlayRound(engine, floors, black_moves, timings);
    if (timings.game_ms.empty()) Fail("no reply was measured");
    std::printf("round %d: %zu replies, game median %.3f ms, stockfish depth 2 median %.3f ms, ratio %.2f\n", round,
                timings.game_ms.size(), Median(timings.game_ms), Median(timings.stockfish_ms),
                Median(timings.game_ms) / Median(timings.stockfish_ms));
    all.Add(timings);
  }
  const double game = Median(all.game_ms), engine_median = Median(all.stockfish_ms);
  const double terminal_floor = Median(all.terminal_floor_ms), pipe_floor = Median(all.pipe_floor_ms);
  std::printf("game reply (line typed -> reply drawn, prompt shown): median %.3f ms, max %.3f ms\n", game,
              *std::max_element(all.game_ms.begin(), all.game_ms.end()));
  std::printf("stockfish go depth 2 (go -> bestmove):              median %.3f ms, max %.3f ms\n", engine_median,
              *std::max_element(all.stockfish_ms.begin(), all.stockfish_ms.end()));
  std::printf("ratio game / stockfish: %.2f over %zu replies\n", game / engine_median, all.game_ms.size());
  std::printf("floor, a program that only answers 60 bytes: pseudo-terminal median %.3f ms, pipes median %.3f ms\n",
              terminal_floor, pipe_floor);
  std::printf("above its floor: game %.3f ms, stockfish %.3f ms, ratio %.2f\n", game - terminal_floor,
              engine_median - pipe_floor, (game - terminal_floor) / (engine_median - pipe_floor));
  return 0;
}
