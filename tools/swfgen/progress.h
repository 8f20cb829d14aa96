// A progress bar on standard error while it is a terminal, as the render
// tools draw theirs ("LABEL [#####         ] 532/10000"); nothing
// otherwise, so that logs stay clean. Lines said meanwhile make way for
// it. Safe to use from several threads.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

namespace swfgen::cli {

class Progress {
 public:
  Progress(size_t total, std::string label);

  // One more done; the bar is drawn again at most ten times a second.
  void Advance();
  // Writes line (and a line break) to standard error above the bar.
  void Say(const std::string& line);
  // Draws the bar once more and leaves it.
  void End();

 private:
  void Draw();

  std::mutex lock_;
  size_t total_;
  std::string label_;
  bool shown_;
  size_t done_ = 0;
  std::chrono::steady_clock::time_point drawn_;
};

}  // namespace swfgen::cli
