/*
 * Builds a port's display name, accepting any number.
 */
#include "querno/printing/printer_ports.h"

#include <string>

namespace querno {

std::string PrinterPortName(int port) {
  // 0 or 4 gives LPT1.
  return "LPT" + std::to_string(port == 2 || port == 3 ? port : 1);
}

}  // namespace querno
