#include "preview/escp_printer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "preview/dot_font.h"

namespace preview {
namespace {

constexpr std::uint8_t kEsc = 27;
constexpr std::int32_t kInch = kUnitsPerInch;
constexpr std::int32_t kMinCommandFormLength = kInch / 6;
constexpr int kMaxHorizontalTabs = 32;
constexpr int kMaxVerticalTabs = 16;

std::int32_t InchesToUnits(double inches) {
  return static_cast<std::int32_t>(std::lround(inches * kInch));
}

int Word(std::uint8_t low, std::uint8_t high) {
  return low + 256 * high;
}

// Column pitch across the paper of an ESC * mode, in 1/2160 inch.
std::int32_t ColumnPitch(int mode) {
  switch (mode) {
    case 0:
    case 32:
    case 64:
      return kInch / 60;
    case 1:
    case 2:
    case 33:
    case 65:
      return kInch / 120;
    case 3:
      return kInch / 240;
    case 4:
      return kInch / 80;
    case 5:
      return kInch / 72;
    case 6:
    case 38:
    case 70:
      return kInch / 90;
    case 7:
      return kInch / 144;
    case 39:
    case 71:
      return kInch / 180;
    default:
      return kInch / 360;  // 40, 72, 73
  }
}

// The pins a graphics byte strikes, by its value.
constexpr std::array<std::uint8_t, 256> kPinsOf = [] {
  std::array<std::uint8_t, 256> pins{};
  for (std::size_t value = 1; value < pins.size(); ++value) {
    pins[value] = static_cast<std::uint8_t>(pins[value / 2] + (value & 1));
  }
  return pins;
}();

// The dots of a glyph, column by column and down each column.
struct GlyphDots {
  int count = 0;
  std::array<std::uint8_t, 5 * 7> column{};
  std::array<std::uint8_t, 5 * 7> row{};
};

const GlyphDots& GlyphDotsOf(int code) {
  static const std::array<GlyphDots, 128> kTable = [] {
    std::array<GlyphDots, 128> table{};
    for (std::size_t c = 0; c < table.size(); ++c) {
      const DotGlyph& glyph = DotFontGlyph(static_cast<int>(c));
      GlyphDots& dots = table[c];
      for (std::uint8_t column = 0; column < 5; ++column) {
        for (std::uint8_t row = 0; row < 7; ++row) {
          if ((glyph[column] & (1 << row)) == 0) continue;
          dots.column[static_cast<std::size_t>(dots.count)] = column;
          dots.row[static_cast<std::size_t>(dots.count)] = row;
          ++dots.count;
        }
      }
    }
    return table;
  }();
  return kTable[static_cast<std::size_t>(code) & 127];
}

// A parameter that may be given as 0/1 or as the digits "0"/"1".
bool Flag(std::uint8_t value) {
  return (value & 1) != 0;
}

}  // namespace

std::optional<std::string> CheckPaperSettings(const PaperSettings& paper) {
  if (paper.feed_units_per_inch != 216 && paper.feed_units_per_inch != 180) {
    return "the paper feed must be 216 (9-pin) or 180 (24-pin)";
  }
  if (!(paper.width_inches >= kMinPaperInches && paper.width_inches <= kMaxPaperWidthInches)) {
    return "the paper width must be 1 to 15 inches";
  }
  if (!(paper.form_length_inches >= kMinPaperInches && paper.form_length_inches <= kMaxFormLengthInches)) {
    return "the form length must be 1 to 22 inches";
  }
  if (paper.max_sheets < 0) return "the page limit must be at least 1";
  return std::nullopt;
}

namespace {

// The order of places, row by row and along each row, as one number.
std::uint64_t PlaceKey(const Dot& dot) {
  return std::uint64_t{static_cast<std::uint32_t>(dot.y) ^ 0x80000000u} << 32 |
         (static_cast<std::uint32_t>(dot.x) ^ 0x80000000u);
}

inline bool Before(const Dot& a, const Dot& b) {
  return PlaceKey(a) < PlaceKey(b);
}

// Sorts by place: by row, and along each row.
void SortDots(std::vector<Dot>& dots, std::vector<Dot>& scratch, std::vector<std::uint32_t>& starts) {
  const std::size_t count = dots.size();
  if (count < 2) return;
  std::int32_t min_y = dots[0].y;
  std::int32_t max_y = dots[0].y;
  bool sorted = true;
  for (std::size_t i = 1; i < count; ++i) {
    sorted = sorted && !Before(dots[i], dots[i - 1]);
    min_y = std::min(min_y, dots[i].y);
    max_y = std::max(max_y, dots[i].y);
  }
  if (sorted) return;
  const std::int64_t rows = std::int64_t{max_y} - min_y + 1;
  if (rows > 4 * static_cast<std::int64_t>(count) + 1024) {
    std::sort(dots.begin(), dots.end(), [](const Dot& a, const Dot& b) { return Before(a, b); });
    return;
  }
  // Rows by counting, keeping the order of arrival within a row: the
  // dots of a pass come column by column, so a row is mostly in order
  // already and only needs sorting when something went back over it.
  starts.assign(static_cast<std::size_t>(rows) + 1, 0);
  for (const Dot& dot : dots) ++starts[static_cast<std::size_t>(dot.y - min_y) + 1];
  for (std::size_t row = 1; row < starts.size(); ++row) starts[row] += starts[row - 1];
  scratch.resize(count);
  for (const Dot& dot : dots) scratch[starts[static_cast<std::size_t>(dot.y - min_y)]++] = dot;
  // `starts` now holds the end of each row. A row that went back along x
  // is sorted on its own.
  for (std::size_t i = 1; i < count; ++i) {
    if (scratch[i].y != scratch[i - 1].y || scratch[i].x >= scratch[i - 1].x) continue;
    const std::size_t row = static_cast<std::size_t>(scratch[i].y - min_y);
    const std::size_t row_end = starts[row];
    const std::size_t row_start = row == 0 ? 0 : starts[row - 1];
    std::sort(scratch.begin() + static_cast<std::ptrdiff_t>(row_start),
              scratch.begin() + static_cast<std::ptrdiff_t>(row_end),
              [](const Dot& a, const Dot& b) { return Before(a, b); });
    i = row_end;
  }
  dots.swap(scratch);
}

// Pre: `dots` sorted by place. Dots at one place become one.
void MergeSortedDots(std::vector<Dot>& dots) {
  if (dots.empty()) return;
  // Up to the first place struck twice nothing moves.
  std::size_t out = 1;
  while (out < dots.size() && PlaceKey(dots[out]) != PlaceKey(dots[out - 1])) ++out;
  for (std::size_t i = out; i < dots.size(); ++i) {
    if (PlaceKey(dots[out - 1]) == PlaceKey(dots[i])) {
      Dot& kept = dots[out - 1];
      kept.strikes = static_cast<std::uint16_t>(std::min<int>(kept.strikes + dots[i].strikes, kMaxStrikes));
      kept.diameter = std::max(kept.diameter, dots[i].diameter);
    } else {
      dots[out++] = dots[i];
    }
  }
  dots.resize(out);
}

}  // namespace

void MergeDots(std::vector<Dot>& dots, std::vector<Dot>& scratch) {
  std::vector<std::uint32_t> starts;
  SortDots(dots, scratch, starts);
  MergeSortedDots(dots);
}

void MergeDots(std::vector<Dot>& dots) {
  std::vector<Dot> scratch;
  MergeDots(dots, scratch);
}

EscpPrinter::EscpPrinter(const PaperSettings& paper, SheetSink& sink) : sink_(sink), paper_(paper) {
  // Out-of-range settings are brought into range rather than trusted; the
  // callers that take them from a user check them first.
  paper_.width_inches = std::clamp(paper_.width_inches, kMinPaperInches, kMaxPaperWidthInches);
  paper_.form_length_inches = std::clamp(paper_.form_length_inches, kMinPaperInches, kMaxFormLengthInches);
  if (std::isnan(paper_.width_inches)) paper_.width_inches = 8.5;
  if (std::isnan(paper_.form_length_inches)) paper_.form_length_inches = 11.0;
  paper_.max_sheets = std::max<std::int64_t>(paper_.max_sheets, 0);
  twenty_four_pin_ = paper_.feed_units_per_inch == 180;
  paper_.feed_units_per_inch = twenty_four_pin_ ? 180 : 216;
  feed_unit_ = kInch / paper_.feed_units_per_inch;
  pin_dot_ = static_cast<std::uint16_t>(3 * feed_unit_);
  paper_width_ = InchesToUnits(paper_.width_inches);
  default_form_length_ = InchesToUnits(paper_.form_length_inches);
  form_length_ = default_form_length_;
  Reset();
}

void EscpPrinter::Reset() {
  line_spacing_ = kInch / 6;
  form_length_ = default_form_length_;
  left_margin_ = 0;
  right_margin_ = paper_width_;
  style_ = Style{};
  tab_stops_.clear();
  for (std::int32_t stop = 8 * kInch / 10; stop < paper_width_; stop += 8 * kInch / 10) {
    tab_stops_.push_back(stop);
  }
  vertical_tabs_.clear();
  image_modes_ = {0, 1, 2, 3};
  x_ = 0;
}

void EscpPrinter::Feed(std::string_view bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t i = 0;
  while (i < size) {
    if (state_ == State::kImage && image_.bytes_per_column == 1 && !finished_) {
      // The columns of 8-dot graphics straight from the buffer.
      const std::size_t run =
          std::min<std::size_t>(size - i, static_cast<std::size_t>(image_.columns - image_.column));
      // Columns from `inside` on lie at or past the right margin: their
      // dots are only counted.
      const std::int64_t inside = std::max<std::int64_t>(
          0, (std::int64_t{right_margin_} - image_.x + image_.column_pitch - 1) / image_.column_pitch);
      const std::size_t drawn = std::min<std::size_t>(
          run, static_cast<std::size_t>(std::max<std::int64_t>(0, inside - image_.column)));
      for (const std::uint8_t* byte = data + i; byte != data + i + drawn; ++byte) {
        if (*byte != 0) {
          image_.bytes[0] = *byte;
          DrawColumn();
        }
        ++image_.column;
      }
      std::int64_t past = 0;
      for (const std::uint8_t* byte = data + i + drawn; byte != data + i + run; ++byte)
        past += kPinsOf[*byte];
      CountPastMargin(past);
      image_.column += static_cast<std::int32_t>(run - drawn);
      i += run;
      if (image_.column == image_.columns) EndImage();
      continue;
    }
    Put(data[i++]);
  }
}

void EscpPrinter::Put(std::uint8_t byte) {
  if (finished_) return;
  switch (state_) {
    case State::kText:
      Text(byte);
      break;
    case State::kCommand:
      StartCommand(byte);
      break;
    case State::kParameters:
      parameters_[static_cast<std::size_t>(parameter_count_++)] = byte;
      // ESC C NUL n: a zero line count announces the form length in inches.
      if (layout_.shape == EscShape::kFormLength && parameter_count_ == 1 && byte == 0) {
        parameters_needed_ = 2;
      }
      if (parameter_count_ == parameters_needed_) RunCommand();
      break;
    case State::kImage:
      ImageByte(byte);
      break;
    case State::kList:
      ListByte(byte);
      break;
    case State::kSkip:
      if (--skip_left_ <= 0) state_ = State::kText;
      break;
    case State::kDownload:
      DownloadByte(byte);
      break;
    case State::kRaster:
      RasterByte(byte);
      break;
  }
}

void EscpPrinter::Text(std::uint8_t byte) {
  if (byte == kEsc) {
    last_was_character_ = false;
    state_ = State::kCommand;
  } else if (byte < 32) {
    last_was_character_ = false;
    Control(byte);
  } else if (byte == 127) {
    // DEL: takes back the last character of the line in the buffer.
    if (last_was_character_) {
      line_dots_.resize(last_character_start_);
      x_ = last_character_x_;
    }
    last_was_character_ = false;
  } else if (byte < 127) {
    PrintCharacter(byte);
  } else if (byte >= 160 && byte < 255) {
    PrintCharacter(byte - 128);
  } else {
    last_was_character_ = false;
  }
}

void EscpPrinter::Control(std::uint8_t byte) {
  switch (byte) {
    case 8:  // BS
      x_ = std::max(left_margin_, x_ - CharacterWidth() - style_.extra_space);
      break;
    case 9: {  // HT
      auto next = std::upper_bound(tab_stops_.begin(), tab_stops_.end(), x_ - left_margin_);
      if (next != tab_stops_.end() && left_margin_ + *next <= right_margin_) {
        x_ = left_margin_ + *next;
      }
      break;
    }
    case 10:  // LF: down one line and back to the left margin
      LineFeed(line_spacing_);
      break;
    case 11:  // VT
      VerticalTab();
      break;
    case 12:  // FF
      FormFeed();
      break;
    case 13:  // CR
      PrintLine();
      CarriageReturn();
      break;
    case 14:  // SO: double width up to the end of the line
      style_.one_line_double_width = true;
      break;
    case 15:  // SI
      style_.condensed = true;
      break;
    case 18:  // DC2
      style_.condensed = false;
      break;
    case 20:  // DC4
      style_.one_line_double_width = false;
      break;
    case 24:  // CAN: the line in the buffer is thrown away
      line_dots_.clear();
      x_ = left_margin_;
      break;
    default:  // NUL, BEL, DC1, DC3 and the rest do nothing visible
      break;
  }
}

void EscpPrinter::StartCommand(std::uint8_t byte) {
  command_ = byte;
  layout_ = LookUpEscCommand(byte);
  parameter_count_ = 0;
  parameters_needed_ = layout_.parameters;
  state_ = State::kText;
  if (layout_.shape == EscShape::kUnknown) {
    ++stats_.unknown_commands;
    return;
  }
  if (parameters_needed_ == 0) {
    RunCommand();
  } else {
    state_ = State::kParameters;
  }
}

void EscpPrinter::RunCommand() {
  state_ = State::kText;
  const auto& p = parameters_;
  switch (layout_.shape) {
    case EscShape::kUnknown:
      break;
    case EscShape::kFixed:
    case EscShape::kFormLength:
      ActOnCommand();
      break;
    case EscShape::kBitImage: {
      int index = command_ == 'K' ? 0 : command_ == 'L' ? 1 : command_ == 'Y' ? 2 : 3;
      BeginImage(image_modes_[static_cast<std::size_t>(index)], Word(p[0], p[1]));
      break;
    }
    case EscShape::kSelectBitImage:
      // An undefined mode has no column size; the printer ignores the
      // command and its data bytes are taken as text.
      if (BytesPerColumn(p[0]) != 0) BeginImage(p[0], Word(p[1], p[2]));
      break;
    case EscShape::kNineDotImage:
      BeginNineDotImage(p[0], Word(p[1], p[2]));
      break;
    case EscShape::kTabList:
      list_kind_ = ListKind::kHorizontal;
      list_max_ = kMaxHorizontalTabs;
      list_count_ = 0;
      list_last_ = 0;
      list_values_.clear();
      state_ = State::kList;
      break;
    case EscShape::kVerticalTabList:
    case EscShape::kChannelTabList:
      list_kind_ = layout_.shape == EscShape::kVerticalTabList ? ListKind::kVertical : ListKind::kIgnored;
      list_max_ = kMaxVerticalTabs;
      list_count_ = 0;
      list_last_ = 0;
      list_values_.clear();
      state_ = State::kList;
      break;
    case EscShape::kExtended:
      Skip(Word(p[1], p[2]));
      break;
    case EscShape::kDownload:
      // ESC & NUL n m defines the characters n to m.
      if (p[2] >= p[1]) {
        download_characters_left_ = p[2] - p[1] + 1;
        download_head_count_ = 0;
        download_bytes_left_ = 0;
        state_ = State::kDownload;
      }
      break;
    case EscShape::kRaster: {
      // ESC . c v h m nL nH: m rows of nL + 256 nH dots, a bit per dot.
      // Only the uncompressed (c = 0) and run-length (c = 1) forms have data
      // whose length is known here; the TIFF form (c = 2) is a mode of its
      // own that the model does not follow.
      std::int64_t row_bytes = (Word(p[4], p[5]) + 7) / 8;
      raster_left_ = row_bytes * p[3];
      raster_compressed_ = p[0] == 1;
      raster_literal_left_ = 0;
      raster_repeat_pending_ = false;
      if (p[0] <= 1 && raster_left_ > 0) state_ = State::kRaster;
      break;
    }
  }
}

void EscpPrinter::ActOnCommand() {
  const std::uint8_t n = parameters_[0];
  switch (command_) {
    case 14:  // ESC SO
      style_.one_line_double_width = true;
      break;
    case 15:  // ESC SI
      style_.condensed = true;
      break;
    case ' ':
      style_.extra_space = n * (twenty_four_pin_ ? kInch / 180 : kInch / 120);
      break;
    case '!':
      style_.cpi = (n & 1) != 0 ? 12 : 10;
      style_.condensed = (n & 4) != 0;
      style_.emphasized = (n & 8) != 0;
      style_.double_strike = (n & 16) != 0;
      style_.double_width = (n & 32) != 0;
      style_.underline = (n & 128) != 0;
      break;
    case '$': {
      std::int32_t x = left_margin_ + Word(parameters_[0], parameters_[1]) * (kInch / 60);
      if (x <= right_margin_) x_ = x;
      break;
    }
    case '\\': {
      auto steps = static_cast<std::int16_t>(Word(parameters_[0], parameters_[1]));
      std::int32_t x = x_ + steps * (twenty_four_pin_ ? kInch / 180 : kInch / 120);
      if (x >= left_margin_ && x <= right_margin_) x_ = x;
      break;
    }
    case '+':
      line_spacing_ = n * (kInch / 360);
      break;
    case '-':
      style_.underline = Flag(n);
      break;
    case '0':
      line_spacing_ = kInch / 8;
      break;
    case '1':
      line_spacing_ = 7 * kInch / 72;
      break;
    case '2':
      line_spacing_ = kInch / 6;
      break;
    case '3':
      line_spacing_ = n * feed_unit_;
      break;
    case '?': {
      // The commands whose graphics mode ESC ? reassigns.
      constexpr std::array<std::uint8_t, 4> kLetters = {'K', 'L', 'Y', 'Z'};
      for (std::size_t i = 0; i < kLetters.size(); ++i) {
        if (parameters_[0] == kLetters[i] && BytesPerColumn(parameters_[1]) != 0) {
          image_modes_[i] = parameters_[1];
        }
      }
      break;
    }
    case '@':
      PrintLine();
      Reset();
      break;
    case 'A':
      line_spacing_ = n * (twenty_four_pin_ ? kInch / 60 : kInch / 72);
      break;
    case 'C':
      if (n != 0) {
        if (line_spacing_ > 0) SetFormLength(std::int64_t{n} * line_spacing_);
      } else if (parameters_[1] != 0) {
        SetFormLength(std::int64_t{parameters_[1]} * kInch);
      }
      break;
    case 'E':
      style_.emphasized = true;
      break;
    case 'F':
      style_.emphasized = false;
      break;
    case 'G':
      style_.double_strike = true;
      break;
    case 'H':
      style_.double_strike = false;
      break;
    case 'J':
      PrintLine();
      Advance(n * feed_unit_);
      break;
    case 'M':
      style_.cpi = 12;
      break;
    case 'P':
      style_.cpi = 10;
      break;
    case 'g':
      style_.cpi = 15;
      break;
    case 'Q':
      SetRightMargin(n * (CharacterWidth() + style_.extra_space));
      break;
    case 'W':
      style_.double_width = Flag(n);
      break;
    case 'j':
      // Reverse feed, n/216 inch; the model keeps no sheet that is already
      // finished, so the paper stops at the top of the current one.
      PrintLine();
      y_ = std::max(0, y_ - n * (kInch / 216));
      break;
    case 'l':
      SetLeftMargin(n * (CharacterWidth() + style_.extra_space));
      break;
    default:  // commands taken without an effect on the dots
      break;
  }
}

void EscpPrinter::SetLeftMargin(std::int32_t position) {
  if (position >= right_margin_) return;
  left_margin_ = position;
  x_ = std::max(x_, left_margin_);
}

void EscpPrinter::SetRightMargin(std::int32_t position) {
  if (position <= left_margin_ || position > paper_width_) return;
  right_margin_ = position;
  x_ = std::min(x_, right_margin_);
}

void EscpPrinter::SetFormLength(std::int64_t length) {
  // The printer takes the current line as the new top of form; a sheet in
  // progress ends here (a blank one is left out).
  PrintLine();
  if (y_ > 0) {
    EmitSheet(y_, false);
    y_ = 0;
  }
  form_length_ = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(length, kMinCommandFormLength, InchesToUnits(kMaxFormLengthInches)));
}

