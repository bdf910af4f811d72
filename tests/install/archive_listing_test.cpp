/*
 * Feeds archives held in memory to ReadArchiveListing and compares the result with one line of
 * text. ListingOf stands in for the file and Describe flattens what comes back, so a test states
 * its expectation as a single string. The archives are fixtures or are built by the LhaArchive
 * helpers, and damaged ones come from overwriting or cutting bytes of a good one. The last test
 * goes through ArchiveListingOf with real paths instead.
 */
#include "install/archive_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/lha_archive.h"

namespace install {
namespace {

using test_support::LhaArchive;
using test_support::LhaFile;

std::optional<std::vector<ArchiveEntry>> ListingOf(const std::string& bytes) {
  return ReadArchiveListing([&bytes](std::int64_t offset, std::size_t count) {
    // An offset past the end has to be caught here because substr would throw. Near the end the
    // answer is merely shorter: 10 bytes read at offset 8 give 2.
    if (offset >= static_cast<std::int64_t>(bytes.size())) return std::string();
    return bytes.substr(static_cast<std::size_t>(offset), count);
  });
}

// Keeps "no listing" apart from a listing without entries, which gives an empty string; the end
// marker alone must give the latter.
std::string Describe(const std::optional<std::vector<ArchiveEntry>>& listing) {
  if (!listing) return "(no listing)";
  std::string text;
  for (const ArchiveEntry& entry : *listing) text += entry.name + " " + std::to_string(entry.size) + "; ";
  return text;
}

TEST(ArchiveListing, ArchivesOfTheJavaLhaAtEachHeaderLevel) {
  // Made by jlha-utils (the archiver of the distribution disks) with
  // "a0q", "a1q" and "aq": a stored and a compressed file.
  for (const char* name : {"LEVEL0.PAK", "LEVEL1.PAK", "LEVEL2.PAK"}) {
    const std::string bytes =
        test_support::ReadFile(test_support::SourcePath("tests/fixtures/install_archives") / name);
    ASSERT_FALSE(bytes.empty()) << name;
    EXPECT_EQ(Describe(ListingOf(bytes)), "querno 12; SMALL.FNT 1800; ") << name;
  }
}

TEST(ArchiveListing, HeadersOfEachLevelWithNamesAsStored) {
  const std::vector<LhaFile> files = {
      {"NORMAL.FNT", std::string(3354, 'x')}, {"querno-font", "ELF"}, {"Mixed.Txt", ""}};
  for (const int level : {0, 1, 2}) {
    EXPECT_EQ(Describe(ListingOf(LhaArchive(files, level))), "NORMAL.FNT 3354; querno-font 3; Mixed.Txt 0; ")
        << "level " << level;
  }
}

struct BadCase {
  const char* what;
  std::string bytes;
  std::string listing;
};

TEST(ArchiveListing, WhatIsNoArchiveOrDamagedGivesNoListing) {
  const std::string good = LhaArchive({{"A.FNT", "abc"}, {"B.FNT", "defg"}});
  std::string bad_method = good;
  // Byte 2 is the first dash of the method field, as in "-lh0-".
  bad_method[2] = 'x';
  std::string name_past_header = LhaArchive({{"A.FNT", "abc"}}, 0);
  // Byte 21 of a level 0 header is the length of the name: 60 is claimed where "A.FNT" takes 5.
  name_past_header[21] = 60;
  std::string extended_past_header = good;
  // In a level 2 header the size of the first extended header starts at byte 24.
  extended_past_header[24] = 100;
  // Found by the fuzzer: a level 0 header whose size byte says 8.
  std::string header_too_short = LhaArchive({{"querno", "abc"}}, 0);
  header_too_short[0] = 8;
  // clang-format off
  const BadCase cases[] = {
    {"empty file",                     "",                                      ""},
    {"the end marker alone",           std::string(1, '\0'),                   ""},
    {"the end marker missing",         good.substr(0, good.size() - 1),         "A.FNT 3; B.FNT 4; "},
    {"a text file",                    "QUERNO1.PAK\n" + std::string(30, ' '),  "(no listing)"},
    {"method not in dashes",           bad_method,                              "(no listing)"},
    {"name longer than its header",    name_past_header,                        "(no listing)"},
    {"extended header past its end",   extended_past_header,                    "(no listing)"},
    {"cut in a header",                good.substr(0, 30),                      "(no listing)"},
    {"header shorter than its fields", header_too_short,                      "(no listing)"},
    {"header level 7",                 std::string(20, '-') + "\x07" "x",       "(no listing)"},
  };
  // clang-format on
  for (const BadCase& test_case : cases)
    EXPECT_EQ(Describe(ListingOf(test_case.bytes)), test_case.listing) << test_case.what;
}

TEST(ArchiveListing, DirectoryPartsAndDirectoryEntriesAreLeftOut) {
  std::string archive = test_support::LhaMember({"DOCS\\README", "hello"}, 0);
  std::string directory = test_support::LhaMember({"SUB/", ""}, 0);
  // The method "-lhd-" marks a directory. Changing it invalidates the level 0 checksum in byte 1,
  // which is the sum of the header bytes from byte 2 on, modulo 256. The member has no data, so
  // the sum can run to the end of the string.
  directory.replace(2, 5, "-lhd-");
  unsigned sum = 0;
  for (std::size_t i = 2; i < directory.size(); ++i) sum += static_cast<unsigned char>(directory[i]);
  directory[1] = static_cast<char>(sum & 0xFF);
  archive += directory;
  archive += test_support::LhaMember({"a/b/querno", "xy"}, 1);
  // Members are joined by hand here, so the zero byte that ends an archive is added by hand too.
  archive.push_back('\0');
  EXPECT_EQ(Describe(ListingOf(archive)), "README 5; querno 2; ");
}

TEST(ArchiveListing, AMissingOrUnreadableFileGivesNoListing) {
  EXPECT_FALSE(ArchiveListingOf("/nonexistent/QUERNO1.PAK").has_value());
  EXPECT_FALSE(ArchiveListingOf("/").has_value()) << "a directory";
}

}  // namespace
}  // namespace install
