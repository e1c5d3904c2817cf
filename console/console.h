// Owns the 25x80 screen model the game writes to, the platform operations on it, and the back end interface.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace chess::console {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;
inline constexpr int kZoneWidth = 14;
// The colour of text written before the game sets any colour: whatever the
// terminal started with.
inline constexpr int kStartingColour = -1;

// How the program ends; README.md documents these statuses.
enum ExitStatus : int {
  kExitGameOver = 0,        // a result line ended the game
  kExitEndOfInput = 2,      // no more input at Black's prompt
  kExitTerminalTooSmall = 3,
  kExitOutputClosed = 4,    // the terminal or standard output went away
  kExitSignalBase = 128,    // 128 + the signal's number (130 for Ctrl-C)
};

// How the program ends. Thrown to end it from wherever the game notices end
// of input, a termination signal or a closed output; caught by ContinueGame
// (game/cycle.cpp), which hands it to main, and by main itself for an exit
// before the game starts. A result line ends the game by a return instead.
struct ProgramExit {
  int status = kExitGameOver;
  std::string message;  // one line for standard error; empty when the game ended normally
};

struct Cell {
  char ch = ' ';
  std::int8_t colour = kStartingColour;  // palette index 0..15, or kStartingColour
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  Screen();
  // A copy holds everything the screen shows, deferred text included.
  Screen(const Screen& other);
  Screen& operator=(const Screen& other);

  // Text the screen owes: `writer` puts it in at the latest moment it can,
  // before anything reads or changes this screen (any call below, a copy,
  // an assignment). Work that would redraw the same cells many times between
  // two looks (the statistics panel, once per leaf of White's search) keeps
  // its figures and defers the writing, so the screen equals at every look
  // what writing it every time would have given.
  using DeferredWriter = void (*)(Screen&);
  void Defer(DeferredWriter writer);

  void Clear();                     // every cell blank, cursor to row 1, column 1
  void Locate(int row, int column); // rows 1..25, columns 1..80 (clamped)
  void SetColour(int index);        // palette index 0..15 for the text that follows
  void Print(std::string_view text);
  void PrintLine(std::string_view text = {});  // text, then a line end
  // Sign place (blank or "-"), the digits, one trailing blank.
  void PrintInteger(int value);
  void NextZone();  // to the start of the next 14-column print zone
  void Beep();
  // Writes what the terminal's echo of a typed line shows, at the cursor and
  // cut at the row's end, then a line end. Bytes that are not printable ASCII
  // are shown as '?'. Returns whether the whole echo fitted on the row.
  bool RecordEcho(std::string_view typed);

  const Cell& At(int row, int column) const {
    Settle();
    return cells_[row][column];
  }
  // The characters of `length` cells from (row, column), within the row.
  std::string Text(int row, int column, int length) const;
  std::string RowText(int row) const { return Text(row, 1, kColumns); }
  int CursorRow() const {
    Settle();
    return row_;
  }
  int CursorColumn() const {
    Settle();
    return column_;
  }
  int Colour() const {
    Settle();
    return colour_;
  }
  std::uint64_t Beeps() const {  // beeps since the program started
    Settle();
    return beeps_;
  }

 private:
  void Settle() const {
    if (deferred_ != nullptr) WriteDeferred();
  }
  void WriteDeferred() const;
  void Put(char ch);
  void LineEnd();
  void ScrollUp();

  std::array<std::array<Cell, kColumns + 1>, kRows + 1> cells_{};  // [row][column], 1-based
  int row_ = 1;
  int column_ = 1;
  // A character was written in column 80: the next character goes to the next row.
  bool pending_wrap_ = false;
  std::int8_t colour_ = kStartingColour;
  std::uint64_t beeps_ = 0;
  mutable DeferredWriter deferred_ = nullptr;  // text owed, or none
};

// What shows the screen model and supplies input and time.
class Backend {
 public:
  virtual ~Backend() = default;
  // Bring the display up to date with the screen, beeps included.
  virtual void Present(const Screen& screen) = 0;
  // Called for every step of long work (each leaf of White's search); may
  // bring the display up to date, once the work has lasted long enough to be
  // seen and then at a limited rate.
  virtual void Idle(const Screen& screen) { (void)screen; }
  // Bring the display up to date, read one line (without its line end) and
  // leave its echo on the screen: the line after the prompt, the cursor on
  // the next row. Returns false at end of input.
  virtual bool ReadLine(Screen& screen, std::string& line) = 0;
  // Seconds since local midnight.
  virtual float SecondsSinceMidnight() = 0;
};

Screen& TheScreen();
void UseBackend(Backend& backend);  // also resets the screen model
Backend& TheBackend();

// A termination signal asks the program to end; the game notices it at its
// next Idle or line read. Safe to call from a signal handler.
void RequestTermination(int signal_number);
void ClearTerminationRequest();
// The signal whose termination was requested, or 0.
int TerminationSignal();
// Throws ProgramExit when a termination has been requested.
void CheckTermination();

// The platform operations, as the game calls them.
void ClearScreen();
void Locate(int row, int column);
void SetColour(int index);
void Print(std::string_view text);
void PrintLine(std::string_view text = {});
void PrintInteger(int value);
void NextZone();
void Beep();
// Writes the prompt, a question mark and a blank, and reads one line. Throws
// ProgramExit at end of input.
void InputLine(std::string_view prompt, std::string& line);
float Clock();  // seconds since midnight
void Idle();    // a step of long work: termination check, maybe a frame

}  // namespace chess::console
