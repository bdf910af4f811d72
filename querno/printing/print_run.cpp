#include "querno/printing/print_run.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "host/dos_files/dos_error.h"
#include "host/dos_files/dos_files.h"
#include "host/dos_files/text_stream.h"
#include "host/terminal/keys.h"
#include "querno/fonts/font_file.h"
#include "querno/printing/output_strings.h"
#include "querno/printing/page_reader.h"
#include "querno/printing/pass_line.h"
#include "querno/printing/pass_plan.h"
#include "querno/printing/print_layout.h"
#include "querno/printing/printer_commands.h"
#include "querno/printing/printer_ports.h"
#include "querno/printing/progress_display.h"
#include "querno/printing/send_to_printer.h"
#include "querno/printing/text_reader.h"
#include "querno/screen/keyboard.h"
#include "querno/screen/program_end.h"
#include "querno/screen/screen.h"
#include "querno/screen/text.h"

namespace querno {

namespace {

constexpr std::int64_t kDefaultTextMemory = std::int64_t{1} << 20;
// Memory the budget keeps back for everything but the page's text.
constexpr std::int64_t kReservedTextMemory = 19000;
constexpr int kFailureStatus = 1;
constexpr std::size_t kLongestMessage = 74;
constexpr int kMostCopies = 99;
// The passes a run without a screen encodes into one room; with a screen,
// the passes from one look of the picture and the progress at the clock to
// the next.
constexpr std::size_t kBatchPasses = 16;

// The paper a run is laid out for, for the printer target: its width, its
// sheet length (0 when sheets end at a form feed) and its feed units.
host::PrinterPaper PaperOf(const PrintLayout& layout) {
  host::PrinterPaper paper;
  paper.width_inches = layout.paper_width_dots / 120.0;
  paper.feed_units_per_inch = layout.paper_feed;
  if (layout.page_length > 0 && layout.paper_feed > 0) {
    paper.sheet_length_inches = static_cast<double>(layout.page_length) / layout.paper_feed;
  }
  return paper;
}

// Esc at the interruption prompt: the sheet is ejected and the run finished.
struct StopRequested {};

// Puts GlueLines back however the run ends.
class GlueLinesKeeper {
 public:
  explicit GlueLinesKeeper(std::string& field) : field_(field), copy_(field) {}
  ~GlueLinesKeeper() { field_ = copy_; }
  GlueLinesKeeper(const GlueLinesKeeper&) = delete;
  GlueLinesKeeper& operator=(const GlueLinesKeeper&) = delete;

 private:
  std::string& field_;
  std::string copy_;
};

class PrintJob {
 public:
  // Pre: context.session is set.
  explicit PrintJob(PrintContext& context)
      : context_(context), ui_(context.ui), display_(context.ui), session_(context.session) {
    batch_ends_.reserve(kBatchPasses * EncodedPass::kMostStrings);
  }

  RunOutcome Run();

 private:
  bool LoadRunFont();
  std::string TargetRefusal() const;
  void CorrectSettings();
  void PlanGlue(TextFile& text);
  void PrintPages(TextFile& text);
  void PrintGluedBands(TextFile& text);
  bool ComputeColumnBudget();
  // A page before StartPage, just read: returns false when it was the
  // text's last, which finishes the run.
  bool BypassPage(const StripRead& read, std::int64_t end, std::int64_t page_number);
  // `read`: the page's first strip, its codes in codes_; the page's
  // further strips are read here.
  void PrintPage(TextFile& text, std::int64_t page_start, StripRead read);
  // A strip of the page at `page_start` read into codes_ (and into page_
  // when the screen shows the page).
  StripRead ReadStripAt(TextFile& text, std::int64_t page_start, std::int64_t f);
  // The passes of the strip in codes_, `width` text columns, to the
  // printer: with a screen one by one, each followed on it, with a poll for
  // a key after it; without one, several at a time into one room.
  void SendStripPassesOneByOne(int width);
  void SendStripPasses(int width);
  void EndSheet();
  // From the start-of-run bytes to the end of the run.
  // The run's bytes from its start to its end; the session finishes the
  // target.
  RunOutcome PrintFromStartToEnd(TextFile& text);

  void Send(const OutputStrings& strings) { SendToPrinter(*channel_, strings); }
  void Poll();
  void Progress();
  // Sheets the paper has run onto since the top of the current sheet.
  std::int64_t SheetsFed() const;
  // A message that waits for a key on the screen; without a screen, the end
  // of the run with that message.
  void Notify(const std::string& text, bool press_a_key = true);
  // Ends the program with `text` on the cleared screen; the message it
  // leaves for standard error is `last_word`, or by default the print file's
  // name and `text`.
  [[noreturn]] void EndProgramWithMessage(const std::string& text, const std::string& last_word = "");

