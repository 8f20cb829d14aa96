// Random calls of the module's three functions, the same for a seed on
// every build: valid and invalid ones, Shift-JIS texts mixing half-width
// katakana, kanji, ASCII and spaces, sizes, colours and every option element
// in and out of range, tables with decimals, negatives and labels beyond one
// font, wrong types and wrong counts, and code pages, named or not, read
// or not. ENCODING is the host's text encoding (swfgen-host's
// --text-encoding, cp932 by default): under utf-8 the texts also mix Latin
// with accents, Greek, Cyrillic and Hangul, and most calls name 65001.
//   swfgen-host [--text-encoding ENCODING] differential.js DIR CALLS SEED [ENCODING]
// Each call prints one line, "ID CALL => RESULT" (its result or its
// message); its movie, if any, is DIR/ID.swf. The integer arithmetic below
// keeps the calls the same on every platform.
var dir = scriptArgs[0];
var calls = parseInt(scriptArgs[1], 10);
var state = (parseInt(scriptArgs[2], 10) >>> 0) || 1;
var utf8 = scriptArgs[3] === 'utf-8';

// xorshift32: a 32-bit state, shifts and exclusive ors only.
function next() {
  state ^= state << 13;
  state >>>= 0;
  state ^= state >>> 17;
  state ^= state << 5;
  state >>>= 0;
  return state;
}
function below(n) { return next() % n; }
function chance(percent) { return below(100) < percent; }
function pick(list) { return list[below(list.length)]; }
function between(low, high) { return low + below(high - low + 1); }

var halfWidth = 'ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝﾞﾟ｡｢｣､･';
var kanji = '一二三四五六七八九十百千万円年月日時分秒上下左右前後東西南北春夏秋冬山川田' +
    '林森木火水金土天気雨雪風花鳥虫魚犬猫牛馬羊豚米麦茶酒肉野菜果実赤青白黒黄緑紫色光影' +
    '音声言語文字書読話聞見行来帰出入開閉始終早遅高低長短大小多少新古若老男女父母兄弟姉' +
    '妹子孫友人名前家族親戚先生学校教室授業宿題試験合格卒業会社仕事休旅電車駅空港飛機船' +
    '道路橋町村市県国世界地球宇宙星太陽海湖池島岸港髙﨑';
var kana = 'あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよ' +
    'らりるれろわをんアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホー';
var ascii = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789' +
    '!"#$%&\'()*+,-./:;<=>?@[\\]^_`{|}~';
// Characters whose code page 932 forms are easily mistaken, the NEC and IBM
// rows, the ideographic space, and a few without a Shift-JIS form at all.
var tricky = ['～', '〜', '－', '−', '∥', '‖', '￢', '¬', '￠', '¢', '＼', '¥', '①', 'Ⅻ',
              '㈱', '∑', '纊', '　', '～', '－', '①', '㈱', '　', 'é', '😀'];

// Beyond Shift-JIS, for a UTF-8 host: Latin with accents and CP1252's
// punctuation, Greek, Cyrillic and Hangul. Without Φ, α and ά, whose hinted
// outlines in DejaVu Serif and DejaVu Sans Mono come out a unit apart here
// and under Wine.
var world = 'ÀÉÎÕÜàéîõüÇçÑñßæøÅ€“”‘’–—…‰' + 'ΑΒΓΔΘΛΠΣΩβγδθλπσφωέή' +
    'АБВГДЖЗИЙКЯабвгджзийкя' + '가나다라마바사아자차카타파하한국어글';

function text(maxLength) {
  var length = chance(5) ? 0 : between(1, maxLength);
  var s = '';
  for (var i = 0; i < length; ++i) {
    var kind = below(100);
    if (utf8 && kind < 40) {
      s += world.charAt(below(world.length));
      continue;
    }
    if (kind < 25) s += ascii.charAt(below(ascii.length));
    else if (kind < 40) s += ' ';
    else if (kind < 55) s += halfWidth.charAt(below(halfWidth.length));
    else if (kind < 75) s += kanji.charAt(below(kanji.length));
    else if (kind < 99) s += kana.charAt(below(kana.length));
    else s += pick(tricky);
  }
  return s;
}

var faces = ['DejaVu Sans', 'DejaVu Serif', 'DejaVu Sans Mono', 'Liberation Sans', 'Liberation Serif',
             'Liberation Mono', 'Liberation Sans Narrow', 'IPAGothic', 'IPAPGothic', 'IPAゴシック',
             'NanumBarunGothic',
             'IPA Pゴシック', 'dejavu sans', 'DejaVuSans', 'DejaVu Sans Bold', 'Arial', 'MS UI Gothic',
             'ＭＳ Ｐゴシック', 'Times New Roman', 'Courier New', 'No Such Face', '',
             'A face name longer than thirty-one bytes', 'ゴシック体の長い名前のフォントです'];

// Face names are read as Shift-JIS whatever the texts' code page: a UTF-8
// host's non-ASCII names are bytes no face is named by, which GDI and the
// emulation substitute apart. Such a host names its faces in ASCII.
if (utf8) faces = faces.filter(function (face) { return /^[\x00-\x7F]*$/.test(face); });

