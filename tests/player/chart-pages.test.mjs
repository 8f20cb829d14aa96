// A chart's exported page as people without the picture meet it, and on a
// phone: the chart read back from its movie names the picture, describes
// its data and names each button by the slide it goes to; axe-core finds
// nothing wrong with the page; copies of one fragment on a page step each
// on their own, by mouse and keyboard; with --responsive every button is on
// a 320 px screen and works.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { launchBrowser } from '../../tools/render/browser.mjs';
import { exportSuite, exported } from './exporter.mjs';
import { makeMovie, scratch } from './harness.mjs';

const AXE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

const SALES = 'Region,Q1,Q2,Q3,Q4\nNorth,120,135,150,160\nSouth,90,100,95,110\nEast,60,80,70,75\nWest,200,180,190,210\n';
let serial = 0;
const chart = async (csv, args) => {
  const input = scratch(`chart-${++serial}.csv`);
  writeFileSync(input, csv);
  return makeMovie(`chart-${serial}.swf`, 'graph', ['-i', input, ...args]);
};
const descOf = (svg) => /<desc>([^<]*)<\/desc>/.exec(svg)?.[1];
const decode = (xml) => xml.replace(/&quot;/g, '"').replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&amp;/g, '&');

exportSuite('chart pages that read aloud and fit the screen', () => {
  let browser;
  before(async () => { browser = await launchBrowser(); });
  after(async () => { await browser?.close(); });
  const open = async (html, viewport = { width: 480, height: 400 }) => {
    const context = await browser.newContext({ viewport });
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(e.message));
    page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
    await page.setContent(html);
    page.problems = problems;
    page.done = () => context.close();
    return page;
  };
  // The label of the next button each chart's <svg> shows.
  const nextLabels = (page) => page.evaluate(() => [...document.querySelectorAll('svg:not(svg svg)')].map((s) => {
    const b = [...s.querySelectorAll('.b[data-n=Next]')].find((e) => e.checkVisibility({ visibilityProperty: true }));
    return b?.getAttribute('aria-label');
  }));

  describe('the chart read back from its movie', () => {
    // What the <desc> says, and the first slide's buttons, for charts of
    // each kind; titles and labels in French and Arabic, a label with
    // parentheses of its own.
    const CASES = [
      {
        name: 'readable slides: legend names and values',
        csv: SALES, args: ['--readable', '--title', 'Sales 2026 (kEUR)'],
        title: 'Sales 2026 (kEUR)',
        desc: 'Bar chart, 4 slides. North: Q1 120, Q2 135, Q3 150, Q4 160. South: Q1 90, Q2 100, Q3 95, Q4 110. '
          + 'East: Q1 60, Q2 80, Q3 70, Q4 75. West: Q1 200, Q2 180, Q3 190, Q4 210.',
        buttons: ['Next: South', 'Back: West'],
      },
      {
        name: 'plain slides: no names, no values drawn',
        csv: SALES, args: ['--title', 'Sales'],
        title: 'Sales',
        desc: 'Bar chart, 4 slides. North: 4 bars. South: 4 bars. East: 4 bars. West: 4 bars.',
        buttons: ['Next: South'],
      },
      {
        name: 'values as written, French title, a label in parentheses',
        csv: 'Ville;Janv.;Févr.\nLyon (69);"1.234,50";980\nNîmes;12;"3,5"\n',
        args: ['--values', '--title', 'Ventes 2026 — Région', '--decimal-comma'],
        title: 'Ventes 2026 — Région',
        desc: 'Bar chart, 2 slides. Lyon (69): 1.234,50, 980. Nîmes: 12, 3,5.',
        buttons: ['Next: Nîmes'],
      },
      {
        name: 'Japanese title and labels',
        csv: '地域,第1期,第2期\n東京,10,20\n大阪,30,40\n',
        args: ['--readable', '--title', '売上（千円）'],
        title: '売上（千円）',
        desc: 'Bar chart, 2 slides. 東京: 第1期 10, 第2期 20. 大阪: 第1期 30, 第2期 40.',
        buttons: ['Next: 大阪', 'Back: 大阪'],
      },
      {
        name: 'Arabic title and labels: drawn joined and as seen, read as written',
        csv: 'مدينة,ربع أول\nالقاهرة,10\nدبي,20\n',
        args: ['--readable', '--title', 'المبيعات (مصر)'],
        title: 'المبيعات (مصر)',
        desc: 'Bar chart, 2 slides. القاهرة: ربع أول 10. دبي: ربع أول 20.',
        buttons: ['Next: دبي', 'Back: دبي'],
      },
      {
        name: 'grouped: every row in one frame',
        csv: 'Region,A,B,C\nN,1,2,3\nS,4,5,6\nE,7,8,9\nW,3,2,1\nC,5,5,5\n',
        args: ['--layout', 'grouped', '--readable', '--title', 'Groups', '--width', '480'],
        title: 'Groups',
        desc: 'Bar chart, 5 groups. N: A 1, B 2, C 3. S: A 4, B 5, C 6. E: A 7, B 8, C 9. W: A 3, B 2, C 1. C: A 5, B 5, C 5.',
        buttons: [],
      },
    ];
    for (const c of CASES) {
      test(c.name, async () => {
        const bytes = await chart(c.csv, c.args);
        const svg = await exported(bytes, 'chart.svg');
        assert.match(svg, /^<svg[^>]* role="img"/);
        assert.equal(decode(/<title>([^<]*)<\/title>/.exec(svg)?.[1] ?? ''), c.title);
        assert.equal(decode(descOf(svg) ?? ''), c.desc);
        const html = await exported(bytes, 'chart.html');
        assert.equal(decode(descOf(html) ?? ''), c.desc);
        const page = await open(html);
        try {
          const shown = await page.evaluate(() => [...document.querySelectorAll('[role=button]')]
            .filter((b) => b.checkVisibility({ visibilityProperty: true })).map((b) => b.getAttribute('aria-label')));
          assert.deepEqual(shown, c.buttons);
          assert.deepEqual(page.problems, []);
        } finally {
          await page.done();
        }
      });
    }

    test('a movie that is no chart keeps the name of what it shows, and no description', async () => {
      const text = await makeMovie('words.swf', 'text', ['Hello (world)']);
      const svg = await exported(text, 'words.svg');
      assert.match(svg, /<title>Hello \(world\)<\/title>/);
      assert.equal(descOf(svg), undefined);
    });
  });

  const axeViolations = async (page) => {
    await page.addScriptTag({ content: AXE });
    const result = await page.evaluate(() => globalThis.axe.run(document));
    return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`);
  };

  test('axe-core finds nothing on the pages of charts of every kind', async () => {
    const kinds = [
      ['plain slides', SALES, []],
      ['grouped', SALES, ['--layout', 'grouped', '--readable']],
      ['Arabic', 'مدينة,ربع\nالقاهرة,10\nدبي,20\n', ['--readable', '--title', 'المبيعات']],
      ['Japanese', '地域,第1期\n東京,10\n大阪,30\n', ['--readable', '--title', '売上']],
    ];
    for (const [name, csv, args] of kinds) {
      for (const extra of [[], ['--responsive', '--transparent']]) {
        const page = await open(await exported(await chart(csv, args), 'kind.html', extra));
        try {
          assert.deepEqual(await axeViolations(page), [], `${name} ${extra.join(' ')}`);
        } finally {
          await page.done();
        }
      }
    }
  });

  test('axe-core finds nothing on the chart page; the tree names the chart, its description and each button', async () => {
    const bytes = await chart(SALES, ['--readable', '--title', 'Sales 2026 (kEUR)']);
    const page = await open(await exported(bytes, 'a11y.html'));
    try {
      assert.deepEqual(await axeViolations(page), []);
      const cdp = await page.context().newCDPSession(page);
      const { nodes } = await cdp.send('Accessibility.getFullAXTree');
      const named = nodes.filter((n) => !n.ignored).map((n) => ({ role: n.role?.value, name: n.name?.value, description: n.description?.value }));
      const image = named.find((n) => n.role === 'image');
      assert.equal(image?.name, 'Sales 2026 (kEUR)');
      assert.match(image?.description ?? '', /^Bar chart, 4 slides\. North: Q1 120, Q2 135, Q3 150, Q4 160\. South:/);
      assert.deepEqual(named.filter((n) => n.role === 'button').map((n) => n.name), ['Next: South', 'Back: West']);
      // The data again, as a table nobody sees.
      const cells = await page.locator('table').evaluate((t) => [...t.rows].map((r) => [...r.cells].map((c) => c.textContent)));
      assert.deepEqual(cells.slice(0, 2), [['', 'Q1', 'Q2', 'Q3', 'Q4'], ['North', '120', '135', '150', '160']]);
      assert.ok(await page.locator('table').evaluate((t) => t.parentElement.getBoundingClientRect().width <= 1 && t.checkVisibility()), 'the table is hidden from sight');
      // A step names the buttons by their new destinations.
      await page.locator('[aria-label="Next: South"]').click();
      assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('[role=button]')]
        .filter((b) => b.checkVisibility({ visibilityProperty: true })).map((b) => b.getAttribute('aria-label'))), ['Next: East', 'Back: North']);
      assert.deepEqual(page.problems, []);
    } finally {
      await page.done();
    }
  });

  test('the focused button shows a ring', async () => {
    const bytes = await chart(SALES, ['--readable']);
    const page = await open(await exported(bytes, 'focus.html'));
    try {
      const button = page.locator('[data-n=Next]').first();
      const box = await button.boundingBox();
      const clip = { x: box.x - 6, y: box.y - 6, width: box.width + 12, height: box.height + 12 };
      const before = await page.screenshot({ clip });
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Next: South');
      assert.notDeepEqual(await page.screenshot({ clip }), before, 'focus changes the pixels around the button');
    } finally {
      await page.done();
    }
  });

  test('copies of one fragment and another chart on one page step each on their own, by mouse and keyboard', async () => {
    const a = await exported(await chart(SALES, ['--readable']), 'a.html', ['--fragment']);
    const b = await exported(await chart(SALES.replace('North', 'Nord'), ['--readable']), 'b.html', ['--fragment', '--id', 'second']);
    assert.match(b, /^<svg[^>]* id="second"/);
    const page = await open(`<!doctype html><html lang="en"><head><title>host</title></head><body><main>${a}${a}${b}</main></body></html>`, { width: 480, height: 1200 });
    try {
      assert.deepEqual(await nextLabels(page), ['Next: South', 'Next: South', 'Next: South']);
      const svgs = page.locator('main > svg');
      const shot = (i) => svgs.nth(i).screenshot();
      const shots = [await shot(0), await shot(1), await shot(2)];
      // The mouse on the first copy's next button: it alone moves on.
      await svgs.nth(0).locator('[data-n=Next]:visible').click();
      assert.deepEqual(await nextLabels(page), ['Next: East', 'Next: South', 'Next: South']);
      assert.notDeepEqual(await shot(0), shots[0]);
      assert.deepEqual(await shot(1), shots[1]);
      // The keyboard on the second copy, twice: the focus stays on its
      // next button, the first copy stays where it was.
      await svgs.nth(1).locator('[data-n=Next]:visible').focus();
      await page.keyboard.press('Enter');
      await page.keyboard.press('Space');
      assert.deepEqual(await nextLabels(page), ['Next: East', 'Next: West', 'Next: South']);
      // Once more to the last slide, whose next button goes back to the
      // first: the focus moves on to it.
      await page.keyboard.press('Enter');
      assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Next: North');
      assert.deepEqual(await nextLabels(page), ['Next: East', 'Next: North', 'Next: South']);
      // The other chart, by keyboard.
      await svgs.nth(2).locator('[data-n=Next]:visible').focus();
      await page.keyboard.press('Enter');
      assert.deepEqual(await nextLabels(page), ['Next: East', 'Next: North', 'Next: East']);
      assert.deepEqual(page.problems, []);
    } finally {
      await page.done();
    }
  });

  test('--responsive at 320 px: the chart takes the width, every button is on the screen and works', async () => {
    const bytes = await chart(SALES, ['--readable', '--width', '640', '--height', '400']);
    const html = await exported(bytes, 'narrow.html', ['--responsive']);
    const page = await open(html, { width: 320, height: 568 });
    try {
      const box = await page.locator('svg').boundingBox();
      assert.equal(box.width, 320);
      assert.ok(Math.abs(box.height - 200) < 1, `height ${box.height}`);
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 320), 'nothing sideways');
      for (const [name, after] of [['Next: South', 'Next: East'], ['Back: North', 'Next: South']]) {
        const button = page.locator(`[aria-label="${name}"]`);
        const b = await button.boundingBox();
        assert.ok(b.x >= 0 && b.y >= 0 && b.x + b.width <= 320 && b.y + b.height <= 568, `${name} at ${JSON.stringify(b)}`);
        await button.click();
        assert.deepEqual(await nextLabels(page), [after]);
      }
      assert.deepEqual(page.problems, []);
    } finally {
      await page.done();
    }
  });

  test('--transparent leaves out the stage background, in SVG and HTML', async () => {
    const bytes = await chart(SALES, ['--readable']);
    for (const name of ['clear.svg', 'clear.html']) {
      const out = await exported(bytes, name, ['--transparent']);
      assert.doesNotMatch(out, /fill="#fff"/, name);
      assert.match(await exported(bytes, name), /fill="#fff"/, name);
    }
  });
});