std::int32_t EscpPrinter::CharacterWidth() const {
  std::int32_t width = kInch / style_.cpi;
  if (style_.condensed) {
    if (style_.cpi == 10) width = 7 * kInch / 120;  // 17.1 cpi
    if (style_.cpi == 12) width = kInch / 20;
  }
  if (style_.double_width || style_.one_line_double_width) width *= 2;
  return width;
}

void EscpPrinter::PrintCharacter(int code) {
  const std::int32_t width = CharacterWidth();
  const std::int32_t advance = width + style_.extra_space;
  if (x_ + advance > right_margin_ && x_ > left_margin_) {
    // The printer prints the full line and goes on at the next one.
    LineFeed(line_spacing_);
  }
  last_was_character_ = true;
  last_character_start_ = line_dots_.size();
  last_character_x_ = x_;

  const std::int32_t step = width / 6;
  const std::int32_t pin = 3 * feed_unit_;
  const DotGlyph& glyph = DotFontGlyph(code);
  const std::size_t most_dots =
      3 * 5 * 7 + (style_.underline ? static_cast<std::size_t>(advance / (step / 2)) + 1 : 0);
  if (x_ + advance <= right_margin_ && KeepsSheets() && !sheet_full_ &&
      line_dots_.size() + sheet_dots_.size() + most_dots < kMaxSheetDots) {
    // The common case of a character inside the margins on a sheet with
    // room, without the checks of each dot: every dot lies left of
    // x_ + advance.
    const GlyphDots& places = GlyphDotsOf(code);
    const bool emphasized = style_.emphasized;
    const bool double_strike = style_.double_strike;
    std::vector<Dot>& dots = line_dots_;
    for (int i = 0; i < places.count; ++i) {
      const std::int32_t x = x_ + places.column[static_cast<std::size_t>(i)] * step;
      const std::int32_t y = y_ + places.row[static_cast<std::size_t>(i)] * pin;
      dots.push_back(Dot{x, y, 1, pin_dot_});
      if (emphasized) dots.push_back(Dot{x + step / 2, y, 1, pin_dot_});
      if (double_strike) dots.push_back(Dot{x, y + feed_unit_, 1, pin_dot_});
    }
    if (style_.underline) {
      for (std::int32_t x = x_; x < x_ + advance; x += step / 2)
        line_dots_.push_back(Dot{x, y_ + 8 * pin, 1, pin_dot_});
    }
    x_ += advance;
    return;
  }
  for (std::int32_t column = 0; column < 5; ++column) {
    const std::uint8_t bits = glyph[static_cast<std::size_t>(column)];
    for (std::int32_t row = 0; row < 7; ++row) {
      if ((bits & (1 << row)) == 0) continue;
      const std::int32_t x = x_ + column * step;
      const std::int32_t y = y_ + row * pin;
      AddDot(x, y, pin_dot_);
      if (style_.emphasized) AddDot(std::min(x + step / 2, paper_width_), y, pin_dot_);
      if (style_.double_strike) AddDot(x, y + feed_unit_, pin_dot_);
    }
  }
  if (style_.underline) {
    for (std::int32_t x = x_; x < x_ + advance; x += step / 2) {
      AddDot(std::min(x, paper_width_), y_ + 8 * pin, pin_dot_);
    }
  }
  x_ = std::min(x_ + advance, right_margin_);
}

