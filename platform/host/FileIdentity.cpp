/*
 * Tells whether two paths reach one file, and with that refuses a set of outputs that would
 * overwrite an input or each other. Each path is reduced to a device, an inode and a name, which
 * are then compared field by field. Files are looked up with stat and not opened, so the check can
 * run before any reading or writing.
 */
#include "FileIdentity.h"

#include <sys/stat.h>

namespace {

struct Identity {
  dev_t mDevice = 0;
  ino_t mInode = 0;
  std::string mName;  // set for a file that does not exist: its name in the folder's identity
};

bool IdentityOf(const std::string& path, Identity* identity) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    *identity = Identity{status.st_dev, status.st_ino, ""};
    return true;
  }
  // A missing file is known by its folder: "out/a.wav" gives folder "out" and name "a.wav",
  // "/a.wav" gives "/", and plain "a.wav" gives ".".
  const size_t slash = path.find_last_of('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (::stat(folder.c_str(), &status) != 0) return false;
  *identity = Identity{status.st_dev, status.st_ino, name};
  return true;
}

}  // namespace

bool FileIdentity::Same(const std::string& a, const std::string& b) {
  Identity first, second;
  // When even the folder cannot be looked up there is no identity, so only equal spelling counts
  // as the same.
  if (!IdentityOf(a, &first) || !IdentityOf(b, &second)) return a == b;
  return first.mDevice == second.mDevice && first.mInode == second.mInode &&
         first.mName == second.mName;
}

bool FileIdentity::OutputsAreSeparate(const std::vector<NamedFile>& inputs,
                                      const std::vector<NamedFile>& outputs, std::string* error) {
  for (size_t i = 0; i < outputs.size(); ++i) {
    const NamedFile& output = outputs[i];
    if (output.mPath.empty()) continue;
    for (const NamedFile& input : inputs) {
      if (input.mPath.empty() || !Same(output.mPath, input.mPath)) continue;
      *error = output.mRole + " '" + output.mPath + "' is the same file as " + input.mRole + " '" +
               input.mPath + "'; nothing was read or written";
      return false;
    }
    // Two outputs to one device (both to /dev/null) lose nothing.
    struct stat status {};
    if (::stat(output.mPath.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) continue;
    // Looking only at earlier outputs compares each pair once and keeps an output from matching
    // itself.
    for (size_t j = 0; j < i; ++j) {
      if (outputs[j].mPath.empty() || !Same(output.mPath, outputs[j].mPath)) continue;
      *error = output.mRole + " '" + output.mPath + "' is the same file as " + outputs[j].mRole +
               " '" + outputs[j].mPath + "'; nothing was read or written";
      return false;
    }
  }
  return true;
}
