#include "deck/file_identity.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "support/e2e.h"

namespace quarling {
namespace {

TEST(SameFile, ByDeviceAndInodeOrByTheDirectoryEntryNotYetCreated) {
  e2e::TempDir dir;
  ASSERT_TRUE(dir.Ok());
  dir.Write("A", "records");
  dir.Write("B", "records");
  std::filesystem::create_directory(dir.File("sub"));
  ASSERT_EQ(::link(dir.File("A").c_str(), dir.File("HARD").c_str()), 0);
  std::filesystem::create_symlink("A", dir.File("SOFT"));
  std::filesystem::create_symlink("NEW", dir.File("DANGLING"));       // to a file not yet created
  std::filesystem::create_symlink("DANGLING", dir.File("CHAIN"));     // a link to that link
  std::filesystem::create_symlink("LOOP", dir.File("LOOP"));          // leads nowhere
  const std::string p = dir.Path();
  const struct {
    std::string a, b;
    bool same;
  } cases[] = {
      {p + "/A", p + "/A", true},
      {p + "/A", p + "/HARD", true},
      {p + "/A", p + "/SOFT", true},
      {p + "/A", p + "/./A", true},
      {p + "/A", p + "/sub/../A", true},
      {p + "/NEW", p + "/./NEW", true},         // neither exists: the same entry
      {p + "/NEW", p + "/sub/../NEW", true},
      {p + "/NEW", p + "/DANGLING", true},      // the link would create NEW
      {p + "/NEW", p + "/CHAIN", true},
      {p + "/A", p + "/B", false},
      {p + "/A", p + "/NEW", false},
      {p + "/NEW", p + "/NEW2", false},
      {p + "/NEW", p + "/sub/NEW", false},
      {p + "/NEW", p + "/LOOP", false},
      {p + "/nodir/NEW", p + "/nodir/./NEW", false},  // no directory to identify
      {"", "", false},
      {p + "/A", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameFile(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(SameFile(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}

// Only regular files are opened (or created); anything else is refused with
// its kind, and a FIFO without a writer or reader never makes the open wait.
TEST(OpenRegularFile, RegularFilesOnlyAndNeverWaiting) {
  e2e::TempDir dir;
  ASSERT_TRUE(dir.Ok());
  dir.Write("REG", "data");
  ASSERT_EQ(::mkfifo(dir.File("FIFO").c_str(), 0644), 0);
  std::filesystem::create_directory(dir.File("DIR"));
  std::filesystem::create_symlink("/dev/null", dir.File("NULL"));
  const struct {
    const char* name;
    int flags;
    const char* reason;  // empty: opened
    int error;
  } cases[] = {
      {"REG", O_RDONLY, "", 0},
      {"REG", O_RDWR | O_CREAT, "", 0},
      {"NEW", O_RDWR | O_CREAT, "", 0},
      {"MISSING", O_RDONLY, "No such file or directory", ENOENT},
      {"FIFO", O_RDONLY, "Not a regular file (a FIFO)", 0},
      {"FIFO", O_WRONLY | O_CREAT | O_TRUNC, "Not a regular file (a FIFO)", 0},
      {"DIR", O_RDONLY, "Not a regular file (a directory)", 0},
      {"NULL", O_RDWR | O_CREAT, "Not a regular file (a character device)", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RegularFileOpen opened = OpenRegularFile(dir.File(c.name), c.flags, 0644);
    EXPECT_EQ(opened.reason, c.reason);
    EXPECT_EQ(opened.error, c.error);
    EXPECT_EQ(opened.fd >= 0, std::string(c.reason).empty());
    if (opened.fd < 0) continue;
    // The descriptor blocks again like any regular file's.
    EXPECT_EQ(::fcntl(opened.fd, F_GETFL) & O_NONBLOCK, 0);
    ::close(opened.fd);
  }
  EXPECT_EQ(dir.Read("REG"), "data");  // no open truncates
  EXPECT_TRUE(dir.Exists("NEW"));
  EXPECT_FALSE(dir.Exists("MISSING"));
}

}  // namespace
}  // namespace quarling