void EscpPrinter::BeginImage(int mode, std::int32_t columns) {
  image_ = Image{};
  image_.x = x_;
  image_.columns = columns;
  image_.column_pitch = ColumnPitch(mode);
  image_.bytes_per_column = BytesPerColumn(mode);
  image_.pins = 8 * image_.bytes_per_column;
  switch (image_.bytes_per_column) {
    case 3:
      image_.pin_pitch = kInch / 180;
      break;
    case 6:
      image_.pin_pitch = kInch / 360;
      break;
    default:
      image_.pin_pitch = 3 * feed_unit_;
      break;
  }
  // The dots are as large as the pins lie apart: those of 24-pin graphics
  // 1/180 inch, those of 8-dot graphics 1/72 inch (9-pin) or 1/60 (24-pin).
  image_.diameter = static_cast<std::uint16_t>(image_.pin_pitch);
  if (columns > 0) state_ = State::kImage;
}

void EscpPrinter::BeginNineDotImage(int mode, std::int32_t columns) {
  image_ = Image{};
  image_.x = x_;
  image_.columns = columns;
  image_.column_pitch = mode == 0 ? kInch / 60 : kInch / 120;
  image_.bytes_per_column = 2;
  image_.pins = 9;
  image_.pin_pitch = 3 * feed_unit_;
  image_.diameter = pin_dot_;
  if (columns > 0) state_ = State::kImage;
}

