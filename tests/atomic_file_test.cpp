// Saving under injected faults: each step of a save made to fail, come back
// short or be interrupted in turn, and what the target is made of after it;
// and, on POSIX, the targets that are links, read-only or not files at all.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "io/save_steps.h"
#include "support/bytes.h"
#include "support/fixtures.h"
#include "support/save_faults.h"
#include "swf/display_list.h"
#include "swf/movie.h"

namespace swfgen {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using testing::FileBytes;
using testing::ScriptedFaults;
using testing::WriteFileBytes;

// The steps of a clean save, and the error codes the table injects: errno
// values on POSIX, Win32 error codes on Windows.
#if defined(_WIN32)
const std::vector<SaveStep> kCleanSave = {SaveStep::Create, SaveStep::Write,
                                          SaveStep::Sync,   SaveStep::Keep,
                                          SaveStep::Rename, SaveStep::Close};
// Where a temporary's name can be taken by another save.
constexpr SaveStep kNaming = SaveStep::Create;

constexpr int kDenied = 5;          // ERROR_ACCESS_DENIED
constexpr int kNameTaken = 80;      // ERROR_FILE_EXISTS
constexpr int kNoSpace = 112;       // ERROR_DISK_FULL
constexpr int kDeviceError = 1117;  // ERROR_IO_DEVICE
constexpr int kOtherDevice = 17;    // ERROR_NOT_SAME_DEVICE
#else
const std::vector<SaveStep> kCleanSave = {
    SaveStep::Create, SaveStep::Write, SaveStep::Sync,      SaveStep::Keep,
    SaveStep::Rename, SaveStep::Close, SaveStep::FolderSync};
constexpr SaveStep kNaming = SaveStep::Keep;
constexpr int kDenied = EACCES;
constexpr int kNameTaken = EEXIST;
constexpr int kNoSpace = ENOSPC;
constexpr int kDeviceError = EIO;
constexpr int kOtherDevice = EXDEV;
#endif

StepFault Fail(int error) { return {StepFault::Fail, error, 0}; }
StepFault Short(size_t bytes) { return {StepFault::Short, 0, bytes}; }
constexpr StepFault kInterrupted{StepFault::Interrupted, 0, 0};

class AtomicSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch.path().empty());
    folder = scratch.path();
    target = folder / "movie.swf";
    for (int i = 0; i < 300; ++i) movie.Add<SWFShowFrame>();
    SWFStream stream;
    movie.WriteMovie(stream, 2000, 1000, 12);
    movieBytes = stream.Bytes();
  }

  SaveResult Save(const fs::path& path) {
    return movie.Save(path.string().c_str(), 2000, 1000, 12);
  }

  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::ScratchDir scratch;
  fs::path folder;
  fs::path target;
  SWFMovie movie;
  Bytes movieBytes;
  const Bytes previous = Bytes(64, 0xAB);
};

TEST_F(AtomicSaveTest, ACleanSaveTakesEveryStepOnceInOrder) {
  ScriptedFaults faults;
  ASSERT_EQ(Save(target), SaveResult::Ok);
  EXPECT_EQ(faults.steps, kCleanSave);
  EXPECT_EQ(FileBytes(target), movieBytes);
}

#if !defined(_WIN32)
// A file system without unnamed files gets a named temporary, which needs
// no name later.
TEST_F(AtomicSaveTest, WithoutUnnamedFilesTheTemporaryIsNamedAtOnce) {
  using S = SaveStep;
  ScriptedFaults faults;
  faults.once[{S::Create, 0}] = Fail(EOPNOTSUPP);
  ASSERT_EQ(Save(target), SaveResult::Ok);
  EXPECT_EQ(faults.steps,
            (std::vector<SaveStep>{S::Create, S::Create, S::Write, S::Sync,
                                   S::Rename, S::Close, S::FolderSync}));
  EXPECT_EQ(FileBytes(target), movieBytes);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"movie.swf"});
}
#endif

struct FaultRow {
  const char* name;
  std::map<std::pair<SaveStep, int>, StepFault> once;
  std::map<SaveStep, StepFault> always;
  SaveResult result;
  bool replaced;  // the target holds the new movie afterwards
};

