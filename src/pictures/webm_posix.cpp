// WebM: ffmpeg encodes VP9 from the raw frames it reads on a pipe.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pictures/encoders.h"

extern char** environ;

namespace swfgen::pictures {
namespace {

std::string Hex(SWFRGB c) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%02x%02x%02x", c.Red, c.Green, c.Blue);
  return text;
}

// Writes all of data to fd; false when the reader has gone.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A write to a pipe whose reader has ended raises SIGPIPE: held back on
// this thread while it feeds ffmpeg, and then taken off, so that the
// failure is ffmpeg's message instead of the end of swfgen.
class NoPipeSignal {
 public:
  NoPipeSignal() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~NoPipeSignal() {
    const timespec none{0, 0};
    while (sigtimedwait(&pipe_, nullptr, &none) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }

 private:
  sigset_t pipe_, old_;
};

}  // namespace

bool EncodeWebm(const Frames& frames, const std::string& path,
                std::string& error) {
  const char* env = std::getenv("SWFGEN_FFMPEG");
  const std::string ffmpeg = env && *env ? env : "ffmpeg";
  const Image& first = frames.Draw(0);
  char rate[32];
  std::snprintf(rate, sizeof rate, "%.9g", 1 / frames.frameSeconds);
  // VP9 wants even sizes: the padding is the stage's background.
  const std::string pad =
      "pad=ceil(iw/2)*2:ceil(ih/2)*2:color=" +
      (frames.transparent ? std::string("0x00000000") : Hex(frames.background));
  const std::vector<std::string> args = {
      ffmpeg,
      "-hide_banner",
      "-loglevel",
      "error",
      "-y",
      "-f",
      "rawvideo",
      "-pix_fmt",
      "bgra",
      "-s",
      std::to_string(first.width) + "x" + std::to_string(first.height),
      "-framerate",
      rate,
      "-i",
      "-",
      "-vf",
      pad,
      "-c:v",
      "libvpx-vp9",
      "-pix_fmt",
      frames.transparent ? "yuva420p" : "yuv420p",
      "-b:v",
      "0",
      "-crf",
      "30",
      "-f",
      "webm",
      path};
  std::vector<char*> argv;
  for (const std::string& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  int input[2];
  if (pipe2(input, O_CLOEXEC) != 0) {
    error = std::string("cannot run ffmpeg: ") + std::strerror(errno);
    return false;
  }
  // What ffmpeg says goes to a file: a pipe could fill while we write.
  FILE* said = std::tmpfile();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null",
                                   O_WRONLY, 0);
  if (said)
    posix_spawn_file_actions_adddup2(&actions, fileno(said), STDERR_FILENO);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, ffmpeg.c_str(), &actions, nullptr,
                                   argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(input[0]);
  if (spawned != 0) {
    close(input[1]);
    if (said) std::fclose(said);
    error = "cannot run " + ffmpeg +
            " (WebM needs ffmpeg on PATH): " + std::strerror(spawned);
    return false;
  }
  bool fed = true;
  {
    NoPipeSignal quiet;
    for (size_t i = 0; fed && i < frames.count; ++i) {
      const Image& image = frames.Draw(i);
      if (frames.transparent) {
        std::vector<uint8_t> bgra = StraightRgba(image);
        for (size_t p = 0; p < bgra.size(); p += 4)
          std::swap(bgra[p], bgra[p + 2]);
        fed = WriteAll(input[1], bgra.data(), bgra.size());
      } else {
        // Opaque pixels are the same premultiplied or not.
        fed = WriteAll(input[1],
                       reinterpret_cast<const uint8_t*>(image.pixels.data()),
                       image.pixels.size() * 4);
      }
    }
    close(input[1]);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  std::string message;
  if (said) {
    std::rewind(said);
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, said)) &&
           message.size() < 4096)
      message.append(buffer, n);
    std::fclose(said);
    while (!message.empty() &&
           (message.back() == '\n' || message.back() == '\r'))
      message.pop_back();
  }
  if (fed && WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  error =
      "ffmpeg failed" +
      (WIFEXITED(status) ? " (exit " + std::to_string(WEXITSTATUS(status)) + ")"
                         : std::string(" (killed)")) +
      (message.empty() ? "" : ": " + message);
  return false;
}

}  // namespace swfgen::pictures
