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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode(c.bytes), c.keys);
  }
}

}  // namespace
}  // namespace chess::console
