#include "tests/support/vt.h"

#include <algorithm>

namespace chess::testing {

namespace {

// SGR foreground code -> palette index (the palette's order is not ANSI's).
int PaletteIndex(int sgr) {
  static constexpr int kNormal[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // 30..37
  if (sgr >= 30 && sgr <= 37) return kNormal[sgr - 30];
  if (sgr >= 90 && sgr <= 97) return kNormal[sgr - 90] + 8;
  return -2;
}

}  // namespace

VtScreen::VtScreen(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}

std::string VtScreen::Text(int row, int column, int length) const {
  std::string text;
  for (int c = column; c < column + length && c <= columns_; ++c) text += Char(row, c);
  return text;
}

void VtScreen::Feed(std::string_view bytes) {
  for (char ch : bytes) {
    switch (state_) {
      case State::kText:
        if (ch == '\x1b') {
          state_ = State::kEscape;
        } else if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) {
          Control(ch);
        } else {
          Text(ch);
        }
        break;
      case State::kEscape:
        if (ch == '[') {
          state_ = State::kCsi;
          sequence_.clear();
        } else {
          unknown_.push_back(std::string("ESC ") + ch);
          state_ = State::kText;
        }
        break;
      case State::kCsi:
        if (ch >= 0x40 && ch <= 0x7e) {
          Csi(ch);
          state_ = State::kText;
        } else {
          sequence_ += ch;
        }
        break;
    }
  }
}

void VtScreen::Text(char ch) {
  if (pending_wrap_) {
    pending_wrap_ = false;
    column_ = 1;
    LineFeed();
  }
  At(row_, column_) = Cell{ch, colour_};
  if (row_ == rows_ && column_ == columns_) ++bottom_right_writes_;
  if (column_ == columns_)
    pending_wrap_ = true;
  else
    ++column_;
}

void VtScreen::Control(char ch) {
  switch (ch) {
    case '\a':
      ++bells_;
      break;
    case '\r':
      column_ = 1;
      pending_wrap_ = false;
      break;
    case '\n':
      LineFeed();
      pending_wrap_ = false;
      break;
    case '\b':
      if (column_ > 1) --column_;
      pending_wrap_ = false;
      break;
    default:
      unknown_.push_back("control " + std::to_string(static_cast<unsigned char>(ch)));
      break;
  }
}

void VtScreen::LineFeed() {
  if (row_ < rows_) {
    ++row_;
    return;
  }
  std::copy(cells_.begin() + columns_, cells_.end(), cells_.begin());
  std::fill(cells_.end() - columns_, cells_.end(), Cell{});
  ++scrolls_;
}

void VtScreen::EraseCells(int row, int from, int to) {
  for (int c = from; c <= to; ++c) At(row, c) = Cell{};
}

std::vector<int> VtScreen::Parameters() const {
  std::vector<int> values;
  int value = -1;  // -1: the parameter was left out
  for (char ch : sequence_) {
    if (ch >= '0' && ch <= '9') {
      value = (value < 0 ? 0 : value * 10) + (ch - '0');
    } else if (ch == ';') {
      values.push_back(value);
      value = -1;
    }
  }
  values.push_back(value);
  return values;
}

void VtScreen::Csi(char final_byte) {
  const std::vector<int> p = Parameters();
  auto param = [&](std::size_t i, int fallback) {
    return i < p.size() && p[i] >= 0 ? p[i] : fallback;
  };
  if (!sequence_.empty() && sequence_[0] == '?') {
    if (sequence_ == "?25" && final_byte == 'h') {
      cursor_visible_ = true;
    } else if (sequence_ == "?25" && final_byte == 'l') {
      cursor_visible_ = false;
    } else {
      unknown_.push_back("CSI " + sequence_ + final_byte);
    }
    return;
  }
  switch (final_byte) {
    case 'H':
    case 'f':
      row_ = std::clamp(std::max(param(0, 1), 1), 1, rows_);
      column_ = std::clamp(std::max(param(1, 1), 1), 1, columns_);
      pending_wrap_ = false;
      break;
    case 'J': {
      const int mode = param(0, 0);
      if (mode == 2) {
        for (int r = 1; r <= rows_; ++r) EraseCells(r, 1, columns_);
        ++full_clears_;
      } else if (mode == 0) {
        EraseCells(row_, column_, columns_);
        for (int r = row_ + 1; r <= rows_; ++r) EraseCells(r, 1, columns_);
      } else if (mode == 1) {
        for (int r = 1; r < row_; ++r) EraseCells(r, 1, columns_);
        EraseCells(row_, 1, column_);
      }
      break;
    }
    case 'K': {
      const int mode = param(0, 0);
      if (mode == 0) EraseCells(row_, column_, columns_);
      if (mode == 1) EraseCells(row_, 1, column_);
      if (mode == 2) EraseCells(row_, 1, columns_);
      break;
    }
    case 'm':
      for (std::size_t i = 0; i < p.size(); ++i) {
        const int code = param(i, 0);
        if (code == 0) {
          colour_ = kDefaultColour;
          ++resets_;
        } else if (code == 39) {
          colour_ = kDefaultColour;
        } else if (PaletteIndex(code) >= 0) {
          colour_ = PaletteIndex(code);
        } else {
          unknown_.push_back("SGR " + std::to_string(code));
        }
      }
      break;
    default:
      unknown_.push_back("CSI " + sequence_ + final_byte);
      break;
  }
}

}  // namespace chess::testing
