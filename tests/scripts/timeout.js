// timeout: 0.5
// expect-exit: 124
// expect-stderr: timeout.js: stopped after 0.5 s, the time --timeout gives it
// expect-files: before.swf
// A script that never ends is stopped once it has run past --timeout, even
// one that catches every error it gets; what it made before stays.
SWFText('before.swf', 'AB', 'IPAGothic', 24, '#000000', '#FFFFFF');
for (;;) {
  try {
    for (;;) {}
  } catch (e) {
    print('caught ' + e);
  }
}
