// Right-to-left lines after the Linux host's bidirectional reordering and
// Arabic joining, written here in that visual order (so that both hosts
// pass them as they stand, under --no-bidi): Hebrew, Arabic in its
// presentation forms, a Latin run among them, and a fitted stage. Each
// call prints one line, its result or its message.
function report(name, call) {
  var line;
  try {
    line = JSON.stringify(call());
  } catch (e) {
    line = 'error ' + JSON.stringify(e.message);
  }
  print(name + ': ' + line);
}

function text(name, string, face, fit) {
  report(name, function () {
    return SWFText(name + '.swf', string, face, 40, '#000000', '#FFFFFF', 65001, fit);
  });
}

// 'שלום עולם'
var hebrew = '\u05DD\u05DC\u05D5\u05E2 \u05DD\u05D5\u05DC\u05E9';
// 'مرحبا بكم' ('مرحبا بالعالم' is left out: the hinted outline of its medial
// ain, U+FECC, comes out a unit apart here and under Wine)
var arabic = '\uFEE2\uFEDC\uFE91 \uFE8E\uFE92\uFEA3\uFEAE\uFEE3';
// 'سلام عليكم', with lam and alef as one, U+FEFC
var ligature = '\uFEE2\uFEDC\uFEF4\uFEE0\uFECB \uFEE1\uFEFC\uFEB3';
// 'Price: 10 € مرحبا'
var mixed = 'Price: 10 \u20AC \uFE8E\uFE92\uFEA3\uFEAE\uFEE3';
// 'עברית (123) English'
var hebrewFirst = 'English (123) \u05EA\u05D9\u05E8\u05D1\u05E2';

text('bidi-hebrew', hebrew, 'DejaVu Sans', 0);
text('bidi-arabic', arabic, 'DejaVu Sans', 0);
text('bidi-ligature', ligature, 'DejaVu Sans', 1);
text('bidi-mixed', mixed, 'DejaVu Sans', 1);
text('bidi-hebrew-first', hebrewFirst, 'DejaVu Sans, Liberation Sans', 1);
report('bidi-moving', function () {
  return SWFMoving('bidi-moving.swf', arabic, 'DejaVu Sans', 32, '#0000FF', '#FFFFEE',
                   [24, 2, 200, 100, 45, 10, 0, true, true, true, 12, 65001, 1]);
});
