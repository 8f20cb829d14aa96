// expect-stdout: caught ok
// expect-no-files: *
// Every refusal is an Error a script can catch, carrying the module's
// message decoded from Shift-JIS; nothing is written.
function expectError(call, message) {
  try {
    call();
  } catch (e) {
    if (!(e instanceof Error)) throw new Error('not an Error: ' + e);
    if (e.message !== message)
      throw new Error('message ' + JSON.stringify(e.message) + ', expected ' +
                      JSON.stringify(message));
    return;
  }
  throw new Error('no error for ' + JSON.stringify(message));
}
var font = 'IPAGothic';
var option = [30, 3, 300, 100, 90, 10, 0, true, false];

expectError(function () { SWFText('a.swf', 'AB', font, 24, '#000000'); },
            '引数の指定が間違っています\nSWFText( fileURL, fontName, height, text, color, bgcolor )');
expectError(function () { SWFMoving('a.swf', 'AB', font, 24, '#000000', '#FFFFFF'); },
            '引数の指定が間違っています\nSWFMoving( filename, text font, size, color, bgcolor, option )');
expectError(function () { SWFGraph([], 400, 300, 'a.swf', 'T'); },
            '引数の指定が間違っています\nSWFGraph( record, width, height, filename, title, sub )');
// A character that Shift-JIS cannot hold is a failed conversion.
expectError(function () { SWFText('a.swf', 'smile \uD83D\uDE00', font, 24, '#000000', '#FFFFFF'); },
            'メモリの確保に失敗しました\n - text');
expectError(function () { SWFText('a.swf', 'AB', font, 24, '#00GG00', '#FFFFFF'); },
            '引数の値が正しくありません\n - szColor');
expectError(function () { SWFText('a.swf', 'AB', font, '0', '#000000', '#FFFFFF'); },
            '引数の値が正しくありません\n - szHeight');
expectError(function () { SWFText('http://example.com/a.swf', 'AB', font, 24, '#000000', '#FFFFFF'); },
            'ファイル名の取得に失敗しました\n - FilePathToLocalURL');
expectError(function () { SWFText('no/such/dir/a.swf', 'AB', font, 24, '#000000', '#FFFFFF'); },
            'ファイルの書き込みに失敗しました\n - fileURL');
expectError(function () { SWFMoving('a.swf', 'AB', font, 24, '#000000', '#FFFFFF', 5); },
            'メモリの確保に失敗しました\n - jsOption');
expectError(function () {
  SWFMoving('a.swf', 'AB', font, 24, '#000000', '#FFFFFF', [30, 3, 'x', 100, 90, 10, 0, true, false]);
}, 'メモリの確保に失敗しました\n - textScale');
expectError(function () { SWFGraph('rows', 400, 300, 'a.swf', 'T', 0); },
            'メモリの確保に失敗しました\n - jsRecordSet');
expectError(function () { SWFGraph([['n', 'A'], 'x'], 400, 300, 'a.swf', 'T', 0); },
            'メモリの確保に失敗しました\n - jsRecord');
expectError(function () { SWFGraph([['n', 'A'], ['x', null]], 400, 300, 'a.swf', 'T', 0); },
            'メモリの確保に失敗しました\n - tmp');
expectError(function () { SWFGraph([], 400, 300, 'a.swf', 'T', 0); },
            '引数の値が正しくありません\n - jsRecordSet');
print('caught ok');