void EscpPrinter::ImageByte(std::uint8_t byte) {
  image_.bytes[static_cast<std::size_t>(image_.byte_index++)] = byte;
  if (image_.byte_index < image_.bytes_per_column) return;
  DrawColumn();
  image_.byte_index = 0;
  if (++image_.column == image_.columns) EndImage();
}

void EscpPrinter::EndImage() {
  state_ = State::kText;
  const std::int64_t end = image_.x + std::int64_t{image_.columns} * image_.column_pitch;
  x_ = static_cast<std::int32_t>(std::min<std::int64_t>(end, right_margin_));
}

void EscpPrinter::DrawColumn() {
  const std::int64_t x64 = image_.x + std::int64_t{image_.column} * image_.column_pitch;
  if (image_.bytes_per_column == 1 && x64 < right_margin_ && KeepsSheets() &&
      line_dots_.size() + sheet_dots_.size() + 8 < kMaxSheetDots && !sheet_full_) {
    // The common case of 8-dot graphics on a sheet with room, without the
    // checks of each dot.
    const auto x = static_cast<std::int32_t>(x64);
    for (unsigned bits = image_.bytes[0]; bits != 0; bits &= bits - 1) {
      const int pin = 7 - __builtin_ctz(bits);  // bit value 128 drives the top pin
      line_dots_.push_back(Dot{x, y_ + pin * image_.pin_pitch, 1, image_.diameter});
    }
    return;
  }
  if (x64 >= right_margin_) {
    int struck = 0;
    for (int pin = 0; pin < image_.pins; ++pin) {
      struck += (image_.bytes[static_cast<std::size_t>(pin / 8)] >> (7 - pin % 8)) & 1;
    }
    CountPastMargin(struck);
    return;
  }
  for (int pin = 0; pin < image_.pins; ++pin) {
    // The first byte drives the top pins, its bit value 128 the top one.
    const std::uint8_t byte = image_.bytes[static_cast<std::size_t>(pin / 8)];
    if ((byte & (0x80 >> (pin % 8))) == 0) continue;
    AddDot(static_cast<std::int32_t>(std::min<std::int64_t>(x64, paper_width_)), y_ + pin * image_.pin_pitch,
           image_.diameter);
  }
}

