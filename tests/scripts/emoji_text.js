// expect-exit: 1
// expect-stderr: emoji_text.js: メモリの確保に失敗しました| - text|emoji_text.js: SWFText: text (argument 2, 'smile 😀') cannot be passed to the module: '😀' (U+1F600) cannot be written in Shift-JIS, the module's text encoding
// expect-no-files: *
// A refusal the script does not catch: the module's message, then the
// host's English line.
SWFText('a.swf', 'smile 😀', 'IPAGothic', 24, '#000000', '#FFFFFF');
