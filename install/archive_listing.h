#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace install {

// One file of an LHA archive as its header lists it: the name as stored
// (without any directory part, as the installer unpacks it) and the size it
// has once unpacked.
struct ArchiveEntry {
  std::string name;
  std::int64_t size = 0;
};

// Up to `count` bytes of the archive from byte `offset` on (fewer at its
// end), so that only the headers are read, never the packed data.
using ArchiveReader = std::function<std::string(std::int64_t offset, std::size_t count)>;

// The files an LHA archive holds, read from its headers (levels 0, 1 and
// 2, as the LHA archivers of DOS and Unix write them); directory entries
// are left out. Nothing for an archive that is not one or is damaged, so
// that a caller never acts on a listing it half understood.
std::optional<std::vector<ArchiveEntry>> ReadArchiveListing(const ArchiveReader& read);

// The listing of an archive file (a Linux path); nothing when it cannot be
// read or is no archive.
std::optional<std::vector<ArchiveEntry>> ArchiveListingOf(const std::string& path);

}  // namespace install
