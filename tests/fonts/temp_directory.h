/*
 * Gives each test a scratch directory as its working directory, so tests and the helpers here can
 * use bare file names.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace querno::testing {

// Each test runs in a fresh empty directory made current, removed after.
class InTempDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("querno-fonts-" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(dir_);
    // Kept before the change of directory: TearDown goes back here first, so that the directory it
    // removes is no longer the current one.
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }

  static void WriteBytes(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  // A file that cannot be opened reads as an empty string, just like an empty file.
  static std::string ReadBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static bool Exists(const std::string& name) { return std::filesystem::exists(name); }

  std::filesystem::path dir_;
  std::filesystem::path old_;
};

}  // namespace querno::testing