  PrintContext& context_;
  Ui& ui_;
  ProgressDisplay display_;
  TextOptions options_{};
  PrintLayout layout_{};
  std::vector<Pass> plan_;
  std::unique_ptr<PassGlyphs> glyphs_;
  int lines_per_page_ = 1;
  std::int64_t budget_ = 0;  // ColumnBudget B; 0 while unset
  double glue_lines_ = 0;
  std::int64_t glue_sections_ = 0;  // 0: not glued
  PageIndex index_{};

  PrintSession* session_ = nullptr;
  std::unique_ptr<PrinterChannel> channel_;
  std::int64_t page_number_ = 0;  // the page being printed
  PageLines page_{};
  std::string codes_;  // the strip's codes line by line (StripCodes)
  OutputStrings out_;
  // Where the strings of SendStripPasses's passes end in their room.
  std::vector<std::uint32_t> batch_ends_;
  std::int64_t feed_counter_ = 0;
  bool too_large_ = false;
  std::size_t passes_one_by_one_ = 0;  // the passes of SendStripPassesOneByOne so far
  // The text column being printed and the strip's width; 0 between pages.
  int column_ = 0;
  int strip_width_ = 0;
};

void PrintJob::Notify(const std::string& text, bool press_a_key) {
  if (!context_.interactive) throw ProgramEnd{kFailureStatus, text};
  std::string shown = text;
  if (press_a_key && shown.size() + 13 <= kLongestMessage) shown += " Press a key.";
  if (shown.size() > kLongestMessage) shown.resize(kLongestMessage);
  ShowMessage(ui_, shown);
  HideCursor(ui_);
  WaitForAnyKey(ui_);
  RestoreScreenArea(ui_);
}

void PrintJob::EndProgramWithMessage(const std::string& text, const std::string& last_word) {
  if (context_.interactive) {
    Beep(ui_);
    ClearScreen(ui_);
    Locate(ui_, 1, 1);
    PrintAt(ui_, text);
  }
  // The last word (on standard error) names the file.
  throw ProgramEnd{kFailureStatus,
                   !last_word.empty() ? last_word : Trim(context_.print.print_file) + ": " + text};
}

bool PrintJob::LoadRunFont() {
  const std::vector<std::string>& folders = context_.setup.font_folders;
  if (context_.go && FontFilePath(context_.print.font_name, folders).empty()) {
    const std::string text = FontNotFoundMessage(context_.print.font_name, {});
    if (context_.interactive) {
      Beep(ui_);
      Notify(text);
      throw ProgramEnd{kFailureStatus, text};
    }
    // Without a screen the line may be long: it names the folders searched.
    throw ProgramEnd{kFailureStatus, FontNotFoundMessage(context_.print.font_name, folders)};
  }
  try {
    context_.font = LoadFont(ui_, context_.print.font_name, folders);
  } catch (const FontRefused& refused) {
    if (context_.interactive) Beep(ui_);
    Notify(refused.what());
    return false;
  }
  return true;
}

// A printer target that is a file is written from its first byte, and a
// preview's pictures replace their files: were one the text or the font the
// run reads, or the settings file, the printout would wipe it. Pre: the
// text and the font exist (the run has read them); c.ports is set.
std::string TargetRefusalFor(const PrintContext& c, const std::string& text_file) {
  assert(c.ports != nullptr);
  const PrinterPorts& ports = *c.ports;
  const int lpt = c.setup.printer_port;
  const std::string port = PrinterPortName(lpt);
  if (ports.Writes(lpt, text_file)) return "The printer target " + port + " is the file being printed.";
  std::string font_file = FontFilePath(c.print.font_name, c.setup.font_folders);
  if (font_file.empty()) font_file = FontFileName(c.print.font_name);
  if (ports.Writes(lpt, font_file))
    return "The printer target " + port + " is the font file " + font_file + ".";
  if (!c.settings_file.empty() && ports.Writes(lpt, c.settings_file)) {
    return "The printer target " + port + " is the settings file " + c.settings_file + ".";
  }
  return {};
}

std::string PrintJob::TargetRefusal() const {
  return TargetRefusalFor(context_, context_.print.print_file);
}

void PrintJob::CorrectSettings() {
  PrintSettings& print = context_.print;
  for (std::string* magnification : {&print.width_magnification, &print.height_magnification}) {
    const double value = NumericValue(*magnification);
    if (value < 1) *magnification = "1";
    if (value > 5) *magnification = "5";
  }
  if (NumericValue(print.top_margin) > NumericValue(print.paper_width) - 1) {
    print.top_margin = LeftAlign("0", std::max<std::size_t>(print.top_margin.size(), 1));
  }
  const int most = MaxLinesPerPage(print, context_.font.header);
  if (NumericValue(print.lines_per_page) > most) {
    print.lines_per_page =
        LeftAlign(std::to_string(most), std::max<std::size_t>(print.lines_per_page.size(), 1));
  }
}

void PrintJob::PlanGlue(TextFile& text) {
  glue_lines_ = NumericValue(context_.print.glue_lines);
  if (glue_lines_ == 0) return;
  // The index is needed only to find the pages of the glued sections.
  index_ = IndexPages(text, lines_per_page_, options_);
  const auto line_count = static_cast<double>(index_.line_count);
  if (glue_lines_ > line_count) {
    glue_lines_ = line_count;
    context_.print.glue_lines = NumberText(index_.line_count);
  }
  if (glue_lines_ < lines_per_page_) {
    glue_lines_ = lines_per_page_;
    context_.print.glue_lines = NumberText(lines_per_page_);
  }
  glue_sections_ = static_cast<std::int64_t>(std::floor(line_count / glue_lines_)) + 1;
}

bool PrintJob::ComputeColumnBudget() {
  if (budget_ > 0) return true;
  const std::int64_t memory = context_.text_memory.value_or(TextMemory());
  const std::int64_t budget =
      RoundHalfEven(static_cast<double>(memory - kReservedTextMemory) / lines_per_page_);
  if (budget < 1) {
    if (context_.interactive) Beep(ui_);
    Notify("Print File is too Large", false);
    too_large_ = true;
    return false;
  }
  budget_ = budget;
  return true;
}

void PrintJob::Poll() {
  if (!context_.interactive) return;
  if (GetKey(ui_) == 0) return;
  // The passes gathered so far go to the printer first, so that its head
  // stops at the end of the last pass, not in the middle of one.
  FlushPrinter(*channel_);
  // The picture shows where the printout stopped.
  if (column_ > 0) display_.Follow(page_, column_, strip_width_, /*now_or_never=*/true);
  ShowMessage(ui_, "Printing interrupted. Press <Esc> to stop or any other key to continue.");
  HideCursor(ui_);
  const int key = WaitForAnyKey(ui_);
  RestoreScreenArea(ui_);
  if (key == host::keys::kEsc) throw StopRequested{};
}

bool PrintJob::BypassPage(const StripRead& read, std::int64_t end, std::int64_t page_number) {
  if (!context_.interactive) return read.page_end < end;
  UseRole(ui_, Role::kBackground);
  ClearScreen(ui_);
  if (read.page_end >= end) return false;
  PrintAtIn(ui_, 1, 1, Role::kBackground, "Bypassing page number" + NumberText(page_number));
  // A key other than Esc at the prompt goes on skipping: this page counts.
  Poll();
  return true;
}

StripRead PrintJob::ReadStripAt(TextFile& text, std::int64_t page_start, std::int64_t f) {
  PageLines* shown = nullptr;
  if (context_.interactive) {
    page_.Clear();
    shown = &page_;
  }
  return ReadStrip(text, page_start, f, budget_, lines_per_page_, options_, shown, &codes_);
}

void PrintJob::PrintPage(TextFile& text, std::int64_t page_start, StripRead read) {
  ++session_->pages;
  std::int64_t f = 1;
  for (;;) {
    if (context_.interactive) display_.ShowPage(page_, lines_per_page_);
    out_.Clear();
    StartOfPageBytes(out_);
    if (f == 1 && context_.top_of_sheet) FeedLeftMargin(out_, feed_counter_, layout_);
    Send(out_);
    if (!context_.interactive) {
      SendStripPasses(read.width);
    } else {
      SendStripPassesOneByOne(read.width);
    }
    f += budget_;
    if (read.longest < f) return;
    // The next strip: the page read again from its start, the strip's
    // columns following the last ones on the paper without a gap.
    read = ReadStripAt(text, page_start, f);
  }
}

void PrintJob::SendStripPassesOneByOne(int width) {
  const auto step = static_cast<std::size_t>(width);
  const std::size_t room = EncodedPassRoom(*glyphs_, layout_);
  for (int k = 1; k <= width; ++k) {
    const char* column = codes_.data() + (k - 1);
    for (std::size_t pass = 0; pass < plan_.size(); ++pass) {
      column_ = k;
      strip_width_ = width;
      // The picture and the progress, which look at the clock, are brought
      // up every few passes (a pause brings the picture up at once).
      const bool follow = passes_one_by_one_++ % kBatchPasses == 0;
      if (follow) display_.Follow(page_, k, width);
      // The pass's strings are made where they are gathered for the
      // printer, not copied there.
      const EncodedPass encoded = EncodePass(StringRoom(*channel_, room), feed_counter_, plan_[pass].spacing,
                                             column, step, *glyphs_, pass, layout_);
      SendStringsInRoom(*channel_, std::span<const std::uint32_t>(encoded.ends, encoded.count));
      HideCursor(ui_);
      if (follow) Progress();
      Poll();
    }
  }
}

void PrintJob::SendStripPasses(int width) {
  const auto step = static_cast<std::size_t>(width);
  const std::size_t room = EncodedPassRoom(*glyphs_, layout_);
  const std::size_t passes = plan_.size();
  std::size_t k = 0;     // the next pass's text column, from 0
  std::size_t pass = 0;  // and its pass
  while (k < step) {
    // A batch ends early where the gathered strings fill a write, so that
    // the writes are the same as when the passes go one by one.
    const std::size_t before_write = BytesBeforeWrite(*channel_);
    const std::size_t most =
        before_write < (kBatchPasses - 1) * room ? before_write + room : kBatchPasses * room;
    char* const at = StringRoom(*channel_, most);
    std::size_t used = 0;
    batch_ends_.clear();
    for (std::size_t n = 0; n < kBatchPasses && k < step && used < before_write; ++n) {
      const EncodedPass encoded = EncodePass(at + used, feed_counter_, plan_[pass].spacing, codes_.data() + k,
                                             step, *glyphs_, pass, layout_);
      for (std::size_t i = 0; i < encoded.count; ++i)
        batch_ends_.push_back(static_cast<std::uint32_t>(used + encoded.ends[i]));
      used += encoded.bytes();
      if (++pass == passes) {
        pass = 0;
        ++k;
      }
    }
    SendStringsInRoom(*channel_, batch_ends_);
    Progress();
  }
}

std::int64_t PrintJob::SheetsFed() const {
  // A page longer than the sheet runs onto the next ones (FeedToNextPage).
  if (layout_.page_length <= 0 || feed_counter_ <= layout_.page_length) return 1;
  return (feed_counter_ - 1) / layout_.page_length + 1;
}

void PrintJob::Progress() {
  if (session_->progress) session_->progress(*session_, page_number_, session_->sheets + SheetsFed());
}

void PrintJob::EndSheet() {
  const std::int64_t sheets = SheetsFed();
  session_->sheets += sheets;
  if (context_.sheets_done) context_.sheets_done(sheets);
  out_.Clear();
  FeedToNextPage(out_, feed_counter_, layout_);
  Send(out_);
  context_.top_of_sheet = true;
}

void PrintJob::PrintPages(TextFile& text) {
  const double start_page = NumericValue(context_.print.start_page);
  const std::int64_t end_page = context_.print.end_page;
  if (!ComputeColumnBudget()) return;
  std::int64_t position = 0;
  std::int64_t page_number = 1;
  // The pages before the start page, read one by one.
  for (; static_cast<double>(page_number) < start_page; ++page_number) {
    page_.Clear();
    const StripRead read = ReadStrip(text, position, 1, budget_, lines_per_page_, options_, &page_);
    if (read.lines == 0) return;  // only the text's closing form feed was left
    position = read.page_end;
    session_->text_pages = page_number;
    if (!BypassPage(read, text.end(), page_number)) return;
  }
  // The pages that print are read here, page by page between their
  // passes: each strip's codes written once, where the passes read them.
  // (Read by a thread of their own, the codes cost more in going from one
  // processor's cache to the other's than the reading itself.)
  for (;; ++page_number) {
    const std::int64_t page_start = position;
    const StripRead read = ReadStripAt(text, position, 1);
    if (read.lines == 0) return;  // only the text's closing form feed was left
    position = read.page_end;
    session_->text_pages = page_number;
    page_number_ = page_number;
    PrintPage(text, page_start, read);
    column_ = 0;
    EndSheet();
    if (context_.interactive) {
      UseRole(ui_, Role::kMenu);
      ClearScreen(ui_);
    }
    if (position >= text.end() || page_number == end_page) return;
  }
}

// Band r holds one page of each glued section in turn: pages r, r + stride,
// r + 2 x stride, ... up to the last page, one after another on the same
// stretch of paper, and ends with a sheet eject; bands 1 .. stride print
// every page of the text once.
void PrintJob::PrintGluedBands(TextFile& text) {
  const std::int64_t page_count = index_.page_count();
  const std::int64_t stride =
      glue_sections_ <= 1 ? 1 : std::max<std::int64_t>(1, page_count / (glue_sections_ - 1));
  const std::int64_t bands = std::min(stride, page_count);
  const double start_page = NumericValue(context_.print.start_page);
  // A band is a page of the glued printout: StartPage and the end page
  // count bands.
  const std::int64_t last_band =
      context_.print.end_page > 0 ? std::min<std::int64_t>(bands, context_.print.end_page) : bands;
  session_->text_pages = bands;
  for (std::int64_t band = 1; band <= last_band; ++band) {
    page_.Clear();
    if (!ComputeColumnBudget()) return;
    if (static_cast<double>(band) < start_page) {
      const std::int64_t start = index_.starts[static_cast<std::size_t>(band - 1)];
      const StripRead read = ReadStrip(text, start, 1, budget_, lines_per_page_, options_, &page_);
      if (!BypassPage(read, text.end(), band)) return;
      continue;
    }
    for (std::int64_t page = band; page <= page_count; page += stride) {
      const std::int64_t start = index_.starts[static_cast<std::size_t>(page - 1)];
      const StripRead read = ReadStripAt(text, start, 1);
      page_number_ = page;
      PrintPage(text, start, read);
      column_ = 0;
      if (page + stride <= page_count) {
        // The next page of the band follows on the same stretch of paper.
        context_.top_of_sheet = false;
      } else {
        EndSheet();
      }
      if (context_.interactive) {
        UseRole(ui_, Role::kMenu);
        ClearScreen(ui_);
      }
    }
  }
}

RunOutcome PrintJob::Run() {
  if (!LoadRunFont()) return RunOutcome::kRefused;
  GlueLinesKeeper glue_keeper(context_.print.glue_lines);

  const std::string& file_name = context_.print.print_file;
  const host::InputFile* opened = nullptr;
  if (context_.opened_texts != nullptr) {
    if (const auto found = context_.opened_texts->find(file_name); found != context_.opened_texts->end())
      opened = &found->second;
  }
  host::InputFile own_file;
  if (opened == nullptr) {
    if (Trim(file_name).empty() || !host::FileExists(file_name)) {
      EndProgramWithMessage("File name or directory name is not valid.",
                            Trim(file_name).empty() ? "No text file was named." : "");
    }
    own_file = host::InputFile(file_name);
    opened = &own_file;
  }
  const host::InputFile& file = *opened;
  const std::int64_t length = file.Length();
  if (length == 0) {
    if (context_.go) EndProgramWithMessage("The specified print file is empty. Nothing printed.");
    Notify("The file named " + file_name + " is empty.");
    return RunOutcome::kEmptyFile;
  }

  // Corrected before the pages are counted, so that the index and the
  // print run see the same lines per page.
  CorrectSettings();
  lines_per_page_ = std::min(LinesPerPageValue(context_.print), kMostLinesPerPage);
  options_ = RunTextOptionsBesidesReading(context_.print, context_.setup);
  // By content, the reading is decided as the text is read: at its first
  // byte above 127 (for the whole text), or never for plain ASCII.
  TextFile text(file, length, RunTextReading(context_.setup));
  PlanGlue(text);

  if (context_.interactive) {
    UseRole(ui_, Role::kMenu);
    ClearScreen(ui_);
  }
  layout_ = ComputePrintLayout(context_.print, context_.setup, context_.font.header);
  if (const std::string refusal = LayoutRefusal(layout_); !refusal.empty()) {
    if (context_.interactive) Beep(ui_);
    Notify(refusal);
    return RunOutcome::kRefused;
  }
  if (!session_->opened() && context_.printer == nullptr) {
    // Checked before the target is opened, which empties a file. A session
    // checks the texts of its later runs before its first (RunGo).
    // A file of the run first: a preview of the text is refused as such,
    // whatever querno-preview says of its settings.
    std::string refusal = TargetRefusal();
    if (refusal.empty()) refusal = session_->Refusal(context_.setup.printer_port);
    if (!refusal.empty()) {
      if (context_.interactive) Beep(ui_);
      Notify(refusal);
      return RunOutcome::kRefused;
    }
  }
  if (context_.note) {
    // The note comes before the pages: a look over the whole text, unless
    // the index of the glued sections took it.
    const std::int64_t longest = glue_sections_ > 0 ? index_.longest : LongestLine(text, options_);
    if (const std::string note = FitNote(layout_, longest); !note.empty()) context_.note(note);
  }
  plan_ = PassPlan(layout_.columns, layout_.width_magnification, layout_.between_letters);
  glyphs_ = std::make_unique<PassGlyphs>(context_.font, layout_, plan_);

  host::PrinterTarget& target = session_->Target(context_.setup.printer_port, PaperOf(layout_));
  channel_ = std::make_unique<PrinterChannel>(
      PrinterChannel{target, ui_, context_.interactive,
                     context_.printer == nullptr ? PrinterPortName(context_.setup.printer_port) : ""});

  try {
    return PrintFromStartToEnd(text);
  } catch (ProgramEnd& end) {
    // Given up, or Esc at the printer's prompt: the printer is let go of at
    // once, and what that took is said with the program's last word. The
    // screen shows meanwhile that the program has taken the key.
    DropGathered(*channel_);
    if (context_.interactive) Flush(ui_);
    if (const std::string note = target.Abandon(); !note.empty()) {
      end.message += (end.message.empty() ? "" : " ") + note;
    }
    throw;
  } catch (const host::DosError&) {
    // A failing disk or device: what was made before it still reaches the
    // printer, as it did string by string.
    try {
      FlushPrinter(*channel_);
    } catch (const host::DosError&) {
    }
    throw;
  }
}

RunOutcome PrintJob::PrintFromStartToEnd(TextFile& text) {
  out_.Clear();
  StartOfRunBytes(out_, context_.setup.printer_init);
  Send(out_);

  try {
    if (glue_sections_ > 0) {
      PrintGluedBands(text);
    } else {
      PrintPages(text);
    }
  } catch (const StopRequested&) {
    EndSheet();
  }
  if (too_large_) {
    FlushPrinter(*channel_);
    return RunOutcome::kTooLarge;
  }

  out_.Clear();
  EndOfRunBytes(out_, context_.setup.printer_term);
  Send(out_);
  // The session finishes the target after its last run.
  FlushPrinter(*channel_);
  page_.Clear();
  return RunOutcome::kPrinted;
}

}  // namespace

std::int64_t TextMemoryFrom(const char* environment_value) {
  if (environment_value == nullptr || *environment_value == '\0') return kDefaultTextMemory;
  char* end = nullptr;
  const long long value = std::strtoll(environment_value, &end, 10);
  if (end == environment_value || *end != '\0' || value < 0) return kDefaultTextMemory;
  // The variable can only lower the budget.
  return std::min<std::int64_t>(value, kDefaultTextMemory);
}

std::int64_t TextMemory() {
  return TextMemoryFrom(std::getenv("QUERNO_TEXT_MEMORY"));
}

TextReading RunTextReading(const SetupSettings& setup) {
  switch (setup.text_encoding) {
    case TextEncoding::kUtf8:
      return TextReading::kUtf8;
    case TextEncoding::kCp437:
      return TextReading::kCp437;
    case TextEncoding::kByContent:
      break;
  }
  return TextReading::kByContent;
}

TextOptions RunTextOptionsBesidesReading(const PrintSettings& print, const SetupSettings& setup) {
  TextOptions options;
  options.strip_high_bit = setup.strip_high_bit;
  options.tab_stops = std::clamp(print.tab_stops, 0, kMostTabStops);
  options.utf8 = setup.text_encoding == TextEncoding::kUtf8;
  return options;
}

TextOptions RunTextOptions(const PrintSettings& print, const SetupSettings& setup,
                           const host::InputFile& file, std::int64_t length) {
  TextOptions options = RunTextOptionsBesidesReading(print, setup);
  TextFile text(file, length, RunTextReading(setup));
  options.utf8 = text.DecideReading();
  return options;
}

std::int64_t LongestLineOfFile(const std::string& name, const PrintSettings& print,
                               const SetupSettings& setup) {
  const host::InputFile file(name);
  const std::int64_t length = file.Length();
  // One look: the reading is decided on the way.
  TextFile text(file, length, RunTextReading(setup));
  return LongestLine(text, RunTextOptionsBesidesReading(print, setup));
}

RunOutcome ReadyToPrint(PrintContext& context) {
  Ui& ui = context.ui;
  UseRole(ui, Role::kMenu);
  ClearScreen(ui);
  ui.message_row_offset = -3;
  ui.keep_screen = true;
  ShowMessage(ui, "Ready to start printing. When the printer is ready, press a key.");
  HideCursor(ui);
  if (WaitForAnyKey(ui) == host::keys::kEsc) return RunOutcome::kNotStarted;
  context.interactive = true;
  return PrintRun(context);
}

// Counts the bytes the target takes.
class PrintSession::CountingTarget : public host::PrinterTarget {
 public:
  explicit CountingTarget(host::PrinterTarget& target) : target_(target) {}
  int Write(std::uint8_t byte) override {
    const int status = target_.Write(byte);
    if (!IsPrinterTimeOut(status & 0xFF)) ++bytes_;
    return status;
  }
  std::size_t WriteSome(std::string_view bytes, int& status) override {
    const std::size_t taken = target_.WriteSome(bytes, status);
    bytes_ += static_cast<std::int64_t>(taken);
    return taken;
  }
  void LoadPaper(const host::PrinterPaper& paper) override { target_.LoadPaper(paper); }
  std::size_t GatherBytes() const override { return target_.GatherBytes(); }
  void Finish() override { target_.Finish(); }
  std::string Abandon() override { return target_.Abandon(); }
  std::string Remarks() const override { return target_.Remarks(); }
  std::int64_t bytes() const { return bytes_.load(std::memory_order_relaxed); }