// Until the rename a failure leaves the previous file whole; a failed close
// or folder sync comes after it, so the new movie is in place but the save is
// not known to survive a power loss and is not reported as done. Short and
// interrupted calls are taken up again until the movie is whole.
TEST_F(AtomicSaveTest, EachStepFailingOrInterruptedInTurn) {
  using S = SaveStep;
  const FaultRow rows[] = {
    {"create fails",
     {{{S::Create, 0}, Fail(kDenied)}},
     {},
     SaveResult::OpenFailed,
     false},
    {"write fails",
     {{{S::Write, 0}, Fail(kNoSpace)}},
     {},
     SaveResult::WriteFailed,
     false},
    {"second write fails after a short one",
     {{{S::Write, 0}, Short(100)}, {{S::Write, 1}, Fail(kDeviceError)}},
     {},
     SaveResult::WriteFailed,
     false},
    {"write takes nothing",
     {{{S::Write, 0}, Short(0)}},
     {},
     SaveResult::WriteFailed,
     false},
    {"sync fails",
     {{{S::Sync, 0}, Fail(kDeviceError)}},
     {},
     SaveResult::WriteFailed,
     false},
    {"keep fails",
     {{{S::Keep, 0}, Fail(kDeviceError)}},
     {},
     SaveResult::WriteFailed,
     false},
    {"close fails",
     {{{S::Close, 0}, Fail(kDeviceError)}},
     {},
     SaveResult::WriteFailed,
     true},
    {"rename fails",
     {{{S::Rename, 0}, Fail(kOtherDevice)}},
     {},
     SaveResult::WriteFailed,
     false},
    {"folder sync fails",
     {{{S::FolderSync, 0}, Fail(kDeviceError)}},
     {},
     SaveResult::WriteFailed,
     true},
#if !defined(_WIN32)
    {"folder cannot be synced",
     {{{S::FolderSync, 0}, Fail(EINVAL)}},
     {},
     SaveResult::Ok,
     true},
#endif
    {"temporary name taken",
     {{{kNaming, 0}, Fail(kNameTaken)}},
     {},
     SaveResult::Ok,
     true},
#if !defined(_WIN32)
    {"no unnamed files, and the name taken",
     {{{S::Create, 0}, Fail(EOPNOTSUPP)}, {{S::Create, 1}, Fail(kNameTaken)}},
     {},
     SaveResult::Ok,
     true},
    {"no unnamed files, and the write fails",
     {{{S::Create, 0}, Fail(EISDIR)}, {{S::Write, 0}, Fail(kNoSpace)}},
     {},
     SaveResult::WriteFailed,
     false},
#endif
    {"every write one byte", {}, {{S::Write, Short(1)}}, SaveResult::Ok, true},
    {"writes short and interrupted",
     {{{S::Write, 0}, Short(7)},
      {{S::Write, 1}, kInterrupted},
      {{S::Write, 2}, Short(4000)}},
     {},
     SaveResult::Ok,
     true},
    {"every step interrupted once",
     {{{S::Create, 0}, kInterrupted},
      {{S::Write, 0}, kInterrupted},
      {{S::Sync, 0}, kInterrupted},
      {{S::Keep, 0}, kInterrupted},
      {{S::Close, 0}, kInterrupted},
      {{S::Rename, 0}, kInterrupted}},
     {},
     SaveResult::Ok,
     true},
    {"folder sync interrupted",
     {{{S::FolderSync, 0}, kInterrupted}},
     {},
     SaveResult::Ok,
     true},
  };
  const auto taken = [](SaveStep step) {
    return std::find(kCleanSave.begin(), kCleanSave.end(), step) !=
           kCleanSave.end();
  };
  for (const FaultRow& row : rows) {
    SCOPED_TRACE(row.name);
    // A step this platform does not take cannot fail.
    if (!std::all_of(row.once.begin(), row.once.end(), [&](const auto& fault) {
          return taken(fault.first.first);
        }))
      continue;
    WriteFileBytes(target, previous);
    ScriptedFaults faults;
    faults.once = row.once;
    faults.always = row.always;
    EXPECT_EQ(Save(target), row.result);
    EXPECT_EQ(FileBytes(target), row.replaced ? movieBytes : previous);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"movie.swf"});
  }
}

