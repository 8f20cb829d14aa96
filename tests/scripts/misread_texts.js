// text-encoding: utf-8
// expect-stdout: misread ok
// expect-stderr: swfgen-host: warning: SWFText: the text 'Café' holds 'é' (U+00E9), which reaches the module as UTF-8 under --text-encoding utf-8 and is read in code page 932, the call's, as other characters: pass 65001 as the code page, or --text-encoding cp932
// A host passing UTF-8 to a call that names another code page: the module
// reads the bytes in the call's page, so each text beyond ASCII is said,
// with the fix; the movie is still made. ASCII, and a call in 65001, pass
// without a word; the font name is not a drawn text.
var dir = scriptArgs[0] + '/';
SWFText(dir + 'a.swf', 'Café', 'DejaVu Sans', 24, '#000000', '#FFFFFF');
SWFText(dir + 'b.swf', 'Plain', 'IPAゴシック', 24, '#000000', '#FFFFFF');
SWFText(dir + 'c.swf', 'Café', 'DejaVu Sans', 24, '#000000', '#FFFFFF', 65001);
SWFMoving(dir + 'd.swf', 'Ελλάδα', 'DejaVu Sans', 24, '#000000', '#FFFFFF',
          [10, 0, 100, 100, 0, 0, 0, true, true, true, 12, 1252]);
print('misread ok');
