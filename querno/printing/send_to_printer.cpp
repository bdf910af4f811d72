#include "querno/printing/send_to_printer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/dos_files.h"
#include "host/keys.h"
#include "querno/screen/keyboard.h"
#include "querno/screen/program_end.h"
#include "querno/screen/screen.h"
#include "querno/screen/text.h"

namespace querno {

namespace {

constexpr int kGivenUpStatus = 1;

// The prompt; returns after Enter with the screen area restored. Esc (and
// Ctrl-Q, which reads as Esc) ends the program at once: no end-of-run bytes,
// no sheet eject.
void AskToCorrect(PrinterChannel& channel, int status) {
  const std::string printer = channel.port_name.empty() ? "Printer" : "Printer " + channel.port_name;
  if (!channel.interactive) {
    throw ProgramEnd{kGivenUpStatus, printer + " is not responding (status" + NumberText(status) + "); printing given up."};
  }
  Ui& ui = channel.ui;
  ShowMessage(ui, PrinterPromptText(status));
  for (;;) {
    // Waiting sleeps in the console; other keys are ignored.
    const int key = WaitForAnyKey(ui);
    if (key == host::keys::kEnter) break;
    if (key == host::keys::kEsc) {
      SetAttribute(ui, 7);
      ClearScreen(ui);
      throw ProgramEnd{kGivenUpStatus,
                       "Printing stopped at \"" + printer + " is not responding\" (status" + NumberText(status) + ")."};
    }
  }
  RestoreScreenArea(ui);
}

// The loop of SendToPrinter over `bytes` from byte i on: one output string,
// or several one after another that begin at `starts` (empty: one string).
void SendBytes(PrinterChannel& channel, std::string_view bytes, const std::vector<std::size_t>& starts,
               std::size_t i = 0) {
  while (i < bytes.size()) {
    int status = 0;
    // The target takes what it can; the byte after those it took is the one
    // whose status is `status`.
    const std::size_t taken = channel.target.WriteSome(bytes.substr(i), status);
    status &= 0xFF;
    if (!IsPrinterTimeOut(status)) {
      // Any other status counts as success for the byte it answers.
      i += taken == 0 ? 1 : taken;
      continue;
    }
    i += taken;
    AskToCorrect(channel, status);
    if (status == 17) {
      // From the first byte of the string that holds byte i.
      const auto after = std::upper_bound(starts.begin(), starts.end(), i);
      i = after == starts.begin() ? 0 : *(after - 1);
    }
  }
}

}  // namespace

int PortWrite(host::PrinterTarget& target, std::uint8_t byte) {
  return target.Write(byte) & 0xFF;
}

std::string PrinterPromptText(int status) {
  return "Printer is not responding. Correct, and press <Enter>.   " + NumberText(status);
}

// Output strings one after another, and where each begins. The bytes are
// never cleared or zero-filled, so that room for strings that are written
// in place costs nothing.
struct StringBuffer {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
  std::size_t capacity = 0;
  std::vector<std::size_t> starts;

