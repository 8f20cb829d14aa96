// expect-stdout: functions ok
// expect-files: text.swf|url.swf|moving.swf|graph.swf
// The three functions as an extension script calls them; scriptArgs[0] is
// the directory the movies go to.
function check(condition, what) {
  if (!condition) throw new Error('check failed: ' + what);
}
function isSize(value) {
  return value instanceof Array && value.length === 2 &&
      value[0] > 0 && value[1] > 0 && value[0] === Math.floor(value[0]);
}
var dir = scriptArgs[0];
var font = 'IPAGothic';

var size = SWFText('text.swf', 'こんにちは swfgen', font, '24px', '#FF8000', '#ffffff');
check(isSize(size), 'SWFText size ' + JSON.stringify(size));
check(size[1] >= 24, 'SWFText height ' + size[1]);

var viaUrl = SWFText('file://' + dir + '/url%2Eswf', 'AB', font, 24, '#000000', '#FFFFFF');
check(isSize(viaUrl), 'SWFText through a file URL');

var moving = SWFMoving('moving.swf', 'ABC', font, 32, '#0000FF', '#FFFFFF',
                       [30, 3, 300, 100, 90, 10, 0, true, false]);
check(isSize(moving), 'SWFMoving size ' + JSON.stringify(moving));

var records = [['city', 'spring', 'summer'], ['東京', 12, 25], ['Naha', '21', '28']];
check(SWFGraph(records, 400, 300, 'graph.swf', '気温', 0) === undefined,
      'SWFGraph returns nothing');
print('functions ok');
