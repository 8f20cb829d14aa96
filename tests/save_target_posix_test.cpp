// What a target path names once the kernel has followed its links, and
// what each rule of a save makes of it; and how two paths are told to name
// one file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "io/save_target.h"
#include "support/bytes.h"
#include "support/fixtures.h"

namespace swfgen {
namespace {

namespace fs = std::filesystem;
using P = TargetProblem;

class SaveTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch.path().empty());
    folder = scratch.path();
    fs::create_directory(folder / "sub");
    testing::WriteFileBytes(folder / "file.swf", {1, 2, 3});
    testing::WriteFileBytes(folder / "sub/inner.swf", {1, 2, 3});
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    fs::create_symlink("sub", folder / "sublink");
    fs::create_symlink("sub/inner.swf", folder / "inner-link.swf");
    fs::create_symlink("nodir/x.swf", folder / "dangling.swf");
    fs::create_hard_link(folder / "file.swf", folder / "twin.swf");
  }

  // The check of path (relative to the folder) under rules.
  TargetCheck Check(const std::string& path, const SaveRules& rules = {}) {
    TargetCheck check;
    const std::optional<SaveTarget> target =
        ResolveTarget((folder / path).string(), check);
    return target ? CheckTarget(*target, rules) : check;
  }

  std::optional<FileIdentity> Identity(const std::string& path) {
    TargetCheck check;
    const std::optional<SaveTarget> target =
        ResolveTarget((folder / path).string(), check);
    return target ? IdentityOf(*target) : std::nullopt;
  }

  testing::ScratchDir scratch;
  fs::path folder;
};

TEST_F(SaveTargetTest, EachTargetAndRule) {
  SaveRules keep;
  keep.keepExisting = true;
  SaveRules whole;
  whole.splitLinks = false;
  SaveRules rootRespects;
  rootRespects.rootKeepsReadOnly = true;
  struct Row {
    const char* path;
    SaveRules rules;
    P problem;
    std::string folder;  // as the message names it, relative to the scratch
  };
  const Row rows[] = {
      {"new.swf", {}, P::None, ""},
      {"file.swf", {}, P::None, ""},
      {"nodir/x.swf", {}, P::FolderMissing, "nodir"},
      {"file.swf/x.swf", {}, P::NotAFolder, "file.swf"},
      {"sub", {}, P::IsFolder, ""},
      {"sub/", {}, P::IsFolder, ""},
      {"sublink", {}, P::IsFolder, ""},
      {"pipe", {}, P::NotRegular, ""},
      {"file.swf", keep, P::Exists, ""},
      {"new.swf", keep, P::None, ""},
      {"twin.swf", whole, P::HardLinked, ""},
      {"twin.swf", {}, P::None, ""},
      {"sublink/inner.swf", whole, P::None, ""},
      {"inner-link.swf", {}, P::None, ""},
      // A link into a folder that is not there names that folder.
      {"dangling.swf", {}, P::FolderMissing, "nodir"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    const TargetCheck check = Check(row.path, row.rules);
    EXPECT_EQ(check.problem, row.problem);
    if (!row.folder.empty()) {
      EXPECT_EQ(check.folder, (folder / row.folder).string());
    }
    if (row.problem == P::HardLinked) {
      EXPECT_EQ(check.links, 2u);
    }
  }
}

TEST_F(SaveTargetTest, LinksLeadToTheFileTheKernelFinds) {
  for (const char* path : {"inner-link.swf", "sublink/inner.swf"}) {
    SCOPED_TRACE(path);
    TargetCheck check;
    const std::optional<SaveTarget> target =
        ResolveTarget((folder / path).string(), check);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->name, "inner.swf");
    ASSERT_TRUE(target->existing);
    struct stat inner;
    ASSERT_EQ(stat((folder / "sub/inner.swf").c_str(), &inner), 0);
    EXPECT_EQ(target->existing->st_ino, inner.st_ino);
  }
}