  std::string_view bytes() const { return {data.get(), size}; }
  char* Room(std::size_t most) {
    if (size + most > capacity) {
      const std::size_t grown = std::max(capacity * 2, size + most);
      auto larger = std::make_unique_for_overwrite<char[]>(grown);
      if (size > 0) std::memcpy(larger.get(), data.get(), size);
      data = std::move(larger);
      capacity = grown;
    }
    return data.get() + size;
  }
  // Strings just written into Room()'s room, ending at `ends` from there.
  void Take(std::span<const std::uint32_t> ends) {
    std::size_t begin = 0;
    for (const std::uint32_t end : ends) {
      if (end == begin) continue;
      starts.push_back(size + begin);
      begin = end;
    }
    size += begin;
  }
  void Add(std::string_view output_string) {
    if (output_string.empty()) return;
    std::memcpy(Room(output_string.size()), output_string.data(), output_string.size());
    starts.push_back(size);
    size += output_string.size();
  }
  void Clear() {
    size = 0;
    starts.clear();
  }
};

// Output strings gathered for a target that takes large writes. One
// buffer fills while the other is written by a thread of its own, so that
// making the printout and the kernel's copying overlap; the thread only
// writes. Whatever needs an answer (a time-out, a failed write) waits until
// the run next hands over or flushes, and is dealt with there, on the run's
// own thread, before anything later is written.
class GatheredWrites {
 public:
  explicit GatheredWrites(PrinterChannel& channel) : channel_(channel) {}
  ~GatheredWrites() {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !busy_; });
      stopping_ = true;
    }
    changed_.notify_all();
    if (writer_.joinable()) writer_.join();
  }
  GatheredWrites(const GatheredWrites&) = delete;
  GatheredWrites& operator=(const GatheredWrites&) = delete;

  void Add(std::string_view output_string) {
    filling_.Add(output_string);
    if (filling_.size >= channel_.target.GatherBytes()) HandOver();
  }

  char* Room(std::size_t most) { return filling_.Room(most); }
  void Take(std::span<const std::uint32_t> ends) {
    filling_.Take(ends);
    if (filling_.size >= channel_.target.GatherBytes()) HandOver();
  }

  // Everything gathered written, time-outs answered.
  void Flush() {
    Settle();
    SendBytes(channel_, filling_.bytes(), filling_.starts);
    filling_.Clear();
  }

  void Drop() {
    WaitIdle();
    writing_.Clear();
    outcome_ = {};
    filling_.Clear();
  }

 private:
  // How the thread's write of `writing_` ended.
  struct Outcome {
    std::size_t at = 0;  // the byte not taken, at a time-out
    int status = 0;      // 1 or 17: a time-out at `at`; else written whole
    std::exception_ptr error;
  };

  void HandOver() {
    Settle();
    std::swap(writing_, filling_);
    filling_.Clear();
    if (write_here_) {
      // The last write took no time (nothing was copied: /dev/null): handing
      // the next to the thread would cost more than writing it.
      outcome_ = Write();
      Settle();
      return;
    }
    {
      std::lock_guard lock(mutex_);
      busy_ = true;
    }
    if (!writer_.joinable()) {
      writer_ = std::thread([this] {
        // A signal that ends the program is taken by the run's thread,
        // which then makes no more of the printout (a printer command gets
        // the signal before the end of its input).
        const host::EndingSignalsHeld held;
        WriterLoop();
      });
    }
    changed_.notify_all();
  }

  void WaitIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
  }

  // The write under way has ended, and what it left is answered and sent.
  void Settle() {
    WaitIdle();
    const Outcome outcome = std::exchange(outcome_, Outcome{});
    if (outcome.error) {
      writing_.Clear();
      std::rethrow_exception(outcome.error);
    }
    if (IsPrinterTimeOut(outcome.status)) {
      AskToCorrect(channel_, outcome.status);
      std::size_t i = outcome.at;
      if (outcome.status == 17) {
        const auto after = std::upper_bound(writing_.starts.begin(), writing_.starts.end(), i);
        i = after == writing_.starts.begin() ? 0 : *(after - 1);
      }
      SendBytes(channel_, writing_.bytes(), writing_.starts, i);
    }
    writing_.Clear();
  }

  // Writes `writing_` up to a time-out or a failure, and notes whether it
  // was quick.
  Outcome Write() {
    const auto start = std::chrono::steady_clock::now();
    Outcome outcome;
    try {
      const std::string_view bytes = writing_.bytes();
      std::size_t i = 0;
      while (i < bytes.size()) {
        int status = 0;
        const std::size_t taken = channel_.target.WriteSome(bytes.substr(i), status);
        status &= 0xFF;
        if (IsPrinterTimeOut(status)) {
          outcome.at = i + taken;
          outcome.status = status;
          break;
        }
        i += taken == 0 ? 1 : taken;
      }
    } catch (...) {
      outcome.error = std::current_exception();
    }
    write_here_ = outcome.status == 0 && !outcome.error && std::chrono::steady_clock::now() - start < kQuickWrite;
    return outcome;
  }

  void WriterLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return busy_ || stopping_; });
      if (!busy_) return;
      lock.unlock();
      const Outcome outcome = Write();
      lock.lock();
      outcome_ = outcome;
      busy_ = false;
      changed_.notify_all();
    }
  }

  // A write quicker than this costs less than waking the thread for it.
  static constexpr std::chrono::microseconds kQuickWrite{50};

  PrinterChannel& channel_;
  StringBuffer filling_;
  // Handed to the thread; touched by the run's thread only while not busy.
  StringBuffer writing_;
  Outcome outcome_;

  std::mutex mutex_;
  std::condition_variable changed_;
  bool busy_ = false;
  bool stopping_ = false;
  // The last write was quick: the next is written on the run's thread.
  // Set by whichever thread wrote, read by the run's after it settled.
  bool write_here_ = false;
  std::thread writer_;
};

void GatheredWritesDeleter::operator()(GatheredWrites* writes) const {
  delete writes;
}

void SendToPrinter(PrinterChannel& channel, std::string_view output_string) {
  if (channel.target.GatherBytes() == 0) {
    SendBytes(channel, output_string, {});
    return;
  }
  if (output_string.empty()) return;
  if (!channel.gathered) channel.gathered.reset(new GatheredWrites(channel));
  channel.gathered->Add(output_string);
}

void SendToPrinter(PrinterChannel& channel, const OutputStrings& strings) {
  for (std::size_t i = 0; i < strings.size(); ++i) SendToPrinter(channel, strings[i]);
}

char* StringRoom(PrinterChannel& channel, std::size_t most) {
  channel.room_gathered = channel.gathered || channel.target.GatherBytes() > 0;
  if (channel.room_gathered) {
    if (!channel.gathered) channel.gathered.reset(new GatheredWrites(channel));
    return channel.gathered->Room(most);
  }
  if (channel.room_bytes < most) {
    channel.room = std::make_unique_for_overwrite<char[]>(most);
    channel.room_bytes = most;
  }
  return channel.room.get();
}

void SendStringsInRoom(PrinterChannel& channel, std::span<const std::uint32_t> ends) {
  if (channel.room_gathered) {
    channel.gathered->Take(ends);
    return;
  }
  std::size_t begin = 0;
  for (const std::uint32_t end : ends) {
    if (end > begin) SendBytes(channel, std::string_view(channel.room.get() + begin, end - begin), {});
    begin = end;
  }
}

void FlushPrinter(PrinterChannel& channel) {
  if (channel.gathered) channel.gathered->Flush();
}

void DropGathered(PrinterChannel& channel) {
  if (channel.gathered) channel.gathered->Drop();
}

}  // namespace querno
