// One set of calls for both builds of the module: text, animated text and
// graph movies in Latin and Japanese faces, installed and missing ones (the
// graph's own face is never installed), show and hide, and the format's
// limits. Each call prints one line, its result or its message; the movies
// go to the working directory (or to scriptArgs[0] through file URLs).
// Run by the Linux and the Windows script host, both must print the same
// lines and write the same bytes.
var dir = scriptArgs[0];

function report(name, call) {
  var line;
  try {
    line = JSON.stringify(call());
  } catch (e) {
    line = 'error ' + JSON.stringify(e.message);
  }
  print(name + ': ' + line);
}

function text(name, string, face, height, color, bgcolor) {
  report(name, function () {
    return SWFText(name + '.swf', string, face, height, color || '#000000', bgcolor || '#FFFFFF');
  });
}

// option: [totalFrame, textdelayFrame, textScale, textAlpha, textRotate,
// dx, dy, ShowOrFalse, RightOrLeft]
function moving(name, string, face, size, option) {
  report(name, function () {
    return SWFMoving(name + '.swf', string, face, size, '#0000FF', '#FFFFEE', option);
  });
}

// option, when given, is the seventh argument: [legend, values, axis,
// buttons, seconds, fit, codePage, layout, palette, numbers, colours,
// face].
function graph(name, records, width, height, title, sub, option) {
  report(name, function () {
    if (option === undefined) return SWFGraph(records, width, height, name + '.swf', title, sub);
    return SWFGraph(records, width, height, name + '.swf', title, sub, option);
  });
}

// Every distinct character of a run of codes.
function distinct(first, count) {
  var s = '';
  for (var i = 0; i < count; ++i) s += String.fromCharCode(first + i);
  return s;
}

var latin = 'The quick brown fox jumps over the lazy dog. 0123456789 !?&@';
var japanese = '日本語のテキスト、カタカナとひらがな。漢字も';

// -- Text movies --------------------------------------------------------------
text('text-dejavu', 'Hello, World!', 'DejaVu Sans', 24, '#FF8000');
text('text-liberation', latin, 'Liberation Sans', 32, '#123456', '#FEDCBA');
text('text-ipagothic-latin', latin, 'IPAGothic', 18);
text('text-ipagothic-japanese', japanese, 'IPAGothic', 40, '#800000');
text('text-japanese-face-name', japanese, 'IPAゴシック', 40);
text('text-ipapgothic', japanese + ' Mixed 123', 'IPAPGothic', 30);
text('text-halfwidth-katakana', 'ｶﾀｶﾅ ﾃｽﾄ ｡｢｣', 'IPAGothic', 24);
text('text-nec-and-ibm', '①②③ ⅠⅡⅢ ㈱ 髙﨑', 'IPAGothic', 24);
text('text-japanese-in-latin-face', japanese, 'DejaVu Sans', 24);
text('text-one-pixel', 'tiny', 'DejaVu Sans', 1);
text('text-large', 'Ag', 'Liberation Sans', 1000);
text('text-largest-height', 'A', 'DejaVu Sans', 3276);
text('text-height-beyond', 'A', 'DejaVu Sans', 3277);
text('text-height-text', 'AB', 'DejaVu Sans', '24px');
text('text-spaces-only', '   ', 'DejaVu Sans', 24);
text('text-empty', '', 'DejaVu Sans', 24);
// ASCII, hiragana and katakana: 94 + 83 + 79 distinct characters, and one more.
var many = distinct(0x21, 94) + distinct(0x3041, 83) + distinct(0x30A1, 79);
text('text-256-distinct', many, 'IPAGothic', 12);
text('text-257-distinct', many + distinct(0x30A1 + 79, 1), 'IPAGothic', 12);
text('text-colour-lower-case', 'AB', 'DejaVu Sans', 24, '#00ff00');
text('text-colour-empty', 'AB', 'DejaVu Sans', 24, '', '#');
report('text-url', function () {
  return SWFText('file://' + dir + '/text%20url.swf', 'URL', 'DejaVu Sans', 20, '#000000', '#FFFFFF');
});
report('text-url-other-scheme', function () {
  return SWFText('http://example.com/a.swf', 'AB', 'DejaVu Sans', 20, '#000000', '#FFFFFF');
});
report('text-missing-folder', function () {
  return SWFText('no/such/folder/a.swf', 'AB', 'DejaVu Sans', 20, '#000000', '#FFFFFF');
});
report('text-argument-count', function () {
  return SWFText('a.swf', 'AB', 'DejaVu Sans', 20, '#000000');
});

