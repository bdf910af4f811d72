#include "preview/sheet_raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "preview/png_file.h"
#include "tests/preview/png_decode.h"
#include "tests/preview/printer_test_support.h"
#include "tests/support/files.h"

namespace preview {
namespace {

using namespace std::string_literals;
using testing::DecodePng;
using testing::Esc3;
using testing::EscL;
using testing::GreyPicture;
using testing::PngChunksAreWhole;
using testing::Print;

using test_support::ReadFile;

// A small stream with a bit of everything: text, a pass of graphics with
// the head moved by spaces, a double-struck pass and a 24-dot-free 9-pin
// layout on a one-inch sheet.
std::string SmallStream() {
  std::string stream = "\x18\x7f\x1bU\x01\x1bO"s;
  stream +=
      "Qp\x1b"
      "E8\r\n";
  stream += Esc3(21) + " " + EscL({0x7F, 0x41, 0x41, 0x41, 0x7F, 0x00, 0x55, 0x2A, 0x55}) + "\r\n";
  const std::string strike = EscL({0x3E, 0x41, 0x41, 0x22});
  stream += Esc3(21) + "  " + strike + "\r  " + strike + "\r\n";
  stream += "\f";
  return stream;
}

Sheet SmallSheet() {
  PaperSettings paper;
  paper.width_inches = 1.0;
  paper.form_length_inches = 1.0;
  auto sheets = Print(SmallStream(), paper);
  EXPECT_EQ(sheets.size(), 1u);
  return sheets.empty() ? Sheet{} : std::move(sheets[0]);
}

// The rendering is deterministic: the same sheet gives these exact pixels.
// Set QUERNO_UPDATE_GOLDEN=1 to write the fixture anew after a deliberate
// change of the drawing, and look at it before committing it.
TEST(SheetRaster, SmallStreamMatchesItsGoldenPicture) {
  const std::string golden_path = test_support::FixturePath("preview/small_stream.png").string();
  RenderOptions options;
  options.dpi = 120;
  const std::string png = PngOfSheet(SmallSheet(), options);
  if (std::getenv("QUERNO_UPDATE_GOLDEN") != nullptr) {
    test_support::WriteFile(golden_path, png);
  }
  const std::optional<GreyPicture> golden = DecodePng(ReadFile(golden_path));
  ASSERT_TRUE(golden.has_value()) << golden_path;
  const std::optional<GreyPicture> mine = DecodePng(png);
  ASSERT_TRUE(mine.has_value());
  EXPECT_EQ(mine->width, golden->width);
  EXPECT_EQ(mine->height, golden->height);
  EXPECT_TRUE(mine->grey == golden->grey) << "the picture differs from " << golden_path;
}

TEST(SheetRaster, PictureSizeFollowsThePaperAndTheResolution) {
  // clang-format off
  struct Case { double width; double length; int dpi; bool upright; int w; int h; };
  const Case cases[] = {
    {8.5, 11, 120, false, 1020, 1320},
    {8.5, 11, 120, true,  1320, 1020},
    {15,  12, 240, false, 3600, 2880},
    {1,   1,  30,  false,   30,   30},
    {8.5, 11, 100, false,  850, 1100},
  };
  // clang-format on
  for (const Case& test_case : cases) {
    Sheet sheet;
    sheet.width = static_cast<std::int32_t>(test_case.width * kUnitsPerInch);
    sheet.length = static_cast<std::int32_t>(test_case.length * kUnitsPerInch);
    RenderOptions options;
    options.dpi = test_case.dpi;
    options.upright = test_case.upright;
    const InkImage image = RenderSheet(sheet, options);
    EXPECT_EQ(image.width, test_case.w)
        << test_case.width << "x" << test_case.length << " at " << test_case.dpi;
    EXPECT_EQ(image.height, test_case.h)
        << test_case.width << "x" << test_case.length << " at " << test_case.dpi;
  }
}

TEST(SheetRaster, UprightIsTheSheetTurnedAQuarterAnticlockwise) {
  const Sheet sheet = SmallSheet();
  for (int dpi : {120, 137, 300}) {
    RenderOptions flat;
    flat.dpi = dpi;
    RenderOptions upright = flat;
    upright.upright = true;
    const InkImage a = RenderSheet(sheet, flat);
    const InkImage b = RenderSheet(sheet, upright);
    ASSERT_EQ(b.width, a.height);
    ASSERT_EQ(b.height, a.width);
    int differences = 0;
    for (int y = 0; y < a.height; ++y) {
      for (int x = 0; x < a.width; ++x) {
        // The right edge of the sheet becomes the top of the picture.
        const auto flat_ink = a.ink[static_cast<std::size_t>(y * a.width + x)];
        const auto turned_ink = b.ink[static_cast<std::size_t>((a.width - 1 - x) * b.width + y)];
        differences += flat_ink != turned_ink;
      }
    }
    EXPECT_EQ(differences, 0) << dpi << " dpi";
  }
}

TEST(SheetRaster, DotsAreRoundAndCentredOnTheirPlace) {
  Sheet sheet;
  sheet.width = kUnitsPerInch;
  sheet.length = kUnitsPerInch;
  // A dot 1/2 inch in and down, 1/10 inch wide, drawn at 100 dpi: 10 pixels.
  sheet.dots.push_back(Dot{kUnitsPerInch / 2, kUnitsPerInch / 2, 2, kUnitsPerInch / 10});
  RenderOptions options;
  options.dpi = 100;
  const InkImage image = RenderSheet(sheet, options);
  auto ink = [&](int x, int y) { return image.ink[static_cast<std::size_t>(y * image.width + x)]; };
  // Its centre is half a diameter past the print position: (55, 55).
  EXPECT_EQ(ink(55, 55), kFullInk);
  EXPECT_EQ(ink(55 + 6, 55), 0);
  EXPECT_EQ(ink(55, 55 - 7), 0);
  for (int d = 1; d < 6; ++d) {
    EXPECT_EQ(ink(55 + d, 55), ink(55 - d - 1, 55)) << d;
    EXPECT_EQ(ink(55, 55 + d), ink(55, 55 - d - 1)) << d;
  }
  // Round, not square: the pixels at the ends of the dot's diameter are
  // inked, those as far out along its diagonal are not.
  EXPECT_GT(ink(59, 55), 0);
  EXPECT_EQ(ink(59, 59), 0);
  EXPECT_GT(ink(57, 57), 0);
}

TEST(SheetRaster, ASecondStrikeLeavesMoreInk) {
  Sheet sheet;
  sheet.width = kUnitsPerInch;
  sheet.length = kUnitsPerInch;
  sheet.feed_units_per_inch = 216;
  sheet.dots = {Dot{0, 0, 1}, Dot{kUnitsPerInch / 2, 0, 2}};
  // 240 dpi, the PDF's: a dot of 1/72 inch is 3 1/3 pixels wide.
  RenderOptions options;
  options.dpi = 240;
  const InkImage image = RenderSheet(sheet, options);
  const std::uint8_t once = *std::max_element(image.ink.begin(), image.ink.begin() + 60);
  const std::uint8_t twice = *std::max_element(image.ink.begin() + 60, image.ink.begin() + 240);
  EXPECT_EQ(once, kSingleStrikeInk);
  EXPECT_EQ(twice, kFullInk);
}

// A 24-pin printer's dots at their true size and place: an ESC * 39 dot
// (pin 12 of 24, 1/180 inch) is a third as wide as an ESC L dot (1/60
// inch, every third pin), both drawn where their pins strike.
TEST(SheetRaster, TwentyFourPinDotsAreDrawnAtTheirOwnSize) {
  PaperSettings paper;
  paper.feed_units_per_inch = 180;
  paper.width_inches = 1;
  paper.form_length_inches = 1;
  // Pin 12 of ESC * 39 in column 0; then, half an inch in, the top pin of
  // ESC L.
  const std::string stream = "\x1b*\x27\x01\x00\x00\x10\x00\r\x1b$\x1e\x00\x1bL\x01\x00\x80"s;
  const auto sheets = Print(stream, paper);
  ASSERT_EQ(sheets.size(), 1u);
  RenderOptions options;
  options.dpi = 360;
  const InkImage image = RenderSheet(sheets[0], options);
  // The inked pixels of each half of the picture: their extent across and
  // down.
  struct Extent {
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
  };
  Extent halves[2];
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.ink[static_cast<std::size_t>(y * image.width + x)] < kSingleStrikeInk) continue;
      Extent& e = halves[x < image.width / 2 ? 0 : 1];
      e.left = std::min(e.left, x);
      e.right = std::max(e.right, x);
      e.top = std::min(e.top, y);
      e.bottom = std::max(e.bottom, y);
    }
  }
  // 1/180 inch at 360 dpi is 2 pixels; 1/60 inch is 6.
  EXPECT_NEAR(halves[0].right - halves[0].left + 1, 2, 1);
  EXPECT_NEAR(halves[0].bottom - halves[0].top + 1, 2, 1);
  EXPECT_NEAR(halves[1].right - halves[1].left + 1, 6, 1);
  EXPECT_NEAR(halves[1].bottom - halves[1].top + 1, 6, 1);
  // Pin 12 strikes 11/180 inch below the top: its centre 11.5/180 inch, 23
  // pixels down; the ESC L dot's centre 1/120 inch down (3 pixels) and 30/60
  // + 1/120 inch across (183 pixels).
  EXPECT_NEAR((halves[0].top + halves[0].bottom) / 2.0, 22.5, 1);
  EXPECT_NEAR((halves[0].left + halves[0].right) / 2.0, 0.5, 1);
  EXPECT_NEAR((halves[1].top + halves[1].bottom) / 2.0, 2.5, 1);
  EXPECT_NEAR((halves[1].left + halves[1].right) / 2.0, 182.5, 1);
}

