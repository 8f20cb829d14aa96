// platform: posix
// given-fifos: fifo
// given-large-files: large.txt=67108865
// expect-stdout: read_special_files ok
// readText reads regular files only, told before anything is read: a FIFO
// is refused at once instead of waiting for a writer, a device instead of
// reading without end, and a file past 64 MiB without reading it.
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
var cases = [
  ['fifo', 'it is a FIFO, not a regular file'],
  ['/dev/zero', 'it is a device, not a regular file'],
  ['large.txt', 'it holds more than 67108864 bytes, the most that is read'],
];
for (var i = 0; i < cases.length; i++) {
  var message = failure(function () { readText(cases[i][0]); });
  check(message === 'readText: cannot read ' + cases[i][0] + ': ' + cases[i][1],
        JSON.stringify(message));
}
print('read_special_files ok');
