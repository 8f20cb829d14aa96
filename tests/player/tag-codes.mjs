// The tag codes and names of SWF, read from the C++ list of them
// (src/swf/tag_code.h), so that the test tools name and number every tag
// as the model does: TAG.DefineShape is 2, TAG_NAMES[2] is 'DefineShape'.
import { readFileSync } from 'node:fs';

const list = readFileSync(new URL('../../src/swf/tag_code.h', import.meta.url), 'utf8');

export const TAG = {};
export const TAG_NAMES = {};
for (const [, name, code] of list.matchAll(/^\s*X\((\w+), (\d+)\)/gm)) {
  TAG[name] = Number(code);
  TAG_NAMES[code] = name;
}
if (TAG.ShowFrame !== 1 || TAG.DefineButton2 !== 34) throw new Error('tag_code.h: the list of tags was not found');
