// expect-exit: 1
// expect-stderr: uncaught_error.js: メモリの確保に失敗しました| - fontName|uncaught_error.js: SWFText: fontName (argument 3) cannot be passed to the module: it is an object, not a text, number or boolean
// expect-no-files: *
// An error the script does not catch ends the host with its message.
SWFText('a.swf', 'AB', {}, 24, '#000000', '#FFFFFF');
print('not reached');
