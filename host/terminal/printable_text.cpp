/*
 * Rewrites text so that control characters come out as visible octal escapes, and slips that
 * rewriting under an existing output stream. PrintableStream swaps its own Buffer into the stream;
 * writes collect in pending_ until Pass sends them through PrintableText to the former buffer.
 * That buffer is borrowed, so it and the stream must outlive the PrintableStream.
 */
#include "host/terminal/printable_text.h"

#include <streambuf>

#include "host/dos_files/utf8.h"

namespace host {

namespace {

// Splits the byte into 2, 3 and 3 bits, so there are always three digits: 0x1B gives 0, 3, 3.
void AppendEscaped(std::string& out, unsigned char byte) {
  out += '\\';
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

bool IsControl(char32_t c) {
  return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

std::string PrintableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = at;
    const std::optional<char32_t> c = NextUtf8(text, at);
    if (c && IsControl(*c)) {
      // Escapes the bytes, not the code point: U+009B, stored as C2 9B, becomes \302\233.
      for (std::size_t i = start; i < at; ++i) AppendEscaped(out, static_cast<unsigned char>(text[i]));
    } else if (!c && IsControl(static_cast<unsigned char>(text[start]))) {
      AppendEscaped(out, static_cast<unsigned char>(text[start]));
    } else {
      out.append(text.substr(start, at - start));
    }
  }
  return out;
}

// Gathers what is written up to a line's end (or a flush) and hands it on
// made printable, so that a UTF-8 character is never cut in two.
class PrintableStream::Buffer : public std::streambuf {
 public:
  explicit Buffer(std::streambuf* target) : target_(target) {}
  ~Buffer() override { Pass(); }
  std::streambuf* target() const { return target_; }

 protected:
  // No put area is set, so characters put singly arrive here.
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    pending_ += traits_type::to_char_type(c);
    if (c == '\n' || c == '\r') Pass();
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    if (pending_.find_first_of("\n\r") != std::string::npos) Pass();
    return n;
  }
  int sync() override {
    Pass();
    return target_->pubsync();
  }

 private:
  void Pass() {
    if (pending_.empty()) return;
    const std::string out = PrintableText(pending_);
    // Emptied before the write, so a throwing target cannot get the same text twice.
    pending_.clear();
    target_->sputn(out.data(), static_cast<std::streamsize>(out.size()));
  }

  std::streambuf* target_;
  std::string pending_;
};

PrintableStream::PrintableStream(std::ostream& stream)
    : stream_(stream), buffer_(std::make_unique<Buffer>(stream.rdbuf())) {
  stream_.rdbuf(buffer_.get());
}

PrintableStream::~PrintableStream() {
  // Must precede the swap: the flush reaches pending_ only while Buffer is still installed.
  stream_.flush();
  stream_.rdbuf(buffer_->target());
}

}  // namespace host
