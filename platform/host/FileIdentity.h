#pragma once

#include <string>
#include <vector>

/** A file the host reads or writes, by the role it plays in the summary ("the input", ...). */
struct NamedFile {
  std::string mRole;
  std::string mPath;
};

/**
 * Whether two paths name the same file: the same device and inode for files that exist (so a hard
 * link or a symbolic link is caught), the same folder and name for one that does not exist yet.
 * [any thread]
 */
class FileIdentity {
 public:
  static bool Same(const std::string& a, const std::string& b);

  /**
   * False with *error when an output is the same file as an input or as another output; empty
   * paths are passed over.
   */
  static bool OutputsAreSeparate(const std::vector<NamedFile>& inputs,
                                 const std::vector<NamedFile>& outputs, std::string* error);
};
