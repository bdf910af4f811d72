/*
 * Writes PDF files through PdfDocument, then checks them from outside, working only on the
 * finished bytes. A small reader splits the file into objects by its cross-reference table, and
 * the helpers follow references from catalog to page tree to page to image. The inflated image
 * rows are then compared with RenderSheet's picture of the same sheet, packed the same way. A
 * second test hands a file to the poppler tools. Both tests write to a relative name and look for
 * the result under the temporary directory, so that directory has to be the current one.
 */
#include "preview/pdf_document.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "host/dos_files/process.h"
#include "tests/support/files.h"
#include "tests/support/temp_directory.h"

namespace preview {
namespace {

namespace fs = std::filesystem;

// The objects of a PDF file, found through its cross-reference table, as
// a reader finds them.
struct ParsedPdf {
  std::map<int, std::string> objects;  // number -> text from "N 0 obj" to "endobj"
  // Empty means the whole table was read. After a failure, objects may still hold the ones found
  // before it, so check this first.
  std::string error;
};

ParsedPdf Parse(const std::string& pdf) {
  ParsedPdf parsed;
  const std::size_t startxref = pdf.rfind("startxref\n");
  // rfind with position 0 can match only at the very start, so it serves as a starts-with test.
  if (pdf.rfind("%PDF-1.4\n", 0) != 0 || startxref == std::string::npos || !pdf.ends_with("%%EOF\n")) {
    parsed.error = "no header or trailer";
    return parsed;
  }
  // "startxref\n" is 10 characters long; the number after it is the table's byte offset, and stoul
  // stops at the line end.
  std::size_t at = std::stoul(pdf.substr(startxref + 10));
  if (pdf.compare(at, 5, "xref\n") != 0) {
    parsed.error = "startxref does not point at the table";
    return parsed;
  }
  at += 5;
  // The line after "xref" gives the first object number and the count, so "0 9" yields 9, entry 0
  // included.
  const std::size_t count = std::stoul(pdf.substr(pdf.find(' ', at) + 1));
  at = pdf.find('\n', at) + 1;
  // Table entries are exactly 20 bytes, so entry 3 starts 60 bytes after entry 0. The first 10
  // digits are the object's byte offset.
  for (std::size_t number = 0; number < count; ++number, at += 20) {
    if (number == 0) continue;  // the head of the free list
    const std::size_t offset = std::stoul(pdf.substr(at, 10));
    const std::string head = std::to_string(number) + " 0 obj\n";
    if (pdf.compare(offset, head.size(), head) != 0) {
      parsed.error = "object " + std::to_string(number) + " is not where the table says";
      return parsed;
    }
    const std::size_t end = pdf.find("endobj\n", offset);
    parsed.objects[static_cast<int>(number)] = pdf.substr(offset, end - offset);
  }
  return parsed;
}

// Returns the object number in the first "key N 0 R", so "/Pages 2 0 R" gives 2. 0 can stand for
// "no reference" because object 0 is the head of the free list.
int Referenced(const std::string& object, const std::string& key) {
  std::smatch match;
  if (!std::regex_search(object, match, std::regex(key + " (\\d+) 0 R"))) return 0;
  return std::stoi(match[1]);
}

// For values written directly, as in "/Count 4". Given a reference such as "/Length 7 0 R" it
// would return the object number 7, not the length.
int Number(const std::string& object, const std::string& key) {
  std::smatch match;
  if (!std::regex_search(object, match, std::regex(key + " (\\d+)"))) return -1;
  return std::stoi(match[1]);
}

// The pixels of an image object: its stream inflated.
std::string ImagePixels(const ParsedPdf& pdf, int image) {
  const std::string& object = pdf.objects.at(image);
  const int length_object = Referenced(object, "/Length");
  const std::string& length_text = pdf.objects.at(length_object);
  // The stream's length is an object of its own: the number follows the "N 0 obj" line.
  const std::size_t length = std::stoul(length_text.substr(length_text.find('\n') + 1));
  const std::string data = object.substr(object.find(">>\nstream\n") + 10, length);
  std::string pixels(16 << 20, '\0');
  // In and out: the buffer's capacity going in, the inflated size coming out. A stream that
  // inflates to more than the 16 MiB fails as "bad stream".
  uLongf size = static_cast<uLongf>(pixels.size());
  if (uncompress(reinterpret_cast<Bytef*>(pixels.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                 static_cast<uLong>(data.size())) != Z_OK) {
    return "bad stream";
  }
  pixels.resize(size);
  return pixels;
}

// Packs rows ink_top..ink_bottom of a picture as the PDF holds them.
std::string PackedRows(const InkImage& image, int top, int bottom) {
  // Four pixels share a byte and each row starts on a new one, so a width of 5 takes 2 bytes. The
  // row at bottom is not included.
  const std::size_t row_bytes = (static_cast<std::size_t>(image.width) + 3) / 4;
  std::string rows(row_bytes * static_cast<std::size_t>(bottom - top), '\0');
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const auto level = image.ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                   static_cast<std::size_t>(x)];
      // The leftmost pixel takes the highest two bits: level 3 at x = 5 sets 0x30 in the row's
      // second byte. A level above 3 would spill into its neighbour.
      rows[static_cast<std::size_t>(y - top) * row_bytes + static_cast<std::size_t>(x / 4)] |=
          static_cast<char>(level << (6 - 2 * (x % 4)));
    }
  }
  return rows;
}

