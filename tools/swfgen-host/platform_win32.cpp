// LoadLibraryA for the module, CreateFileW for the files scripts read, the
// Windows code-page conversions for code page 932. Both directions go
// through UTF-16, the system's own form.
#include <windows.h>

#include "platform.h"

namespace swfgen::host {

namespace {

constexpr UINT kShiftJis = 932;
constexpr UINT kWestern = 1252;

// The UTF-16 form of bytes in code page; nothing when a byte sequence is not
// valid there.
std::optional<std::wstring> Widen(UINT codePage, std::string_view bytes) {
  if (bytes.empty()) return std::wstring();
  const int size = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS,
                                         bytes.data(), size, nullptr, 0);
  if (length == 0) return std::nullopt;
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size,
                      wide.data(), length);
  return wide;
}

// The bytes of wide in code page; nothing when a character has no form
// there. No best-fit mapping: a character is converted exactly or not at all.
std::optional<std::string> Narrow(UINT codePage, std::wstring_view wide) {
  if (wide.empty()) return std::string();
  const int size = static_cast<int>(wide.size());
  const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL defaulted = FALSE;
  BOOL* usedDefault = codePage == CP_UTF8 ? nullptr : &defaulted;
  const int length = WideCharToMultiByte(codePage, flags, wide.data(), size,
                                         nullptr, 0, nullptr, usedDefault);
  if (length == 0 || defaulted) return std::nullopt;
  std::string bytes(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(codePage, flags, wide.data(), size, bytes.data(), length,
                      nullptr, nullptr);
  return bytes;
}

// The system's message for the last error, as UTF-8 (the ANSI form would be
// in the system's code page).
std::string LastErrorText() {
  const DWORD error = GetLastError();
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::optional<std::string> message;
  if (length != 0) message = Narrow(CP_UTF8, std::wstring_view(text, length));
  LocalFree(text);
  if (!message) message = "error " + std::to_string(error);
  while (!message->empty() &&
         (message->back() == '\n' || message->back() == '\r'))
    message->pop_back();
  return *message;
}

}  // namespace

InitWrapperFn LoadModule(const std::string& path, std::string& error) {
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) {
    error = "cannot load module " + path + ": " + LastErrorText();
    return nullptr;
  }
  FARPROC entry = GetProcAddress(module, "QX_InitWrapper");
  if (entry == nullptr) {
    error = path + " has no QX_InitWrapper";
    FreeLibrary(module);
    return nullptr;
  }
  return reinterpret_cast<InitWrapperFn>(reinterpret_cast<void*>(entry));
}

std::optional<std::string> ReadRegularFile(const std::string& path,
                                           uint64_t limit,
                                           std::string& problem) {
  const std::optional<std::wstring> name = Widen(CP_UTF8, path);
  if (!name) {
    problem = "its name is not UTF-8";
    return std::nullopt;
  }
  // Backup semantics open a folder too, so that it is told apart; a pipe or
  // a device opens without waiting and is told by its type.
  const HANDLE file =
      CreateFileW(name->c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    problem = LastErrorText();
    return std::nullopt;
  }
  struct Closer {
    HANDLE file;
    ~Closer() { CloseHandle(file); }
  } closer{file};
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileType(file) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(file, &information)) {
    problem = "it is a device or a pipe, not a regular file";
    return std::nullopt;
  }
  if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    problem = "it is a folder";
    return std::nullopt;
  }
  const uint64_t size =
      uint64_t{information.nFileSizeHigh} << 32 | information.nFileSizeLow;
  if (size > limit) {
    problem = TooLarge(limit);
    return std::nullopt;
  }
  std::string bytes;
  bytes.reserve(static_cast<size_t>(size));
  char chunk[1 << 16];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
      problem = LastErrorText();
      return std::nullopt;
    }
    if (got == 0) return bytes;
    if (bytes.size() + got > limit) {
      problem = TooLarge(limit);
      return std::nullopt;
    }
    bytes.append(chunk, got);
  }
}

std::optional<std::string> Utf8ToCp932(std::string_view text) {
  const std::optional<std::wstring> wide = Widen(CP_UTF8, text);
  if (!wide) return std::nullopt;
  return Narrow(kShiftJis, *wide);
}

std::optional<std::string> Utf8ToCp1252(std::string_view text) {
  const std::optional<std::wstring> wide = Widen(CP_UTF8, text);
  if (!wide) return std::nullopt;
  return Narrow(kWestern, *wide);
}

// Character by character, so that a byte that does not decode becomes one
// U+FFFD and the rest still decodes.
std::string Cp932ToUtf8(std::string_view text) {
  std::string utf8;
  size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    size_t length =
        IsDBCSLeadByteEx(kShiftJis, byte) && i + 1 < text.size() ? 2 : 1;
    std::optional<std::wstring> wide = Widen(kShiftJis, text.substr(i, length));
    if (!wide && length == 2) {
      length = 1;
      wide = Widen(kShiftJis, text.substr(i, 1));
    }
    const std::optional<std::string> character =
        wide ? Narrow(CP_UTF8, *wide) : std::nullopt;
    utf8 += character ? *character : "\xEF\xBF\xBD";
    i += length;
  }
  return utf8;
}

}  // namespace swfgen::host
