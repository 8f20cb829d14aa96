// fontconfig for the fonts, the module's own face mapping for the face a
// text is drawn in, POSIX for files and for the render tools' process.
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "font/face_coverage.h"
#include "font/faces_freetype.h"
#include "font/setup_font.h"
#include "platform.h"
#include "swfgen-host/platform.h"
#include "text_input.h"

namespace swfgen::cli {
namespace {

const FcChar8* Fc(const char* text) {
  return reinterpret_cast<const FcChar8*>(text);
}

bool IsAscii(const char* text) {
  // The cast matters where plain char is signed: a UTF-8 byte such as 0xE3 would be negative there
  // and pass for ASCII.
  for (; *text; ++text)
    if (static_cast<unsigned char>(*text) >= 0x80) return false;
  return true;
}

// A pattern's family names, the ASCII ones first: face names reach the
// module as Shift-JIS bytes, and the Latin name is the one every platform
// knows.
std::vector<std::string> FamilyNames(FcPattern* pattern) {
  std::vector<std::string> ascii, other;
  FcChar8* name = nullptr;
  for (int i = 0;
       FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    // The string belongs to the pattern; emplace_back copies it, so the names outlive the pattern.
    const char* text = reinterpret_cast<const char*>(name);
    (IsAscii(text) ? ascii : other).emplace_back(text);
  }
  // Order within each group is kept: "IPAゴシック", "IPAGothic" comes out as "IPAGothic", "IPAゴシック".
  // FirstProportional relies on this when it takes the front name.
  ascii.insert(ascii.end(), other.begin(), other.end());
  return ascii;
}

bool CoversLang(FcPattern* pattern, const std::string& lang) {
  FcLangSet* langs = nullptr;
  return FcPatternGetLangSet(pattern, FC_LANG, 0, &langs) == FcResultMatch &&
         FcLangSetHasLang(langs, Fc(lang.c_str())) != FcLangDifferentLang;
}

// node, the renderer and its arguments.
std::vector<std::string> NodeWords(const std::string& renderer,
                                   const std::vector<std::string>& args) {
  std::vector<std::string> words = {"node", renderer};
  words.insert(words.end(), args.begin(), args.end());
  return words;
}

// The pointers lead into the strings of words, so words must outlive the result and stay unchanged
// while it is in use. The null at the end is how exec and spawn find the end of the list.
std::vector<char*> Argv(std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return argv;
}

// A pipe whose ends close with it; the parent's ends are not inherited.
struct Pipe {
  // -1 marks an end that is closed or was never opened.
  int read = -1, write = -1;
  Pipe() {
    int ends[2];
    // Close-on-exec keeps the raw ends out of the child, which gets only the copies made by dup2.
    // If it inherited the write end of its own input pipe, it would never see the end of that
    // input.
    if (pipe2(ends, O_CLOEXEC) == 0) read = ends[0], write = ends[1];
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  // Resetting to -1 makes a second call harmless. The destructor can then follow an explicit close
  // without closing a descriptor number that has been reused since.
  void CloseRead() {
    if (read >= 0) ::close(read);
    read = -1;
  }
  void CloseWrite() {
    if (write >= 0) ::close(write);
    write = -1;
  }
};

// Calls line for each line read from fd until its end.
void ForEachLine(int fd, const std::function<void(const std::string&)>& line) {
  // Holds the start of a line whose break has not arrived yet: reads of "ab\ncd" and "e\n" give
  // the lines "ab" and "cde".
  std::string pending;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    pending.append(buffer, static_cast<size_t>(got));
    for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
      line(pending.substr(0, end));
      pending.erase(0, end + 1);
    }
  }
  // A last line without a line break is still passed on.
  if (!pending.empty()) line(pending);
}

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

}  // namespace

struct FontCatalogue::Impl {
  // A configuration of our own, destroyed with the catalogue, rather than
  // the library's process-wide default that is never freed.
  FcConfig* config = FcInitLoadConfigAndFonts();
  // The module's face mapping, for the face a text is drawn in.
  FaceLibrary faces;
  std::mutex lock;
  std::map<std::string, std::string> defaults;
  std::map<std::pair<std::string, bool>, std::optional<Choice>> used;
  std::map<std::pair<std::string, bool>, bool> yen;
  ~Impl() {
    if (config != nullptr) FcConfigDestroy(config);
  }