 private:
  host::PrinterTarget& target_;
  // Counted by the thread that writes gathered strings, read by the run's.
  std::atomic<std::int64_t> bytes_{0};
};

PrintSession::PrintSession(host::PrinterTarget* given, PrinterPorts* ports) : given_(given), ports_(ports) {
  assert(given_ != nullptr || ports_ != nullptr);
}
PrintSession::~PrintSession() = default;

std::string PrintSession::Refusal(int port) const {
  if (given_ != nullptr || opened()) return {};
  return ports_->Refusal(port);
}

host::PrinterTarget& PrintSession::Target(int port, const host::PrinterPaper& paper) {
  if (target_ != nullptr) return *target_;
  host::PrinterTarget* target = given_;
  if (target == nullptr) {
    owned_ = ports_->Open(port);
    target = owned_.get();
  }
  target_ = std::make_unique<CountingTarget>(*target);
  // The paper of the first run's layout, once the target is open.
  target_->LoadPaper(paper);
  target_name_ = given_ != nullptr ? PrinterPortName(port) : ports_->TargetName(port);
  return *target_;
}

void PrintSession::Finish() {
  if (target_ != nullptr) target_->Finish();
}

std::string PrintSession::Remarks() const {
  return target_ != nullptr ? target_->Remarks() : std::string();
}

std::int64_t PrintSession::bytes() const {
  return target_ != nullptr ? target_->bytes() : 0;
}

RunOutcome PrintRun(PrintContext& context) {
  if (context.session != nullptr) {
    PrintJob job(context);
    return job.Run();
  }
  PrintSession session(context.printer, context.ports);
  context.session = &session;
  struct Restore {
    PrintContext& context;
    ~Restore() { context.session = nullptr; }
  } restore{context};
  RunOutcome outcome = RunOutcome::kPrinted;
  const int copies = std::clamp(context.print.copies, 1, kMostCopies);
  for (int copy = 1; copy <= copies && outcome == RunOutcome::kPrinted; ++copy) {
    PrintJob job(context);
    outcome = job.Run();
  }
  // A run abandoned at "Print File is too Large" leaves its target as it
  // stands, unfinished.
  if (outcome == RunOutcome::kPrinted) {
    session.Finish();
    if (const std::string remarks = session.Remarks(); !remarks.empty() && context.interactive) {
      // What the printer said, after the run (a preview: dots beyond the
      // paper's edge).
      std::string shown = remarks + ".";
      if (shown.size() + 13 <= kLongestMessage) shown += " Press a key.";
      if (shown.size() > kLongestMessage) shown.resize(kLongestMessage);
      ShowMessage(context.ui, shown);
      HideCursor(context.ui);
      WaitForAnyKey(context.ui);
      RestoreScreenArea(context.ui);
    }
  }
  return outcome;
}

std::string WithThousands(std::int64_t value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return value < 0 ? "-" + digits : digits;
}

namespace {

// One line on a terminal, written over in place: carriage return, the text,
// blanks over the rest of the text before. At most one update every 100 ms.
class ProgressLine {
 public:
  ProgressLine(std::ostream& out, bool enabled) : out_(out), enabled_(enabled) {}
  ~ProgressLine() { Clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  bool Due() const {
    return enabled_ &&
           (shown_ == 0 || std::chrono::steady_clock::now() - last_ >= std::chrono::milliseconds(100));
  }
  void Show(const std::string& text) {
    out_ << '\r' << text;
    if (shown_ > text.size()) out_ << std::string(shown_ - text.size(), ' ');
    out_.flush();
    shown_ = std::max<std::size_t>(text.size(), 1);
    last_ = std::chrono::steady_clock::now();
  }
  void Clear() {
    if (shown_ == 0) return;
    out_ << '\r' << std::string(shown_, ' ') << '\r';
    out_.flush();
    shown_ = 0;
  }

 private:
  std::ostream& out_;
  bool enabled_;
  std::size_t shown_ = 0;
  std::chrono::steady_clock::time_point last_{};
};

std::string Counted(std::int64_t n, const char* one, const char* many) {
  return WithThousands(n) + " " + (n == 1 ? one : many);
}

// A text's name in what /GO says.
std::string TextName(const std::string& file) {
  return file == host::kStandardInputName ? "standard input" : file;
}

// Puts PrintFile and the context's session and note back however the run ends.
class GoKeeper {
 public:
  explicit GoKeeper(PrintContext& context)
      : context_(context),
        file_(context.print.print_file),
        note_(context.note),
        session_(context.session),
        opened_texts_(context.opened_texts) {}
  ~GoKeeper() {
    context_.print.print_file = file_;
    context_.note = note_;
    context_.session = session_;
    context_.opened_texts = opened_texts_;
  }
  GoKeeper(const GoKeeper&) = delete;
  GoKeeper& operator=(const GoKeeper&) = delete;

