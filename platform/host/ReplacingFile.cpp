/*
 * Gives a file new contents by building them under a temporary name beside it and renaming that
 * over the file. The constructor settles the path to write, Open picks either a temporary file or
 * a direct descriptor, the caller writes through the descriptor, and Commit ends both cases.
 * Discard is the shared cleanup, reached from Open, FailWith and the destructor. It relies on a
 * descriptor of -1 and an empty temporary name meaning that nothing is held.
 */
#include "ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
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

}  // namespace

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
  mTemporary.clear();
  mInPlace = false;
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
  if (::stat(mResolved.c_str(), &target) == 0 && !S_ISREG(target.st_mode) &&
      !S_ISDIR(target.st_mode)) {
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
  // Staying in the target's folder keeps the rename within one file system. "/a/out.wav" gives
  // "/a/.out.wav.partial-XXXXXX", whose six X's mkostemp fills in.
  const std::string folder = FolderOf(mResolved);
  std::string pattern = folder + "/." + NameOf(mResolved) + ".partial-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  mDescriptor = ::mkostemp(name.data(), O_CLOEXEC);
  if (mDescriptor < 0) return FailWith("", errno, error);
  // Set only once the file exists, so Discard never unlinks a name that was not created here.
  mTemporary = name.data();

  // The new file gets the mode the old one had, or what a newly made file would get.
  struct stat existing {};
  mode_t mode;
  if (::stat(mResolved.c_str(), &existing) == 0) {
    mode = existing.st_mode & 07777;
  } else {
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives
    // 0644.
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

bool ReplacingFile::Commit(std::string* error) {
  if (mDescriptor < 0) {
    *error = "cannot write '" + mTarget + "': nothing was written";
    return false;
  }
  if (mInPlace) {
    // The member is cleared before closing, so Discard cannot close the same number twice.
    const int descriptor = mDescriptor;
    mDescriptor = -1;
    return ::close(descriptor) == 0 || FailWith("", errno, error);
  }
  // The bytes must reach the disk before the rename, or a crash could leave the target's name on
  // incomplete contents.
  if (::fsync(mDescriptor) != 0) return FailWith("", errno, error);
  const int descriptor = mDescriptor;
  mDescriptor = -1;
  if (::close(descriptor) != 0) return FailWith("", errno, error);
  if (::rename(mTemporary.c_str(), mResolved.c_str()) != 0)
    return FailWith("cannot put the new file in place: ", errno, error);
  mTemporary.clear();
  SyncFolder(FolderOf(mResolved));
  return true;
}

bool ReplaceFileWith(const std::string& path, const void* bytes, size_t size, std::string* error) {
  ReplacingFile file(path);
  if (!file.Open(error)) return false;
  const auto* at = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t written = ::write(file.Descriptor(), at, size);
    if (written < 0 && errno == EINTR) continue;
    // A write of zero bytes sets no errno, so it is reported as a full disk. The early return
    // leaves the cleanup to the destructor.
    if (written <= 0) {
      *error = "cannot write '" + path + "': " + std::strerror(written < 0 ? errno : ENOSPC);
      return false;
    }
    at += written;
    size -= static_cast<size_t>(written);
  }
  return file.Commit(error);
}