  std::string FirstProportional(const std::string& lang,
                                FcCharSet* covering = nullptr);
  LOGFONTA Request(const std::string& family, bool japanese);
};

namespace {

// Fixed pitch, dual width (Latin half, kanji full) and character cell
// faces draw Latin letters at one width.
bool IsProportional(FcPattern* pattern) {
  // Stays as it is when the pattern states no spacing, so such a font counts as proportional.
  int spacing = FC_PROPORTIONAL;
  FcPatternGetInteger(pattern, FC_SPACING, 0, &spacing);
  return spacing == FC_PROPORTIONAL;
}

}  // namespace

// The first proportional face of fontconfig's sans-serif list for lang,
// covering lang when one is given, and with all of covering when given.
std::string FontCatalogue::Impl::FirstProportional(const std::string& lang,
                                                   FcCharSet* covering) {
  if (config == nullptr) return {};
  const std::string name =
      lang.empty() ? "sans-serif" : "sans-serif:lang=" + lang;
  Pattern pattern(FcNameParse(Fc(name.c_str())));
  if (pattern == nullptr) return {};
  if (covering != nullptr)
    FcPatternAddCharSet(pattern.get(), FC_CHARSET, covering);
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  FcFontSet* sorted =
      FcFontSort(config, pattern.get(), FcFalse, nullptr, &result);
  std::string family;
  for (int i = 0; sorted != nullptr && i < sorted->nfont && family.empty();
       ++i) {
    FcPattern* font = sorted->fonts[i];
    FcBool outline = FcFalse;
    FcPatternGetBool(font, FC_OUTLINE, 0, &outline);
    FcCharSet* has = nullptr;
    if (!outline || !IsProportional(font) ||
        (!lang.empty() && covering == nullptr && !CoversLang(font, lang)) ||
        (covering != nullptr &&
         (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch ||
          !FcCharSetIsSubset(covering, has))))
      continue;
    std::vector<std::string> names = FamilyNames(font);
    if (!names.empty()) family = names.front();
  }
  if (sorted != nullptr) FcFontSetDestroy(sorted);
  return family;
}

// The request font setup makes, the face name in Shift-JIS.
LOGFONTA FontCatalogue::Impl::Request(const std::string& family,
                                      bool japanese) {
  return FontRequest(host::Utf8ToCp932(family).value_or(family),
                     japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET);
}

FontCatalogue::FontCatalogue() : impl_(std::make_unique<Impl>()) {}
FontCatalogue::~FontCatalogue() = default;

std::string FontCatalogue::DefaultFamily(bool japanese) {
  return DefaultFamily(std::string(japanese ? "ja" : ""));
}

std::string FontCatalogue::DefaultFamily(const std::string& lang) {
  const std::lock_guard lock(impl_->lock);
  auto found = impl_->defaults.find(lang);
  if (found != impl_->defaults.end()) return found->second;
  std::string family = impl_->FirstProportional(lang);
  if (family.empty())
    family = lang == "ja"   ? "IPAPGothic"
             : lang.empty() ? "DejaVu Sans"
                            : impl_->FirstProportional("");
  if (family.empty()) family = "DejaVu Sans";
  return impl_->defaults[lang] = family;
}

std::optional<std::string> FontCatalogue::FamilyCovering(
    const std::vector<char32_t>& characters, const std::string& lang) {
  const std::lock_guard lock(impl_->lock);
  FcCharSet* needed = FcCharSetCreate();
  if (needed == nullptr) return std::nullopt;
  for (const char32_t c : characters)
    if (c > 0x20) FcCharSetAddChar(needed, c);
  std::string family = impl_->FirstProportional(lang, needed);
  FcCharSetDestroy(needed);
  if (family.empty()) return std::nullopt;
  return family;
}

