#pragma once

// A printer that is always ready and keeps every byte it is sent, and
// where each string handed to it at once began, so that a test can look at
// the whole stream of a print run and at how it was cut.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/printer_ports/printer_target.h"

namespace test_support {

class CapturePrinter : public host::PrinterTarget {
 public:
  static constexpr int kReady = host::kStatusSelected | host::kStatusNotBusy;

  int Write(std::uint8_t byte) override {
    bytes.push_back(static_cast<char>(byte));
    return kReady;
  }
  std::size_t WriteSome(std::string_view some, int& status) override {
    starts.push_back(bytes.size());
    bytes.append(some);
    status = kReady;
    return some.size();
  }

  std::string bytes;
  std::vector<std::size_t> starts;  // offsets in `bytes`, one per WriteSome
};

}  // namespace test_support