void EscpPrinter::ListByte(std::uint8_t byte) {
  // A NUL, or a stop that is not beyond the one before, ends the list.
  if (byte == 0 || byte <= list_last_) {
    state_ = State::kText;
  } else {
    list_last_ = byte;
    list_values_.push_back(byte);
    if (++list_count_ == list_max_) state_ = State::kText;
  }
  if (state_ != State::kText) return;
  if (list_kind_ == ListKind::kHorizontal) {
    tab_stops_.clear();
    const std::int32_t column = CharacterWidth() + style_.extra_space;
    for (std::int32_t stop : list_values_) tab_stops_.push_back(stop * column);
  } else if (list_kind_ == ListKind::kVertical) {
    vertical_tabs_.clear();
    for (std::int32_t stop : list_values_) {
      vertical_tabs_.push_back(stop * line_spacing_);
    }
  }
}

void EscpPrinter::DownloadByte(std::uint8_t byte) {
  // 9-pin: an attribute byte and 11 column bytes per character. 24-pin: a
  // head of three bytes (space left, width, space right), then three bytes
  // for each of the `width` columns.
  if (download_bytes_left_ == 0) {
    if (!twenty_four_pin_) {
      download_bytes_left_ = 11;
      return;
    }
    download_head_[static_cast<std::size_t>(download_head_count_++)] = byte;
    if (download_head_count_ < 3) return;
    download_head_count_ = 0;
    download_bytes_left_ = 3 * download_head_[1];
    if (download_bytes_left_ > 0) return;
  } else if (--download_bytes_left_ > 0) {
    return;
  }
  if (--download_characters_left_ == 0) state_ = State::kText;
}

