#include "preview/escp_commands.h"

#include <array>

namespace preview {
namespace {

using enum EscShape;

struct Entry {
  char command;
  EscCommand layout;
};

// Sources: Epson ESC/P reference (FX-80/FX-86e and LQ-850/LQ-1050 command
// summaries). ESC X is taken in its ESC/P 2 form (m nL nH); the FX left and
// right margin form with two bytes is not common enough to be worth a second
// table.
// clang-format off
constexpr Entry kEntries[] = {
  {'\x0E', {kFixed,           0}},  // ESC SO   double width for one line
  {'\x0F', {kFixed,           0}},  // ESC SI   condensed
  {'\x19', {kFixed,           1}},  // ESC EM n cut-sheet feeder
  {' ',    {kFixed,           1}},  // ESC SP n space between characters
  {'!',    {kFixed,           1}},  // ESC ! n  master select
  {'#',    {kFixed,           0}},  // ESC #    cancel MSB control
  {'$',    {kFixed,           2}},  // ESC $ nL nH absolute position
  {'%',    {kFixed,           1}},  // ESC % n  user-defined character set
  {'&',    {kDownload,        3}},  // ESC & NUL n m  define characters
  {'(',    {kExtended,        3}},  // ESC ( c nL nH ...
  {'*',    {kSelectBitImage,  3}},  // ESC * m nL nH  bit image
  {'+',    {kFixed,           1}},  // ESC + n  line spacing n/360
  {'-',    {kFixed,           1}},  // ESC - n  underline
  {'.',    {kRaster,          6}},  // ESC . c v h m nL nH  raster graphics
  {'/',    {kFixed,           1}},  // ESC / c  vertical tab channel
  {'0',    {kFixed,           0}},  // ESC 0    line spacing 1/8
  {'1',    {kFixed,           0}},  // ESC 1    line spacing 7/72
  {'2',    {kFixed,           0}},  // ESC 2    line spacing 1/6
  {'3',    {kFixed,           1}},  // ESC 3 n  line spacing n feed units
  {'4',    {kFixed,           0}},  // ESC 4    italic
  {'5',    {kFixed,           0}},  // ESC 5    cancel italic
  {'6',    {kFixed,           0}},  // ESC 6    print codes 128 to 159
  {'7',    {kFixed,           0}},  // ESC 7    cancel ESC 6
  {'8',    {kFixed,           0}},  // ESC 8    paper-out detector off
  {'9',    {kFixed,           0}},  // ESC 9    paper-out detector on
  {':',    {kFixed,           3}},  // ESC : NUL n NUL  copy ROM characters
  {'<',    {kFixed,           0}},  // ESC <    one-line unidirectional
  {'=',    {kFixed,           0}},  // ESC =    MSB 0
  {'>',    {kFixed,           0}},  // ESC >    MSB 1
  {'?',    {kFixed,           2}},  // ESC ? c m  reassign a bit-image mode
  {'@',    {kFixed,           0}},  // ESC @    initialise
  {'A',    {kFixed,           1}},  // ESC A n  line spacing n/72 (n/60)
  {'B',    {kVerticalTabList, 0}},  // ESC B n1 .. NUL  vertical tabs
  {'C',    {kFormLength,      1}},  // ESC C n / ESC C NUL n  form length
  {'D',    {kTabList,         0}},  // ESC D n1 .. NUL  horizontal tabs
  {'E',    {kFixed,           0}},  // ESC E    emphasized
  {'F',    {kFixed,           0}},  // ESC F    cancel emphasized
  {'G',    {kFixed,           0}},  // ESC G    double strike
  {'H',    {kFixed,           0}},  // ESC H    cancel double strike
  {'I',    {kFixed,           1}},  // ESC I n  print control codes
  {'J',    {kFixed,           1}},  // ESC J n  feed n feed units now
  {'K',    {kBitImage,        2}},  // ESC K nL nH  60-dpi graphics
  {'L',    {kBitImage,        2}},  // ESC L nL nH  120-dpi graphics
  {'M',    {kFixed,           0}},  // ESC M    12 cpi
  {'N',    {kFixed,           1}},  // ESC N n  skip over perforation
  {'O',    {kFixed,           0}},  // ESC O    cancel skip over perforation
  {'P',    {kFixed,           0}},  // ESC P    10 cpi
  {'Q',    {kFixed,           1}},  // ESC Q n  right margin
  {'R',    {kFixed,           1}},  // ESC R n  international characters
  {'S',    {kFixed,           1}},  // ESC S n  super/subscript
  {'T',    {kFixed,           0}},  // ESC T    cancel super/subscript
  {'U',    {kFixed,           1}},  // ESC U n  unidirectional
  {'V',    {kFixed,           1}},  // ESC V n  repeat data (FX)
  {'W',    {kFixed,           1}},  // ESC W n  double width
  {'X',    {kFixed,           3}},  // ESC X m nL nH  pitch and point
  {'Y',    {kBitImage,        2}},  // ESC Y nL nH  120-dpi fast graphics
  {'Z',    {kBitImage,        2}},  // ESC Z nL nH  240-dpi graphics
  {'\\',   {kFixed,           2}},  // ESC \ nL nH  relative position
  {'^',    {kNineDotImage,    3}},  // ESC ^ m nL nH  9-dot graphics
  {'a',    {kFixed,           1}},  // ESC a n  justification
  {'b',    {kChannelTabList,  1}},  // ESC b c n1 .. NUL  channel tabs
  {'c',    {kFixed,           2}},  // ESC c nL nH  horizontal motion index
  {'e',    {kFixed,           2}},  // ESC e m n  fixed tab increment
  {'f',    {kFixed,           2}},  // ESC f m n  horizontal/vertical skip
  {'g',    {kFixed,           0}},  // ESC g    15 cpi
  {'h',    {kFixed,           1}},  // ESC h n  enlarged print
  {'i',    {kFixed,           1}},  // ESC i n  immediate print
  {'j',    {kFixed,           1}},  // ESC j n  reverse feed n/216
  {'k',    {kFixed,           1}},  // ESC k n  typeface
  {'l',    {kFixed,           1}},  // ESC l n  left margin
  {'m',    {kFixed,           1}},  // ESC m n  graphic characters
  {'p',    {kFixed,           1}},  // ESC p n  proportional
  {'q',    {kFixed,           1}},  // ESC q n  character style
  {'r',    {kFixed,           1}},  // ESC r n  colour
  {'s',    {kFixed,           1}},  // ESC s n  half speed
  {'t',    {kFixed,           1}},  // ESC t n  character table
  {'w',    {kFixed,           1}},  // ESC w n  double height
  {'x',    {kFixed,           1}},  // ESC x n  draft / letter quality
};
// clang-format on

constexpr std::array<EscCommand, 128> BuildTable() {
  std::array<EscCommand, 128> table{};
  for (const Entry& entry : kEntries) {
    table[static_cast<unsigned char>(entry.command)] = entry.layout;
  }
  return table;
}

constexpr std::array<EscCommand, 128> kTable = BuildTable();

}  // namespace

EscCommand LookUpEscCommand(std::uint8_t command) {
  if (command >= kTable.size()) return {};
  return kTable[command];
}

int BytesPerColumn(int mode) {
  if (mode >= 0 && mode <= 7) return 1;
  if (mode == 32 || mode == 33 || (mode >= 38 && mode <= 40)) return 3;
  if (mode == 64 || mode == 65 || (mode >= 70 && mode <= 73)) return 6;
  return 0;
}

}  // namespace preview
