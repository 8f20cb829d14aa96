// text-encoding: utf-8
// expect-stdout: utf-8 ok
// expect-files: greek.swf|hangul.swf|japanese.swf
// A host that passes UTF-8: any character up to U+FFFF in a face that has
// it. Bytes that are not UTF-8 of the plane are refused as the text.
function expectError(call, message) {
  try {
    call();
  } catch (e) {
    if (e.message !== message)
      throw new Error('message ' + JSON.stringify(e.message) + ', expected ' +
                      JSON.stringify(message));
    return;
  }
  throw new Error('no error for ' + JSON.stringify(message));
}
var dir = scriptArgs[0] + '/';
SWFText(dir + 'greek.swf', '\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac',
        'DejaVu Sans', 24, '#000000', '#FFFFFF', 65001);
SWFText(dir + 'hangul.swf', '\ud55c\uad6d\uc5b4', 'NanumGothic', 24,
        '#000000', '#FFFFFF', 65001);
SWFMoving(dir + 'japanese.swf', '\u65e5\u672c\u8a9e', 'IPAGothic', 24,
          '#000000', '#FFFFFF',
          [10, 0, 100, 100, 0, 0, 0, true, true, true, 12, 65001]);
// The module reads the bytes in the code page the call names: 'Á' is
// C3 81 in UTF-8, and 0x81 is no character of code page 1252.
expectError(function () {
  SWFText(dir + 'a.swf', '\u00c1', 'DejaVu Sans', 24, '#000000', '#FFFFFF', 1252);
}, '引数の値が正しくありません\n - text');
expectError(function () {
  SWFText(dir + 'a.swf', 'smile \uD83D\uDE00', 'DejaVu Sans', 24, '#000000',
          '#FFFFFF', 65001);
}, 'メモリの確保に失敗しました\n - text');
print('utf-8 ok');
