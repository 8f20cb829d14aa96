// The command line's output set under injected faults: the steps a set of
// files takes (each file written, then each synced and put in place, then
// each folder synced once), each step failing in turn, and what the targets
// and their folders are made of afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "output_set.h"
#include "support/bytes.h"
#include "support/fixtures.h"
#include "support/save_faults.h"

namespace swfgen::cli {
namespace {

namespace fs = std::filesystem;
using S = SaveStep;
using swfgen::testing::FileBytes;
using swfgen::testing::ScriptedFaults;
using swfgen::testing::WriteFileBytes;
using Bytes = std::vector<uint8_t>;

StepFault Fail(int error) { return {StepFault::Fail, error, 0}; }

class OutputSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch.path().empty());
    root = scratch.path();
    fs::create_directory(root / "a");
    fs::create_directory(root / "b");
    // Two files in one folder, one in another; the first two exist.
    targets = {(root / "a/one.swf").string(), (root / "a/two.swf").string(),
               (root / "b/three.swf").string()};
    for (size_t i = 0; i < 2; ++i) WriteFileBytes(targets[i], Old(i));
  }

  static Bytes Old(size_t i) { return Bytes(16, static_cast<uint8_t>(i)); }
  static Bytes New(size_t i) {
    return Bytes(64, static_cast<uint8_t>(0xA0 + i));
  }

  // Checks, writes and commits the three files; the first failure.
  std::optional<std::string> WriteAll(Durability durability) {
    OutputSet outputs(durability);
    for (const std::string& path : targets)
      if (std::optional<std::string> refusal = outputs.Check(path, {}))
        return refusal;
    for (size_t i = 0; i < targets.size(); ++i) {
      const Bytes bytes = New(i);
      const std::string_view view(reinterpret_cast<const char*>(bytes.data()),
                                  bytes.size());
      if (std::optional<std::string> failure = outputs.Write(targets[i], view))
        return failure;
    }
    return outputs.Commit();
  }

  // Which of the targets hold their new bytes; the others must hold their
  // old ones, or nothing for the third.
  std::vector<bool> Replaced() const {
    std::vector<bool> replaced;
    for (size_t i = 0; i < targets.size(); ++i) {
      const bool exists = fs::exists(targets[i]);
      const bool fresh = exists && FileBytes(targets[i]) == New(i);
      EXPECT_TRUE(fresh || (i < 2 ? FileBytes(targets[i]) == Old(i) : !exists))
          << targets[i];
      replaced.push_back(fresh);
    }
    return replaced;
  }

  // The entries of the two folders, temporaries included.
  size_t Entries() const {
    size_t entries = 0;
    for (const char* folder : {"a", "b"})
      for ([[maybe_unused]] const auto& entry :
           fs::directory_iterator(root / folder))
        ++entries;
    return entries;
  }

  swfgen::testing::ScratchDir scratch;
  fs::path root;
  std::vector<std::string> targets;
};

