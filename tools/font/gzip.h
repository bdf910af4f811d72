#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace querno::font_tool {

// True when the bytes start with the gzip magic (1F 8B).
bool IsGzip(std::string_view bytes);

// Why Gunzip gave nothing.
enum class GunzipFault { kNone, kDamaged, kTooLarge };

// The most a compressed font may inflate to: far more than any font.
constexpr std::size_t kGunzipLimit = 64u << 20;

// The inflated content of gzip data (several members are joined), or no
// value when the data is damaged or inflates beyond `limit` bytes; `fault`,
// when given, says which.
std::optional<std::string> Gunzip(std::string_view bytes, std::size_t limit = kGunzipLimit,
                                  GunzipFault* fault = nullptr);

}  // namespace querno::font_tool
