// expect-stdout: explanations ok
// expect-no-files: *
// A refusal's Error keeps the module's message and carries, as explanation,
// one English line on what the call gave wrongly, in the script's terms.
function explanation(call) {
  try {
    call();
  } catch (e) {
    return e.explanation;
  }
  return 'no error';
}
var font = 'IPAGothic';
var option = [30, 3, 300, 100, 90, 10, 0, true, false];
var graphOptionRange =
  'SWFGraph: option (argument 7) is out of range: its seconds ([4]) are 0 to 3600, and its slides, ' +
  '12 frames a second each, at most 65535 frames in all; its code page ([6]) is 932, 1252 or 65001; ' +
  'its layout ([7]) 0 or 1, its palette ([8]) 0 or 1, its notation ([9]) 0, 1 or 2; its colours ([10]) ' +
  "at most 256 of '#RRGGBB', apart by commas";
var cases = [
  [function () { SWFText('a.swf', 'AB', font, 24, '#000000'); },
   'SWFText takes 6 to 8 arguments, not 5: SWFText(fileURL, text, fontName, height, color, bgcolor[, codePage, fit])'],
  [function () { SWFText('a.swf', 'AB', font, 24, '#000000', '#FFFFFF', 932, 2); },
   'SWFText: fit (argument 8, 2) is not 0 or 1: 1 grows the stage to hold the ink of every glyph, ' +
   "0 keeps the stage the text's advances and line height"],
  [function () {
     SWFMoving('a.swf', 'AB', font, 24, '#000000', '#FFFFFF',
               [30, 3, 300, 100, 90, 10, 0, true, false, true, 12, 932, 'yes']);
   },
   'SWFMoving: option[12] (fit) cannot be passed to the module: it is a text, not a number or boolean'],
  [function () { SWFText('a.swf', 'smile \uD83D\uDE00', font, 24, '#000000', '#FFFFFF'); },
   "SWFText: text (argument 2, 'smile \uD83D\uDE00') cannot be passed to the module: " +
   "'\uD83D\uDE00' (U+1F600) cannot be written in Shift-JIS, the module's text encoding"],
  [function () { SWFText('a.swf', 'caf\u00E9', font, 24, '#000000', '#FFFFFF'); },
   "SWFText: text (argument 2, 'caf\u00E9') cannot be passed to the module: " +
   "'\u00E9' (U+00E9) cannot be written in Shift-JIS, the module's text encoding"],
  [function () { SWFText('a.swf', 'ab\uD800cd', font, 24, '#000000', '#FFFFFF'); },
   "SWFText: text (argument 2, 'ab\uFFFDcd') cannot be passed to the module: " +
   'it holds a lone surrogate (U+D800), which is half of a character'],
  [function () { SWFText('a.swf', 'AB', {}, 24, '#000000', '#FFFFFF'); },
   'SWFText: fontName (argument 3) cannot be passed to the module: it is an object, not a text, number or boolean'],
  [function () { SWFText('a.swf', 'AB', font, '5000', '#000000', '#FFFFFF'); },
   "SWFText: height (argument 4, '5000') is out of range: a text is 1 to 3276 px high " +
   '(SWF keeps its height in 16 bits of twips)'],
  // A height text is read as the C library reads a decimal number.
  [function () { SWFText('a.swf', 'AB', font, 'big', '#000000', '#FFFFFF'); },
   "SWFText: height (argument 4): no digits in 'big': the module reads 0, and a text is 1 to 3276 px high " +
   '(SWF keeps its height in 16 bits of twips)'],
  [function () { SWFText('a.swf', 'AB', font, 'px24', '#000000', '#FFFFFF'); },
   "SWFText: height (argument 4): no digits at the start of 'px24': the module reads 0, and a text is " +
   '1 to 3276 px high (SWF keeps its height in 16 bits of twips)'],
  [function () { SWFText('a.swf', 'AB', font, '5000px', '#000000', '#FFFFFF'); },
   "SWFText: height (argument 4, '5000px') is out of range: the module reads 5000, and a text is 1 to 3276 px " +
   'high (SWF keeps its height in 16 bits of twips)'],
  [function () { SWFText('a.swf', 'AB', font, '0', '#000000', '#FFFFFF'); },
   "SWFText: height (argument 4, '0') is out of range: a text is 1 to 3276 px high " +
   '(SWF keeps its height in 16 bits of twips)'],
  [function () { SWFText('a.swf', 'AB', font, 24, '#00GG00', '#FFFFFF'); },
   "SWFText: color (argument 5, '#00GG00') is not a colour: give '#' and six hexadecimal digits"],
  [function () { SWFText('http://example.com/a.swf', 'AB', font, 24, '#000000', '#FFFFFF'); },
   "SWFText: fileURL (argument 1, 'http://example.com/a.swf') is neither a local path nor a file: URL " +
   'of this machine (file:///folder/name.swf), or is longer than 259 bytes as a local path'],
  [function () { SWFText('no/such/dir/a.swf', 'AB', font, 24, '#000000', '#FFFFFF'); },
   "SWFText: the movie could not be written to fileURL (argument 1, 'no/such/dir/a.swf'): its folder " +
   'must exist and take new files, and the file, if there is one, must be writable'],
  [function () { SWFMoving('a.swf', 'AB', font, 24, '#000000', '#FFFFFF', 5); },
   'SWFMoving: option (argument 7, 5) cannot be passed to the module: it is a number, not an array'],
  [function () { SWFMoving('a.swf', 'AB', font, 1e12, '#000000', '#FFFFFF', option); },
   'SWFMoving: size (argument 4, 1000000000000) cannot be passed to the module: ' +
   '1000000000000 is not an integer from -2147483648 to 2147483647'],
  [function () { SWFMoving('a.swf', 'AB', font, 24, '#000000', '#FFFFFF', [30, 3]); },
   'SWFMoving: option[2] (textScale) cannot be passed to the module: it is undefined, not a number'],
  [function () { SWFMoving('a.swf', 'AB', font, 24, '#000000', '#FFFFFF', [30, 3, 1638400, 100, 90, 10, 0, true, false]); },
   "SWFMoving: option[2] (textScale) is too large: a character's matrix holds scales up to 1638399 % " +
   '(its 16.16 scale in 31 bits)'],
  [function () { SWFMoving('a.swf', 'AB', font, 24, '#000000', '#FFFFFF', option.concat([true, 500])); },
   'SWFMoving: option[10] (frameRate) is out of range: a whole number from 1 to 120'],
  [function () { SWFGraph([['n', 'A'], ['x', 1]], 3641, 300, 'a.swf', 'T', 0); },
   'SWFGraph: width (argument 2, 3641) is out of range: a chart is 0 to 3640 px wide ' +
   '(its axis is one shape edge of at most 65535 twips)'],
  [function () { SWFGraph([['n', 'A'], ['x', 1]], 400, 300, 'a.swf', 'T', 0, [], 8); },
   'SWFGraph takes 6 or 7 arguments, not 8: SWFGraph(record, width, height, filename, title, sub[, option])'],
  [function () { SWFGraph([['n', 'A'], ['x', 1]], 400, 300, 'a.swf', 'T', 0, [true, 'yes']); },
   'SWFGraph: option (argument 7) cannot be passed to the module: it is a text, not a number or boolean'],
  [function () { SWFGraph([['n', 'A'], ['x', 1], ['y', 2]], 400, 300, 'a.swf', 'T', 0, [true, true, true, true, 3600]); },
   graphOptionRange],
  [function () { SWFGraph([['n', 'A'], ['x', 1]], 400, 300, 'a.swf', 'T', 0, [, , , , , , , , 2]); },
   graphOptionRange],
  [function () { SWFText('a.swf', 'AB', font, 24, '#000000', '#FFFFFF', 437); },
   'SWFText: codePage (argument 7, 437) is not a code page the module reads: ' +
   '932 (Shift-JIS), 1252 (Western) or 65001 (UTF-8)'],
  [function () {
     SWFMoving('a.swf', 'AB', font, 24, '#000000', '#FFFFFF',
               [30, 3, 300, 100, 90, 10, 0, true, false, true, 12, 5]);
   },
   'SWFMoving: option[11] (codePage) is not a code page the module reads: ' +
   '932 (Shift-JIS), 1252 (Western) or 65001 (UTF-8)'],
  [function () { SWFGraph([['n', 'A'], ['x', null]], 400, 300, 'a.swf', 'T', 0); },
   'SWFGraph: a cell of record cannot be passed to the module: it is null, not a text, number or boolean'],
  // A label index past a record is named by its value, with the columns.
  [function () { SWFGraph([['n', 'A', 'B'], ['x', 1, 2]], 400, 300, 'a.swf', 'T', 5); },
   'SWFGraph: sub (argument 6, 5) names column 5, but record[0] has 3 columns (0 to 2)'],
  [function () { SWFGraph([['n', 'A', 'B'], ['x', 1, 2]], 400, 300, 'a.swf', 'T', -1); },
   'SWFGraph: sub (argument 6, -1) names column -1, but record[0] has 3 columns (0 to 2)'],
  [function () { SWFGraph([['n', 'A', 'B'], ['x', 1]], 400, 300, 'a.swf', 'T', 2); },
   'SWFGraph: sub (argument 6, 2) names column 2, but record[1] has 2 columns (0 to 1)'],
  [function () {
    var row = ['x', 1];
    Object.defineProperty(row, 1, {get: function () { throw new Error('boom'); }});
    SWFGraph([['n', 'A'], row], 400, 300, 'a.swf', 'T', 0);
  }, 'SWFGraph: a cell of record cannot be passed to the module: reading it failed: Error: boom'],
];
for (var i = 0; i < cases.length; i++) {
  var got = explanation(cases[i][0]);
  if (got !== cases[i][1])
    throw new Error('case ' + i + ': ' + JSON.stringify(got) + ', expected ' + JSON.stringify(cases[i][1]));
}
print('explanations ok');
