#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "preview/escp_commands.h"
#include "preview/printed_sheet.h"

namespace preview {

// The paper in the printer and the printer's kind.
struct PaperSettings {
  // Feed units per inch: 216 for a 9-pin printer, 180 for a 24-pin one.
  // ESC 3 n and ESC J n move the paper n of these units; the pins of 8-dot
  // graphics lie 3 units apart.
  int feed_units_per_inch = 216;
  double width_inches = 8.5;
  double form_length_inches = 11.0;
  // When not 0, sheets past this many are fed through but not kept (a
  // limit the user sets); 0 keeps every sheet.
  std::int64_t max_sheets = 0;
};

constexpr double kMinPaperInches = 1.0;
constexpr double kMaxPaperWidthInches = 15.0;
constexpr double kMaxFormLengthInches = 22.0;  // the ESC C NUL n limit
// The most distinct dots one sheet keeps (a 15-inch sheet 22 inches long
// printed solid at 120 x 72 dpi holds 2.9 million); later dots of a sheet
// that is full are counted in `PrinterStats::dots_dropped`.
constexpr std::size_t kMaxSheetDots = 4'000'000;

// An error text when a setting is out of range, nothing when all are good.
std::optional<std::string> CheckPaperSettings(const PaperSettings& paper);

struct PrinterStats {
  std::int64_t sheets = 0;           // sheets finished, kept or not
  std::int64_t sheets_left_out = 0;  // finished past `max_sheets`
  // Dots that would have fallen beyond the right edge of the paper (a
  // layout wider than the paper), and graphics past a right margin that the
  // stream set inside the paper (ESC Q), which the printer drops.
  std::int64_t dots_beyond_edge = 0;
  std::int64_t dots_past_margin = 0;
  std::int64_t dots_dropped = 0;      // dots of sheets that were full
  std::int64_t unknown_commands = 0;  // ESC sequences no printer defines
};

// A model of an Epson ESC/P dot-matrix printer (9-pin FX or 24-pin LQ) on
// continuous paper. It takes the printer's byte stream in pieces of any
// size, draws the dots that the pins would strike, and hands every finished
// sheet to the sink. The paper is taken to be loaded with the print head at
// the top of the first sheet, at the left edge.
//
// The model buffers a line the way the printer does: dots since the last
// CR, LF, FF or paper move can be taken back by CAN (the whole line) and
// DEL (the last character). Every other byte value is harmless: unknown ESC
// commands are skipped by their parameter counts, positions are kept inside
// the paper, and memory is bounded by one sheet of dots.
//
// Characters print in the model's own 5 x 7 draft font at 10, 12 or 15
// characters per inch, condensed and double width; emphasized, double strike
// and underline are drawn, italics, super- and subscript and letter quality
// are taken but not drawn. Codes 160 to 254 print as codes 32 to 126
// (Epson's italic character table, drawn upright); codes 128 to 159 and
// 255 are ignored.
class EscpPrinter {
 public:
  EscpPrinter(const PaperSettings& paper, SheetSink& sink);

  void Put(std::uint8_t byte);
  void Feed(std::string_view bytes);
  // The end of the stream: the line in the buffer is printed and every sheet
  // that holds dots is handed on. A stream that printed nothing gives one
  // blank sheet. Nothing may be put after Finish().
  void Finish();

  const PrinterStats& stats() const { return stats_; }
  // The print position: across from the left edge, down from the top of
  // the current sheet, in 1/2160 inch.
  std::int32_t head_x() const { return x_; }
  std::int32_t paper_y() const { return y_; }

 private:
  enum class State : std::uint8_t {
    kText,
    kCommand,     // ESC has been read
    kParameters,  // collecting the fixed parameters of `command_`
    kImage,       // bit-image column bytes
    kList,        // a NUL-terminated list of tab stops
    kSkip,        // bytes of a command that are read and not used
    kDownload,    // ESC & character definitions
    kRaster,      // ESC . raster data
  };

  // The layout of one bit-image command.
  struct Image {
    std::int32_t x = 0;             // head position at the command
    std::int32_t column_pitch = 0;  // across, in 1/2160 inch
    std::int32_t pin_pitch = 0;     // down, in 1/2160 inch
    int bytes_per_column = 1;
    int pins = 8;                // pins of one column (8, 9, 24, 48)
    std::uint16_t diameter = 0;  // of a dot, in 1/2160 inch: the pin spacing
    std::int32_t columns = 0;
    std::int32_t column = 0;  // the column being read
    int byte_index = 0;
    std::array<std::uint8_t, 6> bytes{};
  };

  enum class ListKind : std::uint8_t { kHorizontal, kVertical, kIgnored };

  struct Style {
    int cpi = 10;  // 10, 12 or 15
    bool condensed = false;
    bool double_width = false;
    bool one_line_double_width = false;
    bool emphasized = false;
    bool double_strike = false;
    bool underline = false;
    std::int32_t extra_space = 0;  // ESC SP, in 1/2160 inch
  };

