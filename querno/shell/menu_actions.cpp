#include "querno/shell/menu_actions.h"

#include "querno/shell/setup_screen.h"

namespace querno {

void RunSetup(Program& program, bool from_title) {
  SetupScreen(program.ui, program.print, program.setup, from_title);
}

}  // namespace querno
