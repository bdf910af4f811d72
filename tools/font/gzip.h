#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace querno::font_tool {

// True when the bytes start with the gzip magic (1F 8B).
bool IsGzip(std::string_view bytes);

// The inflated content of gzip data (several members are joined), or no
// value when the data is damaged or inflates beyond `limit` bytes.
std::optional<std::string> Gunzip(std::string_view bytes, std::size_t limit = 64u << 20);

}  // namespace querno::font_tool
