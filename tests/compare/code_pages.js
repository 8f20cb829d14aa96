// Calls in code pages 1252 and 65001 for both builds of the module, as a
// Western host and a UTF-8 one pass them: scriptArgs[1] is the host's text
// encoding, cp1252 or utf-8, which the run gives swfgen-host too. Latin with
// accents, the curly quotes and the euro sign, Greek, Cyrillic, Hangul in a
// face that has it, Japanese in UTF-8, a character the face lacks and the
// refusals, fitted stages, font lists and right-to-left lines. Each call
// prints one line, its result or its message.
// NanumGothic is left out: its hinted outlines come out a unit apart here
// and under Wine.
var encoding = scriptArgs[1];

function report(name, call) {
  var line;
  try {
    line = JSON.stringify(call());
  } catch (e) {
    line = 'error ' + JSON.stringify(e.message);
  }
  print(name + ': ' + line);
}

function text(name, string, face, height, page, fit) {
  report(name, function () {
    if (fit === undefined)
      return SWFText(name + '.swf', string, face, height, '#000000', '#FFFFFF', page);
    return SWFText(name + '.swf', string, face, height, '#000000', '#FFFFFF', page, fit);
  });
}

// [totalFrame, textdelayFrame, textScale, textAlpha, textRotate, dx, dy,
// ShowOrFalse, RightOrLeft, loop, frameRate, codePage, fit]
function moving(name, string, face, page, fit) {
  var option = [24, 2, 200, 100, 45, 10, 0, true, true, true, 12, page];
  if (fit !== undefined) option.push(fit);
  report(name, function () {
    return SWFMoving(name + '.swf', string, face, 32, '#0000FF', '#FFFFEE', option);
  });
}

function graph(name, records, title, page) {
  report(name, function () {
    return SWFGraph(records, 400, 300, name + '.swf', title, 0,
                    [true, true, true, false, 0, true, page]);
  });
}

var accents = 'Àéîõü ÇÑ ß æø ¿¡ ©®';
// Accents above capitals and descenders below the line: what a fitted
// stage grows to hold, in six faces of the four packages.
var inked = 'ÉÀÔÅ Hgjpqy Ça ÿ ÑÜ§';
var inkedFaces = ['DejaVu Sans', 'DejaVu Serif', 'Liberation Sans', 'Liberation Serif',
                  'IPAPGothic', 'NanumBarunGothic'];
var quotes = 'It’s “here” – 5 € … ‰';

if (encoding === 'cp1252') {
  text('cp1252-accents', accents, 'DejaVu Sans', 32, 1252);
  text('cp1252-quotes', quotes, 'DejaVu Serif', 32, 1252);
  text('cp1252-liberation', accents + ' ' + quotes, 'Liberation Sans', 24, 1252);
  text('cp1252-missing-face', quotes, 'Arial', 24, 1252);
  moving('cp1252-moving', 'Café crème', 'Liberation Serif', 1252);
  graph('cp1252-graph', [['ville', 'été', 'hiver'], ['Zürich', 20, -1], ['Besançon', 22, 2]],
        'Températures', 1252);
  text('cp1252-no-page', 'AB', 'DejaVu Sans', 24, 1251);
  text('cp1252-fit', inked, 'Liberation Serif', 40, 1252, 1);
} else {
  text('utf8-accents', accents + ' ' + quotes, 'DejaVu Sans', 32, 65001);
  text('utf8-greek', 'Ελληνικά αβγδ ΩΣΦ', 'DejaVu Sans', 32, 65001);
  text('utf8-cyrillic', 'Привет, мир! ЖЩЯ', 'Liberation Serif', 32, 65001);
  text('utf8-hangul', '한국어 텍스트 안녕하세요', 'NanumBarunGothic', 32, 65001);
  text('utf8-hangul-myeongjo', '한글 명조체', 'NanumMyeongjo', 32, 65001);
  text('utf8-japanese', '日本語のテキスト、カタカナ。', 'IPAGothic', 32, 65001);
  text('utf8-ascii', 'Hello', 'DejaVu Sans', 24, 65001);
  text('utf8-missing-glyph', 'A한B', 'DejaVu Sans', 24, 65001);
  moving('utf8-moving-greek', 'Ωμέγα', 'DejaVu Serif', 65001);
  moving('utf8-moving-hangul', '한글', 'NanumBarunGothic', 65001);
  graph('utf8-graph', [['город', 'лето', 'зима'], ['Москва', 20, -8], ['Αθήνα', 28, 10]],
        'Климат κλίμα', 65001);
  text('utf8-beyond-the-plane', 'smile \uD83D\uDE00', 'DejaVu Sans', 24, 65001);
  for (var i = 0; i < inkedFaces.length; ++i) {
    var slug = inkedFaces[i].replace(/ /g, '-');
    text('utf8-fit-' + slug, inked, inkedFaces[i], 48, 65001, 1);
    moving('utf8-fit-moving-' + slug, inked, inkedFaces[i], 65001, 1);
  }
  // Font lists: each character from the first face that has it.
  text('utf8-list-three', 'Aé 한국 あ日本', 'DejaVu Sans, NanumBarunGothic, IPAGothic', 32, 65001);
  text('utf8-list-fit', 'Ελληνικά 日本語', 'DejaVu Serif, IPAPGothic', 32, 65001, 1);
  moving('utf8-list-moving', 'Hi 한글', 'Liberation Sans, NanumBarunGothic', 65001, 1);
  // Right-to-left lines after the Linux host's bidirectional reordering
  // and Arabic joining, written in that visual order, which both hosts
  // pass as it stands under --no-bidi.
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

  text('bidi-hebrew', hebrew, 'DejaVu Sans', 40, 65001, 0);
  text('bidi-arabic', arabic, 'DejaVu Sans', 40, 65001, 0);
  text('bidi-ligature', ligature, 'DejaVu Sans', 40, 65001, 1);
  text('bidi-mixed', mixed, 'DejaVu Sans', 40, 65001, 1);
  text('bidi-hebrew-first', hebrewFirst, 'DejaVu Sans, Liberation Sans', 40, 65001, 1);
  moving('bidi-moving', arabic, 'DejaVu Sans', 65001, 1);
}