TEST_F(OutputSetTest, EachFileIsWrittenThenAllArePutInPlace) {
  ScriptedFaults faults;
  ASSERT_EQ(WriteAll(Durability::EachFile), std::nullopt);
  // Each file written; every file synced before the first is put in
  // place; each put in place; each folder synced once.
  std::vector<SaveStep> expected;
  for (int file = 0; file < 3; ++file)
    expected.insert(expected.end(), {S::Create, S::Write});
  expected.insert(expected.end(), 3, S::Sync);
  for (int file = 0; file < 3; ++file)
    expected.insert(expected.end(), {S::Keep, S::Rename, S::Close});
  expected.insert(expected.end(), 2, S::FolderSync);  // a/ and b/
  EXPECT_EQ(faults.steps, expected);
  EXPECT_EQ(Replaced(), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(Entries(), 3u);
}

TEST_F(OutputSetTest, ABatchSyncsEachFileSystemOnce) {
  ScriptedFaults faults;
  ASSERT_EQ(WriteAll(Durability::OncePerSet), std::nullopt);
  EXPECT_EQ(std::count(faults.steps.begin(), faults.steps.end(), S::Sync), 1);
  EXPECT_EQ(Replaced(), (std::vector<bool>{true, true, true}));
}

struct FaultRow {
  const char* name;
  std::map<std::pair<SaveStep, int>, StepFault> once;
  Durability durability;
  const char* message;  // after "cannot write " or "cannot sync "
  std::vector<bool> replaced;
};

// Before the first rename a failure leaves every target as it was; a
// failed rename leaves those before it replaced; a failed folder sync is
// reported with the new files in place. No temporary is ever left.
TEST_F(OutputSetTest, EachStepFailingInTurn) {
  const FaultRow rows[] = {
      {"the second temporary refused",
       {{{S::Create, 1}, Fail(EACCES)}},
       Durability::EachFile,
       "a/two.swf: permission denied (the folder ",
       {false, false, false}},
      {"the disk full at the third file",
       {{{S::Write, 2}, Fail(ENOSPC)}},
       Durability::EachFile,
       "b/three.swf: no space left on device",
       {false, false, false}},
      {"the second sync failing",
       {{{S::Sync, 1}, Fail(EIO)}},
       Durability::EachFile,
       "a/two.swf: input/output error",
       {false, false, false}},
      {"the file system's sync failing",
       {{{S::Sync, 0}, Fail(EIO)}},
       Durability::OncePerSet,
       "a/one.swf: input/output error",
       {false, false, false}},
      {"the third rename failing",
       {{{S::Rename, 2}, Fail(EXDEV)}},
       Durability::EachFile,
       "b/three.swf: invalid cross-device link",
       {true, true, false}},
      {"a folder's sync failing",
       {{{S::FolderSync, 0}, Fail(EIO)}},
       Durability::EachFile,
       "the folder ",
       {true, true, true}},
  };
  for (const FaultRow& row : rows) {
    SCOPED_TRACE(row.name);
    for (size_t i = 0; i < targets.size(); ++i)
      if (i < 2)
        WriteFileBytes(targets[i], Old(i));
      else
        fs::remove(targets[i]);
    ScriptedFaults faults;
    faults.once = row.once;
    const std::optional<std::string> failure = WriteAll(row.durability);
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find(row.message), std::string::npos) << *failure;
    EXPECT_EQ(failure->find("~"), std::string::npos) << *failure;
    EXPECT_EQ(Replaced(), row.replaced);
    EXPECT_EQ(Entries(), row.replaced[2] ? 3u : 2u);
  }
}

// With -n a file made at the target after the check is kept: the
// temporary is linked to the target's name, which then fails.
TEST_F(OutputSetTest, NoClobberKeepsAFileMadeMeanwhile) {
  OutputSet outputs;
  const std::string path = (root / "b/late.swf").string();
  ASSERT_EQ(outputs.Check(path, {.noClobber = true}), std::nullopt);
  ASSERT_EQ(outputs.Write(path, "new"), std::nullopt);
  WriteFileBytes(path, Old(7));
  EXPECT_EQ(outputs.Commit(),
            "cannot write " + path + ": it exists (-n/--no-clobber keeps it)");
  EXPECT_EQ(FileBytes(path), Old(7));
  EXPECT_EQ(Entries(), 3u);
}

// A file staged by the render tools is taken a chunk at a time, and the
// staged file goes.
TEST_F(OutputSetTest, AStagedFileIsTakenOver) {
  const std::string staged = (root / "staged").string();
  Bytes big(3 << 20);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
  WriteFileBytes(staged, big);
  OutputSet outputs;
  ASSERT_EQ(outputs.WriteStaged(targets[2], staged), std::nullopt);
  EXPECT_FALSE(fs::exists(staged));
  ASSERT_EQ(outputs.Commit(), std::nullopt);
  EXPECT_EQ(FileBytes(targets[2]), big);
}

}  // namespace
}  // namespace swfgen::cli
