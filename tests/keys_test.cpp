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

}  // namespace
}  // namespace chess::console
