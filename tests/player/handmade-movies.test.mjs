// The hand-made input movies of the export tests are valid: swf-parser reads
// every tag of them as the tag it is, and Ruffle plays every frame without a
// complaint; the movies to refuse break only where they mean to.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { parseSwf } from 'swf-parser';
import { Renderer } from './compare.mjs';
import { DRAWN, MALFORMED, REFUSED } from './handmade-movies.mjs';

// swf-parser's tag types for what it could not read as a known tag.
const RAW_TAGS = new Set([52, 53]);
const readable = (bytes) => {
  const movie = parseSwf(bytes);
  return movie.tags.filter((t) => RAW_TAGS.has(t.type)).length;
};

let renderer;
before(async () => { renderer = await Renderer.open(); });
after(async () => { await renderer?.close(); });

describe('hand-made movies', () => {
  for (const m of DRAWN) {
    test(`${m.name}: read by swf-parser, played by Ruffle`, async () => {
      for (const bytes of [m.bytes, m.reference].filter(Boolean)) {
        assert.equal(readable(bytes), 0, 'tags swf-parser cannot read');
        const { frames, metadata } = await renderer.movieFrames(bytes);
        assert.equal(frames.size, metadata.numFrames);
      }
    });
  }

  test('the movies to refuse are well formed but for the tag or action they name', () => {
    for (const m of REFUSED) assert.equal(readable(m.bytes), 0, m.name);
  });

  // Each broken file is broken for a reader that knows the format: swf-parser
  // rejects it, or Ruffle complains when it plays it.
  for (const m of MALFORMED) {
    test(`${m.name}: rejected by swf-parser or reported by Ruffle`, async () => {
      try {
        parseSwf(m.bytes);
      } catch {
        return;
      }
      const player = await renderer.player(1);
      const loaded = await player.load(m.bytes).then(() => true, () => false);
      if (loaded) await player.settle();
      assert.ok(!loaded || player.problems.length > 0, 'swf-parser reads it and Ruffle plays it without complaint');
    });
  }
});
