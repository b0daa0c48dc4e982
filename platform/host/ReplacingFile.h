#pragma once

#include <string>

/**
 * An output written beside its target and put in the target's place only when complete: the
 * bytes go to a temporary file in the target's folder, which Commit flushes to the disk and
 * renames over the target. Until then the target is as it was; a file never committed is removed
 * with the object, so a failed write leaves neither a cut-off target nor a stray temporary file.
 * A target that is a symbolic link is replaced where the link points; one that is a device or a
 * pipe is written in place. [any thread]
 */
class ReplacingFile {
 public:
  explicit ReplacingFile(const std::string& target);
  /** Removes the temporary file unless it was committed. */
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  /** Makes the temporary file; false with *error (naming the target) when it cannot. */
  bool Open(std::string* error);
  /** The temporary file's descriptor, open for reading and writing; -1 before Open. */
  int Descriptor() const { return mDescriptor; }
  /**
   * Starts writing what the file holds so far to the disk, without waiting for it, so the flush
   * in Commit has little left to wait for.
   */
  void StartWriteback() const;
  /** Flushes, closes and renames the temporary file over the target; false with *error. */
  bool Commit(std::string* error);
  /** The path as the user gave it, for messages. */
  const std::string& Target() const { return mTarget; }

 private:
  bool FailWith(const std::string& what, int errorNumber, std::string* error);
  void Discard();

  std::string mTarget;
  std::string mResolved;  // where the rename goes (a link's destination)
  std::string mTemporary;
  int mDescriptor = -1;
  bool mInPlace = false;  // a device or a pipe, written directly
};

/** Writes bytes to path through a ReplacingFile; false with *error. */
bool ReplaceFileWith(const std::string& path, const void* bytes, size_t size, std::string* error);