void EscpPrinter::RasterByte(std::uint8_t byte) {
  if (!raster_compressed_) {
    if (--raster_left_ == 0) state_ = State::kText;
    return;
  }
  // Run-length form: a counter below 128 announces counter + 1 literal
  // bytes; a counter of 128 or more, one byte repeated 257 - counter times.
  if (raster_literal_left_ > 0) {
    --raster_literal_left_;
    --raster_left_;
  } else if (raster_repeat_pending_) {
    raster_repeat_pending_ = false;
  } else if (byte < 128) {
    raster_literal_left_ = byte + 1;
    return;
  } else {
    raster_left_ -= 257 - byte;
    raster_repeat_pending_ = true;
    return;
  }
  if (raster_left_ <= 0 && raster_literal_left_ == 0) state_ = State::kText;
}

void EscpPrinter::Skip(std::int64_t count) {
  skip_left_ = count;
  if (count > 0) state_ = State::kSkip;
}

void EscpPrinter::AddDot(std::int32_t x, std::int32_t y, std::uint16_t diameter) {
  if (!KeepsSheets()) return;  // past the last kept sheet
  if (x >= right_margin_) {
    CountPastMargin(1);
    return;
  }
  if (line_dots_.size() + sheet_dots_.size() >= kMaxSheetDots) Compact();
  if (sheet_full_) {
    ++stats_.dots_dropped;
    sheet_dropped_dots_ = true;
    return;
  }
  line_dots_.push_back(Dot{x, y, 1, diameter});
}