 private:
  PrintContext& context_;
  std::string file_;
  std::function<void(const std::string&)> note_;
  PrintSession* session_;
  const std::map<std::string, host::InputFile, std::less<>>* opened_texts_;
};

int PrintFiles(PrintContext& context, const GoRequest& request, std::ostream& messages) {
  PrintSettings& print = context.print;
  const std::vector<std::string> files =
      request.files.empty() ? std::vector<std::string>{print.print_file} : request.files;
  const std::int64_t start_page = std::max<std::int64_t>(1, RoundHalfEven(NumericValue(print.start_page)));
  if (print.end_page > 0 && print.end_page < start_page) {
    throw ProgramEnd{kFailureStatus, "the end page " + std::to_string(print.end_page) +
                                         " is before the start page " + std::to_string(start_page) +
                                         "; nothing printed."};
  }
  const int copies = std::clamp(print.copies, 1, kMostCopies);

  // Standard input and pipes are read once, to their end, before the first
  // page; the copies read them again from there.
  std::map<std::string, host::InputFile, std::less<>> streams;
  for (const std::string& file : files) {
    if (!streams.contains(file) && host::IsStreamText(file)) streams.emplace(file, host::SpoolText(file));
  }
  context.opened_texts = &streams;
  // The target is opened once, by the first run, which checks its own text
  // first: none of the later ones may be the target either.
  if (context.printer == nullptr) {
    for (std::size_t i = 1; i < files.size(); ++i) {
      if (const std::string refusal = TargetRefusalFor(context, files[i]); !refusal.empty()) {
        throw ProgramEnd{kFailureStatus, TextName(files[i]) + ": " + refusal};
      }
    }
  }

  std::string names;
  for (const std::string& file : files) names += (names.empty() ? "" : ", ") + TextName(file);
  if (copies > 1) names += " (" + std::to_string(copies) + " copies)";

  PrintSession session(context.printer, context.ports);
  context.session = &session;
  ProgressLine line(messages, request.progress_line && !request.quiet && !request.interactive);
  int copy = 1;
  session.progress = [&](const PrintSession& s, std::int64_t page, std::int64_t sheet) {
    if (!line.Due()) return;
    std::string text = "querno: " + TextName(print.print_file) + ": ";
    if (copies > 1) text += "copy " + std::to_string(copy) + " of " + std::to_string(copies) + ", ";
    line.Show(text + "page " + WithThousands(page) + ", sheet " + WithThousands(sheet) + ", " +
              Counted(s.bytes(), "byte", "bytes"));
  };
  if (!context.note) {
    context.note = [&](const std::string& note) {
      if (copy > 1) return;  // said once, for the first copy
      line.Clear();
      messages << "querno: " << TextName(print.print_file) << ": " << note << '\n';
    };
  }

  int status = 0;
  for (copy = 1; copy <= copies; ++copy) {
    for (const std::string& file : files) {
      print.print_file = file;
      const std::int64_t pages_before = session.pages;
      try {
        if (PrintRun(context) != RunOutcome::kPrinted) return kFailureStatus;
      } catch (ProgramEnd& end) {
        // Which of several texts it was.
        if (files.size() > 1 && !end.message.empty()) end.message = TextName(file) + ": " + end.message;
        throw;
      }
      if (session.pages == pages_before && start_page > 1 && copy == 1) {
        line.Clear();
        messages << "querno: " << TextName(file) << ": the start page " << start_page
                 << " is past the last page (" << session.text_pages << "); nothing printed\n";
        status = kFailureStatus;
      }
    }
  }
  line.Clear();
  session.Finish();
  // What the printer said about the run (a preview: dots beyond the paper's
  // edge) is said even with --quiet.
  if (const std::string remarks = session.Remarks(); !remarks.empty()) {
    messages << "querno: " << session.target_name() << ": " << remarks << '\n';
  }
  if (!request.quiet) {
    messages << "querno: " << names << ": " << Counted(session.pages, "page", "pages") << " on "
             << Counted(session.sheets, "sheet", "sheets") << ", "
             << Counted(session.bytes(), "byte", "bytes") << " to " << session.target_name() << '\n';
  }
  return status;
}

}  // namespace

int RunGo(PrintContext& context, const GoRequest& request, std::ostream& messages) {
  context.go = true;
  context.interactive = request.interactive;
  GoKeeper keeper(context);
  if (request.interactive) return PrintFiles(context, request, messages);
  try {
    return PrintFiles(context, request, messages);
  } catch (const ProgramEnd& end) {
    if (!end.message.empty()) messages << "querno: " << end.message << '\n';
    return end.status != 0 ? end.status : kFailureStatus;
  } catch (const host::DosError& error) {
    messages << "querno: error " << error.number() << ": " << error.what() << '\n';
    return kFailureStatus;
  }
}

int RunGo(PrintContext& context, bool interactive, std::ostream& messages) {
  GoRequest request;
  request.interactive = interactive;
  return RunGo(context, request, messages);
}

}  // namespace querno