#if !defined(_WIN32)
TEST_F(AtomicSaveTest, LinksAreWrittenThroughToTheFileTheyName) {
  struct Row {
    const char* name;
    std::vector<std::pair<const char*, std::string>> links;  // link, target
    const char* path;                                        // what is saved to
    const char* written;  // the file that must then hold the movie
  };
  const std::string absolute = (folder / "sub" / "abs.swf").string();
  const Row rows[] = {
      {"dangling, relative",
       {{"link.swf", "movie.swf"}},
       "link.swf",
       "movie.swf"},
      {"dangling, into a folder",
       {{"link.swf", "sub/inner.swf"}},
       "link.swf",
       "sub/inner.swf"},
      {"dangling, absolute",
       {{"link.swf", absolute}},
       "link.swf",
       "sub/abs.swf"},
      {"chain",
       {{"a.swf", "b.swf"}, {"b.swf", "sub/c.swf"}},
       "a.swf",
       "sub/c.swf"},
      {"from a sub folder",
       {{"sub/up.swf", "../movie.swf"}},
       "sub/up.swf",
       "movie.swf"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(folder);
    fs::create_directories(folder / "sub");
    for (const auto& [link, linkTarget] : row.links)
      fs::create_symlink(linkTarget, folder / link);
    ASSERT_EQ(Save(folder / row.path), SaveResult::Ok);
    for (const auto& link : row.links)
      EXPECT_TRUE(fs::is_symlink(folder / link.first)) << link.first;
    EXPECT_EQ(FileBytes(folder / row.written), movieBytes);
    // Saving again replaces the file the link now names, not the link.
    ASSERT_EQ(Save(folder / row.path), SaveResult::Ok);
    EXPECT_TRUE(fs::is_symlink(folder / row.links.front().first));
  }
}

TEST_F(AtomicSaveTest, TargetsOpeningWouldRefuseAreRefused) {
  fs::create_symlink("loop2.swf", folder / "loop1.swf");
  fs::create_symlink("loop1.swf", folder / "loop2.swf");
  ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
  fs::create_directory(folder / "dir");
  // A file reached through /proc's magic links has no folder to be
  // replaced in.
  WriteFileBytes(folder / "open.swf", previous);
  const int open = ::open((folder / "open.swf").c_str(), O_RDONLY);
  ASSERT_GE(open, 0);
  const std::string magic = "/proc/self/fd/" + std::to_string(open);
  for (const std::string name : {"loop1.swf", "pipe", "dir", "dir/"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Save(folder / name), SaveResult::OpenFailed);
  }
  EXPECT_EQ(Save(magic), SaveResult::OpenFailed);
  close(open);
  EXPECT_EQ(FileBytes(folder / "open.swf"), previous);
  EXPECT_EQ(FolderEntries(),
            (std::vector<std::string>{"dir", "loop1.swf", "loop2.swf",
                                      "open.swf", "pipe"}));
  EXPECT_TRUE(fs::is_empty(folder / "dir"));
}

// A character device takes the movie as it is, without a temporary, as
// opening it for writing would: /dev/null, and a link to it.
TEST_F(AtomicSaveTest, ADeviceIsWrittenStraight) {
  fs::create_symlink("/dev/null", folder / "null.swf");
  for (const fs::path& device : {fs::path("/dev/null"), folder / "null.swf"}) {
    SCOPED_TRACE(device.string());
    ScriptedFaults faults;
    EXPECT_EQ(Save(device), SaveResult::Ok);
    EXPECT_EQ(faults.steps.front(), SaveStep::Create);
    EXPECT_EQ(faults.steps.back(), SaveStep::Close);
  }
  EXPECT_TRUE(fs::is_symlink(folder / "null.swf"));
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"null.swf"});
}

// Names up to the file system's limit: a temporary of a long name takes
// the name's first bytes and a hash, so that it fits too.
TEST_F(AtomicSaveTest, NamesUpToTheLimitAreSaved) {
  for (const size_t length : {247u, 248u, 250u, 255u}) {
    SCOPED_TRACE(length);
    fs::remove_all(folder);
    fs::create_directory(folder);
    const std::string name = std::string(length - 4, 'n') + ".swf";
    ASSERT_EQ(Save(folder / name), SaveResult::Ok);
    ASSERT_EQ(Save(folder / name), SaveResult::Ok);  // over itself
    EXPECT_EQ(FileBytes(folder / name), movieBytes);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{name});
  }
}

// A file nobody may write, in a folder everybody may: replacing it would be
// possible, but opening it for writing would be refused, and so is the
// save. Root may write any file, so the save runs in a child that is not.
TEST_F(AtomicSaveTest, AReadOnlyFileIsLeftAlone) {
  WriteFileBytes(target, previous);
  ASSERT_EQ(chmod(target.c_str(), 0444), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
      _exit(99);
    _exit(static_cast<int>(Save(target)));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(SaveResult::OpenFailed));
  EXPECT_EQ(FileBytes(target), previous);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"movie.swf"});
}

