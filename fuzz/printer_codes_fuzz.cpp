// Any text as a printer start or end string (the settings file and the
// Setup screen hold them): no crash, no undefined behaviour, and the
// expansion never grows a bracket into more than two bytes.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "querno/printing/printer_codes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string expanded = querno::ExpandPrinterCodes(text);
  if (expanded.size() > text.size()) std::abort();
  if (expanded.find('}') != std::string::npos) std::abort();
  return 0;
}