// Rows without ink are handed on as blank, and exactly the rows from the
// first to the last that a dot reaches are handed on at all.
TEST(SheetRaster, OnlyTheRowsOfTheDotsAreDrawn) {
  class Recorder : public PictureRows {
   public:
    void Begin(const PictureLayout& given) override { layout = given; }
    void Rows(const std::uint8_t* rows, int count) override {
      for (int r = 0; r < count; ++r) {
        bool inked = false;
        for (std::size_t i = 0; i < layout.row_bytes(); ++i)
          inked |= rows[static_cast<std::size_t>(r) * layout.row_bytes() + i] != 0;
        marks.push_back(inked ? '#' : '.');
      }
    }
    void BlankRows(int count) override { marks.append(static_cast<std::size_t>(count), ' '); }
    PictureLayout layout;
    std::string marks;
  };
  Sheet sheet;
  sheet.width = kUnitsPerInch;
  sheet.length = 10 * kUnitsPerInch;
  // Two dots nine inches apart, 1/72 inch wide, at 120 dpi: each 2 pixels.
  sheet.dots = {Dot{0, kUnitsPerInch / 2, 1}, Dot{0, 19 * kUnitsPerInch / 2, 1}};
  Recorder recorder;
  RenderOptions options;
  options.dpi = 120;
  DrawSheet(sheet, options, recorder);
  EXPECT_EQ(recorder.layout.height, 1200);
  EXPECT_EQ(recorder.marks.size(),
            static_cast<std::size_t>(recorder.layout.ink_bottom - recorder.layout.ink_top));
  EXPECT_LE(recorder.layout.ink_top, 60);
  EXPECT_GE(recorder.layout.ink_top, 55);
  EXPECT_GE(recorder.layout.ink_bottom, 1142);
  EXPECT_LE(recorder.layout.ink_bottom, 1147);
  // Between the two dots, the rows are blank without being drawn.
  EXPECT_NE(recorder.marks.find(std::string(1000, ' ')), std::string::npos);
  EXPECT_EQ(std::count(recorder.marks.begin(), recorder.marks.end(), '#'), 4);

  Sheet blank = sheet;
  blank.dots.clear();
  DrawSheet(blank, options, recorder);
  EXPECT_EQ(recorder.layout.ink_top, recorder.layout.ink_bottom);
}

