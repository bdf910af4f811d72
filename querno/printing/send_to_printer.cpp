#include "querno/printing/send_to_printer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/dos_files/dos_files.h"
#include "host/terminal/keys.h"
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
    throw ProgramEnd{kGivenUpStatus,
                     printer + " is not responding (status" + NumberText(status) + "); printing given up."};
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
      throw ProgramEnd{kGivenUpStatus, "Printing stopped at \"" + printer + " is not responding\" (status" +
                                           NumberText(status) + ")."};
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
// buffer fills while those handed over before are written by a thread of
// its own, so that making the printout and the kernel's copying overlap;
// the thread only writes. Whatever needs an answer (a time-out, a failed
// write) stops the thread and waits until the run next hands over or
// flushes, and is dealt with there, on the run's own thread, before
// anything later is written.
class GatheredWrites {
 public:
  // Without a screen nothing waits on the run's thread while it writes: the
  // writes are made there from the first, until one is slow.
  explicit GatheredWrites(PrinterChannel& channel) : channel_(channel), quick_writes_(!channel.interactive) {}
  ~GatheredWrites() {
    {
      // The write under way ends; nothing more is taken.
      std::unique_lock lock(mutex_);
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

  std::size_t BytesBeforeWrite() const {
    const std::size_t gather = channel_.target.GatherBytes();
    return filling_.size < gather ? gather - filling_.size : 1;
  }

  // Everything gathered written, time-outs answered.
  void Flush() {
    Settle();
    SendBytes(channel_, filling_.bytes(), filling_.starts);
    filling_.Clear();
  }

  void Drop() {
    std::unique_lock lock(mutex_);
    dropping_ = true;
    changed_.wait(lock, [this] { return !busy_; });
    dropping_ = false;
    while (!handed_.empty()) Recycle(lock);
    problem_ = false;
    outcome_ = {};
    filling_.Clear();
  }

 private:
  // How the thread's write of the first handed-over buffer ended.
  struct Outcome {
    std::size_t at = 0;  // the byte not taken, at a time-out
    int status = 0;      // 1 or 17: a time-out at `at`; else written whole
    std::exception_ptr error;
  };

  void HandOver() {
    std::unique_lock lock(mutex_);
    if (problem_ || (quick_writes_ && handed_.empty() && !busy_)) {
      lock.unlock();
      Settle();
      // The last write was quick (a file, /dev/null, a command that keeps
      // up): handing the next to the thread would cost more than writing it.
      if (quick_writes_) {
        // Written where it was gathered, and gathered into again: the
        // buffer stays in the core's cache. However the write ends, its
        // bytes are done with (a failed write's are given up).
        struct Emptied {
          StringBuffer& buffer;
          ~Emptied() { buffer.Clear(); }
        } emptied{filling_};
        const Outcome outcome = Write(filling_);
        if (outcome.error || IsPrinterTimeOut(outcome.status)) Answer(outcome, filling_);
        return;
      }
      lock.lock();
    }
    // While writes are quick and the thread is still at one, up to
    // kHandedMost buffers wait or are written while the next fills, so that
    // the thread finds the next one ready instead of being woken for it. A slow
    // printer has one written at a time, so that a pause, which writes all
    // that is gathered first, comes as soon as it did.
    const std::size_t most = quick_writes_ ? kHandedMost : 1;
    changed_.wait(lock, [this, most] { return handed_.size() < most || problem_; });
    if (problem_) {
      lock.unlock();
      Settle();
      lock.lock();
    }
    handed_.push_back(std::move(filling_));
    if (spare_.empty()) {
      filling_ = StringBuffer{};
    } else {
      filling_ = std::move(spare_.back());
      spare_.pop_back();
    }
    filling_.Clear();
    lock.unlock();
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

  // Pre: `lock` holds mutex_ and the thread does not write handed_.front().
  void Recycle(std::unique_lock<std::mutex>& lock) {
    (void)lock;
    spare_.push_back(std::move(handed_.front()));
    handed_.pop_front();
  }

  // Everything handed over has been written, and what a time-out or a
  // failure left is answered and sent.
  void Settle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_ && (handed_.empty() || problem_); });
    if (!problem_) return;
    problem_ = false;
    const Outcome outcome = std::exchange(outcome_, Outcome{});
    std::deque<StringBuffer> handed = std::move(handed_);
    handed_.clear();
    lock.unlock();
    if (outcome.error) {
      // The buffer whose write failed is given up; those handed over after
      // it go before what is being gathered, for the next flush.
      StringBuffer rest;
      handed.pop_front();
      handed.push_back(std::move(filling_));
      for (const StringBuffer& buffer : handed) {
        for (const std::size_t start : buffer.starts) rest.starts.push_back(rest.size + start);
        if (buffer.size > 0) std::memcpy(rest.Room(buffer.size), buffer.data.get(), buffer.size);
        rest.size += buffer.size;
      }
      filling_ = std::move(rest);
      std::rethrow_exception(outcome.error);
    }
    Answer(outcome, handed.front());
    handed.pop_front();
    // The buffers after it, in order, now that the printer takes bytes again.
    for (const StringBuffer& buffer : handed) SendBytes(channel_, buffer.bytes(), buffer.starts);
  }