std::vector<std::string> FontCatalogue::Families(const std::string& lang) {
  const std::lock_guard lock(impl_->lock);
  // Several faces share a family, so the same name turns up repeatedly; the set keeps one.
  std::set<std::string> names;
  if (impl_->config == nullptr) return {};
  Pattern pattern(FcPatternCreate());
  FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
  if (!lang.empty())
    FcPatternAddString(pattern.get(), FC_LANG, Fc(lang.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(impl_->config, pattern.get(), objects);
  FcObjectSetDestroy(objects);
  for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i)
    for (std::string& name : FamilyNames(fonts->fonts[i]))
      names.insert(std::move(name));
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  std::vector<std::string> sorted(names.begin(), names.end());
  // The set is in byte order, which puts "Zapf" before "arial"; this order ignores ASCII case.
  std::sort(sorted.begin(), sorted.end(),
            [](const std::string& a, const std::string& b) {
              return strcasecmp(a.c_str(), b.c_str()) < 0;
            });
  return sorted;
}

std::optional<FontCatalogue::Choice> FontCatalogue::FamilyUsed(
    const std::string& family, bool japanese) {
  const std::lock_guard lock(impl_->lock);
  // The entry goes in empty before the lookup, so the early return below leaves "no font" as the
  // kept answer and the search is not repeated.
  auto [known, added] = impl_->used.try_emplace({family, japanese});
  if (!added) return known->second;
  const FaceChoice used = impl_->faces.Choose(impl_->Request(family, japanese));
  if (used.face == nullptr || used.face->family.empty()) return std::nullopt;
  Choice choice;
  choice.family = used.face->family;
  choice.asked = used.route == FaceRoute::kName;
  choice.lacksCharacters = used.route == FaceRoute::kNotCovering;
  return known->second = choice;
}

bool FontCatalogue::DrawsYenAt5C(const std::string& family, bool japanese) {
  const std::lock_guard lock(impl_->lock);
  auto [known, added] = impl_->yen.try_emplace({family, japanese}, false);
  if (!added) return known->second;
  const SelectedFont font(impl_->Request(family, japanese), family,
                          TextCodePage::ShiftJis);
  return known->second = swfgen::DrawsYenAt5C(font);
}

std::vector<char32_t> FontCatalogue::MissingCharacters(
    const std::string& family, uint8_t charSet,
    const std::vector<char32_t>& characters) {
  const std::lock_guard lock(impl_->lock);
  LOGFONTA request = impl_->Request(family, false);
  request.lfCharSet = charSet;
  // Asked by code point, as the wide calls name a character.
  const SelectedFont font(request, family, TextCodePage::Utf8);
  std::vector<char32_t> missing;
  for (const char32_t c : characters) {
    const auto code = static_cast<uint16_t>(c);
    if (c > 0xFFFF || !MissingCodes(font, {&code, 1}).empty())
      missing.push_back(c);
  }
  return missing;
}

namespace {

// The render tools' output channel, as they find it.
constexpr int kChannel = 3;

// Our environment with additions, each replacing a variable of its name.
std::vector<std::string> Environment(
    const std::vector<std::pair<std::string, std::string>>& additions) {
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view text = *variable;
    const bool replaced = std::any_of(
        additions.begin(), additions.end(),
        [&](const auto& a) { return text.starts_with(a.first + "="); });
    if (!replaced) variables.emplace_back(text);
  }
  for (const auto& [name, value] : additions)
    variables.push_back(name + "=" + value);
  return variables;
}

// Answers each line of the channel's end fd with request's line, until the
// channel closes (or is shut down once the child is gone).
void ServeChannel(int fd, const RendererRun& run) {
  ForEachLine(fd, [&](const std::string& line) {
    const std::string answer = run.request(line) + "\n";
    std::string_view rest = answer;
    while (!rest.empty()) {
      const ssize_t sent = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
      if (sent < 0 && errno == EINTR) continue;
      if (sent <= 0) return;
      rest.remove_prefix(static_cast<size_t>(sent));
    }
  });
}

// The child that signals go to while it runs.
std::atomic<pid_t> signalledChild{0};

void PassOn(int signal) {
  const pid_t child = signalledChild.load();
  if (child > 0) ::kill(child, signal);
}

// While the child runs, Ctrl-C (and Ctrl-\), which the terminal sends it
// too, are its to answer (a preview server stops, a render ends), and a
// SIGTERM or SIGHUP sent to this process alone is passed on to it; this
// process waits for it either way, as system(3) does.
class SignalsToChild {
 public:
  static constexpr int kIgnored[] = {SIGINT, SIGQUIT};
  static constexpr int kPassed[] = {SIGTERM, SIGHUP};

  SignalsToChild() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction pass {};
    pass.sa_handler = PassOn;
    for (size_t i = 0; i < 2; ++i) {
      sigaction(kIgnored[i], &ignore, &previous_[i]);
      sigaction(kPassed[i], &pass, &previous_[2 + i]);
    }
  }
  ~SignalsToChild() {
    signalledChild.store(0);
    for (size_t i = 0; i < 2; ++i) {
      sigaction(kIgnored[i], &previous_[i], nullptr);
      sigaction(kPassed[i], &previous_[2 + i], nullptr);
    }
  }
  // The signals the child takes as they come by default.
  static sigset_t Defaults() {
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : kIgnored) sigaddset(&defaults, signal);
    for (const int signal : kPassed) sigaddset(&defaults, signal);
    return defaults;
  }

 private:
  struct sigaction previous_[4]{};
};

}  // namespace

