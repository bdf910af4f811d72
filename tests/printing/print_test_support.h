#pragma once

// Fakes and helpers of the printing tests: fonts built in memory, a
// capturing printer target with scripted statuses, a console that records
// the screens it waits on, and a decoder of the ESC/P streams the print run
// sends.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/printer_ports/printer_target.h"
#include "host/terminal/scripted_console.h"
#include "querno/fonts/font.h"
#include "querno/fonts/font_file.h"
#include "querno/printing/print_layout.h"
#include "querno/printing/print_run.h"
#include "querno/printing/print_settings.h"
#include "querno/screen/screen.h"
#include "querno/screen/ui.h"
#include "querno/shell/host_printer_ports.h"

namespace printing_test {

// Lines of `filler` up to byte `at` (the last one cut short with 'p's),
// `piece` from there, and `lines_after` more lines of `filler`: a text
// with something to look at exactly at `at`.
inline std::string TextAround(const std::string& filler, std::size_t at, const std::string& piece,
                              int lines_after) {
  std::string text;
  while (text.size() + filler.size() < at) text += filler;
  text.append(at - text.size(), 'p');
  text += piece;
  for (int i = 0; i < lines_after; ++i) text += filler;
  return text;
}

// A font of `rows` x `columns` dots whose glyph bytes come from `byte(code,
// row, band)` (bands from 1).
inline querno::Font MakeFont(int rows, int columns, const std::function<int(int, int, int)>& byte) {
  querno::Font font;
  // CapsHeight + DescenderHeight = rows, CapsWidth + Spacing = columns.
  font.header.caps_height = rows - 1;
  font.header.descender_height = 1;
  font.header.caps_width = columns - 1;
  font.header.spacing = 1;
  font.header.lower_case_height = rows - 1;
  const int bands = querno::Bands(font.header);
  for (int code = querno::kFirstGlyphCode; code <= querno::kLastGlyphCode; ++code) {
    for (int r = 0; r < rows; ++r) {
      for (int b = 1; b <= bands; ++b) font.glyph_data.push_back(static_cast<char>(byte(code, r, b) & 0x7F));
    }
  }
  return font;
}

// A layout of a table of pass cases: the font's size, the magnifications
// (W across, H along), the dots between lines, the lead dots and the lines
// of a page.
struct LayoutCase {
  int rows, columns, w, h, between_lines, lead, lines_per_page;
};

inline querno::PrintLayout LayoutOf(const LayoutCase& layout_case) {
  querno::PrintLayout layout;
  layout.rows = layout_case.rows;
  layout.columns = layout_case.columns;
  layout.width_magnification = layout_case.w;
  layout.height_magnification = layout_case.h;
  layout.between_lines = layout_case.between_lines;
  layout.lead_dots = layout_case.lead;
  layout.lines_per_page = layout_case.lines_per_page;
  return layout;
}

// One band, two rows: the top row holds the character's code, 5 for codes
// above 127 (so a pass's graphics end with the code of line 1's
// character), the bottom row 1.
constexpr int kHighCodeByte = 5;
inline querno::Font CodeFont() {
  return MakeFont(2, 7,
                  [](int code, int r, int) { return r == 0 ? (code < 128 ? code : kHighCodeByte) : 1; });
}

// Records every byte it takes. `statuses` scripts the answer to the n-th
// byte offered (counted from 0 over the target's life): a time-out status
// (1 or 17) refuses that byte.
class CaptureTarget : public host::PrinterTarget {
 public:
  int Write(std::uint8_t byte) override {
    const std::int64_t attempt = attempts_++;
    int status = host::kStatusSelected | host::kStatusNotBusy;
    if (auto found = statuses.find(attempt); found != statuses.end()) status = found->second;
    if (status != 1 && status != 17) bytes.push_back(static_cast<char>(byte));
    return status;
  }
  void Finish() override { ++finishes; }

  std::map<std::int64_t, int> statuses;
  std::string bytes;
  int finishes = 0;

 private:
  std::int64_t attempts_ = 0;
};

// A target that asks for large writes (as a device, a pipe and standard
// output do; 0: none, as CaptureTarget), with the statuses of
// CaptureTarget: byte by byte, so that a run gathered into large writes
// tries the bytes in the same order as one that sends each string by
// itself.
class GatheringTarget : public CaptureTarget {
 public:
  explicit GatheringTarget(std::size_t gather) : gather_(gather) {}
  std::size_t GatherBytes() const override { return gather_; }
  std::size_t WriteSome(std::string_view some, int& status) override {
    ++writes;
    write_sizes.push_back(some.size());
    return CaptureTarget::WriteSome(some, status);
  }
  int writes = 0;
  std::vector<std::size_t> write_sizes;  // the bytes offered by each write