// The PNG is read back by libpng: four greys from white paper to black ink,
// and the resolution in pixels per metre.
TEST(SheetRaster, PngIsReadBackWithItsGreysAndResolution) {
  Sheet sheet;
  sheet.width = kUnitsPerInch;
  sheet.length = kUnitsPerInch;
  sheet.dots = {Dot{kUnitsPerInch / 2, 0, 1, kUnitsPerInch / 10},
                Dot{0, kUnitsPerInch / 2, 2, kUnitsPerInch / 10}};
  RenderOptions options;
  options.dpi = 120;
  const InkImage image = RenderSheet(sheet, options);
  const std::string png = PngOfSheet(sheet, options);
  const std::optional<GreyPicture> back = DecodePng(png);
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->width, 120);
  ASSERT_EQ(back->height, 120);
  int differences = 0;
  for (std::size_t i = 0; i < image.ink.size(); ++i) differences += back->grey[i] != kInkGreys[image.ink[i]];
  EXPECT_EQ(differences, 0);
  EXPECT_NE(std::count(image.ink.begin(), image.ink.end(), kFullInk), 0);
  EXPECT_NE(std::count(image.ink.begin(), image.ink.end(), kSingleStrikeInk), 0);
  EXPECT_TRUE(PngChunksAreWhole(png));
  // 120 dpi is 4724 pixels per metre (0x1274).
  EXPECT_NE(png.find("pHYs\x00\x00\x12\x74\x00\x00\x12\x74\x01"s), std::string::npos);
  EXPECT_FALSE(DecodePng("not a picture").has_value());
}

}  // namespace
}  // namespace preview