function colour() {
  var hex = '0123456789ABCDEFabcdef';
  var kind = below(100);
  if (kind < 90) {
    var s = '#';
    for (var i = 0; i < 6; ++i) s += hex.charAt(below(hex.length));
    return s;
  }
  return pick(['', '#', '#12', '#1234567', 'red', '#GGGGGG', '123456', '#-12345', 0, 255, null, true]);
}

function height(max) {
  var kind = below(100);
  if (kind < 85) return between(1, max);
  if (kind < 91) return pick([0, -1, -24, 3276, 3277, 65536, 2147483647, -2147483648]);
  if (kind < 96) return pick(['24', '24px', ' 12', '1e2', '0x10', '', 'abc', '-5']);
  return pick([12.5, -0.5, 1e10, null, true, [], {}, undefined]);
}

function integer() {
  var kind = below(100);
  if (kind < 80) return between(-100, 400);
  if (kind < 93) return pick([0, 1, -1, 32767, 32768, 65535, 65536, 1638400, 2147483647, -2147483648]);
  return pick([1.5, -2.75, '12', 'x', '', null, true, false, [], {}]);
}

function flag() {
  return chance(93) ? chance(50) : pick([0, 1, 2, -1, 'yes', '', null, [], {}]);
}

// A code page for a call, or nothing (the call names none): under a UTF-8
// host mostly 65001; otherwise each page the module reads, whose bytes
// the Shift-JIS texts may or may not be, and numbers it does not read.
function codePage() {
  if (utf8 ? chance(10) : chance(70)) return undefined;
  if (utf8 && chance(85)) return 65001;
  return pick([932, 1252, 65001, 65001, 0, 437, 1251, -1, '1252', 'x', null]);
}

function movingOption() {
  var option = [between(0, 40), between(-3, 8), integer(), integer(), integer(), integer(), integer(),
                flag(), flag()];
  for (var i = 2; i < 7; ++i) if (chance(70)) option[i] = between(-200, 400);
  var page = codePage();
  if (page !== undefined) {
    option.push(flag(), chance(80) ? 12 : pick([1, 30, 120]), page);
    return option;
  }
  if (chance(20)) option.push(flag());
  if (chance(10)) option.push(pick([1, 12, 30, 120, 0, -1, 'x']));
  if (chance(8)) option.length = below(9);
  if (chance(5)) option = pick([null, 'option', 42, {}, [[1, 2]]]);
  return option;
}

function cell() {
  var kind = below(100);
  if (kind < 35) return between(-50, 500);
  if (kind < 55) return (between(-5000, 50000) / 100).toString();
  if (kind < 65) return between(-9, 9) + '.' + between(0, 999);
  if (kind < 75) return pick(['', '-0', '1e3', ' 7', '12abc', '0x1F', '+3']);
  if (kind < 99) return text(8);
  return pick([null, true, [], {}, 1.25]);
}

// A record set of columns (a few rows are shorter or longer).
function table(columns) {
  if (chance(4)) return pick([null, 'table', 42, {}, [], [[]]]);
  var rows = between(1, 9);
  var records = [];
  for (var r = 0; r < rows; ++r) {
    var record = [];
    var width = chance(5) ? between(0, columns + 2) : columns;
    for (var c = 0; c < width; ++c) record.push(r === 0 || c === 0 ? text(r === 0 ? 6 : 12) : cell());
    records.push(chance(1) ? pick([null, 'row', 5]) : record);
  }
  return records;
}

// The call's source: the function, its arguments as script literals (an
// undefined argument stays undefined).
function source(name, args) {
  var parts = [];
  for (var i = 0; i < args.length; ++i)
    parts.push(args[i] === undefined ? 'undefined' : JSON.stringify(args[i]));
  return name + '(' + parts.join(', ') + ')';
}

function swfText(file) {
  var args = [file, text(30), pick(faces), height(chance(10) ? 3300 : 120), colour(), colour()];
  var page = codePage();
  if (page !== undefined) args.push(page);
  return args;
}
function swfMoving(file) {
  return [file, text(14), pick(faces), height(chance(10) ? 3300 : 80), colour(), colour(), movingOption()];
}
function swfGraph(file) {
  var columns = between(1, 7);
  var args = [table(columns), chance(90) ? between(1, 900) : height(70000),
              chance(90) ? between(1, 700) : height(70000), file, text(12),
              chance(85) ? below(columns) : integer()];
  var page = codePage();
  if (page !== undefined) args.push([flag(), flag(), flag(), flag(), between(0, 2), flag(), page]);
  return args;
}

// Arguments dropped, added or replaced by another type.
function spoil(args) {
  var kind = below(100);
  if (kind < 3) args.length = below(args.length);
  else if (kind < 5) args.push(pick([1, 'extra', null]));
  else if (kind < 9) args[below(args.length)] = pick([null, undefined, 7, 'x', [], {}, true, [1, [2]]]);
  return args;
}

var makers = [['SWFText', swfText], ['SWFMoving', swfMoving], ['SWFGraph', swfGraph]];
for (var n = 0; n < calls; ++n) {
  var id = 'c' + (10000 + n).toString().substring(1);
  var maker = pick(makers);
  var call = source(maker[0], spoil(maker[1](id + '.swf')));
  var line;
  try {
    line = JSON.stringify(eval(call));
  } catch (e) {
    line = 'error ' + JSON.stringify(e.message);
  }
  print(id + ' ' + call + ' => ' + line);
}