 private:
  std::size_t gather_;
};

// A scripted console that keeps the screen text of every wait for a key,
// and can act when one begins.
class RecordingConsole : public host::ScriptedConsole {
 public:
  int ReadKey(int timeout_ms) override {
    if (timeout_ms < 0) {
      waits.push_back(host::ScreenText(presented()));
      if (on_wait) on_wait(waits.back());
    }
    return ScriptedConsole::ReadKey(timeout_ms);
  }
  std::vector<std::string> waits;
  std::function<void(const std::string&)> on_wait;
};

// The program's records for a print run, over a recording console; the
// settings of the worked trace (PaperWidth 8.5, margins .5, LinesPerPage 50
// as given per test). A context without a target prints to the program's
// own printer ports (QUERNO_LPTn).
struct Records {
  Records() : ui(console) {
    console.set_polls_return_nothing(true);
    querno::ApplyColorDefaults(ui.colors, false);
  }
  querno::PrintContext Context(host::PrinterTarget* target) {
    querno::PrintContext context(print, setup, ui, font, top_of_sheet);
    context.printer = target;
    if (target == nullptr) context.ports = &ports;
    return context;
  }
  RecordingConsole console;
  querno::Ui ui;
  querno::PrintSettings print{};
  querno::SetupSettings setup{};
  querno::Font font{};
  bool top_of_sheet = true;
  querno::HostPrinterPorts ports;
};

// What the printer was told, page by page: each page starts with ESC U 1 (a
// strip of a wide page starts one too); for every pass its line spacing and
// the last byte of its graphics (0 when it had none); and whether the paper
// went on to the next sheet after it (a line feed after a pass, or FF).
struct DecodedPage {
  std::vector<int> spacings;
  std::vector<int> last_bytes;
  bool margin_fed = false;
  bool ejected = false;
  int form_feeds = 0;
};
struct DecodedRun {
  std::string start;  // the bytes before the first page (CAN DEL and PrinterInit)
  std::vector<DecodedPage> pages;
  std::string end;  // ESC 2 CR and PrinterTerm
  bool well_formed = true;
};

inline DecodedRun Decode(const std::string& s) {
  DecodedRun run;
  std::size_t i = 0;
  while (i < s.size() && !(s[i] == 27 && i + 1 < s.size() && (s[i + 1] == 'U' || s[i + 1] == '2')))
    run.start += s[i++];
  int spacing = -1;
  int last_byte = 0;
  bool in_pass = false;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == 27 && i + 1 < s.size()) {
      const char command = s[i + 1];
      if (command == 'U') {
        run.pages.emplace_back();
        i += 3;
      } else if (command == 'O') {
        i += 2;
      } else if (command == '3') {
        spacing = static_cast<unsigned char>(s[i + 2]);
        in_pass = true;
        last_byte = 0;
        i += 3;
      } else if (command == 'L') {
        const std::size_t count =
            static_cast<unsigned char>(s[i + 2]) + 256u * static_cast<unsigned char>(s[i + 3]);
        last_byte = count > 0 ? static_cast<unsigned char>(s[i + 3 + count]) : 0;
        i += 4 + count;
      } else if (command == '2') {
        run.end = s.substr(i);
        return run;
      } else {
        run.well_formed = false;
        ++i;
      }
    } else if (c == 13 && i + 1 < s.size() && s[i + 1] == 10) {
      if (!run.pages.empty()) {
        run.pages.back().spacings.push_back(spacing);
        run.pages.back().last_bytes.push_back(last_byte);
      }
      in_pass = false;
      i += 2;
    } else if (c == 10 || c == 12) {
      // A feed: the left margin before the first pass, the sheet eject after one.
      if (!run.pages.empty()) {
        DecodedPage& page = run.pages.back();
        if (page.spacings.empty() && c == 10) {
          page.margin_fed = true;
        } else {
          page.ejected = true;
        }
        if (c == 12) ++page.form_feeds;
      }
      in_pass = false;
      ++i;
    } else if (c == ' ' || c == 13) {
      ++i;
    } else {
      run.well_formed = false;
      ++i;
    }
  }
  (void)in_pass;
  return run;
}

// The codes of line 1's characters as a CodeFont page printed them.
inline std::string LineOne(const DecodedPage& page) {
  std::string text;
  for (int byte : page.last_bytes) text += byte == 0 ? ' ' : static_cast<char>(byte);
  return text;
}

}  // namespace printing_test
