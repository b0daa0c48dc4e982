/*
 * Checks how output files are put in place and how two paths are told to be the same file, on real
 * files in scratch folders. A replacement is opened, written through its descriptor and then
 * committed; until the commit the target keeps its old content, and without one the new content is
 * dropped. The tests look at the folder as well as the target, so a leftover temporary file would
 * show. The identity checks compare pairs of paths, some of them to files that do not exist yet.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "FileIdentity.h"
#include "ReplacingFile.h"
#include "support/ScratchFolder.h"

namespace {

// A file that cannot be opened reads as empty text, so a missing target fails the comparison with
// its expected content.
std::string Slurp(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

size_t EntriesIn(const std::string& folder) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

// A failed assertion leaves only this helper; the calling test runs on. The bytes go straight to
// the descriptor, so there is no stream buffer to flush before a commit.
void Put(ReplacingFile& file, const std::string& text) {
  ASSERT_EQ(::write(file.Descriptor(), text.data(), text.size()), ssize_t(text.size()));
}

TEST(ReplacingFileTest, TheTargetChangesOnlyOnCommitAndNothingIsLeftBehind) {
  ScratchFolder folder("replacing_file_test");
  const std::string target = folder.Path("take.wav");
  std::ofstream(target) << "the original";
  ::chmod(target.c_str(), 0640);
  std::string error;
  {
    ReplacingFile file(target);
    ASSERT_TRUE(file.Open(&error)) << error;
    Put(file, "half of a new");
    EXPECT_EQ(Slurp(target), "the original");
    // Gone without a commit: a write that failed.
  }
  EXPECT_EQ(Slurp(target), "the original");
  // The one entry is the target itself, so the unfinished file is gone from its folder.
  EXPECT_EQ(EntriesIn(folder.Path()), 1u);

  ReplacingFile file(target);
  ASSERT_TRUE(file.Open(&error)) << error;
  Put(file, "the new take");
  // The replacement object is still alive during the checks below, so it is Commit and not the
  // destructor that has to finish the work.
  ASSERT_TRUE(file.Commit(&error)) << error;
  EXPECT_EQ(Slurp(target), "the new take");
  EXPECT_EQ(EntriesIn(folder.Path()), 1u);
  struct stat status {};
  ASSERT_EQ(::stat(target.c_str(), &status), 0);
  // The mask leaves only the permission bits. The new file must have taken over the 0640 set on
  // the old one.
  EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST(ReplacingFileTest, ALinkedTargetIsReplacedWhereTheLinkPoints) {
  ScratchFolder folder("replacing_file_test");
  std::filesystem::create_directories(folder.Path("takes"));
  std::ofstream(folder.Path("takes/real.wav")) << "old";
  std::filesystem::create_symlink(folder.Path("takes/real.wav"), folder.Path("link.wav"));
  std::string error;
  ASSERT_TRUE(ReplaceFileWith(folder.Path("link.wav"), "new", 3, &error)) << error;
  // Renaming over the link itself would have turned it into a plain file and left takes/real.wav
  // old.
  EXPECT_TRUE(std::filesystem::is_symlink(folder.Path("link.wav")));
  EXPECT_EQ(Slurp(folder.Path("takes/real.wav")), "new");

  EXPECT_FALSE(ReplaceFileWith(folder.Path("no/such/folder.wav"), "x", 1, &error));
  EXPECT_NE(error.find("no/such/folder.wav"), std::string::npos) << error;
}

TEST(FileIdentityTest, SameFileByInodeOrByFolderAndName) {
  ScratchFolder folder("file_identity_test");
  std::ofstream(folder.Path("a.wav")) << "a";
  std::ofstream(folder.Path("b.wav")) << "b";
  // A hard link shares the inode of a.wav, and the soft link leads to it. The new.wav pairs have
  // no inode to compare, so they are decided by folder and name: sub/../new.wav is the same place,
  // sub/new.wav is not.
  std::filesystem::create_hard_link(folder.Path("a.wav"), folder.Path("hard.wav"));
  std::filesystem::create_symlink(folder.Path("a.wav"), folder.Path("soft.wav"));
  std::filesystem::create_directories(folder.Path("sub"));
  struct Case {
    std::string first, second;
    bool same;
  } cases[] = {
      {"a.wav", "a.wav", true},        {"a.wav", "hard.wav", true},
      {"a.wav", "soft.wav", true},     {"a.wav", "sub/../a.wav", true},
      {"a.wav", "b.wav", false},       {"new.wav", "sub/../new.wav", true},
      {"new.wav", "other.wav", false}, {"new.wav", "sub/new.wav", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + " / " + c.second);
    EXPECT_EQ(FileIdentity::Same(folder.Path(c.first), folder.Path(c.second)), c.same);
  }
  // Both outputs to one device lose nothing; a device that is also an input is still refused.
  std::string error;
  EXPECT_TRUE(FileIdentity::OutputsAreSeparate(
      {{"the input", folder.Path("a.wav")}},
      {{"the output", "/dev/null"}, {"the snapshot", "/dev/null"}}, &error))
      << error;
  EXPECT_FALSE(FileIdentity::OutputsAreSeparate({{"the input", "/dev/zero"}},
                                                {{"the output", "/dev/zero"}}, &error));
}

}  // namespace
