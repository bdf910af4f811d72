// The second print-job screen: the width and height magnification, with a
// picture of what each does to a letter.

#include <array>
#include <string>
#include <string_view>

#include "querno/printing/print_job.h"
#include "querno/screen/screen.h"
#include "querno/screen/text.h"

namespace querno::print_job {

namespace {

namespace keys = host::keys;

// Drawn with the stand-ins of PictureRow.
// clang-format off
constexpr std::array<std::string_view, 12> kMagnificationPicture = {
  "",
  "",
  "                      #####                     ############### {",
  "                      #                         ###             |",
  "                      #                         ###             | 1/4",
  "     {   _____        ####       __________     ############    | inch",
  "1/8  |   #            #          ##             ###             |",
  "inch |   #^^^         #          ##^^^^^^       ###             |",
  "     }   #____        #####      ##________     ############### }",
  "",
  "       Width 1,     Width 1,      Width 2,         Width 3,",
  "       Height 1     Height 2      Height 1         Height 2",
};
// clang-format on

void DrawMagnificationScreen(Job& job) {
  Ui& ui = job.ui;
  // The screen is cleared before anything is drawn, since the window, the texts and the picture
  // are all laid over it.
  UseRole(ui, Role::kBackground);
  ClearScreen(ui);
  DrawWindow(ui, 3, 4, 73, 21, ui.colors[Role::kMenu]);
  // clang-format off
  constexpr std::array<std::string_view, 5> kText = {
    "Characters may be enlarged either vertically, horizontally or both,",
    "to produce larger versions of the character fonts. A width of 1 and",
    "height of 1 produce normal sized characters. The samples below show",
    "the effect of width/height enlargement. Keep in mind that taller   ",
    "characters limit the number of lines that can print on a page.     ",
  };
  // clang-format on
  for (std::size_t i = 0; i < kText.size(); ++i) {
    PrintAtIn(ui, 4 + static_cast<int>(i), 6, Role::kMenu, kText[i]);
  }
  // The two 1s only hold the places of the values: the text starts at column 6, so they fall on
  // columns 36 and 70, where the next two calls print the real ones. A change to this text must
  // move those columns, and the ones MagnificationScreen edits at.
  PrintAtIn(ui, 10, 6, Role::kMenu, "Width magnification (1 to 5): 1  Height magnification (1 to 5): 1  ");
  PrintAtIn(ui, 10, 36, Role::kMenu, Fitted(job.print.width_magnification, 1));
  PrintAtIn(ui, 10, 70, Role::kMenu, Fitted(job.print.height_magnification, 1));
  for (std::size_t i = 0; i < kMagnificationPicture.size(); ++i) {
    // The twelve picture rows take screen rows 12 to 23.
    PrintAtIn(ui, 12 + static_cast<int>(i), 6, Role::kMenu, PictureRow(kMagnificationPicture[i]));
  }
  DrawKeyHelp(ui, 25, 39);
}

}  // namespace

// Draws the screen once, then edits field 1 (width) and field 2 (height) in turn until a key leads
// to another screen.
Next MagnificationScreen(Job& job) {
  Ui& ui = job.ui;
  DrawMagnificationScreen(job);
  const auto one_to_five = [](const std::string& text) {
    const double value = NumericValue(text);
    return value >= 1 && value <= 5;
  };
  int field = 1;
  for (;;) {
    // Chosen anew on every turn, because the field may have changed; the column passed to
    // EditChecked must follow the same choice.
    std::string& text = field == 1 ? job.print.width_magnification : job.print.height_magnification;
    const int key =
        EditChecked(ui, Fitted(text, 1), 10, field == 1 ? 36 : 70, NumericOptions(0, true), one_to_five);
    // Esc and F10 leave from either field, so they are tested before the keys that move between
    // fields.
    if (key == keys::kEsc) return Next::kFileAndPaperScreen;
    if (key == keys::kF10) return Next::kMarginsAndSpacingScreen;
    if (IsBack(key) || key == keys::kHome) {
      // From field 1 this changes nothing: going back does not leave the screen.
      field = 1;
    } else if (field == 1) {
      // Any other key moves on from the width, End included.
      field = 2;
    } else if (key != keys::kEnd) {
      // In field 2, End stays where it is, while the remaining keys go on to the next screen.
      return Next::kMarginsAndSpacingScreen;
    }
  }
}

}  // namespace querno::print_job
