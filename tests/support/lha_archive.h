#pragma once

// Small LHA archives for tests: each file stored unpacked (method -lh0-)
// behind a header of level 0, 1 or 2, with the CRC-16 that extractors
// check, and the archive ended by a 0 byte. Names are stored as given, with
// no OS byte of their own (as the Java LHA of jlha-utils writes them), so
// lhasa writes all-capital names in small letters, as it does with the
// shipped archives.

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

struct LhaFile {
  std::string name;
  std::string bytes;
};

inline std::uint16_t LhaCrc16(const std::string& bytes) {
  std::uint16_t crc = 0;
  for (const char c : bytes) {
    crc = static_cast<std::uint16_t>(crc ^ static_cast<unsigned char>(c));
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<std::uint16_t>((crc & 1) != 0 ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
  }
  return crc;
}

inline void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The header and data of one stored file at `level` (0, 1 or 2).
inline std::string LhaMember(const LhaFile& file, int level) {
  const auto size = static_cast<std::uint32_t>(file.bytes.size());
  const std::uint16_t crc = LhaCrc16(file.bytes);
  std::string header;
  if (level == 2) {
    // The name in an extended header of its own: size, type 1, name.
    const auto name_size = static_cast<std::uint32_t>(file.name.size() + 3);
    PutLe(header, 0, 2);  // the whole header's size, filled in below
    header += "-lh0-";
    PutLe(header, size, 4);
    PutLe(header, size, 4);
    PutLe(header, 0x5F000000, 4);  // a Unix time
    header.push_back(0x20);
    header.push_back(2);
    PutLe(header, crc, 2);
    header.push_back(0);  // OS: none given
    PutLe(header, name_size, 2);
    header.push_back(1);
    header += file.name;
    PutLe(header, 0, 2);  // no further extended header
    const auto total = static_cast<std::uint32_t>(header.size());
    header[0] = static_cast<char>(total & 0xFF);
    header[1] = static_cast<char>(total >> 8);
    return header + file.bytes;
  }
  // Levels 0 and 1: from byte 2 on, the header whose size byte 0 gives and
  // whose byte sum byte 1 holds.
  std::string body = "-lh0-";
  PutLe(body, size, 4);  // packed size (level 1: extended headers too; none here)
  PutLe(body, size, 4);
  PutLe(body, 0x52800000, 4);  // a DOS date and time
  body.push_back(0x20);
  body.push_back(static_cast<char>(level));
  body.push_back(static_cast<char>(file.name.size()));
  body += file.name;
  PutLe(body, crc, 2);
  if (level == 1) {
    body.push_back('M');
    PutLe(body, 0, 2);
  }
  unsigned sum = 0;
  for (const char c : body) sum += static_cast<unsigned char>(c);
  std::string member;
  member.push_back(static_cast<char>(body.size()));
  member.push_back(static_cast<char>(sum & 0xFF));
  return member + body + file.bytes;
}

inline std::string LhaArchive(const std::vector<LhaFile>& files, int level = 2) {
  std::string archive;
  for (const LhaFile& file : files) archive += LhaMember(file, level);
  archive.push_back(0);
  return archive;
}

}  // namespace test_support
