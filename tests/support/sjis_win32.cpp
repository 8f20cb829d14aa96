/*
 * Converts by way of UTF-16, sized at one unit per UTF-8 byte and then two bytes per unit. Invalid
 * UTF-8 leaves both strings empty, and an unmappable character sets defaulted; either one fails
 * the test without ending it.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "support/sjis.h"

namespace swfgen::testing {

std::string Sjis(const std::string& utf8) {
  const int size = static_cast<int>(utf8.size());
  std::wstring wide(utf8.size(), L'\0');
  wide.resize(static_cast<size_t>(MultiByteToWideChar(
      CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), size)));
  std::string out(wide.size() * 2, '\0');
  BOOL defaulted = FALSE;
  out.resize(static_cast<size_t>(WideCharToMultiByte(
      932, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
      out.data(), static_cast<int>(out.size()), nullptr, &defaulted)));
  EXPECT_FALSE(defaulted || (out.empty() && !utf8.empty())) << utf8;
  return out;
}

}  // namespace swfgen::testing