// Temporaries beside the target, each made by hand, and a descriptor holding
// the lock of each one that is marked held, as a save in progress holds it.
class HeldTemporaries {
 public:
  HeldTemporaries(const fs::path& folder, const std::vector<std::string>& names,
                  const std::vector<std::string>& held, const Bytes& bytes) {
    for (const std::string& name : names) WriteFileBytes(folder / name, bytes);
    for (const std::string& name : held) {
      WriteFileBytes(folder / name, bytes);
      fds_.push_back(open((folder / name).c_str(), O_RDONLY));
      if (fds_.back() >= 0) flock(fds_.back(), LOCK_EX);
    }
  }
  ~HeldTemporaries() {
    for (int fd : fds_) close(fd);
  }
  bool ok() const {
    return std::all_of(fds_.begin(), fds_.end(),
                       [](int fd) { return fd >= 0; });
  }

 private:
  std::vector<int> fds_;
};

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// With unnamed temporaries a save lists no folder: what a kill left in the
// target's first slots goes with the next save of that target, which meets
// it there, once no process holds it; a held slot is passed over (the save
// takes the next one), and names elsewhere stay.
TEST_F(AtomicSaveTest, TheNextSaveRemovesAnOrphanInItsSlots) {
  const std::vector<std::string> kept = {
      ".movie.swf~slot01", ".movie.swf~orphan", ".movie.swf.orphan",
      ".other.swf~slot00"};
  HeldTemporaries temporaries(folder, kept, {".movie.swf~slot00"}, previous);
  ASSERT_TRUE(temporaries.ok());
  // slot00 is held: the save passes to slot01, an orphan, removes it and
  // is renamed from there.
  ASSERT_EQ(Save(target), SaveResult::Ok);
  EXPECT_EQ(FileBytes(target), movieBytes);
  std::vector<std::string> expected = {".movie.swf~slot00", "movie.swf"};
  for (const std::string& name : kept)
    if (name != ".movie.swf~slot01") expected.push_back(name);
  EXPECT_EQ(FolderEntries(), Sorted(expected));
}

// Without unnamed files every save's temporary has a name from its start,
// which a kill leaves at any moment: such a save lists its folder once done
// and removes what no process holds, a complete temporary at once, a named
// one (which a save locks just after creating it) once two seconds old.
// Temporaries another save holds, a young named one and names not of this
// target's shape stay.
TEST_F(AtomicSaveTest,
       WithoutUnnamedFilesASaveRemovesTheTemporariesOfKilledSaves) {
  const std::vector<std::string> kept = {
      ".movie.swf~held01", ".movie.swf.held02",  ".movie.swf.young1",
      ".movie.swf~x",      ".movie.swf.seven77", "movie.swf.bak",
      ".other.swf~orphan", ".movie.swf-orphan"};
  const std::vector<std::string> orphans = {".movie.swf~orphan",
                                            ".movie.swf.orphan"};
  HeldTemporaries temporaries(
      folder, orphans, {".movie.swf~held01", ".movie.swf.held02"}, previous);
  ASSERT_TRUE(temporaries.ok());
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  for (const std::string& name : kept)
    if (!fs::exists(folder / name)) WriteFileBytes(folder / name, previous);
  ScriptedFaults faults;
  faults.once[{SaveStep::Create, 0}] = Fail(EOPNOTSUPP);
  ASSERT_EQ(Save(target), SaveResult::Ok);
  std::vector<std::string> expected = kept;
  expected.push_back("movie.swf");
  EXPECT_EQ(FolderEntries(), Sorted(expected));
}

// A replaced file keeps its owner and group where the process may give
// them: root may, for any user's file.
TEST_F(AtomicSaveTest, AnExistingFileKeepsItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
  constexpr uid_t kOwner = 12345;
  constexpr gid_t kGroup = 23456;
  WriteFileBytes(target, previous);
  ASSERT_EQ(chown(target.c_str(), kOwner, kGroup), 0);
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  ASSERT_EQ(Save(target), SaveResult::Ok);
  struct stat info;
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kOwner);
  EXPECT_EQ(info.st_gid, kGroup);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(FileBytes(target), movieBytes);
}

TEST_F(AtomicSaveTest, AnExistingFileKeepsItsMode) {
  WriteFileBytes(target, previous);
  ASSERT_EQ(chmod(target.c_str(), 0604), 0);
  const mode_t mask = umask(077);  // would take the group and other bits
  const SaveResult result = Save(target);
  umask(mask);
  ASSERT_EQ(result, SaveResult::Ok);
  struct stat info;
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0604u);
  EXPECT_EQ(FileBytes(target), movieBytes);
}
#endif

}  // namespace
}  // namespace swfgen