// -- Animated text ------------------------------------------------------------
moving('moving-show-left', 'Moving', 'DejaVu Sans', 32, [30, 3, 300, 100, 90, 10, 0, true, true]);
moving('moving-show-right', 'Moving', 'Liberation Sans', 32, [30, 3, 50, 100, -45, 0, 20, true, false]);
moving('moving-hide-left', 'Moving', 'DejaVu Sans', 32, [30, 3, 300, 100, 90, 10, 0, false, true]);
moving('moving-hide-right', 'ムービー', 'IPAGothic', 48, [24, 2, 150, 50, 720, -30, -10, false, false]);
moving('moving-japanese', japanese, 'IPAGothic', 24, [60, 1, 200, 100, 30, 5, 5, true, true]);
moving('moving-alpha-step', 'AB', 'DejaVu Sans', 24, [18, 0, 100, 100, 0, 0, 0, true, true]);
moving('moving-scale-step', 'AB', 'DejaVu Sans', 24, [16, 0, 5, 100, 0, 0, 0, true, true]);
moving('moving-rotations', 'Spin', 'Liberation Sans', 40, [40, 4, 100, 100, 33, 0, 0, true, true]);
moving('moving-negative-delay', 'ABCD', 'DejaVu Sans', 24, [12, -2, 100, 0, 0, 0, 0, true, true]);
moving('moving-spaces', 'A B  C', 'DejaVu Sans', 24, [20, 2, 80, 60, 10, 3, 3, false, true]);
moving('moving-one-frame', 'AB', 'DejaVu Sans', 24, [1, 0, 100, 100, 0, 0, 0, true, true]);
moving('moving-no-frames', 'AB', 'DejaVu Sans', 24, [0, 0, 100, 100, 0, 0, 0, true, true]);
moving('moving-alpha-beyond', 'AB', 'DejaVu Sans', 24, [10, 0, 100, 150, 0, 0, 0, true, true]);
moving('moving-alpha-limit', 'AB', 'DejaVu Sans', 24, [4, 0, 100, 6500, 0, 0, 0, true, true]);
moving('moving-scale-limit', 'AB', 'DejaVu Sans', 24, [4, 0, 1638400, 100, 0, 0, 0, true, true]);
moving('moving-bad-option', 'AB', 'DejaVu Sans', 24, [30, 3, 'x', 100, 90, 10, 0, true, false]);

// -- Graphs -------------------------------------------------------------------
var weather = [['都市', '春', '夏', '秋', '冬'], ['東京', 12, 25, 18, 6], ['那覇', '21', '28', '25', '17'],
               ['札幌', 6, 20, 11, -4]];
graph('graph-japanese', weather, 400, 300, '気温の比較', 0);
graph('graph-japanese-sub', weather, 640, 480, '気温', 2);
graph('graph-latin-labels', [['city', 'spring', 'summer'], ['Tokyo', 12, 25], ['Naha', 21, 28]],
      400, 300, 'Temperatures 気温', 0);
graph('graph-decimals', [['n', 'A', 'B'], ['x', '1.5', '20.75'], ['y', '-3', '0']], 320, 240, '小数', 0);
graph('graph-many-columns', [['n'].concat(distinct(0x41, 30).split('')),
                             ['row'].concat(distinct(0x61, 30).split('').map(function (c, i) {
                               return i * 7 % 50;
                             }))], 800, 400, 'カラム', 0);
graph('graph-header-only', [['n', 'A']], 400, 300, 'ヘッダ', 0);
graph('graph-long-cell', [['n', 'A'], [new Array(256).join('長'), 5]], 400, 300, 'セル', 0);
graph('graph-empty', [], 400, 300, '空', 0);
graph('graph-too-wide', weather, 70000, 300, '幅', 0);

// -- Missing faces (last, so that the movies above keep their ids) -----------
// Faces GDI does not have: the character set picks the substitute (the
// Arial-metric sans for ANSI, the Japanese gothic for Shift-JIS, half-width
// katakana included), and names are matched whole, in either case.
text('text-missing-face-latin', latin, 'No Such Face', 24);
text('text-missing-face-japanese', japanese, 'ＭＳ ゴシック', 24);
text('text-missing-face-halfwidth', 'ｶﾀｶﾅ', 'MS UI Gothic', 24);
text('text-missing-face-arial', 'Arial?', 'Arial', 24);
text('text-face-name-case', 'case', 'dejavu SANS', 24);
text('text-face-name-unspaced', 'unspaced', 'DejaVuSans', 24);
text('text-face-full-name', 'Bold', 'DejaVu Sans Bold', 24);
text('text-face-name-empty', 'empty', '', 24);
moving('moving-missing-face', 'Moving', 'Helvetica', 32, [30, 3, 300, 100, 90, 10, 0, true, true]);
moving('moving-missing-face-japanese', 'ムービー', 'Osaka', 32, [20, 2, 100, 100, 0, 0, 0, true, false]);
// Every label Latin: the graph's face falls back to the Arial-metric sans.
graph('graph-latin', [['x', 'y', 'label'], [1, 2, 'one'], [3, 4, 'two']], 333, 222, 'sub 2', 2);
graph('graph-latin-decimals', [['n', 'A', 'B'], ['x', '1.5', '-20.75'], ['y', '-3', '0']], 320, 240, 'Decimals', 0);

