// The module's messages to the script user, as the Shift-JIS (code page 932)
// bytes that raiseMessage shows. Each per-argument message is one of the
// prefixes below followed by the argument's ASCII name.
#pragma once

namespace swfgen::messages {

// 引数の指定が間違っています (the arguments are given wrongly), then the
// call form.
#define SWFGEN_SJIS_USAGE                                                    \
  "\x88\xf8\x90\x94\x82\xcc\x8e\x77\x92\xe8\x82\xaa\x8a\xd4\x88\xe1\x82\xc1" \
  "\x82\xc4\x82\xa2\x82\xdc\x82\xb7"

inline constexpr char kTextUsage[] = SWFGEN_SJIS_USAGE
    "\n"
    "SWFText( fileURL, fontName, height, text, color, bgcolor )";
inline constexpr char kMovingUsage[] = SWFGEN_SJIS_USAGE
    "\n"
    "SWFMoving( filename, text font, size, color, bgcolor, option )";
inline constexpr char kGraphUsage[] = SWFGEN_SJIS_USAGE
    "\n"
    "SWFGraph( record, width, height, filename, title, sub )";

#undef SWFGEN_SJIS_USAGE

// メモリの確保に失敗しました (obtaining memory failed): a conversion failed.
inline constexpr char kConversionFailed[] =
    "\x83\x81\x83\x82\x83\x8a\x82\xcc\x8a\x6d\x95\xdb\x82\xc9\x8e\xb8\x94\x73"
    "\x82\xb5\x82\xdc\x82\xb5\x82\xbd"
    "\n - ";

// 引数の値が正しくありません (the argument's value is not right): a value
// the movie cannot hold.
inline constexpr char kValueRefused[] =
    "\x88\xf8\x90\x94\x82\xcc\x92\x6c\x82\xaa\x90\xb3\x82\xb5\x82\xad\x82\xa0"
    "\x82\xe8\x82\xdc\x82\xb9\x82\xf1"
    "\n - ";

// ファイル名の取得に失敗しました (obtaining the file name failed).
inline constexpr char kPathFailed[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x96\xbc\x82\xcc\x8e\xe6\x93\xbe\x82\xc9"
    "\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd"
    "\n - FilePathToLocalURL";

// ファイルの書き込みに失敗しました (writing the file failed).
inline constexpr char kWriteFailed[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcc\x8f\x91\x82\xab\x8d\x9e\x82\xdd"
    "\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd"
    "\n - fileURL";

}  // namespace swfgen::messages
