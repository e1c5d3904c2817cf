// Key decoding: bytes to keys, escape sequences consumed whole.
#include "console/keys.h"

#include <string_view>

namespace chess::console {

namespace {

constexpr unsigned char kEscapeByte = 0x1b;
constexpr unsigned char kCancel = 0x18;      // CAN and SUB abort a control string
constexpr unsigned char kSubstitute = 0x1a;
constexpr int kMouseReportBytes = 3;         // X10: button, column and row after ESC [ M

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7f; }

Key Named(KeyName name) { return Key{name, 0}; }

// The final byte of a cursor key, the same after CSI and after SS3.
Key CursorKey(unsigned char final_byte) {
  switch (final_byte) {
    case 'A':
      return Named(KeyName::kUp);
    case 'B':
      return Named(KeyName::kDown);
    case 'C':
      return Named(KeyName::kRight);
    case 'D':
      return Named(KeyName::kLeft);
    case 'H':
      return Named(KeyName::kHome);
    case 'F':
      return Named(KeyName::kEnd);
    default:
      return Key{};
  }
}

// The keys sent as "ESC [ number ~" that the editor knows; any other number
// (Insert, Page Up/Down, function keys, paste markers) is no key.
Key TildeKey(unsigned number) {
  switch (number) {
    case 1:
    case 7:
      return Named(KeyName::kHome);
    case 4:
    case 8:
      return Named(KeyName::kEnd);
    case 3:
      return Named(KeyName::kDelete);
    default:
      return Key{};
  }
}

// The keypad's keys in the terminal's application mode, SS3 'j' to 'y'.
constexpr std::string_view kApplicationKeypad = "*+,-./0123456789";

}  // namespace

Key KeyDecoder::Decode(unsigned char byte) {
  const bool second_half_of_crlf = after_cr_ && byte == '\n';
  after_cr_ = false;
  if (second_half_of_crlf) return Key{};
  switch (state_) {
    case State::kGround:
      return Ground(byte);
    case State::kEscape:
      return Escape(byte);
    case State::kCsi:
      return Csi(byte);
    case State::kCsiLinux:  // the Linux console's F1 to F5: ESC [ [ and one byte
      state_ = State::kGround;
      return IsControl(byte) ? Ground(byte) : Key{};
    case State::kSs3:
      return Ss3(byte);
    case State::kMouse:  // any byte: a report's values start at 32 and go past 127
      if (--left_ == 0) state_ = State::kGround;
      return Key{};
    case State::kString:
    case State::kStringEscape:
      return ControlString(byte);
  }
  return Key{};
}

Key KeyDecoder::Ground(unsigned char byte) {
  if (byte == kEscapeByte) {
    state_ = State::kEscape;
    return Key{};
  }
  if (byte == '\r') after_cr_ = true;
  if (IsControl(byte)) return Key{KeyName::kControl, static_cast<char>(byte)};
  if (byte > 0x7e) return Key{};  // bytes outside ASCII are ignored
  return Key{KeyName::kCharacter, static_cast<char>(byte)};
}

// After ESC: a CSI, an SS3, a control string, or an Alt combination, which
// does nothing; a control key after ESC acts as itself.
Key KeyDecoder::Escape(unsigned char byte) {
  if (byte == kEscapeByte) return Key{};  // Alt and a key that sends a sequence
  if (byte == '[') {
    StartCsi();
    return Key{};
  }
  if (byte == 'O') {
    state_ = State::kSs3;
    return Key{};
  }
  if (byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X') {  // OSC, DCS, APC, PM, SOS
    state_ = State::kString;
    left_ = kControlStringLimit;
    return Key{};
  }
  state_ = State::kGround;
  return IsControl(byte) ? Ground(byte) : Key{};
}

void KeyDecoder::StartCsi() {
  state_ = State::kCsi;
  first_parameter_ = 0;
  in_first_parameter_ = true;
  csi_started_ = false;
  csi_plain_ = true;
}

