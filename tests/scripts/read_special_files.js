// platform: posix
// given-fifos: fifo
// given-sparse: large.txt=67108865
// expect-stdout: read_special_files ok
// readText reads regular files only, told before anything is read: a FIFO
// is refused at once instead of waiting for a writer, a device instead of
// reading without end, and a file past 64 MiB without reading it.
var cases = {
  'fifo': 'it is a FIFO (a named pipe), not a regular file',
  '/dev/zero': 'it is a character device, not a regular file',
  'large.txt': 'it is more than the 64 MiB that is read',
};
Object.keys(cases).forEach(function (path) {
  var message = null;
  try {
    readText(path);
  } catch (e) {
    message = e.message;
  }
  if (message !== 'readText: cannot read ' + path + ': ' + cases[path])
    throw new Error(path + ': ' + JSON.stringify(message));
});
print('read_special_files ok');
