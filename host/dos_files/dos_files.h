#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

// DOS-style names on Linux. A name may be written the DOS way ("\" between
// components, a drive prefix "X:" mapped by QUERNO_DRIVES, default "/") or
// as a Linux path. Existing components are matched case-insensitively (an
// exact match wins; between case-insensitive matches the first in byte order
// wins); a component that does not exist keeps the spelling given.
std::string ToHostPath(std::string_view name);

// The drive map in force: QUERNO_DRIVES="A=/media/floppy,C=/home/me".
// Returns the directory of drive letter `drive` (upper case), "/" when unmapped.
std::string DriveRoot(char drive);
// The mappings of QUERNO_DRIVES in the order given (upper-case letter, root
// without a final "/"); a letter named twice keeps its first root.
std::vector<std::pair<char, std::string>> DriveMap();

// True when a directory search for the name finds a regular file.
bool FileExists(std::string_view name);
bool DirectoryExists(std::string_view name);

// Directory search: the names of the regular files matching a DOS pattern
// such as "*.FNT" or "C:\TEXT\*.PRN" (wildcards * and ? in the last
// component, matched without regard to case), in upper case as DOS reports
// them, in byte order of the names on disk. A name that another entry of
// the directory spells the same but for case (report.prn beside Report.prn)
// is given as it is spelled, so that it still opens its own file. A missing
// directory gives none.
std::vector<std::string> FindFiles(std::string_view pattern);

// True when writing the file at the Linux path `target` would write the
// file that the DOS or Linux name `name` finds: both exist and are one file
// (the same device and inode, so also a hard link or a symbolic link to
// it), or `target` does not exist yet and creating it would give `name` a
// file (the same directory, the last component the same but for case).
// The name "-" is standard input: the file it reads, when it reads one.
bool WouldWrite(const std::string& target, std::string_view name);

// True when a file of the directory `dir` (a Linux path) whose name `pick`
// takes would write the file that `name` finds (WouldWrite): for a writer
// of numbered files beside its first (out-2.png, out-3.png, ...).
bool AnyWouldWrite(const std::string& dir, const std::function<bool(std::string_view)>& pick,
                   std::string_view name);

// The working directory as an absolute Linux path without a final "/"; the
// root directory gives the empty text.
std::string CurrentDirectory();
void ChangeDirectory(std::string_view name);
void MakeDirectory(std::string_view name);

// Whole-file and positioned access. Every failure throws DosError.
std::int64_t FileLength(std::string_view name);
std::string ReadWholeFile(std::string_view name);
// Writes the file anew: into a temporary file in the same directory, then
// renamed over the old one, so that a failed write leaves the old file whole.
void ReplaceFile(std::string_view name, std::string_view bytes);
void RenameFile(std::string_view from, std::string_view to);
// Gives the file `from` the second name `to` (a hard link, which needs no
// room on a full disk; a copy where the file system has no links). Fails
// when `to` exists.
void LinkFile(std::string_view from, std::string_view to);
void DeleteFile(std::string_view name);

// Throws the write-protected error (70) when the file `name` exists and may
// not be written: the user lacks the permission, or its permissions grant
// nobody write (chmod a-w), as a read-only file under DOS. A symbolic link
// is judged by the file it leads to.
void RequireWritable(std::string_view name);

// Keeps the file `from` under the name `to` before `from` is written anew
// (a font before a resize or a conversion): renamed; but a symbolic link
// stays where it is, so that it is still a link once `from` is written
// through it, and `to` gets a copy of the bytes it leads to. Fails when
// `to` exists.
void SetAside(std::string_view from, std::string_view to);

// Free bytes on the file system holding `name` (statvfs); -1 on error.
std::int64_t FreeSpace(std::string_view name);

// A file opened for reading bytes at explicit positions (the print run reads
// 4000-byte blocks this way).
class InputFile {
 public:
  InputFile() = default;
  explicit InputFile(std::string_view name);
  // Takes over an open descriptor; `description` names it in errors.
  static InputFile Adopt(int fd, std::string description);
  ~InputFile();
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool is_open() const { return fd_ >= 0; }
  std::int64_t Length() const;
  // Up to `count` bytes from byte offset `offset` (0-based); fewer at the end.
  std::string ReadAt(std::int64_t offset, std::size_t count) const;
  // The same into `bytes`, whose room is kept from one read to the next.
  void ReadAt(std::int64_t offset, std::size_t count, std::string& bytes) const;
  void Close();

 private:
  int fd_ = -1;
  std::string path_;
};

// While an object of this class lives, the signals that end the program
// (SIGTERM, SIGHUP, SIGINT, SIGQUIT) wait in the calling thread: one that
// comes meanwhile takes effect when the last such object is gone. For work
// that must not be cut in two (a font resize, a file being replaced).
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