  // A time-out (Enter, then the rest of `buffer` from the byte or the string
  // the rules say) or a failure (thrown) in the write of `buffer`.
  void Answer(const Outcome& outcome, const StringBuffer& buffer) {
    if (outcome.error) std::rethrow_exception(outcome.error);
    AskToCorrect(channel_, outcome.status);
    std::size_t i = outcome.at;
    if (outcome.status == 17) {
      const auto after = std::upper_bound(buffer.starts.begin(), buffer.starts.end(), i);
      i = after == buffer.starts.begin() ? 0 : *(after - 1);
    }
    SendBytes(channel_, buffer.bytes(), buffer.starts, i);
  }

  // Writes `buffer` up to a time-out or a failure, and notes whether it was
  // quick.
  Outcome Write(const StringBuffer& buffer) {
    const auto start = std::chrono::steady_clock::now();
    Outcome outcome;
    try {
      const std::string_view bytes = buffer.bytes();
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
    const auto took = std::chrono::steady_clock::now() - start;
    const bool whole = outcome.status == 0 && !outcome.error;
    std::lock_guard lock(mutex_);
    quick_writes_ = whole && took < kQuickWrite;
    return outcome;
  }

  void WriterLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return stopping_ || (!handed_.empty() && !problem_ && !dropping_); });
      if (stopping_) return;
      busy_ = true;
      // The run's thread adds at the back and leaves the front alone while busy.
      const StringBuffer& buffer = handed_.front();
      lock.unlock();
      const Outcome outcome = Write(buffer);
      lock.lock();
      busy_ = false;
      if (outcome.error || IsPrinterTimeOut(outcome.status)) {
        outcome_ = outcome;
        problem_ = true;
      } else {
        Recycle(lock);
      }
      changed_.notify_all();
    }
  }

  // A write quicker than this is made on the run's own thread, from the
  // buffer it was gathered in: making the next 512 KB takes about 50 us,
  // less than handing a buffer to the thread costs (waking it, and the
  // bytes going from one processor's cache to the other's), so only a
  // printer that takes its time gains from the thread.
  static constexpr std::chrono::milliseconds kQuickWrite{5};
  // Buffers handed over and not yet written, at most, while writes are fast.
  static constexpr std::size_t kHandedMost = 3;

  PrinterChannel& channel_;
  StringBuffer filling_;

  std::mutex mutex_;
  std::condition_variable changed_;
  // Handed over, oldest first: the thread writes the first. Guarded by
  // mutex_; the first is not touched by the run's thread while busy_.
  std::deque<StringBuffer> handed_;
  std::vector<StringBuffer> spare_;  // written, kept for reuse
  bool busy_ = false;
  bool problem_ = false;  // the first handed over needs an answer (outcome_): the thread waits
  bool dropping_ = false;
  bool stopping_ = false;
  Outcome outcome_;
  // The last write was quick (kQuickWrite), or there was none yet in a run
  // without a screen: the next is written on the run's thread, or waits
  // with others while the thread is at one.
  bool quick_writes_ = false;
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

std::size_t BytesBeforeWrite(const PrinterChannel& channel) {
  if (channel.gathered) return channel.gathered->BytesBeforeWrite();
  const std::size_t gather = channel.target.GatherBytes();
  return gather > 0 ? gather : SIZE_MAX;
}

void FlushPrinter(PrinterChannel& channel) {
  if (channel.gathered) channel.gathered->Flush();
}

void DropGathered(PrinterChannel& channel) {
  if (channel.gathered) channel.gathered->Drop();
}

}  // namespace querno