void EscpPrinter::CountPastMargin(std::int64_t dots) {
  // Past the right margin the printer drops graphics data; text that would
  // go there has wrapped before, except for a character wider than the
  // whole line. The margin is the paper's edge unless the stream set one
  // inside it.
  if (!KeepsSheets()) return;  // past the last kept sheet
  (right_margin_ < paper_width_ ? stats_.dots_past_margin : stats_.dots_beyond_edge) += dots;
}

void EscpPrinter::Compact() {
  SortDots(line_dots_, scratch_, row_starts_);
  MergeSortedDots(line_dots_);
  SortDots(sheet_dots_, scratch_, row_starts_);
  MergeSortedDots(sheet_dots_);
  sheet_sorted_ = true;
  last_was_character_ = false;  // the line's order is gone
  if (line_dots_.size() + sheet_dots_.size() >= kMaxSheetDots / 4 * 3) {
    sheet_full_ = true;
  }
}

void EscpPrinter::PrintLine() {
  last_was_character_ = false;
  if (line_dots_.empty()) return;
  // The sheet's dots are kept sorted by place as lines come, so that a
  // finished sheet needs no sort of its own: a line is put in order (its
  // rows are few), and merged with the end of the sheet where it reaches
  // back over it (lines closer than their height, a reverse feed).
  const std::size_t before = sheet_dots_.size();
  AppendLineInOrder();
  line_dots_.clear();
  if (!sheet_sorted_ || before == 0 || !Before(sheet_dots_[before], sheet_dots_[before - 1])) return;
  const auto line = sheet_dots_.begin() + static_cast<std::ptrdiff_t>(before);
  const auto first = std::upper_bound(sheet_dots_.begin(), line, *line, Before);
  const auto tail = static_cast<std::size_t>(line - first);
  if (tail > 4 * (sheet_dots_.size() - before) + 64) {
    // Far back: merging every such line would cost the whole sheet each
    // time; the sheet is sorted once when it is finished.
    sheet_sorted_ = false;
    return;
  }
  scratch_.assign(first, line);
  auto out = first;
  auto a = scratch_.begin();
  auto b = line;
  while (a != scratch_.end() && b != sheet_dots_.end()) *out++ = Before(*b, *a) ? *b++ : *a++;
  // What is left of the line is in place already.
  std::copy(a, scratch_.end(), out);
}