std::optional<int> RunRenderer(const std::string& renderer,
                               const RendererRun& run, std::string& error) {
  std::vector<std::string> words = NodeWords(renderer, run.args);
  std::vector<char*> argv = Argv(words);
  std::vector<std::pair<std::string, std::string>> additions = run.environment;
  Pipe input, output, errors;
  // The child's end of the channel, above the descriptor it becomes, so
  // that the dup2 clears its close-on-exec flag.
  int channel[2] = {-1, -1};
  if (run.request) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) {
      error = std::string("cannot talk to the render tools: ") +
              std::strerror(errno);
      return std::nullopt;
    }
    const int moved = ::fcntl(channel[1], F_DUPFD_CLOEXEC, kChannel + 1);
    ::close(channel[1]);
    channel[1] = moved;
    additions.emplace_back("SWFGEN_OUTPUTS", std::to_string(kChannel));
  }
  std::vector<std::string> variables = Environment(additions);
  std::vector<char*> envp = Argv(variables);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!run.keepInput)
    posix_spawn_file_actions_adddup2(&actions, input.read, STDIN_FILENO);
  if (run.outputLine)
    posix_spawn_file_actions_adddup2(&actions, output.write, STDOUT_FILENO);
  else if (!run.keepOutput)
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null",
                                     O_WRONLY, 0);
  if (run.errorLine)
    posix_spawn_file_actions_adddup2(&actions, errors.write, STDERR_FILENO);
  if (channel[1] >= 0)
    posix_spawn_file_actions_adddup2(&actions, channel[1], kChannel);
  // The child takes the signals as they come, whatever this process does
  // with them.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  const sigset_t defaults = SignalsToChild::Defaults();
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  const SignalsToChild signals;
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, "node", &actions, &attributes,
                                   argv.data(), envp.data());
  if (spawned == 0) signalledChild.store(child);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  input.CloseRead();
  output.CloseWrite();
  errors.CloseWrite();
  if (channel[1] >= 0) ::close(channel[1]);
  if (spawned != 0) {
    if (channel[0] >= 0) ::close(channel[0]);
    error = std::string("cannot run node: ") + std::strerror(spawned);
    return std::nullopt;
  }
  // The input is written meanwhile, so that neither side waits on a full
  // pipe; a child that stops reading ends the writing (EPIPE), not us.
  std::thread writer([&input, &run] {
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    std::string_view rest = run.input;
    while (!rest.empty() && input.write >= 0) {
      const ssize_t done = ::write(input.write, rest.data(), rest.size());
      if (done < 0 && errno == EINTR) continue;
      if (done <= 0) break;
      rest.remove_prefix(static_cast<size_t>(done));
    }
    input.CloseWrite();
  });
  std::thread reader, server;
  if (run.outputLine)
    reader = std::thread([&] { ForEachLine(output.read, run.outputLine); });
  if (channel[0] >= 0)
    server = std::thread([&] { ServeChannel(channel[0], run); });
  if (run.errorLine) ForEachLine(errors.read, run.errorLine);
  if (reader.joinable()) reader.join();
  writer.join();
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // What the child started may hold the channel open after it: with the
  // child gone, nothing more is asked.
  if (server.joinable()) {
    ::shutdown(channel[0], SHUT_RDWR);
    server.join();
    ::close(channel[0]);
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

size_t RaiseOpenFileLimit() {
  rlimit limit{};
  // A modest figure to work with when the limit cannot be read.
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 256;
  // A process may raise its soft limit up to the hard one without privileges.
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    // Read again so that the result is the limit in force, even if the raise was refused.
    getrlimit(RLIMIT_NOFILE, &limit);
  }
  if (limit.rlim_cur == RLIM_INFINITY) return 0;
  return static_cast<size_t>(limit.rlim_cur);
}

}  // namespace swfgen::cli
