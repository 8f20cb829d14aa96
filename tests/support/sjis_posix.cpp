/*
 * Converts through iconv into a buffer of two bytes per input byte plus slack, then cuts off what
 * stayed unused. A failed conversion is a non-fatal test failure, and the text converted so far is
 * returned.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include "support/sjis.h"

namespace swfgen::testing {

std::string Sjis(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  std::string in = utf8, out(utf8.size() * 2 + 8, '\0');
  char* inPtr = in.data();
  char* outPtr = out.data();
  size_t inLeft = in.size(), outLeft = out.size();
  size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  EXPECT_NE(done, static_cast<size_t>(-1)) << utf8;
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace swfgen::testing
