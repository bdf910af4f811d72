// Any bytes as a text file to print: no crash, no undefined behaviour, and
// the reader's promises hold. The first two bytes choose the options and
// the strip budget and the tab stops; the rest is the text.
//   - a text read through a file gives the same lines as read in memory;
//   - every page ends after it starts, or at the end of the text;
//   - a page has 1 .. P lines, a strip at most B columns, and the strips of
//     a page put together give its lines whole;
//   - the passes of a page have the length of the paper and well-formed
//     ESC L commands.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "host/dos_files/dos_files.h"
#include "querno/printing/page_reader.h"
#include "querno/printing/pass_line.h"
#include "querno/printing/pass_plan.h"
#include "querno/printing/printer_commands.h"
#include "querno/printing/text_reader.h"

using namespace querno;

using fuzz::Check;

namespace {

// The lines of every page, read with a budget that holds any line.
std::vector<std::vector<std::string>> AllPages(TextFile& text, int lines_per_page,
                                               const TextOptions& options) {
  std::vector<std::vector<std::string>> pages;
  std::int64_t start = 0;
  do {
    PageLines page;
    const StripRead read = ReadStrip(text, start, 1, 1 << 20, lines_per_page, options, &page);
    // No lines only for the text's closing form feed, after another page.
    if (read.lines == 0) {
      Check(!pages.empty() || start == 0);
      Check(read.page_end >= text.end());
      break;
    }
    Check(read.lines <= lines_per_page);
    Check(read.page_end > start || read.page_end >= text.end());
    Check(read.page_end <= text.end() + 2);
    pages.emplace_back(page.lines.begin(), page.lines.begin() + read.lines);
    start = read.page_end;
  } while (start < text.end());
  return pages;
}

const std::string& ScratchFile() {
  static const std::string kPath = [] {
    char name[] = "/tmp/querno-fuzz-text-XXXXXX";
    const int fd = ::mkstemp(name);
    Check(fd >= 0);
    ::close(fd);
    return std::string(name);
  }();
  return kPath;
}

Font SmallFont() {
  Font font;
  font.header.caps_height = 2;
  font.header.descender_height = 1;
  font.header.caps_width = 8;
  font.header.spacing = 1;
  for (int i = 0; i < kGlyphCount * BytesPerGlyph(font.header); ++i)
    font.glyph_data.push_back(static_cast<char>(i % 128));
  return font;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  TextOptions options{(data[0] & 1) != 0, (data[0] & 2) != 0};
  // Tab stops 0 to 32, from the budget byte.
  options.tab_stops = (data[1] >> 2) % (kMostTabStops + 1);
  const int lines_per_page = 1 + (data[0] >> 2) % 120;
  const std::int64_t budget = 1 + data[1] % 64;
  const std::string_view text_bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

  // Reading by content: the same answer fed whole and in pieces of any size.
  {
    Utf8Detector pieces;
    const std::size_t step = 1 + data[1] % 7;
    for (std::size_t at = 0; at < text_bytes.size(); at += step) {
      if (!pieces.Feed(text_bytes.substr(at, step))) break;
    }
    Check(pieces.IsUtf8() == IsUtf8Text(text_bytes));
  }

  TextFile memory_text(text_bytes, options.utf8);
  const auto pages = AllPages(memory_text, lines_per_page, options);
  // Without form feeds the pages hold the text's lines as ReadLine reads
  // them one by one (the plain ones are taken many at once).
  if (!text_bytes.empty() && text_bytes.find('\f') == std::string_view::npos) {
    TextFile one_by_one(text_bytes, options.utf8);
    std::vector<std::string> lines;
    for (std::int64_t position = 0; position < one_by_one.end();) {
      PrintableLine(one_by_one.ReadLine(position), options, lines.emplace_back());
    }
    std::vector<std::string> joined;
    for (const auto& page : pages) joined.insert(joined.end(), page.begin(), page.end());
    Check(joined == lines);
  }

  host::ReplaceFile(ScratchFile(), text_bytes);
  const host::InputFile file(ScratchFile());
  TextFile file_text(file, file.Length(), options.utf8);
  Check(AllPages(file_text, lines_per_page, options) == pages);
  Check(file_text.end() == memory_text.end());

  const PageIndex index = IndexPages(memory_text, lines_per_page, options);
  Check(index.page_count() == static_cast<std::int64_t>(pages.size()));

  // Strips of the first pages, put together again.
  const Font font = SmallFont();
  PrintLayout layout;
  layout.lines_per_page = lines_per_page;
  layout.rows = Rows(font.header);
  layout.columns = Columns(font.header);
  layout.width_magnification = 1 + data[1] % 5;
  layout.height_magnification = 1 + (data[1] >> 3) % 5;
  layout.between_lines = (data[1] >> 5) % 3;
  layout.page_dots = lines_per_page * (layout.height_magnification * layout.rows + layout.between_lines);
  layout.lead_dots = data[0] % 40;
  const std::vector<Pass> plan = PassPlan(layout.columns, layout.width_magnification, 1);
  const PassGlyphs glyphs(font, layout, plan);
  std::string pass_bytes;
  std::string table_bytes;
  OutputStrings out;
  for (std::size_t p = 0; p < pages.size() && p < 3; ++p) {
    const std::int64_t start = index.starts[p];
    std::vector<std::string> joined(pages[p].size());
    int longest = 1;
    // At most 256 strips a page, so that lines of many wide tabs stay quick.
    const StripRead whole = ReadStrip(memory_text, start, 1, 1 << 20, lines_per_page, options, nullptr);
    const std::int64_t strip_budget = std::max<std::int64_t>(budget, (whole.longest + 255) / 256);
    for (std::int64_t f = 1; f <= longest; f += strip_budget) {
      PageLines page;
      const StripRead read = ReadStrip(memory_text, start, f, strip_budget, lines_per_page, options, &page);
      longest = read.longest;
      Check(read.width >= 0 && read.width <= strip_budget);
      Check(static_cast<std::size_t>(read.lines) == joined.size());
      for (int i = 0; i < read.lines; ++i) {
        Check(page.lines[static_cast<std::size_t>(i)].size() <= static_cast<std::size_t>(strip_budget));
        joined[static_cast<std::size_t>(i)] += page.lines[static_cast<std::size_t>(i)];
      }
      const std::span<const std::string> lines(page.lines.data(), static_cast<std::size_t>(lines_per_page));
      // The codes written as the lines are read, over a buffer that held
      // some other strip's.
      std::string codes(static_cast<std::size_t>(data[0]) * static_cast<std::size_t>(lines_per_page), '#');
      const StripRead coded =
          ReadStrip(memory_text, start, f, strip_budget, lines_per_page, options, nullptr, &codes);
      std::string expected_codes;
      StripCodes(lines, read.width, expected_codes);
      Check(coded.width == read.width && codes == expected_codes);
      for (int k = 1; k <= read.width && k <= 4 && f <= 4 * strip_budget; ++k) {
        for (const Pass& pass : plan) {
          BuildPassLine(pass_bytes, lines, k, pass.band, pass.sub_pass, layout, font);
          Check(pass_bytes.size() == static_cast<std::size_t>(layout.lead_dots + layout.page_dots));
          const std::size_t pass_index = static_cast<std::size_t>(&pass - plan.data());
          const std::size_t table_size =
              BuildPassLine(table_bytes, lines, k, glyphs, pass_index, layout, 4, 2);
          Check(table_size == pass_bytes.size() && table_bytes.compare(4, table_size, pass_bytes) == 0);
          out.Clear();
          std::int64_t counter = 0;
          SendPass(out, counter, pass.spacing, pass_bytes, layout);
          const std::string& sent = out.Joined();
          const std::size_t graphics = sent.find("\x1BL");
          if (graphics != std::string::npos) {
            const std::size_t count = static_cast<unsigned char>(sent[graphics + 2]) +
                                      256u * static_cast<unsigned char>(sent[graphics + 3]);
            Check(graphics + 4 + count + 2 == sent.size());
          }
        }
      }
    }
    Check(joined == pages[p]);
  }
  return 0;
}
