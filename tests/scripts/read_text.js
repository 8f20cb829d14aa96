// expect-stdout: first line: こんにちは|second line: 😀 smile|read_text ok
// expect-stderr: to stderr 😀
// expect-files: from-file.swf
// readText gives a UTF-8 file's text (a byte-order mark dropped, characters
// beyond U+FFFF as the engine's pairs) and refuses what is no such text;
// console.log and console.error print UTF-8 lines. scriptArgs[1] is the
// tests' data folder.
function check(condition, what) {
  if (!condition) throw new Error('check failed: ' + what);
}
function failure(call) {
  try {
    call();
  } catch (e) {
    return e.message;
  }
  return null;
}
var data = scriptArgs[1];
var lines = readText(data + '/utf8-text.txt').split('\n');
check(lines[0] === '\u3053\u3093\u306B\u3061\u306F', 'no byte-order mark: ' + JSON.stringify(lines[0]));
check(lines[1] === '\uD83D\uDE00 smile' && lines[1].length === 8, 'U+1F600 as a pair');
console.log('first line:', lines[0]);
console.log('second line:', lines[1]);
console.error('to stderr', '\uD83D\uDE00');

check(/^readText: cannot read .*missing\.txt: /.test(failure(function () { readText(data + '/missing.txt'); })),
      'a missing file');
check(/^readText: cannot read .*: it is a folder$/.test(failure(function () { readText(data); })), 'a folder');
check(/^readText: .*shift-jis\.csv is not UTF-8 text \(byte 0x[0-9A-F]{2} at offset \d+\)$/
          .test(failure(function () { readText(data + '/shift-jis.csv'); })),
      'a Shift-JIS file: ' + failure(function () { readText(data + '/shift-jis.csv'); }));
check(failure(function () { readText(42); }) !== null, 'a path that is no text');

// What a file holds can be a title.
SWFText('from-file.swf', lines[0], 'IPAGothic', 24, '#000000', '#FFFFFF');
print('read_text ok');