// -- Readable charts (after the rest, whose movies keep their ids) ----------
// Legend names, values, tick numbers and a fitted title line are measured
// and drawn in the graph's substitute faces, Japanese and Latin.
var every = [true, true, true, true, 0, true];
graph('graph-readable', weather, 480, 320, '気温の比較', 0, every);
graph('graph-readable-timed', weather, 480, 320, '気温', 0, [true, true, true, true, 2, true]);
graph('graph-readable-latin', [['city', 'Jan', 'Apr', 'Jul'], ['Oslo', '-4.5', '1234.5', '17'],
                               ['Roma', '8.25', '12', '30.0']], 400, 300, 'Temperatures', 0, every);
graph('graph-readable-decimals', [['n', 'A', 'B'], ['x', '0.25', '0.7'], ['y', '-0.1', '0']], 320, 240, 'Ratio', 0,
      [false, true, true]);
graph('graph-readable-wrapped-legend', [['n'].concat(distinct(0x41, 12).split('').map(function (c) { return c + c + c; })),
                                        ['row'].concat(distinct(0x61, 12).split('').map(function (c, i) { return i; }))],
      240, 320, 'Legend', 0, [true]);
graph('graph-fit-title', weather, 400, 300, '東京、那覇、札幌の四季の平均気温の比較（摂氏）です', 0,
      [false, false, false, false, 0, true]);
graph('graph-fit-refused', weather, 200, 300, new Array(80).join('長'), 0, [false, false, false, false, 0, true]);
graph('graph-seconds-refused', weather, 400, 300, '秒', 0, [false, false, false, false, 3601]);
graph('graph-frames-refused', weather, 400, 300, '秒', 0, [false, false, false, false, 3600]);
graph('graph-option-unreadable', weather, 400, 300, '秒', 0, [true, 'yes']);

// -- Grouped charts, palettes, numbers as written, faces (after the rest) --
var grouped = [false, false, false, false, 0, false, 932, 1];
graph('graph-grouped', weather, 480, 320, '気温の比較', 0, grouped);
graph('graph-grouped-readable', weather, 480, 320, '気温の比較', 0, every.concat([932, 1]));
graph('graph-grouped-thinned', [['n', 'v']].concat(distinct(0x41, 40).split('').map(function (c, i) {
  return ['Label ' + c, i % 9 - 2];
})), 400, 300, 'Thinned', 0, [false, false, true, false, 0, true, 1252, 1]);
graph('graph-grouped-refused', [['n', 'v']].concat(distinct(0x41, 61).split('').map(function (c) {
  return [c, 1];
})), 400, 300, 'Too many', 0, grouped);
var columns = [['n'].concat(distinct(0x41, 18).split('')), ['row'].concat(distinct(0x61, 18).split('').map(function (c, i) {
  return i + 1;
}))];
graph('graph-safe-palette', columns, 640, 400, 'Safe', 0, [true, false, false, false, 0, false, 1252, 0, 1]);
graph('graph-grouped-safe', weather, 480, 320, '気温', 0, [true, true, true, false, 0, true, 932, 1, 1]);
graph('graph-colours', weather, 400, 300, '色', 0, [true, false, false, false, 0, false, 932, 0, 0, 0, '#112233, #AABBCC,#E69F00']);
graph('graph-colours-refused', weather, 400, 300, '色', 0, [true, false, false, false, 0, false, 932, 0, 0, 0, '#11223']);
// The host gives every text in code page 932: the Western chart's numbers
// keep to ASCII, the Japanese one's minus is the full-width one that 932
// has (0x817C).
graph('graph-numbers-comma', [['city', 'Jan', 'Apr'], ['Oslo', '-4,5', '1.234,50 EUR'], ['Roma', '(8,25)', 'n/a']],
      400, 300, 'Numbers', 0, [false, true, true, false, 0, true, 1252, 0, 0, 2]);
graph('graph-numbers-point', [['支店', '売上', '利益'], ['東京', '\uffe51,234,567', '\uff0d45'], ['大阪', '１２，３４５円', '12 %']],
      480, 320, '売上', 0, [false, true, true, false, 0, true, 932, 1, 0, 1]);
graph('graph-face-proportional', weather, 480, 320, '気温 2026', 0,
      [true, true, true, false, 0, true, 932, 0, 0, 0, '', 'IPAPGothic']);
graph('graph-face-latin', [['city', 'spring', 'summer'], ['Tokyo', 12, 25], ['Naha', 21, 28]], 400, 300, 'Faces', 0,
      [true, true, true, false, 0, true, 1252, 1, 1, 0, '', 'DejaVu Sans']);
