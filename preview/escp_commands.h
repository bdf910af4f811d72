#pragma once

#include <cstdint>

namespace preview {

// How the bytes after ESC and a command byte are laid out. The printer model
// needs this for every command it knows, including the ones it does not act
// on, so that an ignored command never leaves its parameters to be printed
// as text.
enum class EscShape : std::uint8_t {
  kUnknown,          // not an ESC/P command: only ESC and the byte are taken
  kFixed,            // `parameters` bytes follow
  kFormLength,       // ESC C n, or ESC C NUL n (a second byte after a zero)
  kBitImage,         // nL nH, then nL + 256 nH column bytes (ESC K L Y Z)
  kSelectBitImage,   // ESC * m nL nH, columns of 1, 3 or 6 bytes by m
  kNineDotImage,     // ESC ^ m nL nH, two bytes per column
  kTabList,          // ESC D: up to 32 ascending stops, ended by NUL
  kVerticalTabList,  // ESC B: up to 16 ascending stops, ended by NUL
  kChannelTabList,   // ESC b c: a channel, then a list as for ESC B
  kExtended,         // ESC ( c nL nH, then nL + 256 nH bytes
  kDownload,         // ESC & NUL n m, then the glyphs of codes n to m
  kRaster,           // ESC . c v h m nL nH, then the raster rows
};

struct EscCommand {
  EscShape shape = EscShape::kUnknown;
  // Parameter bytes read before the command acts (for the variable shapes,
  // the fixed head: 2 for a bit image, 3 for ESC *, 6 for ESC .).
  std::uint8_t parameters = 0;
};

// The layout of ESC `command` in Epson ESC/P as the 9-pin (FX) and 24-pin
// (LQ) printers define it. Bytes above 127 are never commands.
EscCommand LookUpEscCommand(std::uint8_t command);

// Bytes per column of ESC * graphics mode m: 1 for the 8-dot modes 0 to 7,
// 3 for the 24-dot modes 32, 33 and 38 to 40, 6 for the 48-dot modes 64, 65
// and 70 to 73; 0 for a mode no printer defines.
int BytesPerColumn(int mode);

}  // namespace preview
