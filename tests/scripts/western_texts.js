// text-encoding: cp1252
// expect-stdout: western ok
// expect-files: cafe.swf|moving.swf|graph.swf
// A Western host: texts reach the module in code page 1252, and each call
// says so. A character that code page lacks is a failed conversion; the
// module refuses a code page it has no reading of by its argument's name.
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
var font = 'DejaVu Sans';
var size = SWFText(dir + 'cafe.swf', 'It\u2019s \u201ccaf\u00e9\u201d, 5 \u20ac', font,
                   24, '#000000', '#FFFFFF', 1252);
if (!(size[0] > 100)) throw new Error('width ' + size[0]);
SWFMoving(dir + 'moving.swf', 'Caf\u00e9', font, 24, '#000000', '#FFFFFF',
          [10, 0, 100, 100, 0, 0, 0, true, true, true, 12, 1252]);
SWFGraph([['city', 'spring'], ['K\u00f8benhavn', '12']], 400, 300,
         dir + 'graph.swf', 'Caf\u00e9s', 0, [, , , , , , 1252]);
expectError(function () {
  SWFText(dir + 'a.swf', '\u0416', font, 24, '#000000', '#FFFFFF', 1252);
}, 'メモリの確保に失敗しました\n - text');
expectError(function () {
  SWFText(dir + 'a.swf', 'AB', font, 24, '#000000', '#FFFFFF', 1251);
}, '引数の値が正しくありません\n - codePage');
print('western ok');
