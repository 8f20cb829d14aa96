/*
 * Counts finished work and redraws one terminal line for it. The public calls hold one mutex
 * throughout, so output from several threads does not mix; Draw expects its caller to hold it.
 */
#include "progress.h"

#include <unistd.h>

#include <iostream>

namespace swfgen::cli {
namespace {

constexpr size_t kWidth = 30;
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

}  // namespace

Progress::Progress(size_t total, std::string label)
    : total_(total),
      label_(std::move(label)),
      shown_(total > 0 && ::isatty(STDERR_FILENO)) {}

void Progress::Advance() {
  const std::lock_guard lock(lock_);
  ++done_;
  const auto now = std::chrono::steady_clock::now();
  // The last step is drawn however soon it comes.
  if (done_ < total_ && now - drawn_ < kRedrawEvery) return;
  drawn_ = now;
  Draw();
}

void Progress::Say(const std::string& line) {
  const std::lock_guard lock(lock_);
  if (shown_ && done_) std::cerr << "\r\x1b[K";
  std::cerr << line << "\n";
  if (done_) Draw();
}

void Progress::End() {
  const std::lock_guard lock(lock_);
  if (!shown_ || !done_) return;
  Draw();
  std::cerr << "\n";
}

void Progress::Draw() {
  if (!shown_) return;
  // Rounds to the nearest cell: 532 of 10000 gives (15960 + 5000) / 10000 = 2. shown_ guarantees
  // that total_ is not 0.
  const size_t filled = (done_ * kWidth + total_ / 2) / total_;
  std::cerr << "\r" << label_ << " [" << std::string(filled, '#')
            << std::string(kWidth - filled, ' ') << "] " << done_ << "/"
            << total_ << std::flush;
}

}  // namespace swfgen::cli
