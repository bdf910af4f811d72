// libFuzzer target for the installer's display of what the programs it runs
// print: any bytes (UTF-8 or not) from any cursor position. It must not
// crash, must keep the cursor on the screen, and every cell must keep the
// attribute it was written in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/terminal/scripted_console.h"
#include "install/screen.h"
#include "install/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  host::ScriptedConsole console;
  install::Ui ui(console);
  install::DetectDisplay(ui);
  install::BlankScreen(ui, 0x1F);
  install::SetCursor(ui, data[0] % 25, data[1] % 80);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  install::WriteTeletype(ui, bytes, 0x1F);
  if (ui.cursor.row < 1 || ui.cursor.row > 25 || ui.cursor.column < 1 || ui.cursor.column > 80) std::abort();
  for (const host::Cell& cell : ui.video.cells) {
    if (cell.attribute != 0x1F) std::abort();
  }
  if (install::Cp437FromUtf8(bytes).size() > bytes.size()) std::abort();
  return 0;
}
