// The key decoder: bytes as terminals send them give the keys the editor
// acts on; sequences of any length or value are
// consumed whole and are no key unless the editor knows them.
#include "console/keys.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace chess::console {
namespace {

std::string Show(const Key& key) {
  switch (key.name) {
    case KeyName::kCharacter:
      return std::string(1, key.byte);
    case KeyName::kControl: {
      std::string text(2, '^');
      text[1] = static_cast<char>(key.byte ^ 0x40);
      return text;
    }
    case KeyName::kUp:
      return "<Up>";
    case KeyName::kDown:
      return "<Down>";
    case KeyName::kRight:
      return "<Right>";
    case KeyName::kLeft:
      return "<Left>";
    case KeyName::kHome:
      return "<Home>";
    case KeyName::kEnd:
      return "<End>";
    case KeyName::kDelete:
      return "<Delete>";
    case KeyName::kEnter:
      return "<Enter>";
    case KeyName::kNone:
      break;
  }
  return "";
}

// The keys `bytes` decode to, written as text.
std::string Decode(const std::string& bytes) {
  KeyDecoder decoder;
  std::string keys;
  for (char byte : bytes) keys += Show(decoder.Decode(static_cast<unsigned char>(byte)));
  return keys;
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(KeyDecoder, SequencesAreConsumedWholeAndOnlyKnownKeysAct) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string keys;
  };
  const Case cases[] = {
      {"text and controls", "e7\x01\x7f\r\n\n", "e7^A^?^M^J"},
      {"cursor keys, CSI and SS3", "\x1b[A\x1b[B\x1b[C\x1b[D\x1bOH\x1bOF", "<Up><Down><Right><Left><Home><End>"},
      {"modifiers are ignored", "\x1b[1;5C\x1b[3;2~", "<Right><Delete>"},
      {"the tilde keys", "\x1b[1~\x1b[7~\x1b[4~\x1b[8~\x1b[3~\x1b[2~\x1b[5~\x1b[15~", "<Home><Home><End><End><Delete>"},
      {"leading zeros", "\x1b[0003~", "<Delete>"},
      {"a number past int wraps to no key", "\x1b[4294967299~x", "x"},
      {"a number past 16 bits wraps to no key", "\x1b[65539~x", "x"},
      {"a number past the limit", "\x1b[10003~x", "x"},
      {"ten thousand digits", "\x1b[" + std::string(10000, '9') + "~x", "x"},
      {"ten thousand digits of 3", "\x1b[" + std::string(10000, '3') + "~x", "x"},
      {"ten thousand parameters", "\x1b[" + Repeat("1;", 10000) + "3~x", "<Home>x"},
      {"ten thousand intermediates", "\x1b[" + std::string(10000, ' ') + "~x", "x"},
      {"private sequences", "\x1b[?3~\x1b[>1D\x1b[<0;1;1Mx", "x"},
      {"paste markers around text", "\x1b[200~e7e5\x1b[201~", "e7e5"},
      {"Linux console F1 to F5", "\x1b[[A\x1b[[Ex", "x"},
      {"Alt and a key", "\x1b" "a\x1b\x1b[Dx", "<Left>x"},
      {"a control key after ESC acts", "\x1b\x15", "^U"},
      {"a control key breaks a CSI", "\x1b[12\rx", "^Mx"},
      {"ESC breaks a CSI and starts one", "\x1b[12\x1b[Dx", "<Left>x"},
      {"the keypad", "\x1bOM\x1bOj\x1bOy", "<Enter>*9"},
      {"bytes outside ASCII", "\x80\xff\xc3\xa9x", "x"},
      // Control strings: a terminal's replies, consumed up to BEL or ST.
      {"OSC ended by BEL", "\x1b]11;rgb:1e1e/1e1e/1e1e\x07" "e7e5", "e7e5"},
      {"OSC ended by ST", "\x1b]11;rgb:1e1e/1e1e/1e1e\x1b\\e7e5", "e7e5"},
      {"DCS", "\x1bP1+r544e=787465726d\x1b\\e7e5", "e7e5"},
      {"APC, PM and SOS", "\x1b_Gi=1;OK\x1b\\\x1b^pm\x1b\\\x1bXsos\x1b\\e7e5", "e7e5"},
      {"controls inside a string", "\x1b]2;a\rb\x7f\x1b\\x", "x"},
      {"CAN aborts a string", "\x1b]2;title\x18x", "x"},
      {"ESC inside a string starts a sequence", "\x1b]2;title\x1b[Dx", "<Left>x"},
      {"a string within its length bound",
       "\x1b]" + std::string(kControlStringLimit - 1, 'y') + "\x07x", "x"},
      {"past its length bound a string has ended",
       "\x1b]" + std::string(kControlStringLimit, 'y') + "e7", "e7"},
      // Keys of their own, ended where their terminals end them.
      {"an X10 mouse report", "\x1b[M !!e7e5", "e7e5"},
      {"an X10 mouse report's bytes past 127 and controls", "\x1b[M\xff\x1b\rx", "x"},
      {"rxvt's Shift with tilde keys", "\x1b[7$\x1b[8$\x1b[3$\x1b[2$e7e5", "<Home><End><Delete>e7e5"},
      {"rxvt's Ctrl and Ctrl-Shift", "\x1b[7^\x1b[8@\x1b[5^x", "<Home><End>x"},
      {"SS3 with a parameter", "\x1bO2Pe7e5\x1bO1;2Pe7e5\x1bO5A", "e7e5e7e5<Up>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode(c.bytes), c.keys);
  }
}

// An escape sequence left unfinished ends after a pause (the back end calls
// EndSequence once no byte came for kEscapeTimeoutMilliseconds): what
// follows it is typed. ESC alone waited for ever and ate the next key.
TEST(KeyDecoder, AnUnfinishedSequenceEndsAtAPause) {
  struct Case {
    const char* name;
    std::string before;  // the bytes before the pause
    std::string after;
    std::string keys;
  };
  const Case cases[] = {
      {"ESC", "\x1b", "e7e5", "e7e5"},
      {"Alt-[", "\x1b[", "e7e5", "e7e5"},
      {"a CSI's parameters", "\x1b[12;3", "e7e5", "e7e5"},
      {"SS3", "\x1bO", "e7e5", "e7e5"},
      {"the Linux console's F-key", "\x1b[[", "e7e5", "e7e5"},
      {"an OSC never ended", "\x1b]11;rgb:1e1e", "e7e5", "e7e5"},
      {"ESC inside a string", "\x1bPq\x1b", "e7e5", "e7e5"},
      {"a mouse report cut short", "\x1b[M !", "e7e5", "e7e5"},
      {"a finished key: no pause needed", "\x1b[D", "e7e5", "<Left>e7e5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder;
    std::string keys;
    for (char byte : c.before) keys += Show(decoder.Decode(static_cast<unsigned char>(byte)));
    EXPECT_EQ(decoder.InSequence(), c.keys == c.after);
    decoder.EndSequence();
    EXPECT_FALSE(decoder.InSequence());
    for (char byte : c.after) keys += Show(decoder.Decode(static_cast<unsigned char>(byte)));
    EXPECT_EQ(keys, c.keys);
  }
}


// What each terminal sends for every key the editor acts on, from its
// terminfo entry (infocmp: the keypad's application mode, in which a
// program that asked for it, or left it on, gets the keys) and from its
// documentation and key tables (the normal mode, which the game never
// leaves). Each key must decode to the key it is, and end there: the "x"
// after it is typed. st's Delete outside the keypad's application mode is
// "ESC [ P", which the decoder once dropped.
TEST(KeyDecoder, EveryTerminalsKeysDecodeToTheKeysTheyAre) {
  struct Row {
    const char* terminal;
    const char* bytes;
    const char* key;
  };
  const Row rows[] = {
      // xterm: normal mode, then terminfo (kcuu1, khome, kend, kdch1, kent).
      {"xterm", "\x1b[A", "<Up>"}, {"xterm", "\x1b[B", "<Down>"}, {"xterm", "\x1b[C", "<Right>"},
      {"xterm", "\x1b[D", "<Left>"}, {"xterm", "\x1b[H", "<Home>"}, {"xterm", "\x1b[F", "<End>"},
      {"xterm", "\x1b[3~", "<Delete>"}, {"xterm", "\x7f", "^?"}, {"xterm backarrowKey", "\x08", "^H"},
      {"xterm", "\r", "^M"}, {"xterm", "\x1bOA", "<Up>"}, {"xterm", "\x1bOB", "<Down>"},
      {"xterm", "\x1bOC", "<Right>"}, {"xterm", "\x1bOD", "<Left>"}, {"xterm", "\x1bOH", "<Home>"},
      {"xterm", "\x1bOF", "<End>"}, {"xterm", "\x1bOM", "<Enter>"},
      {"xterm, modified", "\x1b[1;5A", "<Up>"}, {"xterm, modified", "\x1b[1;2H", "<Home>"},
      {"xterm, modified", "\x1b[1;5F", "<End>"}, {"xterm, modified", "\x1b[3;5~", "<Delete>"},
      // VTE (vte-256color), as xterm.
      {"VTE", "\x1b[A", "<Up>"}, {"VTE", "\x1b[D", "<Left>"}, {"VTE", "\x1b[H", "<Home>"},
      {"VTE", "\x1b[F", "<End>"}, {"VTE", "\x1b[3~", "<Delete>"}, {"VTE", "\x7f", "^?"},
      {"VTE", "\x1bOB", "<Down>"}, {"VTE", "\x1bOC", "<Right>"}, {"VTE", "\x1bOH", "<Home>"},
      {"VTE", "\x1bOF", "<End>"}, {"VTE", "\x1bOM", "<Enter>"},
      // rxvt-unicode: Home and End are tilde keys in both modes.
      {"rxvt-unicode", "\x1b[A", "<Up>"}, {"rxvt-unicode", "\x1b[B", "<Down>"},
      {"rxvt-unicode", "\x1b[C", "<Right>"}, {"rxvt-unicode", "\x1b[D", "<Left>"},
      {"rxvt-unicode", "\x1b[7~", "<Home>"}, {"rxvt-unicode", "\x1b[8~", "<End>"},
      {"rxvt-unicode", "\x1b[3~", "<Delete>"}, {"rxvt-unicode", "\x7f", "^?"}, {"rxvt-unicode", "\x08", "^H"},
      {"rxvt-unicode", "\x1bOA", "<Up>"}, {"rxvt-unicode", "\x1bOD", "<Left>"}, {"rxvt-unicode", "\x1bOM", "<Enter>"},
      {"rxvt-unicode, Shift", "\x1b[3$", "<Delete>"}, {"rxvt-unicode, Ctrl", "\x1b[7^", "<Home>"},
      {"rxvt-unicode, Ctrl", "\x1b" "Oa", ""},  // Ctrl-Up: no key the editor knows
      // st: normal mode (config.def.h's table), then terminfo.
      {"st", "\x1b[A", "<Up>"}, {"st", "\x1b[B", "<Down>"}, {"st", "\x1b[C", "<Right>"},
      {"st", "\x1b[D", "<Left>"}, {"st", "\x1b[H", "<Home>"}, {"st", "\x1b[4~", "<End>"},
      {"st", "\x1b[P", "<Delete>"}, {"st", "\x7f", "^?"}, {"st", "\r", "^M"},
      {"st", "\x1bOA", "<Up>"}, {"st", "\x1bOD", "<Left>"}, {"st", "\x1b[1~", "<Home>"},
      {"st", "\x1b[3~", "<Delete>"}, {"st", "\x1bOM", "<Enter>"}, {"st, Shift-End", "\x1b[1;2F", "<End>"},
      // kitty (its legacy key encoding; terminfo has no kent).
      {"kitty", "\x1b[A", "<Up>"}, {"kitty", "\x1b[B", "<Down>"}, {"kitty", "\x1b[C", "<Right>"},
      {"kitty", "\x1b[D", "<Left>"}, {"kitty", "\x1b[H", "<Home>"}, {"kitty", "\x1b[F", "<End>"},
      {"kitty", "\x1b[3~", "<Delete>"}, {"kitty", "\x7f", "^?"}, {"kitty", "\x1bOA", "<Up>"},
      {"kitty", "\x1bOH", "<Home>"}, {"kitty", "\x1bOF", "<End>"},
      // alacritty, as xterm.
      {"alacritty", "\x1b[A", "<Up>"}, {"alacritty", "\x1b[C", "<Right>"}, {"alacritty", "\x1b[H", "<Home>"},
      {"alacritty", "\x1b[F", "<End>"}, {"alacritty", "\x1b[3~", "<Delete>"}, {"alacritty", "\x7f", "^?"},
      {"alacritty", "\x1bOB", "<Down>"}, {"alacritty", "\x1bOD", "<Left>"}, {"alacritty", "\x1bOH", "<Home>"},
      {"alacritty", "\x1bOF", "<End>"}, {"alacritty", "\x1bOM", "<Enter>"},
      // mlterm, as xterm.
      {"mlterm", "\x1b[A", "<Up>"}, {"mlterm", "\x1b[B", "<Down>"}, {"mlterm", "\x1b[H", "<Home>"},
      {"mlterm", "\x1b[F", "<End>"}, {"mlterm", "\x1b[3~", "<Delete>"}, {"mlterm", "\x7f", "^?"},
      {"mlterm", "\x1bOC", "<Right>"}, {"mlterm", "\x1bOD", "<Left>"}, {"mlterm", "\x1bOH", "<Home>"},
      {"mlterm", "\x1bOF", "<End>"}, {"mlterm", "\x1bOM", "<Enter>"},
      // The Linux console: no keypad mode for Home and End.
      {"Linux console", "\x1b[A", "<Up>"}, {"Linux console", "\x1b[B", "<Down>"},
      {"Linux console", "\x1b[C", "<Right>"}, {"Linux console", "\x1b[D", "<Left>"},
      {"Linux console", "\x1b[1~", "<Home>"}, {"Linux console", "\x1b[4~", "<End>"},
      {"Linux console", "\x1b[3~", "<Delete>"}, {"Linux console", "\x7f", "^?"},
      {"Linux console", "\x1bOA", "<Up>"}, {"Linux console", "\x1bOM", "<Enter>"},
      {"Linux console, F1", "\x1b[[A", ""},
      // tmux (tmux-256color) and GNU screen (screen): what they send to the
      // program inside them, whatever the terminal outside.
      {"tmux", "\x1b[A", "<Up>"}, {"tmux", "\x1b[B", "<Down>"}, {"tmux", "\x1b[C", "<Right>"},
      {"tmux", "\x1b[D", "<Left>"}, {"tmux", "\x1b[1~", "<Home>"}, {"tmux", "\x1b[4~", "<End>"},
      {"tmux", "\x1b[3~", "<Delete>"}, {"tmux", "\x7f", "^?"}, {"tmux", "\x1bOA", "<Up>"},
      {"tmux", "\x1bOD", "<Left>"}, {"tmux", "\x1bOM", "<Enter>"}, {"tmux, modified", "\x1b[1;5D", "<Left>"},
      {"GNU screen", "\x1b[A", "<Up>"}, {"GNU screen", "\x1b[B", "<Down>"}, {"GNU screen", "\x1b[C", "<Right>"},
      {"GNU screen", "\x1b[D", "<Left>"}, {"GNU screen", "\x1b[1~", "<Home>"}, {"GNU screen", "\x1b[4~", "<End>"},
      {"GNU screen", "\x1b[3~", "<Delete>"}, {"GNU screen", "\x7f", "^?"}, {"GNU screen", "\x1bOB", "<Down>"},
      {"GNU screen", "\x1bOC", "<Right>"}, {"GNU screen", "\x1bOM", "<Enter>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.terminal) + ": " + ::testing::PrintToString(std::string(row.bytes)));
    EXPECT_EQ(Decode(std::string(row.bytes) + "x"), std::string(row.key) + "x");
  }
  // The editor's control keys are the same bytes on every terminal above.
  const std::string controls = "\x01\x05\x02\x06\x0e\x10\x04\x0b\x15\x17\x0c\n\r";
  EXPECT_EQ(Decode(controls), "^A^E^B^F^N^P^D^K^U^W^L^J^M");
}

}  // namespace
}  // namespace chess::console
