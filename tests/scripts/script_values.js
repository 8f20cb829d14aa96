// expect-stdout: values ok
// expect-files: before.swf|after.swf|proxy.swf|getter.swf|exact.swf
// Values as scripts hand them over: texts converted one after another with a
// failed one between them, record sets behind proxies and getters, and
// getters that throw, which must end the call with its message and nothing
// else.
function check(condition, what) {
  if (!condition) throw new Error('check failed: ' + what);
}
function refusal(call) {
  try {
    call();
  } catch (e) {
    return e.message;
  }
  return null;
}
var font = 'IPAGothic';
var text = '日本語のテキスト';

// A conversion that stops halfway (a lone surrogate after two characters)
// must leave nothing behind for the next one.
var before = SWFText('before.swf', text, font, '24', '#000000', '#FFFFFF');
check(refusal(function () {
  SWFText('broken.swf', 'ab\uD800cd', font, '24', '#000000', '#FFFFFF');
}) === 'メモリの確保に失敗しました\n - text', 'lone surrogate refused');
var after = SWFText('after.swf', text, font, '24', '#000000', '#FFFFFF');
check(before[0] === after[0] && before[1] === after[1],
      'same size after a failed conversion: ' + before + ' / ' + after);

// Proxies and getters are read through their traps and accessors.
var header = ['label', 'a', 'b'];
var proxied = new Proxy([header, new Proxy(['東京', '12', '25'], {})], {});
check(SWFGraph(proxied, 400, 300, 'proxy.swf', 'T', 0) === undefined, 'proxy record set');
var row = ['Naha', '21'];
Object.defineProperty(row, 2, {get: function () { return '28'; }, enumerable: true});
check(SWFGraph([header, row], 400, 300, 'getter.swf', 'T', 0) === undefined, 'getter element');

// Getters and traps that throw: the element cannot be had.
var throwing = ['Naha', '21', '28'];
Object.defineProperty(throwing, 1, {get: function () { throw new Error('boom'); }});
check(refusal(function () {
  SWFGraph([header, throwing], 400, 300, 'thrown.swf', 'T', 0);
}) === 'メモリの確保に失敗しました\n - tmp', 'throwing getter');
var trap = new Proxy([header], {get: function () { throw new Error('trap'); }});
check(refusal(function () {
  SWFGraph(trap, 400, 300, 'trap.swf', 'T', 0);
}) !== null, 'throwing proxy refused');

// Code page 932 converts a character exactly or not at all, as Windows does:
// no near form for one it lacks (the yen sign is not the backslash 0x5C).
['¥', '¬', '¢', '‖', '−', '〜'].forEach(function (c) {
  check(refusal(function () {
    SWFText('near.swf', 'a' + c, font, '24', '#000000', '#FFFFFF');
  }) === 'メモリの確保に失敗しました\n - text', 'no near form for ' + c);
});
check(SWFText('exact.swf', '～－￢＼∥', font, '24', '#000000', '#FFFFFF')[1] === 24,
      'the code page\'s own forms');

// The smallest integer is a number like any other, also where a word holds
// 31 bits of integer: sub -2147483648 skips no element and finds none.
check(refusal(function () {
  SWFGraph([header, ['Naha', '21', '28']], 400, 300, 'least.swf', 'T', -2147483648);
}) === 'メモリの確保に失敗しました\n - tmp', 'sub -2147483648');
print('values ok');