void EscpPrinter::AppendLineInOrder() {
  const std::size_t count = line_dots_.size();
  const Dot* dots = line_dots_.data();
  // Every dot of the line lies in the few rows below the head (y_ has not
  // moved since the line began): they are counted row by row.
  std::uint32_t* rows = line_rows_.data();
  std::int32_t low = kLineRows;
  std::int32_t high = -1;
  bool sorted = true;
  bool near = true;
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t row = dots[i].y - y_;
    if (row < 0 || row >= kLineRows) {
      near = false;
      break;
    }
    ++rows[row + 1];
    low = std::min(low, row);
    high = std::max(high, row);
    sorted = sorted && (i == 0 || !Before(dots[i], dots[i - 1]));
  }
  if (!near || sorted) {
    if (high >= low) std::fill(rows + low + 1, rows + high + 2, 0u);
    if (!near) SortDots(line_dots_, scratch_, row_starts_);
    sheet_dots_.insert(sheet_dots_.end(), line_dots_.begin(), line_dots_.end());
    return;
  }
  // rows[r] becomes the first place of row r, counted from the line's start.
  for (std::int32_t r = low + 1; r <= high + 1; ++r) rows[r] += rows[r - 1];
  if (line_order_.size() < count) line_order_.resize(count);
  Dot* out = line_order_.data();
  for (std::size_t i = 0; i < count; ++i) out[rows[dots[i].y - y_]++] = dots[i];
  // rows[r] is now the end of row r. A row whose dots went back along x is
  // sorted on its own.
  for (std::size_t i = 1; i < count; ++i) {
    if (out[i].y != out[i - 1].y || out[i].x >= out[i - 1].x) continue;
    const std::int32_t row = out[i].y - y_;
    const std::uint32_t row_start = row > low ? rows[row - 1] : 0;
    std::sort(out + row_start, out + rows[row], [](const Dot& a, const Dot& b) { return Before(a, b); });
    i = rows[row];
  }
  std::fill(rows + low, rows + high + 2, 0u);
  sheet_dots_.insert(sheet_dots_.end(), out, out + count);
}

void EscpPrinter::CarriageReturn() {
  x_ = left_margin_;
  style_.one_line_double_width = false;
}

void EscpPrinter::LineFeed(std::int32_t amount) {
  PrintLine();
  CarriageReturn();
  Advance(amount);
}

void EscpPrinter::Advance(std::int32_t amount) {
  y_ += amount;
  while (y_ >= form_length_) {
    EmitSheet(form_length_, true);
    y_ -= form_length_;
  }
}

void EscpPrinter::FormFeed() {
  PrintLine();
  CarriageReturn();
  EmitSheet(form_length_, true);
  y_ = 0;
}

void EscpPrinter::VerticalTab() {
  if (vertical_tabs_.empty()) {
    LineFeed(line_spacing_);
    return;
  }
  auto next = std::upper_bound(vertical_tabs_.begin(), vertical_tabs_.end(), y_);
  if (next == vertical_tabs_.end() || *next >= form_length_) {
    FormFeed();
  } else {
    LineFeed(*next - y_);
  }
}

void EscpPrinter::EmitSheet(std::int32_t length, bool keep_blank) {
  // Sorted by place, the sheet's own dots come first and those below its
  // foot (of the sheets after it) last.
  if (!sheet_sorted_) SortDots(sheet_dots_, scratch_, row_starts_);
  MergeSortedDots(sheet_dots_);
  sheet_sorted_ = true;  // the dots below the foot stay sorted
  const auto foot = std::partition_point(sheet_dots_.begin(), sheet_dots_.end(),
                                         [length](const Dot& dot) { return dot.y < length; });
  below_.assign(foot, sheet_dots_.end());
  for (Dot& dot : below_) dot.y -= length;
  sheet_dots_.erase(foot, sheet_dots_.end());
  // The sheet's dots go to the sheet handed on; its old memory, and the
  // dots below, to the dots of the sheet to come.
  sheet_.dots.swap(sheet_dots_);
  sheet_dots_.swap(below_);
  const bool dropped = sheet_dropped_dots_;
  sheet_full_ = false;
  sheet_dropped_dots_ = false;
  if (sheet_.dots.empty() && !keep_blank) return;

  ++stats_.sheets;
  if (paper_.max_sheets != 0 && stats_.sheets > paper_.max_sheets) {
    ++stats_.sheets_left_out;
    sheet_dots_.clear();
    return;
  }
  sheet_.number = stats_.sheets;
  sheet_.width = paper_width_;
  sheet_.length = length;
  sheet_.feed_units_per_inch = paper_.feed_units_per_inch;
  sheet_.dots_dropped = dropped;
  sink_.TakeSheet(sheet_);
}

void EscpPrinter::Finish() {
  if (finished_) return;
  state_ = State::kText;
  PrintLine();
  // Dots below the foot of the current sheet run on to the next ones.
  while (!sheet_dots_.empty() && KeepsSheets()) {
    EmitSheet(form_length_, true);
  }
  if (stats_.sheets == 0) EmitSheet(form_length_, true);
  finished_ = true;
}

}  // namespace preview