namespace preview {
namespace {

// Tractor paper: half an inch of strip on either side, the sheet between
// them, a sprocket hole (the lightest grey) every half inch a quarter inch
// from the edge, and the perforations in dashes.
TEST(SheetRaster, TractorPaperHasStripsHolesAndPerforations) {
  Sheet sheet;
  sheet.width = kUnitsPerInch * 3;
  sheet.length = kUnitsPerInch * 2;
  sheet.dots = {Dot{0, kUnitsPerInch, 1, kUnitsPerInch / 10}};
  RenderOptions options;
  options.dpi = 100;
  options.tractor = true;
  const InkImage image = RenderSheet(sheet, options);
  ASSERT_EQ(image.width, 400);  // 3 + 2 x 0.5 inches
  ASSERT_EQ(image.height, 200);
  auto ink = [&](int x, int y) { return image.ink[static_cast<std::size_t>(y * image.width + x)]; };
  // The holes: 4 down each strip.
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(ink(25, 25 + 50 * row), 1) << "left hole " << row;
    EXPECT_EQ(ink(375, 25 + 50 * row), 1) << "right hole " << row;
    EXPECT_EQ(ink(25, 50 + 50 * row - 12), 0) << "between holes " << row;
  }
  // The dot of the sheet's left edge lies half an inch in.
  EXPECT_EQ(ink(55, 105), kFullInk - 1);
  EXPECT_EQ(ink(5, 105), 0);
  // Perforations: dashes along the strips' inner edges and at the top and
  // foot of the sheet, between a third and three quarters of them ink.
  int down = 0;
  int across = 0;
  for (int y = 0; y < image.height; ++y) down += ink(49, y) == 1 || ink(50, y) == 1;
  for (int x = 0; x < image.width; ++x) across += ink(x, 0) == 1;
  EXPECT_GT(down, 200 / 3);
  EXPECT_LT(down, 200 * 3 / 4);
  EXPECT_GT(across, 400 / 3);
  EXPECT_LT(across, 400 * 3 / 4);
  // Without tractor paper none of it.
  options.tractor = false;
  EXPECT_EQ(RenderSheet(sheet, options).width, 300);
}

}  // namespace
}  // namespace preview
