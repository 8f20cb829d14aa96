// Saves killed at random points, and two processes saving one target at
// once: the target is always one whole movie, the old or the new, and the
// kills leave next to nothing behind them (a kill between a temporary's name
// and its rename leaves it, until a later save finds it orphaned).
#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/bytes.h"
#include "support/fixtures.h"
#include "support/save_patterns.h"

namespace swfgen {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kKills = 500;

// save_loop, built beside the test program.
std::string SaveLoop() {
#if defined(_WIN32)
  char self[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  return (fs::path(self).parent_path() / "save_loop.exe").string();
#else
  return SWFGEN_BINARY_DIR "/tests/save_loop";
#endif
}

// A running save_loop TARGET WHICH COUNT.
class SaveLoopProcess {
 public:
  SaveLoopProcess(const std::string& target, int which, long count) {
    const std::string program = SaveLoop();
    const std::string whichText = std::to_string(which);
    const std::string countText = std::to_string(count);
#if defined(_WIN32)
    std::string line =
        "\"" + program + "\" \"" + target + "\" " + whichText + " " + countText;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    started_ =
        CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0,
                       nullptr, nullptr, &startup, &process_) != 0;
    if (started_) CloseHandle(process_.hThread);
#else
    std::vector<char*> argv;
    for (const std::string* word : {&program, &target, &whichText, &countText})
      argv.push_back(const_cast<char*>(word->c_str()));
    argv.push_back(nullptr);
    started_ = posix_spawn(&pid_, program.c_str(), nullptr, nullptr,
                           argv.data(), environ) == 0;
#endif
  }
  ~SaveLoopProcess() {
    if (started_) Kill();
  }
  SaveLoopProcess(const SaveLoopProcess&) = delete;
  SaveLoopProcess& operator=(const SaveLoopProcess&) = delete;

  bool started() const { return started_; }

  // Kills it where it stands and waits for it to be gone.
  void Kill() {
#if defined(_WIN32)
    TerminateProcess(process_.hProcess, 9);
#else
    kill(pid_, SIGKILL);
#endif
    Wait();
  }

  // Its exit code; -1 when it was killed.
  int Wait() {
    if (!started_) return -1;
    started_ = false;
#if defined(_WIN32)
    WaitForSingleObject(process_.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    CloseHandle(process_.hProcess);
    return code == 9 ? -1 : static_cast<int>(code);
#else
    int status = 0;
    waitpid(pid_, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  }

 private:
  bool started_ = false;
#if defined(_WIN32)
  PROCESS_INFORMATION process_{};
#else
  pid_t pid_ = 0;
#endif
};

class SaveKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch.path().empty());
    folder = scratch.path();
    target = (folder / "movie.swf").string();
  }

  // The target holds one of the two patterns, whole.
  void ExpectOneMovie() {
    const std::vector<uint8_t> bytes = testing::FileBytes(target);
    EXPECT_TRUE(bytes == testing::SavePattern(0) ||
                bytes == testing::SavePattern(1))
        << bytes.size() << " bytes";
  }

  // The entries beside the target.
  int Leftovers() const {
    int left = 0;
    for (const auto& entry : fs::directory_iterator(folder))
      left += entry.path().filename() != "movie.swf";
    return left;
  }

  std::string Ready() const { return target + ".ready"; }

  testing::ScratchDir scratch;
  fs::path folder;
  std::string target;
};

TEST_F(SaveKillTest, AKillLeavesTheOldOrTheNewMovieAndNoTemporary) {
  // How long a save takes here, so that the kills spread over whole saves.
  const auto start = Clock::now();
  {
    SaveLoopProcess timing(target, 0, 20);
    ASSERT_TRUE(timing.started());
    ASSERT_EQ(timing.Wait(), 0);
  }
  const auto save = (Clock::now() - start) / 20;
  fs::remove(Ready());
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<long> delay(
      0,
      std::chrono::duration_cast<std::chrono::microseconds>(3 * save).count());
  for (int kill = 0; kill < kKills; ++kill) {
    SaveLoopProcess loop(target, kill % 2, 0);
    ASSERT_TRUE(loop.started());
    while (!fs::exists(Ready()))
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    loop.Kill();
    fs::remove(Ready());
    ExpectOneMovie();
  }
  const int leftovers = Leftovers();
  std::cout
      << kKills << " kills, a save taking "
      << std::chrono::duration_cast<std::chrono::microseconds>(save).count()
      << " us: " << leftovers << " temporaries left\n";
#if !defined(_WIN32)
  // The window is linkat alone; Windows marks its temporary only after
  // creating it and renames it after unmarking it, two calls apart.
  EXPECT_LE(leftovers, kKills / 100);
#endif
}

// Each saves its own movie 100 times over the same target: every save
// succeeds, the last rename wins, and nothing is left beside it.
TEST_F(SaveKillTest, TwoWritersOnOneTargetBothSucceed) {
  SaveLoopProcess first(target, 2, 100);
  SaveLoopProcess second(target, 3, 100);
  ASSERT_TRUE(first.started());
  ASSERT_TRUE(second.started());
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(second.Wait(), 0);
  ExpectOneMovie();
  fs::remove(Ready());
  EXPECT_EQ(Leftovers(), 0);
}

}  // namespace
}  // namespace swfgen
