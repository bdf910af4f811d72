#pragma once

#include "querno/screen/ui.h"

namespace querno {

// Draws the title screen: banner, sideways-letter picture, version, notice
// and the key prompt on row 24.
void DrawTitleScreen(Ui& ui);

}  // namespace querno
