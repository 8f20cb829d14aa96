// On Windows the host's notes library converts the URL. It is looked up at
// the first conversion, never imported: a module that imported it would not
// load at all where the library is missing, and this way each call reports
// the missing library with the path message instead.
#include <windows.h>

#include <cstring>

#include "host/file_url.h"
#include "host/module_state.h"
#include "host/notes_library_win32.h"

namespace swfgen {
namespace {

constexpr const char* kNotesLibrary = "QXNOTES.DLL";
constexpr WORD kFilePathToLocalURL = 10;

// cdecl: service, url, buffer and size lie at 8, 12, 16 and 20(%ebp) once
// the frame is set up. Whatever the service does to %esp, the frame pointer
// (callee-saved in both conventions) brings it back.
__attribute__((naked, noinline)) int CallPreservingStack(void*, const char*,
                                                         char*, uint32_t) {
  asm("pushl %ebp\n\t"
      "movl %esp, %ebp\n\t"
      "pushl 20(%ebp)\n\t"
      "pushl 16(%ebp)\n\t"
      "pushl 12(%ebp)\n\t"
      "call *8(%ebp)\n\t"
      "movl %ebp, %esp\n\t"
      "popl %ebp\n\t"
      "ret");
}

}  // namespace

void* LoadNotesService(const char* library) {
  HMODULE notes = LoadLibraryA(library);
  if (notes == nullptr) return nullptr;
  FARPROC service =
      GetProcAddress(notes, MAKEINTRESOURCEA(kFilePathToLocalURL));
  if (service == nullptr) {
    FreeLibrary(notes);
    return nullptr;
  }
  return reinterpret_cast<void*>(service);  // the library stays loaded
}

int CallNotesService(void* service, const char* url, char* buffer,
                     uint32_t bufferSize) {
  return CallPreservingStack(service, url, buffer, bufferSize);
}

int FilePathToLocalURL(const char* url, char* buffer, uint32_t bufferSize) {
  if (url == nullptr || buffer == nullptr || bufferSize == 0) return 0;
  // Found once; a library that is missing is looked for again next time.
  void*& convert = Module().notesService;
  if (convert == nullptr) {
    convert = LoadNotesService(kNotesLibrary);
    if (convert == nullptr) return 0;
  }
  if (CallNotesService(convert, url, buffer, bufferSize) == 0) return 0;
  // A path that does not end within the buffer would be read past its end.
  return std::memchr(buffer, '\0', bufferSize) != nullptr ? 1 : 0;
}

}  // namespace swfgen
