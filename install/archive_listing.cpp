// LHA archive headers, as documented with LHa for UNIX (header.doc) and
// read by lhasa: a chain of headers, each followed by its packed data.
//
//   every level  bytes 2..6 method ("-lh5-", "-lhd-" a directory)
//                bytes 7..10 packed size, 11..14 unpacked size (little endian)
//                byte 20 the header level
//   levels 0, 1  byte 0 header size - 2, byte 21 name length, name;
//                level 1 ends its base header with the size of the first
//                extended header, and its packed size counts the extended
//                headers too
//   level 2      bytes 0..1 the whole header's size, extended headers from
//                byte 24: size (2, counting itself), type (1), data
//   extended     type 1: the file name, in place of the base header's
//
// The archive ends where no further whole header follows (a single 0 byte
// marks the end).
#include "install/archive_listing.h"

#include <string_view>

#include "host/dos_files/dos_error.h"
#include "host/dos_files/dos_files.h"

namespace install {

namespace {

constexpr std::size_t kCommonBytes = 22;
constexpr std::size_t kLevel2MinBytes = 26;
constexpr std::size_t kMaxEntries = 65536;
constexpr int kMaxExtendedHeaders = 256;
constexpr char kFileNameHeader = 0x01;

std::uint32_t Le16(std::string_view s, std::size_t i) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(s[i])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[i + 1])) << 8;
}

std::uint32_t Le32(std::string_view s, std::size_t i) {
  return Le16(s, i) | Le16(s, i + 2) << 16;
}

// The name without its directory part: "/" and "\" separate directories
// in level 0 and 1 names, 0xFF in level 2 directory headers.
std::string BaseName(std::string_view stored) {
  const std::size_t cut = stored.find_last_of("/\\\xFF");
  return std::string(cut == std::string_view::npos ? stored : stored.substr(cut + 1));
}

struct Header {
  std::string name;
  bool directory = false;
  std::int64_t size = 0;
  std::int64_t next = 0;  // offset of the header after this one
};

bool LooksLikeMethod(std::string_view head) {
  return head[2] == '-' && head[6] == '-';
}

std::optional<Header> ReadLevel01(const ArchiveReader& read, std::int64_t offset, std::string_view head) {
  const std::size_t base_size = static_cast<unsigned char>(head[0]) + std::size_t{2};
  if (base_size < kCommonBytes + 2) return std::nullopt;  // not even an empty name and its CRC
  const std::string base = read(offset, base_size);
  if (base.size() < base_size) return std::nullopt;
  const std::size_t name_length = static_cast<unsigned char>(base[21]);
  const bool level1 = base[20] == 1;
  // After the name: its CRC, and on level 1 the OS byte and the size of
  // the first extended header.
  if (kCommonBytes + name_length + (level1 ? 5 : 2) > base_size) return std::nullopt;

  Header header;
  header.name = BaseName(std::string_view(base).substr(kCommonBytes, name_length));
  header.size = Le32(base, 11);
  const std::int64_t packed = Le32(base, 7);
  if (level1) {
    std::int64_t position = offset + static_cast<std::int64_t>(base_size);
    std::uint32_t next_size = Le16(base, base_size - 2);
    std::int64_t extended_bytes = 0;
    for (int count = 0; next_size != 0; ++count) {
      if (next_size < 3 || count == kMaxExtendedHeaders) return std::nullopt;
      const std::string extended = read(position, next_size);
      if (extended.size() < next_size) return std::nullopt;
      if (extended[0] == kFileNameHeader)
        header.name = BaseName(std::string_view(extended).substr(1, next_size - 3));
      extended_bytes += next_size;
      position += next_size;
      next_size = Le16(extended, next_size - 2);
    }
    if (packed < extended_bytes) return std::nullopt;
  }
  header.next = offset + static_cast<std::int64_t>(base_size) + packed;
  return header;
}

std::optional<Header> ReadLevel2(const ArchiveReader& read, std::int64_t offset, std::string_view head) {
  const std::size_t total = Le16(head, 0);
  if (total < kLevel2MinBytes) return std::nullopt;
  const std::string bytes = read(offset, total);
  if (bytes.size() < total) return std::nullopt;

  Header header;
  header.size = Le32(bytes, 11);
  std::size_t position = 24;
  for (int count = 0; position + 2 <= total; ++count) {
    const std::size_t size = Le16(bytes, position);
    if (size == 0) break;
    if (size < 3 || position + size > total || count == kMaxExtendedHeaders) return std::nullopt;
    if (bytes[position + 2] == kFileNameHeader) {
      header.name = BaseName(std::string_view(bytes).substr(position + 3, size - 3));
    }
    position += size;
  }
  header.next = offset + static_cast<std::int64_t>(total) + Le32(bytes, 7);
  return header;
}

}  // namespace

std::optional<std::vector<ArchiveEntry>> ReadArchiveListing(const ArchiveReader& read) {
  std::vector<ArchiveEntry> entries;
  std::int64_t offset = 0;
  for (;;) {
    const std::string head = read(offset, kCommonBytes);
    if (head.size() < kCommonBytes) break;
    const int level = static_cast<unsigned char>(head[20]);
    std::optional<Header> header;
    if (level == 2) {
      if (LooksLikeMethod(head)) header = ReadLevel2(read, offset, head);
    } else if (head[0] == 0) {
      break;
    } else if ((level == 0 || level == 1) && LooksLikeMethod(head)) {
      header = ReadLevel01(read, offset, head);
    }
    if (!header) return std::nullopt;
    header->directory = std::string_view(head).substr(2, 5) == "-lhd-";
    if (!header->directory) {
      if (header->name.empty()) return std::nullopt;
      if (entries.size() == kMaxEntries) return std::nullopt;
      entries.push_back({header->name, header->size});
    }
    offset = header->next;
  }
  return entries;
}

std::optional<std::vector<ArchiveEntry>> ArchiveListingOf(const std::string& path) {
  try {
    const host::InputFile file(path);
    return ReadArchiveListing(
        [&file](std::int64_t offset, std::size_t count) { return file.ReadAt(offset, count); });
  } catch (const host::DosError&) {
    return std::nullopt;
  }
}

}  // namespace install
