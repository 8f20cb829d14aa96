// expect-stdout: registered without notes
// expect-no-files: *
// Run without QXNOTES.DLL anywhere on the search path: the module loads and
// registers all three functions, and each call that needs a path reports
// the failed conversion instead of writing.
var expected = 'ファイル名の取得に失敗しました\n - FilePathToLocalURL';
var calls = [
  function () { SWFText('a.swf', 'AB', 'IPAGothic', 24, '#000000', '#FFFFFF'); },
  function () {
    SWFMoving('b.swf', 'AB', 'IPAGothic', 24, '#000000', '#FFFFFF',
              [30, 3, 300, 100, 90, 10, 0, true, false]);
  },
  function () { SWFGraph([['n', 'A'], ['x', 1]], 400, 300, 'c.swf', 'T', 0); },
];
for (var i = 0; i < calls.length; ++i) {
  var message = null;
  try { calls[i](); } catch (e) { message = e.message; }
  if (message !== expected) throw new Error('call ' + i + ' gave ' + JSON.stringify(message));
}
print('registered without notes');