Sheet TestSheet(int number, int dots) {
  Sheet sheet;
  sheet.number = number;
  sheet.width = 8 * kUnitsPerInch + kUnitsPerInch / 2;
  sheet.length = 11 * kUnitsPerInch;
  for (int i = 0; i < dots; ++i) {
    // Dots step 18 units to the right while cycling through five rows 30 units apart, so dot 7
    // lies 126 units right of the first and 60 below it.
    sheet.dots.push_back(Dot{static_cast<std::int32_t>(kUnitsPerInch + 18 * i),
                             static_cast<std::int32_t>(2 * kUnitsPerInch + 30 * (i % 5)),
                             static_cast<std::uint16_t>(1 + i % 2)});
  }
  // The cycling rows leave the dots out of order; this sorts them by row, then from left to right.
  std::sort(sheet.dots.begin(), sheet.dots.end(),
            [](const Dot& a, const Dot& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  return sheet;
}

TEST(PdfDocument, PagesHoldThePicturesOfTheirSheets) {
  test_support::TempDirectory dir("querno-pdf");
  // clang-format off
  struct Page { int dots; bool upright; int dpi; };
  const Page pages[] = {{40, false, 240}, {0, false, 240}, {25, true, 240}, {7, false, 100}};
  // clang-format on
  {
    PdfDocument pdf("out.pdf");
    for (std::size_t i = 0; i < std::size(pages); ++i) {
      RenderOptions options;
      options.upright = pages[i].upright;
      options.dpi = pages[i].dpi;
      pdf.AddPage(TestSheet(static_cast<int>(i + 1), pages[i].dots), options);
    }
    pdf.Commit();
  }
  const ParsedPdf pdf = Parse(test_support::ReadFile(dir.path() / "out.pdf"));
  ASSERT_EQ(pdf.error, "");
  // Relies on the catalog being object 1 rather than looking up the trailer's /Root.
  const std::string& catalog = pdf.objects.at(1);
  const std::string& tree = pdf.objects.at(Referenced(catalog, "/Pages"));
  ASSERT_EQ(Number(tree, "/Count"), static_cast<int>(std::size(pages)));
  std::smatch kids;
  std::string rest = tree;
  std::vector<int> page_objects;
  // Takes each reference in the tree object for a page, so any other reference there would upset
  // the count below. The match points into rest, so its number is read before rest is replaced.
  while (std::regex_search(rest, kids, std::regex("(\\d+) 0 R"))) {
    page_objects.push_back(std::stoi(kids[1]));
    rest = kids.suffix();
  }
  ASSERT_EQ(page_objects.size(), std::size(pages));
  for (std::size_t i = 0; i < std::size(pages); ++i) {
    SCOPED_TRACE(::testing::Message() << "page " << i + 1);
    const std::string& page = pdf.objects.at(page_objects[i]);
    // 8.5 by 11 inches at 72 points an inch is 612 by 792; an upright page swaps the sides.
    EXPECT_NE(page.find(pages[i].upright ? "/MediaBox [0 0 792 612]" : "/MediaBox [0 0 612 792]"),
              std::string::npos);
    const int image = Referenced(page, "/Sheet");
    RenderOptions options;
    options.upright = pages[i].upright;
    options.dpi = pages[i].dpi;
    const Sheet sheet = TestSheet(static_cast<int>(i + 1), pages[i].dots);
    if (pages[i].dots == 0) {
      EXPECT_EQ(image, 0) << "a blank sheet has no image";
      continue;
    }
    ASSERT_NE(image, 0);
    const InkImage picture = RenderSheet(sheet, options);
    const std::string& dictionary = pdf.objects.at(image);
    const int width = Number(dictionary, "/Width");
    const int height = Number(dictionary, "/Height");
    EXPECT_EQ(width, picture.width);
    // The image holds the rows from the first to the last with ink.
    int top = picture.height;
    // One past the last inked row, while top starts at the height so that the first inked row
    // lowers it.
    int bottom = 0;
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        if (picture.ink[static_cast<std::size_t>(y * picture.width + x)] != 0) {
          top = std::min(top, y);
          bottom = std::max(bottom, y + 1);
        }
      }
    }
    ASSERT_GE(height, bottom - top);
    const std::string pixels = ImagePixels(pdf, image);
    // The image may start a few bare rows before the first inked one (the
    // rim of a stamp): find where the ink rows sit in it.
    bool found = false;
    // Tries each offset at which the ink rows still fit: an image of 20 rows with 18 inked ones
    // allows 0, 1 and 2.
    for (int offset = 0; offset <= height - (bottom - top) && !found; ++offset) {
      const std::size_t row_bytes = (static_cast<std::size_t>(width) + 3) / 4;
      found = pixels.substr(static_cast<std::size_t>(offset) * row_bytes,
                            row_bytes * static_cast<std::size_t>(bottom - top)) ==
              PackedRows(picture, top, bottom);
    }
    EXPECT_TRUE(found) << "the image's rows are not the picture's";
  }
}