// The first parameter is read as a number clamped at kCsiParameterLimit; the
// others are passed over, however many and however long.
Key KeyDecoder::Csi(unsigned char byte) {
  if (!csi_started_ && byte == '[') {
    state_ = State::kCsiLinux;
    return Key{};
  }
  if (!csi_started_ && byte == 'M') {  // an X10 mouse report, left on by an earlier program
    state_ = State::kMouse;
    left_ = kMouseReportBytes;
    return Key{};
  }
  const bool bare = !csi_started_;  // no parameter or intermediate byte before this one
  csi_started_ = true;
  if (byte >= '0' && byte <= '9') {
    if (in_first_parameter_) {
      const unsigned value = first_parameter_ * 10U + (byte - '0');
      first_parameter_ = static_cast<std::uint16_t>(value < kCsiParameterLimit ? value : kCsiParameterLimit);
    }
    return Key{};
  }
  if (byte >= 0x3a && byte <= 0x3f) {  // separators; '<' to '?' mark a private sequence
    if (byte >= 0x3c) csi_plain_ = false;
    in_first_parameter_ = false;
    return Key{};
  }
  if (byte == '$' && csi_plain_ && in_first_parameter_) {  // rxvt's Shift with a tilde key
    state_ = State::kGround;
    return CsiKey(byte, false);
  }
  if (byte >= 0x20 && byte <= 0x2f) {  // intermediate bytes: no key the editor knows
    csi_plain_ = false;
    return Key{};
  }
  state_ = State::kGround;
  if (byte >= 0x40 && byte <= 0x7e) return CsiKey(byte, bare);
  // Anything else breaks the sequence off: ESC starts a new one, a control
  // key acts as itself, other bytes are dropped.
  return byte == kEscapeByte || byte < 0x20 ? Ground(byte) : Key{};
}

// Cursor keys and Delete as xterm, VT220, rxvt, st and the Linux console send them;
// modifiers (as in ESC [ 1 ; 5 C, or rxvt's ESC [ 7 $ for Shift-Home and
// ^ and @ for Ctrl and Ctrl-Shift) are ignored.
Key KeyDecoder::CsiKey(unsigned char final_byte, bool bare) const {
  if (!csi_plain_) return Key{};
  if (final_byte == '~' || final_byte == '$' || final_byte == '^' || final_byte == '@')
    return TildeKey(first_parameter_);
  // st's Delete outside the keypad's application mode: "ESC [ P", the
  // delete-character sequence itself, with no parameter (xterm's Shift-F1
  // and the like carry modifiers: "ESC [ 1 ; 2 P").
  if (final_byte == 'P') return bare ? Named(KeyName::kDelete) : Key{};
  return CursorKey(final_byte);
}

// Cursor keys in the terminal's application mode, the keypad's Enter, and
// its digits and signs; F1 to F4 and the rest do nothing. Parameters (the
// modifiers some terminals send, as in ESC O 1 ; 2 P) are passed over.
Key KeyDecoder::Ss3(unsigned char byte) {
  if (byte >= 0x30 && byte <= 0x3f) return Key{};
  state_ = State::kGround;
  if (IsControl(byte)) return Ground(byte);
  if (byte == 'M') return Named(KeyName::kEnter);
  if (byte >= 'j' && byte <= 'y') return Key{KeyName::kCharacter, kApplicationKeypad[byte - 'j']};
  return CursorKey(byte);
}

// A control string's payload is no key. It ends at BEL, at ST (ESC \), or
// after kControlStringLimit bytes; CAN and SUB abort it; an ESC followed by
// anything but '\' ends it and starts a new sequence.
Key KeyDecoder::ControlString(unsigned char byte) {
  if (state_ == State::kStringEscape) {
    state_ = byte == '\\' ? State::kGround : State::kEscape;
    return state_ == State::kGround ? Key{} : Escape(byte);
  }
  if (byte == '\a' || byte == kCancel || byte == kSubstitute) {
    state_ = State::kGround;
    return Key{};
  }
  if (byte == kEscapeByte) {
    state_ = State::kStringEscape;
    return Key{};
  }
  if (--left_ == 0) state_ = State::kGround;
  return Key{};
}

}  // namespace chess::console