TEST_F(SaveTargetTest, DevicesAreTargetsAndTerminalsAreRefusedWhenAsked) {
  SaveRules rules;
  rules.refuseTerminals = true;
  rules.keepExisting = true;  // a device is written straight all the same
  TargetCheck check;
  const std::optional<SaveTarget> null = ResolveTarget("/dev/null", check);
  ASSERT_TRUE(null);
  EXPECT_TRUE(null->IsDevice());
  EXPECT_EQ(CheckTarget(*null, rules).problem, P::None);
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0) GTEST_SKIP() << "no pseudo-terminal";
  grantpt(terminal);
  unlockpt(terminal);
  const std::optional<SaveTarget> tty = ResolveTarget(ptsname(terminal), check);
  ASSERT_TRUE(tty);
  EXPECT_EQ(CheckTarget(*tty, rules).problem, P::Terminal);
  EXPECT_EQ(CheckTarget(*tty, {}).problem, P::None);
  close(terminal);
}

// Root may write any file: only the rule that keeps read-only files makes
// one count as such. Another user is asked in a child that is one.
TEST_F(SaveTargetTest, ReadOnlyFilesAndFoldersThatRefuse) {
  ASSERT_EQ(chmod((folder / "file.swf").c_str(), 0444), 0);
  if (geteuid() == 0) {
    EXPECT_EQ(Check("file.swf").problem, P::None);
    EXPECT_EQ(Check("file.swf", SaveRules{.rootKeepsReadOnly = true}).problem,
              P::ReadOnly);
  }
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  ASSERT_EQ(chmod((folder / "sub").c_str(), 0555), 0);
  testing::WriteFileBytes(folder / "mine.swf", {1});
  const auto asNobody = [&](const std::function<P()>& check) {
    const pid_t child = fork();
    if (child == 0) {
      constexpr uid_t kNobody = 65534;
      if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
        _exit(99);
      _exit(static_cast<int>(check()));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  if (geteuid() != 0) GTEST_SKIP() << "the other user is root's to be";
  ASSERT_EQ(chown((folder / "mine.swf").c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod((folder / "mine.swf").c_str(), 0444), 0);
  SaveRules checked;
  checked.checkFolder = true;
  EXPECT_EQ(asNobody([&] { return Check("file.swf").problem; }),
            static_cast<int>(P::ReadOnly));
  EXPECT_EQ(asNobody([&] { return Check("mine.swf").problem; }),
            static_cast<int>(P::ReadOnly));
  EXPECT_EQ(asNobody([&] { return Check("sub/new.swf", checked).problem; }),
            static_cast<int>(P::FolderRefuses));
  // The folder is named before the file, which --force could not replace.
  EXPECT_EQ(asNobody([&] { return Check("sub/inner.swf", checked).problem; }),
            static_cast<int>(P::FolderRefuses));
  EXPECT_EQ(asNobody([&] { return Check("sub/new.swf").problem; }),
            static_cast<int>(P::None));
}

// Two paths name one file when their identities are equal: an existing
// file by device and inode, a new one by its folder and name, through any
// link.
TEST_F(SaveTargetTest, OneFileByAnyPath) {
  EXPECT_EQ(Identity("file.swf"), Identity("twin.swf"));
  EXPECT_EQ(Identity("sub/inner.swf"), Identity("sublink/inner.swf"));
  EXPECT_EQ(Identity("sub/inner.swf"), Identity("inner-link.swf"));
  EXPECT_EQ(Identity("sub/new.swf"), Identity("sublink/new.swf"));
  EXPECT_EQ(Identity("sub/new.swf"), Identity("sub/../sub/new.swf"));
  EXPECT_NE(Identity("sub/new.swf"), Identity("new.swf"));
  EXPECT_NE(Identity("file.swf"), Identity("sub/inner.swf"));
  EXPECT_EQ(Identity("nodir/x.swf"), std::nullopt);
}

}  // namespace
}  // namespace swfgen