// poppler, an independent reader, takes the file.
TEST(PdfDocument, PopplerReadsIt) {
  const host::ProgramResult probe = host::RunProgram({"pdfinfo", "-v"});
  if (!probe.started) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
  test_support::TempDirectory dir("querno-pdf-poppler");
  {
    PdfDocument pdf("out.pdf");
    RenderOptions options;
    options.dpi = 240;
    for (int i = 1; i <= 3; ++i) pdf.AddPage(TestSheet(i, 10 * i), options);
    pdf.Commit();
  }
  const host::ProgramResult info = host::RunProgram({"pdfinfo", "out.pdf"});
  EXPECT_EQ(info.exit_status, 0) << info.output;
  EXPECT_NE(info.output.find("Pages:           3"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("612 x 792 pts"), std::string::npos) << info.output;
  // poppler can report "Syntax Error" or "Syntax Warning" and still exit with 0, so the status
  // alone is not enough.
  EXPECT_EQ(info.output.find("Syntax"), std::string::npos) << info.output;
  const host::ProgramResult render = host::RunProgram({"pdftoppm", "-r", "30", "-gray", "out.pdf", "page"});
  EXPECT_EQ(render.exit_status, 0) << render.output;
  EXPECT_EQ(render.output, "") << "poppler complained";
  // pdftoppm numbers its files by page, so this one shows that the last page was rendered too.
  EXPECT_TRUE(fs::exists(dir.path() / "page-3.pgm"));
}

}  // namespace
}  // namespace preview
