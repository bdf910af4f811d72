#include "querno/font_screens/font_screens.h"

#include "querno/font_screens/font_dimensions_screen.h"
#include "querno/font_screens/letter_selection.h"

namespace querno {

void FontScreens(FontScreensContext& context, bool make_new) {
  while (DimensionsScreen(context, make_new)) {
    if (LetterSelection(context) == LetterEditorEnd::kMainMenu) return;
    // A font made a moment ago is in the list when the screen opens again.
    context.build_font_list(context.font_list);
  }
}

}  // namespace querno
