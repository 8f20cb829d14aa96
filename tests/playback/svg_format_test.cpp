// Text in SVG and HTML: what XML 1.0 holds passes, escaped where markup
// would read it; what it forbids, or what is no UTF-8, becomes U+FFFD, so
// that a movie's text never makes a page a browser cannot parse.
#include "playback/svg_format.h"

#include <gtest/gtest.h>

namespace swfgen::playback {
namespace {

TEST(XmlEscapeTest, KeepsWhatXmlHoldsAndReplacesTheRest) {
  const struct {
    const char* what;
    std::string text;
    std::string xml;
  } kCases[] = {
      {"markup", "A&B<C>\"D'", "A&amp;B&lt;C&gt;&quot;D'"},
      {"tab and newline", "a\tb\nc", "a\tb\nc"},
      {"Arabic, kana and an emoji", "مرحبا こんにちは \xF0\x9F\x98\x80",
       "مرحبا こんにちは \xF0\x9F\x98\x80"},
      {"DEL and C1, which XML 1.0 holds", "\x7F\xC2\x85", "\x7F\xC2\x85"},
      {"NUL", std::string("a\0b", 3), "a\uFFFDb"},
      {"escape and bell", "\x1B]0;t\x07", "\uFFFD]0;t\uFFFD"},
      {"carriage return", "a\rb", "a\uFFFDb"},
      {"U+FFFE and U+FFFF", "A\uFFFEB\xEF\xBF\xBF", "A\uFFFDB\uFFFD"},
      // A surrogate is no UTF-8: each of its bytes is replaced.
      {"lone surrogate", "a\xED\xA0\x80z", "a\uFFFD\uFFFD\uFFFDz"},
      {"overlong slash", "\xC0\xAF", "\uFFFD\uFFFD"},
      {"sequence cut short", "\xE3\x81", "\uFFFD\uFFFD"},
      {"stray continuation byte", "\x80x", "\uFFFDx"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& c : kCases) EXPECT_EQ(XmlEscape(c.text), c.xml) << c.what;
}

}  // namespace
}  // namespace swfgen::playback
