#include "host/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/keys.h"
#include "tests/support/table_case.h"

namespace {

using host::DecodeKeys;
using host::KeyDecoder;
namespace keys = host::keys;

using Case = test_support::TableCase<std::string, std::vector<int>>;
using test_support::ShownBytes;

void ExpectDecodes(const std::vector<Case>& cases) {
  test_support::ExpectTable(cases, DecodeKeys);
}

constexpr int kCtrlLeft = 256 + 0x73;
constexpr int kCtrlRight = 256 + 0x74;
constexpr int kCtrlPgUp = 256 + 0x84;
constexpr int kCtrlPgDn = 256 + 0x76;

TEST(KeyDecoder, PlainBytes) {
  // clang-format off
  ExpectDecodes({
      {"a",      {'a'}},
      {"Y7 ~",   {'Y', '7', ' ', '~'}},
      {"\r",     {keys::kEnter}},       // Enter in raw mode
      {"\n",     {keys::kCtrlJ}},       // Ctrl-J: the field editor's F10
      {"\x7F",   {keys::kBackspace}},   // Backspace of xterm, VTE, the console
      {"\b",     {keys::kBackspace}},   // Backspace of terminals sending ^H
      {"\t",     {keys::kTab}},
      {"\x11",   {keys::kCtrlQ}},       // reaches the program: no flow control
      {"\x13",   {keys::kCtrlS}},
      {"\x03",   {3}},                  // Ctrl-C is a key, not a signal
      {std::string(1, '\0'), {}},       // Ctrl-Space has no BIOS key code
  });
  // clang-format on
}

TEST(KeyDecoder, CursorAndEditingKeys) {
  // clang-format off
  ExpectDecodes({
      // xterm normal and application cursor mode
      {"\x1B[A",    {keys::kUp}},     {"\x1BOA",    {keys::kUp}},
      {"\x1B[B",    {keys::kDown}},   {"\x1BOB",    {keys::kDown}},
      {"\x1B[C",    {keys::kRight}},  {"\x1BOC",    {keys::kRight}},
      {"\x1B[D",    {keys::kLeft}},   {"\x1BOD",    {keys::kLeft}},
      {"\x1B[H",    {keys::kHome}},   {"\x1BOH",    {keys::kHome}},
      {"\x1B[F",    {keys::kEnd}},    {"\x1BOF",    {keys::kEnd}},
      // VT220 forms: Linux console, screen, tmux
      {"\x1B[1~",   {keys::kHome}},   {"\x1B[4~",   {keys::kEnd}},
      {"\x1B[2~",   {keys::kIns}},    {"\x1B[3~",   {keys::kDel}},
      {"\x1B[5~",   {keys::kPgUp}},   {"\x1B[6~",   {keys::kPgDn}},
      // rxvt
      {"\x1B[7~",   {keys::kHome}},   {"\x1B[8~",   {keys::kEnd}},
      {"\x1B[Z",    {keys::kShiftTab}},
  });
  // clang-format on
}

TEST(KeyDecoder, FunctionKeys) {
  // clang-format off
  ExpectDecodes({
      {"\x1BOP",    {keys::FunctionKey(1)}},   // xterm F1..F4
      {"\x1BOQ",    {keys::FunctionKey(2)}},
      {"\x1BOR",    {keys::FunctionKey(3)}},
      {"\x1BOS",    {keys::FunctionKey(4)}},
      {"\x1B[[A",   {keys::FunctionKey(1)}},   // Linux console F1..F5
      {"\x1B[[B",   {keys::FunctionKey(2)}},
      {"\x1B[[E",   {keys::FunctionKey(5)}},
      {"\x1B[11~",  {keys::FunctionKey(1)}},   // rxvt F1..F4
      {"\x1B[14~",  {keys::FunctionKey(4)}},
      {"\x1B[15~",  {keys::FunctionKey(5)}},
      {"\x1B[17~",  {keys::FunctionKey(6)}},
      {"\x1B[20~",  {keys::FunctionKey(9)}},
      {"\x1B[21~",  {keys::kF10}},
      {"\x1B[23~",  {keys::FunctionKey(11)}},
      {"\x1B[24~",  {keys::FunctionKey(12)}},
      {"\x1B[16~",  {}},                       // no key has this number
      {"\x1B[25~",  {}},                       // Shift-F3 of rxvt, F13 of others
  });
  // clang-format on
  EXPECT_EQ(keys::kF1, 315);
  EXPECT_EQ(keys::kF10, 324);
}

TEST(KeyDecoder, Modifiers) {
  // clang-format off
  ExpectDecodes({
      {"\x1B[1;5H",  {keys::kCtrlHome}},  // xterm
      {"\x1B[1;5F",  {keys::kCtrlEnd}},
      {"\x1B[7^",    {keys::kCtrlHome}},  // rxvt
      {"\x1B[8^",    {keys::kCtrlEnd}},
      {"\x1B[1;5D",  {kCtrlLeft}},
      {"\x1B[1;5C",  {kCtrlRight}},
      {"\x1BOd",     {kCtrlLeft}},        // rxvt Ctrl + arrow
      {"\x1B[5;5~",  {kCtrlPgUp}},
      {"\x1B[6^",    {kCtrlPgDn}},
      {"\x1B[1;2A",  {keys::kUp}},        // Shift + arrow: the arrow
      {"\x1B[a",     {keys::kUp}},        // rxvt Shift + arrow
      {"\x1B[2$",    {keys::kIns}},       // rxvt Shift-Ins
      {"\x1B[1;6H",  {keys::kCtrlHome}},  // Ctrl-Shift counts as Ctrl
      {"\x1B[1;5A",  {}},                 // Ctrl-Up: not in the BIOS key set
      {"\x1B[1;3C",  {}},                 // Alt-Right: neither
      {"\x1B[1;2P",  {256 + 0x54}},       // Shift-F1
      {"\x1B[15;5~", {256 + 0x5E + 4}},   // Ctrl-F5
      {"\x1B[21;3~", {256 + 0x71}},       // Alt-F10
      {"\x1BO5P",    {256 + 0x5E}},       // Ctrl-F1, older form
      {"\x1B[1;5Z",  {keys::kShiftTab}},
  });
  // clang-format on
}

TEST(KeyDecoder, AltKeys) {
  // clang-format off
  ExpectDecodes({
      {"\x1B" "a",  {256 + 0x1E}},
      {"\x1B" "A",  {256 + 0x1E}},     // Alt-Shift-A is Alt-A on the PC
      {"\x1B" "q",  {256 + 0x10}},
      {"\x1B" "z",  {256 + 0x2C}},
      {"\x1B" "m",  {256 + 0x32}},
      {"\x1B" "1",  {256 + 0x78}},
      {"\x1B" "0",  {256 + 0x81}},
      {"\x1B" "=",  {256 + 0x83}},
      {"\x1B" ".",  {}},               // Alt + punctuation: no BIOS key
      {"\x1B" "\r", {keys::kEsc, keys::kEnter}},
      {"\x1B\x1B",  {keys::kEsc, keys::kEsc}},
  });
  // clang-format on
}

TEST(KeyDecoder, CharactersWithModifiers) {
  // xterm's modifyOtherKeys and the CSI u form: Ctrl-Enter is Ctrl-J.
  // clang-format off
  ExpectDecodes({
      {"\x1B[27;5;13~",  {keys::kCtrlJ}},
      {"\x1B[13;5u",     {keys::kCtrlJ}},
      {"\x1B[13u",       {keys::kEnter}},
      {"\x1B[9;2u",      {keys::kShiftTab}},
      {"\x1B[27;5;97~",  {1}},               // Ctrl-A
      {"\x1B[97;3u",     {256 + 0x1E}},      // Alt-A
      {"\x1B[97;2u",     {'A'}},
      {"\x1B[233u",      {130}},             // é
      {"\x1B[57399u",    {}},                // a kitty keypad key
      {"\x1B[27;5;49~",  {}},                // Ctrl-1
  });
  // clang-format on
}

TEST(KeyDecoder, KeypadInApplicationMode) {
  ExpectDecodes({{"\x1BOM", {keys::kEnter}}, {"\x1BOp", {'0'}}, {"\x1BOy", {'9'}}, {"\x1BOk", {'+'}}});
}

TEST(KeyDecoder, Utf8ToCodePage437) {
  // clang-format off
  ExpectDecodes({
      {"\xC3\xA9",          {130}},          // é
      {"\xC3\x84",          {142}},          // Ä
      {"\xC3\x9F",          {225}},          // ß
      {"\xC2\xA3",          {156}},          // £
      {"\xE2\x95\x90",      {205}},          // ═ typed or pasted
      {"\xE2\x82\xAC",      {}},             // € is not in code page 437
      {"\xF0\x9F\x98\x80",  {}},             // 😀 neither
      {"\xE2\x98\xBA",      {}},             // ☺ would arrive as Ctrl-A
      {"\xE2\x8C\x82",      {}},             // ⌂ would arrive as code 127
      {"\xC0\xA1",          {}},             // overlong "!"
      {"\xED\xA0\x80",      {}},             // a surrogate
      {"\x80" "a",          {'a'}},          // a stray continuation byte
      {"\xC3" "a",          {'a'}},          // a cut-short character
      {"\xC3\xA9" "x",      {130, 'x'}},
  });
  // clang-format on
}

TEST(KeyDecoder, UnknownSequencesAreConsumedWhole) {
  // clang-format off
  ExpectDecodes({
      {"\x1B[<0;12;5M" "x",  {'x'}},               // SGR mouse report
      {"\x1B[?1;2c" "x",     {'x'}},               // device attributes reply
      {"\x1B[200~hi\x1B[201~", {'h', 'i'}},        // bracketed paste marks
      {"\x1B[1 P" "x",       {'x'}},               // a sequence with an intermediate byte
      {"\x1B[E",             {}},                  // keypad 5
      {"\x1B[99;99;99~",     {}},
      {"\x1B[[Z" "x",        {'x'}},
      {"\x1B[1\r",           {keys::kEnter}},      // cut short by a control byte
      {"\x1B[1\x1B[A",       {keys::kUp}},         // cut short by the next sequence
  });
  // clang-format on
}

TEST(KeyDecoder, SeveralKeysInOneRead) {
  ExpectDecodes({{"\x1B[A\x1B[B\r5", {keys::kUp, keys::kDown, keys::kEnter, '5'}},
                 {"ab\x1BOPc", {'a', 'b', keys::kF1, 'c'}}});
}

TEST(KeyDecoder, LoneEscWaitsForTheTimeOut) {
  KeyDecoder decoder;
  decoder.Feed("\x1B");
  host::DecodedKeys first = decoder.Decode(false);
  EXPECT_TRUE(first.keys.empty());
  EXPECT_TRUE(first.incomplete);
  host::DecodedKeys settled = decoder.Decode(true);
  EXPECT_EQ(settled.keys, std::vector<int>{keys::kEsc});
  EXPECT_FALSE(settled.incomplete);
  EXPECT_EQ(decoder.pending_size(), 0u);
}

TEST(KeyDecoder, SequenceSplitAcrossReads) {
  // A slow line delivers an escape sequence in pieces; every split point
  // must give the same key as the whole.
  const std::vector<Case> cases = {
      {"\x1B[1;5H", {keys::kCtrlHome}},   {"\x1B[[C", {keys::FunctionKey(3)}},
      {"\x1BOQ", {keys::FunctionKey(2)}}, {"\xE2\x95\x90", {205}},
      {"\x1B[21~", {keys::kF10}},
  };
  for (const Case& test_case : cases) {
    for (std::size_t split = 1; split < test_case.input.size(); ++split) {
      KeyDecoder decoder;
      decoder.Feed(test_case.input.substr(0, split));
      host::DecodedKeys first = decoder.Decode(false);
      EXPECT_TRUE(first.keys.empty()) << ShownBytes(test_case.input) << " split at " << split;
      EXPECT_TRUE(first.incomplete) << ShownBytes(test_case.input) << " split at " << split;
      decoder.Feed(test_case.input.substr(split));
      EXPECT_EQ(decoder.Decode(false).keys, test_case.expected)
          << ShownBytes(test_case.input) << " split at " << split;
    }
  }
}

TEST(KeyDecoder, PrefixesSettledByTheTimeOut) {
  // What a prefix means when nothing follows it in time.
  // clang-format off
  ExpectDecodes({
      {"\x1B",        {keys::kEsc}},
      {"\x1BO",       {256 + 0x18}},  // Alt-O
      {"\x1B[",       {}},            // Alt-[: no BIOS key
      {"\x1B[1;",     {}},
      {"\x1B[[",      {}},
      {"\xE2\x95",    {}},
  });
  // clang-format on
}

TEST(KeyDecoder, OverlongSequenceIsDroppedWithItsTail) {
  KeyDecoder decoder;
  decoder.Feed("\x1B[" + std::string(100, '1'));
  EXPECT_TRUE(decoder.Decode(false).keys.empty());
  EXPECT_LE(decoder.pending_size(), KeyDecoder::kMaxSequence);
  // The rest of the sequence arrives later; none of it becomes a key.
  decoder.Feed(std::string(50, ';') + "~x");
  EXPECT_EQ(decoder.Decode(false).keys, std::vector<int>{'x'});
}

}  // namespace
