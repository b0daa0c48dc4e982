#include "ReplacingFile.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// "out.wav" gives ".", "/out.wav" gives "/" and "/a/out.wav" gives "/a", so the result can always
// be opened as a folder name.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The rename is only durable once the folder's entry is on the disk too.
void SyncFolder(const std::string& folder) {
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failure here goes unreported: the rename has already happened, so the target holds the new
  // bytes either way.
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

// The table of temporary files in use, for a signal handler to remove: fixed, so the handler
// reads it without allocating or locking. An entry is written only while claimed, and the
// handler reads only listed ones.
enum EntryState : int { kEntryFree, kEntryClaimed, kEntryListed };
struct ListedTemporary {
  std::atomic<int> mState{kEntryFree};
  char mPath[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free);
ListedTemporary gTemporaries[ReplacingFile::kListed];

// The entry path is listed in, or -1 when the table is full.
int List(const char* path) {
  if (std::strlen(path) >= PATH_MAX) return -1;
  for (int i = 0; i < ReplacingFile::kListed; ++i) {
    int expected = kEntryFree;
    if (!gTemporaries[i].mState.compare_exchange_strong(expected, kEntryClaimed)) continue;
    std::strcpy(gTemporaries[i].mPath, path);
    gTemporaries[i].mState.store(kEntryListed, std::memory_order_release);
    return i;
  }
  return -1;
}

void Unlist(int entry) {
  if (entry >= 0) gTemporaries[entry].mState.store(kEntryFree, std::memory_order_release);
}

// The signals that end a process for its user or its reader. They are held back while a
// temporary file is made and listed, so that no handler of theirs runs between the two.
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE};

sigset_t EndingSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int number : kEndingSignals) sigaddset(&signals, number);
  return signals;
}

// Removes the temporary files, then lets the signal end the process as it would have without
// the handler, so a shell sees the process killed by it (and a loop running it stops on Ctrl-C).
extern "C" void RemoveTemporariesAndEnd(int number) {
  ReplacingFile::RemoveTemporaries();
  ::signal(number, SIG_DFL);
  // Blocked while this handler runs: delivered, with the default action, as it returns.
  ::raise(number);
}

}  // namespace

void ReplacingFile::RemoveTemporariesOnEndingSignals() {
  struct sigaction action {};
  action.sa_handler = RemoveTemporariesAndEnd;
  sigfillset(&action.sa_mask);
  for (int number : kEndingSignals) {
    struct sigaction previous {};
    // A signal the process was started with ignored (nohup, a shell's background job) stays so.
    if (::sigaction(number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    ::sigaction(number, &action, nullptr);
  }
}

void ReplacingFile::RemoveTemporaries() {
  for (ListedTemporary& entry : gTemporaries) {
    if (entry.mState.load(std::memory_order_acquire) == kEntryListed) ::unlink(entry.mPath);
  }
}

ReplacingFile::ReplacingFile(const std::string& target) : mTarget(target), mResolved(target) {
  std::error_code failure;
  // Renaming over a link would replace the link itself, so the path it leads to is taken instead.
  if (std::filesystem::is_symlink(target, failure)) {
    const std::filesystem::path destination = std::filesystem::canonical(target, failure);
    if (!failure) mResolved = destination.string();
  }
}

ReplacingFile::~ReplacingFile() { Discard(); }

void ReplacingFile::Discard() {
  if (mDescriptor >= 0) ::close(mDescriptor);
  mDescriptor = -1;
  if (!mTemporary.empty()) ::unlink(mTemporary.c_str());
  Unlist(std::exchange(mListedAt, -1));
  mTemporary.clear();
  mInPlace = false;
  mComplete = false;
}

// The error number comes in by value and the text is built first, because the close and unlink in
// Discard may change errno.
bool ReplacingFile::FailWith(const std::string& what, int errorNumber, std::string* error) {
  *error = "cannot write '" + mTarget + "': " + what + std::strerror(errorNumber);
  Discard();
  return false;
}

bool ReplacingFile::Open(std::string* error) {
  Discard();
  // A device or a pipe (/dev/null, a FIFO) is written where it is: it holds no file to lose, and
  // a file renamed over it would take its place.
  struct stat target {};
  const bool exists = ::stat(mResolved.c_str(), &target) == 0;
  if (exists && S_ISDIR(target.st_mode)) {
    *error = "cannot write '" + mTarget + "': it is a folder";
    return false;
  }
  if (exists && !S_ISREG(target.st_mode)) {
    // Not waiting for a reader that may never come: a pipe no one reads is an error at once.
    mDescriptor = ::open(mResolved.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (mDescriptor < 0 && errno == ENXIO) {
      *error = "cannot write '" + mTarget + "': it is a pipe that no one reads";
      return false;
    }
    if (mDescriptor < 0) return FailWith("", errno, error);
    ::fcntl(mDescriptor, F_SETFL, ::fcntl(mDescriptor, F_GETFL) & ~O_NONBLOCK);
    mInPlace = true;
    return true;
  }
  const std::string folder = FolderOf(mResolved);
  std::string pattern = folder + "/." + NameOf(mResolved) + ".partial-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const sigset_t ending = EndingSignals();
  sigset_t previous;
  ::pthread_sigmask(SIG_BLOCK, &ending, &previous);
  mDescriptor = ::mkostemp(name.data(), O_CLOEXEC);
  const int made = errno;
  if (mDescriptor >= 0) mListedAt = List(name.data());
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (mDescriptor < 0 && made == ENOENT) {
    *error = "cannot write '" + mTarget + "': there is no folder '" + folder + "'";
    return false;
  }
  if (mDescriptor < 0) return FailWith("", made, error);
  mTemporary = name.data();

  // The new file gets the mode the old one had, or what a newly made file would get.
  struct stat existing {};
  mode_t mode;
  if (::stat(mResolved.c_str(), &existing) == 0) {
    mode = existing.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(mDescriptor, mode);
  return true;
}

void ReplacingFile::StartWriteback() const {
#if defined(__linux__)
  if (mDescriptor >= 0 && !mInPlace) ::sync_file_range(mDescriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

bool ReplacingFile::Complete(std::string* error) {
  if (mComplete) return true;
  if (mDescriptor < 0) {
    *error = "cannot write '" + mTarget + "': nothing was written";
    return false;
  }
  if (!mInPlace && ::fsync(mDescriptor) != 0) return FailWith("", errno, error);
  const int descriptor = std::exchange(mDescriptor, -1);
  if (::close(descriptor) != 0) return FailWith("", errno, error);
  mComplete = true;
  return true;
}

bool ReplacingFile::Commit(std::string* error) {
  if (!Complete(error)) return false;
  mComplete = false;
  if (mInPlace) {
    mInPlace = false;
    return true;
  }
  if (::rename(mTemporary.c_str(), mResolved.c_str()) != 0)
    return FailWith("cannot put the new file in place: ", errno, error);
  Unlist(std::exchange(mListedAt, -1));
  mTemporary.clear();
  SyncFolder(FolderOf(mResolved));
  return true;
}

bool ReplacingFile::Write(const void* bytes, size_t size, std::string* error) {
  const auto* at = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t written = ::write(mDescriptor, at, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      *error = "cannot write '" + mTarget + "': " + std::strerror(written < 0 ? errno : ENOSPC);
      return false;
    }
    at += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool ReplaceFileWith(const std::string& path, const void* bytes, size_t size, std::string* error) {
  ReplacingFile file(path);
  return file.Open(error) && file.Write(bytes, size, error) && file.Commit(error);
}