// A scratch file that one process at a time may use (TEMPFONT.$$$): opened,
// made when missing, and locked (flock) without waiting, so that two
// programs in one directory never write it at once. held_elsewhere() tells
// that another live process holds it: then nothing has been changed and the
// file is not to be used. Its owner writes it from its first byte; when the
// owner is done (destroyed), the file is removed before the lock is given
// up. A process that is killed gives its lock up with it, so a scratch file
// that nobody holds was left behind (see ScratchFileInUse).
class LockedScratchFile {
 public:
  explicit LockedScratchFile(std::string_view name);
  ~LockedScratchFile();
  LockedScratchFile(const LockedScratchFile&) = delete;
  LockedScratchFile& operator=(const LockedScratchFile&) = delete;

  bool held_elsewhere() const { return fd_ < 0; }
  // Pre: !held_elsewhere(). Empties the file; writing starts at its first byte.
  void Clear();
  void Write(std::string_view bytes);
  // Up to `count` bytes from byte offset `offset`; fewer at the end.
  std::string ReadAt(std::int64_t offset, std::size_t count) const;

 private:
  int fd_ = -1;
  std::string path_;
};

// True when a live process holds the scratch file `name` (LockedScratchFile);
// one that nobody holds is removed (a killed process left it). False when
// there is none.
bool ScratchFileInUse(std::string_view name);

// Removes the hidden temporary files of unfinished replacements
// (".QUERNO.PRO.Ab12Cd", ".NAME.FNT.Ab12Cd", and so for the program's own
// .OLD, .V1 and .$$$ files) from the current directory that no live process
// holds: a process killed while it replaced a file left them. Returns how
// many were removed. Never throws.
int RemoveStaleTemporaries();

// What a signal that ends the program does while a ReplacementFile's
// temporary file exists.
enum class OnEndingSignal {
  // The signal waits in the calling thread until the file is renamed or
  // removed: the write is finished whole. For short writes.
  kWait,
  // The temporary file is removed and the program ends at once; the old
  // file stays. For files that grow through long work (a preview of a
  // whole print run), which a signal must be able to stop.
  kRemoveFile,
};

class RemovedOnSignal;

// Many files written into the directory of one name (a picture's numbered
// pages beside its first, out.png, out-2.png, ...): the directory is found
// and its entries are read once, and the working directory and the umask
// are asked once, so that a file written there costs no scan of the
// directory. HostPath(name) is ToHostPath(name) for a name that differs
// from `first` only in its last component: the name as spelled when such a
// file exists, else the first entry that differs from it only in case (as
// the directory stood when this was made), else the name as spelled.
class FilesInOneDirectory {
 public:
  explicit FilesInOneDirectory(std::string_view first);

  std::string HostPath(std::string_view name) const;

 private:
  friend class ReplacementFile;
  std::string dir_;                // Linux path, "" for the root
  std::string working_directory_;  // CurrentDirectory(), where dir_ is relative
  std::vector<std::pair<std::string, std::string>>
      upper_names_;  // (upper case, first entry so spelled), sorted
  unsigned umask_ = 0;
};

// A file written from its first byte on through a temporary file; Commit()
// renames it into place. Destroyed without Commit(), the temporary file is
// removed and the old file, if any, stays as it was. A symbolic link is
// followed: the file it leads to is replaced, through a temporary file in
// that file's directory, and the link stays a link. A file that may not be
// written (RequireWritable) is not replaced: the constructor throws the
// write-protected error (70) before anything is made. While the temporary
// file exists, the signals that end the program (SIGTERM, SIGHUP, SIGINT,
// SIGQUIT) either wait or remove it, as `on_signal` says, so that no
// temporary file is left behind.
class ReplacementFile {
 public:
  explicit ReplacementFile(std::string_view name, OnEndingSignal on_signal = OnEndingSignal::kWait);
  // The same for the file `name` of `dir` (see FilesInOneDirectory).
  ReplacementFile(const FilesInOneDirectory& dir, std::string_view name, OnEndingSignal on_signal);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  void Write(std::string_view bytes);
  // Writes over bytes written before, from byte `offset` (a header whose
  // numbers are known only at the end).
  void WriteAt(std::int64_t offset, std::string_view bytes);
  void Commit();
  // Commits several finished files together: their bytes are made durable
  // in one round trip (one file: fsync; more: syncfs of their file system,
  // which holds them all), then each is renamed into place in turn. For
  // many small files, each of which would otherwise wait for the disk. On
  // a failure the files not yet in place are removed; those renamed stay.
  // Pre: every file lies on one file system (they share a directory).
  static void CommitAll(std::vector<std::unique_ptr<ReplacementFile>>& files);

 private:
  // Makes the temporary file for path_ (`shown` names it in errors); the
  // working directory and umask come from `dir` where given.
  void Create(const FilesInOneDirectory* dir, OnEndingSignal on_signal);
  // Closes the written file and renames it into place.
  void Rename();

  // Declared first: set up before the temporary file exists, given back
  // after it is gone.
  std::unique_ptr<EndingSignalsHeld> hold_;
  std::unique_ptr<RemovedOnSignal> removal_;
  int fd_ = -1;
  std::string path_;
  std::string temp_path_;
};

}  // namespace host
