#pragma once

// Tables of cases: one row per case, and a failure that names the row it
// failed on (tvision's test/test.h TestCase<In, Out>).
//
//   ExpectTable<std::string, std::vector<int>>({
//       {"\x1B[A", {keys::kUp}},
//       {"\x1BOA", {keys::kUp}},
//   }, DecodeKeys);
//
// Rows of a parameterized test that carry a `name` print as that name in
// gtest's messages once the test's namespace says `using
// test_support::PrintTo;`, and CaseName makes the name the test's.

#include <gtest/gtest.h>

#include <concepts>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace test_support {

// Bytes as a failure message shows them: printable ASCII as it is, ESC as
// \e and every other byte as \xHH ("\e[1;5H", "\x00").
inline std::string ShownBytes(std::string_view bytes) {
  std::string shown;
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    if (code == 0x1B) {
      shown += "\\e";
    } else if (code < 0x20 || code >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", code);
      shown += hex;
    } else {
      shown += byte;
    }
  }
  return shown;
}

// Any input as a failure message shows it: bytes as ShownBytes does, other
// values as gtest prints them.
template <class Value>
std::string Shown(const Value& value) {
  if constexpr (std::is_convertible_v<const Value&, std::string_view>) {
    return '"' + ShownBytes(value) + '"';
  } else {
    return ::testing::PrintToString(value);
  }
}

// One row: an input and what is expected of it.
template <class In, class Out = In>
struct TableCase {
  In input;
  Out expected;
};

// Expects `function(row.input) == row.expected` for every row.
template <class In, class Out, class Function>
void ExpectTable(const std::vector<TableCase<In, Out>>& rows, Function function) {
  for (const TableCase<In, Out>& row : rows) {
    EXPECT_EQ(function(row.input), row.expected) << "input: " << Shown(row.input);
  }
}

template <class Row>
concept NamedRow = requires(const Row& row) {
  { row.name } -> std::convertible_to<std::string_view>;
};

// A row with a name prints as its name (found by argument-dependent lookup
// through the test's `using test_support::PrintTo;`).
template <NamedRow Row>
void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

// The row's name as the name of its test (INSTANTIATE_TEST_SUITE_P's last
// argument); the names must be C identifiers.
template <NamedRow Row>
std::string CaseName(const ::testing::TestParamInfo<Row>& info) {
  return info.param.name;
}

}  // namespace test_support