  void Text(std::uint8_t byte);
  void Control(std::uint8_t byte);
  void StartCommand(std::uint8_t byte);
  void RunCommand();
  void ActOnCommand();
  void BeginImage(int mode, std::int32_t columns);
  void BeginNineDotImage(int mode, std::int32_t columns);
  void ImageByte(std::uint8_t byte);
  void DrawColumn();
  void EndImage();
  void ListByte(std::uint8_t byte);
  void DownloadByte(std::uint8_t byte);
  void RasterByte(std::uint8_t byte);
  void Skip(std::int64_t count);

  void Reset();
  void PrintCharacter(int code);
  std::int32_t CharacterWidth() const;  // without ESC SP spacing
  // A dot at or past the right margin is counted, not kept.
  void AddDot(std::int32_t x, std::int32_t y, std::uint16_t diameter);
  bool KeepsSheets() const { return paper_.max_sheets == 0 || stats_.sheets < paper_.max_sheets; }
  // Counts dots at or past the right margin, which are not kept.
  void CountPastMargin(std::int64_t dots);
  void Compact();
  void PrintLine();
  // Appends the line's dots to the sheet's, sorted by place.
  void AppendLineInOrder();
  void CarriageReturn();
  void LineFeed(std::int32_t amount);
  void Advance(std::int32_t amount);
  void FormFeed();
  void VerticalTab();
  void EmitSheet(std::int32_t length, bool keep_blank);
  void SetFormLength(std::int64_t length);
  void SetLeftMargin(std::int32_t position);
  void SetRightMargin(std::int32_t position);

  SheetSink& sink_;
  PaperSettings paper_;
  std::int32_t paper_width_;  // 1/2160 inch
  std::int32_t default_form_length_;
  std::int32_t feed_unit_;  // 10 (1/216 inch) or 12 (1/180 inch)
  std::uint16_t pin_dot_;   // the dot of 8-dot graphics and text: 3 feed units
  bool twenty_four_pin_;

  // Printer settings (ESC @ returns them to these defaults).
  std::int32_t line_spacing_ = 360;
  std::int32_t form_length_ = 0;
  std::int32_t left_margin_ = 0;
  std::int32_t right_margin_ = 0;
  Style style_;
  std::vector<std::int32_t> tab_stops_;
  std::vector<std::int32_t> vertical_tabs_;
  std::array<std::uint8_t, 4> image_modes_{};  // ESC K, L, Y, Z

  // Head and paper.
  std::int32_t x_ = 0;
  std::int32_t y_ = 0;

  // Dots of the line in the buffer, and of the sheet so far (including dots
  // below its foot that belong to the sheets after it).
  std::vector<Dot> line_dots_;
  std::vector<Dot> sheet_dots_;
  // Memory used again from sheet to sheet: the sheet handed on, the dots
  // below its foot, the sort's.
  Sheet sheet_;
  std::vector<Dot> below_;
  std::vector<Dot> scratch_;
  std::vector<std::uint32_t> row_starts_;  // the sort's
  // The rows below the head that a line's dots may reach, counted when it
  // is put in order (zero between lines).
  static constexpr std::int32_t kLineRows = 1024;
  std::vector<std::uint32_t> line_rows_ = std::vector<std::uint32_t>(kLineRows + 2, 0);
  std::vector<Dot> line_order_;  // the line in order; only grows
  // False when a line went far back over the sheet's dots: then they are
  // sorted when the sheet is finished.
  bool sheet_sorted_ = true;
  bool sheet_full_ = false;
  bool sheet_dropped_dots_ = false;
  bool last_was_character_ = false;
  std::size_t last_character_start_ = 0;
  std::int32_t last_character_x_ = 0;

  // Parser.
  State state_ = State::kText;
  std::uint8_t command_ = 0;
  EscCommand layout_;
  std::array<std::uint8_t, 8> parameters_{};
  int parameter_count_ = 0;
  int parameters_needed_ = 0;
  Image image_;
  ListKind list_kind_ = ListKind::kIgnored;
  int list_count_ = 0;
  int list_max_ = 0;
  int list_last_ = 0;
  std::vector<std::int32_t> list_values_;
  std::int64_t skip_left_ = 0;
  std::int32_t download_characters_left_ = 0;
  std::array<std::uint8_t, 3> download_head_{};
  int download_head_count_ = 0;
  std::int32_t download_bytes_left_ = 0;
  std::int64_t raster_left_ = 0;
  bool raster_compressed_ = false;
  int raster_literal_left_ = 0;
  bool raster_repeat_pending_ = false;

  PrinterStats stats_;
  bool finished_ = false;
};

// Sorts dots by position and merges dots at the same place into one,
// adding up their strikes. `scratch` lends its memory, to be used again.
void MergeDots(std::vector<Dot>& dots, std::vector<Dot>& scratch);
void MergeDots(std::vector<Dot>& dots);

}  // namespace preview
