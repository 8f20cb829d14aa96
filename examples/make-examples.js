// The sample movies of examples/, as an extension script would write them.
// Run from this folder: ../build/tools/swfgen/swfgen run make-examples.js
// (make-examples.sh does that and renders the PNGs).

var hello = SWFText('hello.swf', 'こんにちは、swfgen!', 'IPAGothic', 40, '#1A4D8F', '#F4F7FB');
print('hello.swf: ' + hello[0] + ' x ' + hello[1] + ' px');

// Characters fly in one after another from the left: 48 frames, each
// character's animation overlapping the next by 4 frames, from 300 % size,
// transparent, turned 90 degrees and 30 pixels lower.
var moving = SWFMoving('moving.swf', '動く文字 Moving text', 'IPAGothic', 36, '#B3261E', '#FFFFFF',
                       [48, 4, 300, 100, 90, 0, 30, true, true]);
print('moving.swf: ' + moving[0] + ' x ' + moving[1] + ' px');

SWFGraph([['city', 'Jan', 'Apr', 'Jul', 'Oct'],
          ['Sapporo', -4, 7, 22, 12],
          ['Tokyo', 5, 15, 26, 18],
          ['Naha', 17, 22, 29, 25]],
         480, 320, 'chart.swf', 'Temperature', 0);
print('chart.swf: 480 x 320 px, 3 frames');

// The same chart made readable: the seventh argument asks for the legend,
// the values, the axis with its ticks, the drawn back and next buttons and
// texts fitted to the stage ([legend, values, axis, buttons, seconds, fit]).
SWFGraph([['city', 'Jan', 'Apr', 'Jul', 'Oct'],
          ['Sapporo', -4, 7, 22, 12],
          ['Tokyo', 5, 15, 26, 18],
          ['Naha', 17, 22, 29, 25]],
         480, 320, 'chart-readable.swf', 'Temperature', 0, [true, true, true, true, 0, true]);
print('chart-readable.swf: 480 x 320 px, 3 frames');
