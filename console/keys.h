// Owns key decoding: bytes as a terminal sends them in, one key out per finished key sequence.
#pragma once

#include <cstdint>

namespace chess::console {

// What a key is, once its bytes are read. Keys the editor has no use for
// (function keys, Alt combinations, paste markers) decode to kNone.
enum class KeyName : unsigned char {
  kNone,       // no key yet, or one that does nothing
  kCharacter,  // a printable ASCII character, in Key::byte
  kControl,    // a control byte (0x00 to 0x1f, or 0x7f), in Key::byte
  kUp,
  kDown,
  kRight,
  kLeft,
  kHome,
  kEnd,
  kDelete,
  kEnter,      // the keypad's Enter
};

struct Key {
  KeyName name = KeyName::kNone;
  char byte = 0;  // for kCharacter and kControl
  bool operator==(const Key&) const = default;
};

// The largest value a CSI parameter is read as: digits beyond it leave it
// there, so that no sequence can overflow, and no key has such a number.
inline constexpr std::uint16_t kCsiParameterLimit = 9999;
// The most bytes of a control string (OSC, DCS, APC, PM, SOS) that are
// consumed before its end: past them it is taken as ended and what follows
// is typed, so that a string whose end was lost cannot swallow the input.
inline constexpr std::uint16_t kControlStringLimit = 4096;
// An escape sequence left unfinished this long (no byte came for it) ends,
// and what follows is typed as usual: a lone ESC (or Alt-[) then a pause
// does not eat the next key. Terminals send a sequence in one write, so a
// gap this long inside one is a key pressed by hand. Bytes already waiting
// in the terminal are read before a sequence ends, however late the game
// reads them.
inline constexpr int kEscapeTimeoutMilliseconds = 200;

// Turns bytes into keys. Escape sequences are consumed whole, whatever their
// length, and may be split across reads: CSI (ESC [, parameter and
// intermediate bytes, a final byte; rxvt's '$', '^' and '@' endings of its
// modified keys), SS3 (ESC O, parameters, one byte), the Linux console's F1
// to F5 (ESC [ [ and one byte), X10 mouse reports (ESC [ M and three bytes),
// control strings (ESC ], P, _, ^ or X, up to BEL or ESC \, at most
// kControlStringLimit bytes), bracketed-paste markers (the text between
// them comes as typed keys) and Alt combinations (ESC and one byte).
// A '\n' right after a '\r' is the same line end and gives no key.
class KeyDecoder {
 public:
  Key Decode(unsigned char byte);
  // Whether an escape sequence has begun and not ended.
  bool InSequence() const { return state_ != State::kGround; }
  // The sequence begun is left unfinished (no byte came for it for
  // kEscapeTimeoutMilliseconds): it ends, as no key.
  void EndSequence() { state_ = State::kGround; }

 private:
  enum class State : unsigned char { kGround, kEscape, kCsi, kCsiLinux, kSs3, kMouse, kString, kStringEscape };

  Key Ground(unsigned char byte);
  Key Escape(unsigned char byte);
  Key Csi(unsigned char byte);
  Key Ss3(unsigned char byte);
  Key ControlString(unsigned char byte);
  Key CsiKey(unsigned char final_byte, bool bare) const;
  void StartCsi();

  State state_ = State::kGround;
  std::uint16_t first_parameter_ = 0;  // the CSI's first number, at most kCsiParameterLimit
  bool in_first_parameter_ = true;     // no ';' or ':' read yet
  bool csi_started_ = false;           // a byte after "ESC [" was read
  bool csi_plain_ = true;              // no private marker or intermediate byte
  bool after_cr_ = false;
  std::uint16_t left_ = 0;             // bytes still to come: of a mouse report, or a string's room
};

}  // namespace chess::console
