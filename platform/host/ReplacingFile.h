#pragma once

#include <cstddef>
#include <string>

/**
 * An output written beside its target and put in the target's place only when complete: the
 * bytes go to a temporary file in the target's folder, which Commit flushes to the disk and
 * renames over the target. Until then the target is as it was; a file never committed is removed
 * with the object, so a failed write leaves neither a cut-off target nor a stray temporary file.
 * A target that is a symbolic link is replaced where the link points; one that is a device or a
 * pipe is written in place; one that is a folder is refused at Open. Every temporary file in use
 * is also listed in a fixed table that RemoveTemporaries reads, so a process ended by a signal can
 * remove them from its handler. Open blocks the ending signals only on its own thread while it
 * makes and lists the file: call it on the main thread before other threads start, or on a thread
 * that blocks them. [main thread]
 */
class ReplacingFile {
 public:
  explicit ReplacingFile(const std::string& target);
  /** Removes the temporary file unless it was committed. */
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  /**
   * The temporary files the table can list at once; one made beyond them is not removed by
   * RemoveTemporaries.
   */
  static constexpr int kListed = 16;

  /** Makes the temporary file; false with *error (naming the target) when it cannot. */
  bool Open(std::string* error);
  /** The temporary file's descriptor, open for reading and writing; -1 before Open. */
  int Descriptor() const { return mDescriptor; }
  /** Writes size bytes to the temporary file; false with *error (the target's name in it). */
  bool Write(const void* bytes, size_t size, std::string* error);
  /**
   * Starts writing what the file holds so far to the disk, without waiting for it, so the flush
   * in Commit has little left to wait for.
   */
  void StartWriteback() const;
  /**
   * Flushes the temporary file to the disk and closes it, leaving the target as it is, so that
   * several outputs can all be complete before any of them is put in place. False with *error
   * (and the temporary file removed).
   */
  bool Complete(std::string* error);
  /** Completes the file unless that is done, then renames it over the target; false with *error. */
  bool Commit(std::string* error);
  /** The path as the user gave it, for messages. */
  const std::string& Target() const { return mTarget; }

  /**
   * Removes every temporary file the table lists. Async-signal-safe: only reads the table and
   * calls unlink. [any thread, a signal handler included]
   */
  static void RemoveTemporaries();

  /**
   * Installs a handler for the signals that end a process for its user or its reader (SIGHUP,
   * SIGINT, SIGQUIT, SIGTERM, SIGPIPE) that removes the temporary files and then ends the process
   * by the same signal; one that the process was started with ignored stays ignored.
   * [main thread, before other threads start]
   */
  static void RemoveTemporariesOnEndingSignals();

 private:
  bool FailWith(const std::string& what, int errorNumber, std::string* error);
  void Discard();

  std::string mTarget;
  std::string mResolved;  // where the rename goes (a link's destination)
  std::string mTemporary;
  int mDescriptor = -1;
  bool mInPlace = false;   // a device or a pipe, written directly
  bool mComplete = false;  // flushed and closed, not yet renamed
  int mListedAt = -1;      // the temporary file's entry in the table, or -1
};

/** Writes bytes to path through a ReplacingFile; false with *error. */
bool ReplaceFileWith(const std::string& path, const void* bytes, size_t size, std::string* error);
