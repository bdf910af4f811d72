#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace host {

// `text` as it may be written to a terminal: every byte that a terminal
// would act on as a control of its own is written as a backslash and three
// octal digits (ESC as \033), as `ls -b` writes names. Those are the C0
// codes but tab, line feed and carriage return; DEL; and the C1 codes,
// U+0080 to U+009F in UTF-8 or a byte 0x80 to 0x9F that is no part of a
// UTF-8 character (an 8-bit terminal takes 0x9B for CSI). Everything else,
// UTF-8 letters too, is kept. So a name read from outside (a file's, a
// font's) that lands in a message never moves the cursor, clears the
// screen, recolours or retitles the terminal.
std::string PrintableText(std::string_view text);

// While it lives, what is written to `stream` reaches the buffer the stream
// had through PrintableText, a line (or what there is at a flush) at a
// time. For standard error, whose messages name files and fonts.
class PrintableStream {
 public:
  explicit PrintableStream(std::ostream& stream);
  ~PrintableStream();
  PrintableStream(const PrintableStream&) = delete;
  PrintableStream& operator=(const PrintableStream&) = delete;

 private:
  class Buffer;
  std::ostream& stream_;
  std::unique_ptr<Buffer> buffer_;
};

}  // namespace host
