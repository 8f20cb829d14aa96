// A file name as messages show it, as the command line shows one
// (ShownPath in tools/swfgen/warnings.h): line breaks and tabs as \n, \r
// and \t; the other C0 controls and DEL as \xHH; C1 controls, the line and
// paragraph separators, the bidirectional controls and lone surrogates as
// \uHHHH. So a name can neither start a line of its own ("evil\nwrote
// fake.png") nor drive or reorder the terminal.
const NAMED = { '\n': '\\n', '\r': '\\r', '\t': '\\t' };
const HIDDEN = /[\u0000-\u001f\u007f-\u009f\u061c\u200e\u200f\u2028\u2029\u202a-\u202e\u2066-\u2069]|\p{Surrogate}/gu;

const hex = (c, width) => c.codePointAt(0).toString(16).padStart(width, '0');

export const shownPath = (path) =>
  String(path).replace(HIDDEN, (c) => NAMED[c] ?? (c < '\u0080' ? `\\x${hex(c, 2)}` : `\\u${hex(c, 4)}`));
