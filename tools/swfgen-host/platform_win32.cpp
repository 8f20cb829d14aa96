// LoadLibraryA for the module, the Windows code-page conversions for code
// page 932. Both directions go through UTF-16, the system's own form.
#include <windows.h>

#include "platform.h"

namespace swfgen::host {

namespace {

constexpr UINT kShiftJis = 932;
constexpr UINT kWestern = 1252;

std::string LastErrorText() {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, GetLastError(), 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length != 0 ? std::string(text, length)
                                    : "error " + std::to_string(GetLastError());
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
    message.pop_back();
  return message;
}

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
