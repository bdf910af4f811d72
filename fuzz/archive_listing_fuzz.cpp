// libFuzzer target for the installer's reader of LHA archive headers (the
// listing its space check and its check of an unpacking rely on): any
// bytes. It must not crash or read past what it was given, must end, and
// every file it lists must have a name without a directory part and a
// size that a 32-bit header field can hold.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "install/archive_listing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto listing = install::ReadArchiveListing([bytes](std::int64_t offset, std::size_t count) {
    fuzz::Check(offset >= 0);
    if (offset >= static_cast<std::int64_t>(bytes.size())) return std::string();
    return std::string(bytes.substr(static_cast<std::size_t>(offset), count));
  });
  if (!listing) return 0;
  for (const install::ArchiveEntry& entry : *listing) {
    fuzz::Check(!entry.name.empty());
    fuzz::Check(entry.name.find_first_of("/\\\xFF") == std::string::npos);
    fuzz::Check(entry.size >= 0 && entry.size <= 0xFFFFFFFFLL);
  }
  return 0;
}
