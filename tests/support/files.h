#pragma once

// Whole files for tests: reading and writing bytes as they are, and the
// files of the source tree the tests use (shipped fonts, samples, golden
// fixtures). QUERNO_SOURCE_DIR is defined for every test binary.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace test_support {

// The bytes of a file ("" when it cannot be read).
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes `path` hold exactly `bytes`.
inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file of the source tree, by its path below the top ("samples/WIDE.PRN").
inline std::filesystem::path SourcePath(const std::filesystem::path& relative) {
  return std::filesystem::path(QUERNO_SOURCE_DIR) / relative;
}

// The font NAME.FNT that ships in fonts/.
inline std::filesystem::path ShippedFont(const std::string& name) {
  return SourcePath("fonts") / (name + ".FNT");
}

// A golden file below tests/fixtures/ ("settings_all_defaults/QUERNO.PRO").
inline std::filesystem::path FixturePath(const std::filesystem::path& relative) {
  return SourcePath("tests/fixtures") / relative;
}

}  // namespace test_support
