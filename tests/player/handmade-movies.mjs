// The hand-made input movies of the export comparison, each showing one
// group of tags: what a reader or an exporter gets wrong in them shows as a
// picture that differs from the player's.
import { readFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';
import { Bits, background, showFrame, tag } from './handmade.mjs';
import {
  ACTIONS, TAG, circle, compressed, defineButton2, defineFont, defineShape, defineSprite, defineText, doAction,
  defineBitsLossless2, frameLabel, gradientBox, matrix, placeObject, placeObject2, rectangle, removeObject, swf, tagsOf, turned,
} from './movie-writer.mjs';

const { DefineShape: SHAPE, DefineShape2: SHAPE2, DefineShape3: SHAPE3, DefineShape4: SHAPE4 } = TAG;
const px = (v) => v * 20;
const box = (x0, y0, x1, y1) => [px(x0), px(y0), px(x1), px(y1)];
const fill1 = (i) => [['fill1', i]];

// DefineShape2: an opaque rectangle with a thick outline, a circle of
// quadratic curves, and an open stroke with no fill at all.
const SHAPE2_SOLID_LINES = swf({ width: 240, height: 160 }, [
  background(255, 255, 240),
  defineShape(SHAPE2, 1, {
    fills: [{ solid: [220, 40, 40] }], lines: [{ width: 80, colour: [20, 20, 160] }],
    steps: rectangle(box(20, 20, 110, 90), [['fill1', 1], ['line', 1]]),
  }),
  defineShape(SHAPE2, 2, {
    fills: [{ solid: [40, 160, 60] }], lines: [],
    steps: circle(px(170), px(60), px(45), fill1(1)),
  }),
  defineShape(SHAPE2, 3, {
    fills: [], lines: [{ width: 60, colour: [120, 0, 120] }],
    steps: [['move', px(20), px(140)], ['line', 1], ['edge', px(60), px(-30)],
      ['curve', px(40), px(-20), px(40), px(40)], ['edge', px(60), 0]],
  }),
  placeObject2(1, { id: 1, matrix: {} }), placeObject2(2, { id: 2, matrix: {} }), placeObject2(3, { id: 3, matrix: {} }),
  showFrame(),
]);

// DefineShape3: fills and lines with alpha over each other and over an
// opaque bar, so that the blending shows.
const SHAPE3_ALPHA = swf({ width: 240, height: 160 }, [
  background(255, 255, 255),
  defineShape(SHAPE3, 1, {
    fills: [{ solid: [0, 0, 0, 255] }], steps: rectangle(box(0, 70, 240, 90), fill1(1)),
  }),
  defineShape(SHAPE3, 2, {
    fills: [{ solid: [255, 0, 0, 128] }], lines: [{ width: 120, colour: [0, 0, 255, 96] }],
    steps: rectangle(box(30, 20, 130, 140), [['fill1', 1], ['line', 1]]),
  }),
  defineShape(SHAPE3, 3, {
    fills: [{ solid: [0, 200, 0, 64] }], steps: circle(px(150), px(80), px(60), fill1(1)),
  }),
  placeObject2(1, { id: 1, matrix: {} }), placeObject2(2, { id: 2, matrix: {} }), placeObject2(3, { id: 3, matrix: {} }),
  showFrame(),
]);

// Fills on both sides of an edge: a square cut by a curve into two colours,
// whose middle edge carries FillStyle0 for one half and FillStyle1 for the
// other (and a line); and a frame whose inner contour has the fill on its
// other side, which leaves a hole.
const SHAPE3_TWO_SIDED = swf({ width: 240, height: 190 }, [
  background(250, 250, 250),
  defineShape(SHAPE3, 1, {
    fills: [{ solid: [230, 120, 0, 255] }, { solid: [0, 90, 200, 255] }], lines: [{ width: 40, colour: [0, 0, 0, 255] }],
    steps: [
      ['move', px(10), px(20)], ['fill0', 0], ['fill1', 1], ['edge', px(50), 0],
      ['fill0', 2], ['fill1', 1], ['line', 1], ['curve', px(30), px(50), px(-30), px(50)],
      ['fill0', 0], ['fill1', 1], ['line', 0], ['edge', px(-50), 0], ['edge', 0, px(-100)],
      ['move', px(60), px(20)], ['fill0', 0], ['fill1', 2], ['edge', px(50), 0], ['edge', 0, px(100)], ['edge', px(-50), 0],
    ],
  }),
  defineShape(SHAPE3, 2, {
    fills: [{ solid: [120, 0, 160, 255] }],
    steps: [
      ...rectangle(box(130, 20, 230, 120), fill1(1)),
      // the inner square, clockwise too, with the fill on its other side
      ['move', px(150), px(40)], ['fill0', 1], ['fill1', 0], ['edge', px(60), 0], ['edge', 0, px(60)],
      ['edge', px(-60), 0], ['edge', 0, px(-60)],
    ],
  }),
  // A star of one self-crossing contour: players fill by the even-odd
  // rule, which leaves its middle empty.
  defineShape(SHAPE3, 3, {
    fills: [{ solid: [0, 140, 70, 255] }],
    steps: [['move', px(120), px(130)], ['fill1', 1],
      ...[1, 2, 3, 4, 5].map((k) => {
        const at = (i) => [120 + 28 * Math.sin((i * 4 * Math.PI) / 5), 158 - 28 * Math.cos((i * 4 * Math.PI) / 5)].map((v) => px(Math.round(v)));
        const [a, b] = [at(k - 1), at(k)];
        return ['edge', b[0] - a[0], b[1] - a[1]];
      })],
  }),
  placeObject2(1, { id: 1, matrix: {} }), placeObject2(2, { id: 2, matrix: {} }), placeObject2(3, { id: 3, matrix: {} }),
  showFrame(),
]);

// Linear and radial gradients: DefineShape2 with RGB stops (one of them
// turned 45 degrees), DefineShape3 with stops that fade out.
const GRADIENTS = swf({ width: 240, height: 160 }, [
  background(255, 255, 255),
  defineShape(SHAPE2, 1, {
    fills: [{ linear: [[0, [255, 0, 0]], [128, [255, 255, 0]], [255, [0, 0, 255]]], matrix: gradientBox(box(10, 10, 110, 70)) }],
    steps: rectangle(box(10, 10, 110, 70), fill1(1)),
  }),
  defineShape(SHAPE2, 2, {
    fills: [{ radial: [[0, [255, 255, 255]], [255, [0, 100, 0]]], matrix: gradientBox(box(130, 10, 230, 70)) }],
    steps: rectangle(box(130, 10, 230, 70), fill1(1)),
  }),
  defineShape(SHAPE2, 3, {
    fills: [{ linear: [[0, [0, 0, 0]], [255, [0, 200, 255]]], matrix: gradientBox(box(10, 90, 110, 150), 45) }],
    steps: rectangle(box(10, 90, 110, 150), fill1(1)),
  }),
  defineShape(SHAPE3, 4, {
    fills: [{ radial: [[0, [200, 0, 100, 255]], [160, [200, 0, 100, 128]], [255, [200, 0, 100, 0]]], matrix: gradientBox(box(140, 90, 220, 150)) }],
    steps: circle(px(180), px(120), px(30), fill1(1)),
  }),
  ...[1, 2, 3, 4].map((id) => placeObject2(id, { id, matrix: {} })),
  showFrame(),
]);

// DefineShape4's LINESTYLE2: a zigzag with each cap and join, a miter cut
// at its limit, a frame stroked with a gradient, and a circle filled with
// a focal gradient blended in linear RGB; placed scaled, the lines with it.
const zigzag = (x, y, line) => [['move', px(x), px(y)], ['line', line],
  ['edge', px(30), px(40)], ['edge', px(30), px(-40)], ['edge', px(8), px(40)]];
const SHAPE4_STROKES = swf({ width: 320, height: 200, version: 8 }, [
  background(255, 255, 255),
  defineShape(SHAPE4, 1, {
    lines: [
      { width: px(10), colour: [200, 0, 0, 255], startCap: 'none', join: 'miter', miter: 3 },
      { width: px(10), colour: [0, 120, 0, 200], startCap: 'square', join: 'bevel' },
      { width: px(10), colour: [0, 0, 160, 255], join: 'miter', miter: 1.5, noHScale: true, noVScale: true },
    ],
    steps: [...zigzag(10, 20, 1), ...zigzag(10, 90, 2), ...zigzag(90, 20, 3)],
  }),
  defineShape(SHAPE4, 2, {
    fills: [{ focal: [[0, [255, 255, 255, 255]], [255, [0, 60, 200, 255]]], focalPoint: -0.6, linearRgb: true, matrix: gradientBox(box(180, 20, 300, 140)) }],
    lines: [{ width: px(8), fill: { linear: [[0, [255, 0, 0, 255]], [255, [0, 0, 255, 255]]], matrix: gradientBox(box(180, 20, 300, 140)) }, join: 'miter', miter: 4 }],
    steps: rectangle(box(180, 20, 300, 140), [['fill1', 1], ['line', 1]]),
  }),
  placeObject2(1, { id: 1, matrix: { sx: 1.5, sy: 1.2 } }),
  placeObject2(2, { id: 2, matrix: {} }),
  showFrame(),
]);

// Bitmap fills of a 4 x 4 checker with a clear corner: tiled, drawn once,
// and turned, without smoothing. (Smoothed, a tiled fill differs at its
// seams: the player blends across them, an SVG pattern's image does not.)
const CHECKER = Array.from({ length: 16 }, (_, i) => {
  if (i === 0) return [0, 0, 0, 0];
  return ((i >> 2) + i) % 2 ? [200, 30, 30, 255] : [30, 30, 200, 255];
});
const BITMAP_FILLS = swf({ width: 300, height: 120, version: 8 }, [
  background(255, 255, 255),
  defineBitsLossless2(9, 4, 4, CHECKER),
  defineShape(SHAPE3, 1, {
    fills: [{ bitmap: 9, repeat: true, matrix: { sx: 200, sy: 200, tx: px(10), ty: px(10) } }],
    steps: rectangle(box(10, 10, 90, 110), fill1(1)),
  }),
  defineShape(SHAPE3, 2, {
    fills: [{ bitmap: 9, matrix: { sx: 400, sy: 400, tx: px(110), ty: px(20) } }],
    steps: rectangle(box(110, 20, 190, 100), fill1(1)),
  }),
  defineShape(SHAPE3, 3, {
    fills: [{ bitmap: 9, repeat: true, matrix: { ...turned(30, 300), tx: px(210), ty: px(10) } }],
    steps: rectangle(box(210, 10, 290, 110), fill1(1)),
  }),
  ...[1, 2, 3].map((id) => placeObject2(id, { id, matrix: {} })),
  showFrame(),
]);

// DefineBitsJPEG3: the 5 x 5 JPEG of a Flash MX movie with an alpha plane
// rising from clear to opaque, clipped over a blue bar and scaled up.
const JPEG2_BODY = tagsOf(readFileSync(new URL('../data/third-party-swf/DefineBitsJpeg2-MX.swf', import.meta.url)))
  .find((t) => t.code === TAG.DefineBitsJPEG2).bytes.slice(6 + 2);
const JPEG3_ALPHA = swf({ width: 160, height: 120, version: 8 }, [
  background(255, 255, 255),
  tag(TAG.DefineBitsJPEG3, [8, 0, ...[0, 8, 16, 24].map((s) => (JPEG2_BODY.length >> s) & 0xff), ...JPEG2_BODY,
    ...deflateSync(Buffer.from(Array.from({ length: 25 }, (_, i) => Math.round(((i % 5) * 255) / 4))))]),
  defineShape(SHAPE3, 1, { fills: [{ solid: [0, 0, 255, 255] }], steps: rectangle(box(10, 50, 150, 70), fill1(1)) }),
  defineShape(SHAPE3, 2, {
    fills: [{ bitmap: 8, matrix: { sx: 400, sy: 400, tx: px(30), ty: px(10) } }],
    steps: rectangle(box(30, 10, 130, 110), fill1(1)),
  }),
  placeObject2(1, { id: 1, matrix: {} }), placeObject2(2, { id: 2, matrix: {} }),
  showFrame(),
]);

// PlaceObject3 (code 70): character id at depth, moved to (tx, ty) twips,
// with flags2 (0x04 cache as bitmap, 0x02 blend mode, 0x01 filters) and
// the bytes they bring.
const placeObject3 = (depth, id, tx, ty, flags2, extra) => tag(TAG.PlaceObject3,
  [0x06, flags2, depth & 0xff, depth >> 8, id & 0xff, id >> 8, ...matrix(new Bits(), { tx, ty }).done(), ...extra]);
const PLACE3 = swf({ width: 160, height: 100, version: 8 }, [
  background(255, 255, 255),
  defineShape(SHAPE3, 1, { fills: [{ solid: [0, 128, 0, 200] }], steps: rectangle(box(0, 0, 60, 60), fill1(1)) }),
  // Layer, and Layer cached as a bitmap: each draws as Normal.
  placeObject3(1, 1, px(10), px(20), 0x02, [2]),
  placeObject3(2, 1, px(90), px(20), 0x06, [2, 1]),
  showFrame(),
]);

// Three glyphs in font units of a 1024 em square (y down, the baseline at
// 0): a box with a hole, a T, and a leaf of two curves.
const GLYPHS = [
  {
    code: 0x4f, advance: 700, steps: [
      ['move', 60, -700], ['fill0', 1], ['edge', 580, 0], ['edge', 0, 700], ['edge', -580, 0], ['edge', 0, -700],
      ['move', 180, -580], ['edge', 0, 460], ['edge', 340, 0], ['edge', 0, -460], ['edge', -340, 0],
    ],
  },
  {
    code: 0x54, advance: 640, steps: [
      ['move', 20, -700], ['fill0', 1], ['edge', 600, 0], ['edge', 0, 120], ['edge', -240, 0], ['edge', 0, 580],
      ['edge', -120, 0], ['edge', 0, -580], ['edge', -240, 0], ['edge', 0, -120],
    ],
  },
  {
    code: 0x56, advance: 660, steps: [
      ['move', 60, 0], ['fill0', 1], ['curve', 0, -600, 540, -700], ['curve', 0, 600, -540, 700],
    ],
  },
];
const scaled = (glyph, k) => ({
  ...glyph, advance: glyph.advance * k,
  steps: glyph.steps.map(([kind, ...v]) => (kind.startsWith('fill') ? [kind, ...v] : [kind, ...v.map((n) => n * k)])),
});
// The word as glyph entries for a text height h (twips): index and advance.
const entries = (indices, h) => indices.map((i) => [i, Math.round((GLYPHS[i].advance * h) / 1024)]);

// DefineFont2 with DefineText: two runs of different heights and colours.
const FONT2_TEXT = swf({ width: 240, height: 120 }, [
  background(255, 255, 255),
  defineFont(TAG.DefineFont2, 1, { name: 'Boxes', glyphs: GLYPHS, ascent: 800, descent: 200 }),
  defineText(TAG.DefineText, 2, box(0, -40, 230, 100), { tx: px(10), ty: px(50) }, [
    { font: 1, height: px(40), colour: [0, 0, 160], x: 0, y: 0, glyphs: entries([0, 1, 2, 0], px(40)) },
    { font: 1, height: px(24), colour: [180, 0, 0], x: px(10), y: px(45), glyphs: entries([2, 1, 0, 1, 2], px(24)) },
  ]),
  placeObject2(1, { id: 2, matrix: {} }),
  showFrame(),
]);

// DefineFont3, whose em square is 20 times larger, with a DefineText2 in
// a colour with alpha: the same picture as FONT2_TEXT's first run.
const FONT3_TEXT2 = swf({ width: 240, height: 120, version: 8 }, [
  background(255, 255, 255),
  defineShape(SHAPE3, 3, { fills: [{ solid: [255, 200, 0, 255] }], steps: rectangle(box(0, 40, 240, 80), fill1(1)) }),
  defineFont(TAG.DefineFont3, 1, { name: 'Boxes', glyphs: GLYPHS.map((g) => scaled(g, 20)), ascent: 16000, descent: 4000 }),
  defineText(TAG.DefineText2, 2, box(0, -40, 230, 60), { tx: px(10), ty: px(70) }, [
    { font: 1, height: px(48), colour: [0, 0, 160, 160], x: 0, y: 0, glyphs: entries([0, 1, 2, 0], px(48)) },
  ]),
  placeObject2(1, { id: 3, matrix: {} }), placeObject2(2, { id: 2, matrix: {} }),
  showFrame(),
]);

// PlaceObject (the first form, with a CXFORM without alpha) and PlaceObject2
// (matrix with rotation and scale, colour transforms with alpha, moves),
// RemoveObject and RemoveObject2 over three frames.
const square = (id, colour) => defineShape(SHAPE, id, { fills: [{ solid: colour }], steps: rectangle(box(-20, -20, 20, 20), fill1(1)) });
const PLACEMENTS = swf({ width: 240, height: 160 }, [
  background(230, 230, 255),
  square(1, [200, 100, 50]),
  placeObject(1, 1, { tx: px(40), ty: px(40) }, { mult: [128, 256, 256], add: [0, 60, 0] }),
  placeObject2(2, { id: 1, matrix: turned(30, 1.5, px(120), px(50)), cxform: { mult: [256, 256, 256, 128], add: [0, 0, 80, 0] } }),
  placeObject2(3, { id: 1, matrix: { sx: 2, sy: 0.5, tx: px(190), ty: px(120) }, cxform: { add: [-100, 50, 100, 0] } }),
  showFrame(),
  removeObject(1, 1),
  placeObject2(2, { move: true, matrix: turned(-60, 1, px(60), px(110)), cxform: { mult: [0, 256, 256, 200] } }),
  showFrame(),
  tag(TAG.RemoveObject2, [3, 0]),
  placeObject(1, 4, { tx: px(200), ty: px(40) }),
  showFrame(),
]);

// A clip depth: a circle at depth 1 masks the stripes at depths 2 and 3;
// depth 4 is above the mask's range and shows whole. Frame 2 moves the mask.
const stripe = (id, y, colour) => defineShape(SHAPE, id, { fills: [{ solid: colour }], steps: rectangle(box(0, y, 240, y + 40), fill1(1)) });
const CLIP_DEPTH = swf({ width: 240, height: 160 }, [
  background(255, 255, 255),
  defineShape(SHAPE, 1, { fills: [{ solid: [0, 0, 0] }], steps: circle(0, 0, px(55), fill1(1)) }),
  stripe(2, 20, [255, 0, 0]), stripe(3, 80, [0, 0, 255]),
  defineShape(SHAPE, 4, { fills: [{ solid: [0, 160, 0] }], steps: rectangle(box(100, 60, 140, 100), fill1(1)) }),
  placeObject2(1, { id: 1, matrix: { tx: px(90), ty: px(80) }, clipDepth: 3 }),
  placeObject2(2, { id: 2, matrix: {} }), placeObject2(3, { id: 3, matrix: {} }), placeObject2(4, { id: 4, matrix: {} }),
  showFrame(),
  placeObject2(1, { move: true, matrix: { tx: px(160), ty: px(70) } }),
  showFrame(),
]);

// A DefineSprite with a nested timeline of three frames (a square steps to
// the right), placed with a colour transform next to a main-timeline bar
// that grows. The sprite's frames advance with the main timeline's, so
// frame f of the movie shows the sprite's frame f: FLATTENED draws the same
// frames with no sprite, for a reference that stepping cannot disturb.
const spriteFrames = [20, 60, 100];
const SPRITE_BAR = [[10, 130, 60, 150], [10, 130, 120, 150], [10, 130, 180, 150]];
const spriteCommon = [
  background(255, 255, 255),
  defineShape(SHAPE, 1, { fills: [{ solid: [255, 128, 0] }], steps: rectangle(box(0, 0, 40, 40), fill1(1)) }),
  ...SPRITE_BAR.map((b, i) => defineShape(SHAPE, 2 + i, { fills: [{ solid: [60, 60, 60] }], steps: rectangle(box(...b), fill1(1)) })),
];
const SPRITE_CXFORM = { mult: [128, 256, 256, 256], add: [0, 0, 120, 0] };
const SPRITE = swf({ width: 240, height: 160 }, [
  ...spriteCommon,
  defineSprite(10, spriteFrames.flatMap((x, i) => [
    placeObject2(1, i === 0 ? { id: 1, matrix: { tx: px(x), ty: px(30) } } : { move: true, matrix: { tx: px(x), ty: px(30) } }),
    showFrame(),
  ])),
  placeObject2(1, { id: 10, matrix: { tx: px(10), ty: px(20) }, cxform: SPRITE_CXFORM }),
  ...SPRITE_BAR.flatMap((_, i) => [
    i === 0 ? placeObject2(2, { id: 2, matrix: {} }) : placeObject2(2, { move: true, id: 2 + i }),
    showFrame(),
  ]),
]);
const SPRITE_FLATTENED = swf({ width: 240, height: 160 }, [
  ...spriteCommon,
  ...spriteFrames.flatMap((x, i) => [
    placeObject2(1, i === 0 ? { id: 1, matrix: { tx: px(10 + x), ty: px(50) }, cxform: SPRITE_CXFORM } : { move: true, matrix: { tx: px(10 + x), ty: px(50) } }),
    i === 0 ? placeObject2(2, { id: 2, matrix: {} }) : placeObject2(2, { move: true, id: 2 + i }),
    showFrame(),
  ]),
]);

// A DefineButton2 with four states (up grey, over light blue, down dark
// blue, hit area larger than the up shape) on a two-slide show: frame 1
// stops on a red square, the button's release runs NextFrame (green), and
// there the second button's release runs PreviousFrame.
const BUTTON_AT = { x: 170, y: 40 };
const buttonRecords = [
  { states: ['up'], id: 3, depth: 1 }, { states: ['over'], id: 4, depth: 1 },
  { states: ['down'], id: 5, depth: 1 }, { states: ['hit'], id: 6, depth: 1 },
];
const buttonShape = (id, colour, [x0, y0, x1, y1]) => defineShape(SHAPE, id, { fills: [{ solid: colour }], steps: rectangle(box(x0, y0, x1, y1), fill1(1)) });
const BUTTON = swf({ width: 240, height: 160 }, [
  background(255, 255, 255), doAction(ACTIONS.stop),
  square(1, [255, 0, 0]), square(2, [0, 160, 0]),
  buttonShape(3, [160, 160, 160], [-40, -15, 40, 15]), buttonShape(4, [150, 200, 255], [-40, -15, 40, 15]),
  buttonShape(5, [0, 0, 140], [-40, -15, 40, 15]), buttonShape(6, [0, 0, 0], [-45, -20, 45, 20]),
  defineButton2(7, buttonRecords, [ACTIONS.nextFrame]),
  placeObject2(1, { id: 1, matrix: { tx: px(60), ty: px(90) } }),
  placeObject2(2, { id: 7, matrix: { tx: px(BUTTON_AT.x), ty: px(BUTTON_AT.y) } }),
  showFrame(),
  doAction(ACTIONS.stop),
  tag(TAG.RemoveObject2, [1, 0]), placeObject2(1, { id: 2, matrix: { tx: px(90), ty: px(110) } }),
  defineButton2(8, buttonRecords, [ACTIONS.previousFrame]),
  tag(TAG.RemoveObject2, [2, 0]), placeObject2(2, { id: 8, matrix: { tx: px(BUTTON_AT.x), ty: px(BUTTON_AT.y) } }),
  showFrame(),
]);

// DoAction with Play, GotoFrame and Stop, and FrameLabels: frame 1 plays
// on, frame 2 jumps to frame 4, which stops. Each frame shows its own
// colour; the pictures of the frames come from the same movie without its
// actions, which stepping through the frames cannot make jump.
const colourFrames = (actionsOf) => swf({ width: 160, height: 120 }, [
  background(255, 255, 255),
  ...[[255, 0, 0], [0, 160, 0], [0, 0, 255], [255, 200, 0]].flatMap((c, i) => [
    square(1 + i, c),
    ...(i ? [tag(TAG.RemoveObject2, [1, 0])] : []),
    placeObject2(1, { id: 1 + i, matrix: { tx: px(40 + 25 * i), ty: px(60) } }),
    ...actionsOf(i),
    showFrame(),
  ]),
]);
const FRAME_ACTIONS = [
  [frameLabel('start'), doAction(ACTIONS.play)],
  [doAction(ACTIONS.gotoFrame(3))],
  [frameLabel('skipped')],
  [doAction(ACTIONS.stop)],
];
const ACTIONS_MOVIE = colourFrames((i) => FRAME_ACTIONS[i]);
const ACTIONS_REFERENCE = colourFrames(() => []);

// The hand-made movies that the exporter must draw: name, bytes, what they
// hold, and (where stepping the player through them cannot show every
// frame as it is) the movie whose frames show what each frame must be.
export const DRAWN = [
  { name: 'DefineShape2: solid fills, line styles, curves', bytes: SHAPE2_SOLID_LINES },
  { name: 'DefineShape3: fills and lines with alpha', bytes: SHAPE3_ALPHA },
  { name: 'DefineShape3: fills on both sides of an edge, a hole', bytes: SHAPE3_TWO_SIDED },
  { name: 'DefineShape2/3: linear and radial gradients', bytes: GRADIENTS },
  { name: 'DefineShape4: caps, joins, miter limits, a gradient stroke, a focal gradient', bytes: SHAPE4_STROKES },
  { name: 'DefineBitsLossless2 as bitmap fills: tiled, clipped, turned', bytes: BITMAP_FILLS },
  { name: 'DefineBitsJPEG3: a JPEG with an alpha plane', bytes: JPEG3_ALPHA },
  { name: 'PlaceObject3 in the Layer blend mode, cached as a bitmap', bytes: PLACE3 },
  { name: 'DefineFont2 with DefineText', bytes: FONT2_TEXT },
  { name: 'DefineFont3 with DefineText2 in a colour with alpha', bytes: FONT3_TEXT2 },
  { name: 'PlaceObject, PlaceObject2 with colour transforms, RemoveObject', bytes: PLACEMENTS },
  { name: 'PlaceObject2 with a clip depth', bytes: CLIP_DEPTH },
  { name: 'DefineSprite with a nested timeline', bytes: SPRITE, reference: SPRITE_FLATTENED },
  { name: 'DefineButton2 with four states on a two-slide show', bytes: BUTTON, button: BUTTON_AT },
  { name: 'DoAction Play, GotoFrame, Stop and FrameLabel', bytes: ACTIONS_MOVIE, reference: ACTIONS_REFERENCE },
  { name: 'a CWS (zlib) movie', bytes: compressed(GRADIENTS), reference: GRADIENTS },
];

// ---- movies to refuse ----

// DefineVideoStream (code 60): one 16 x 16 frame of Sorenson H.263.
const video = (id) => tag(TAG.DefineVideoStream, [id & 0xff, id >> 8, 1, 0, 16, 0, 16, 0, 0, 2]);
const threeFrames = (extra) => swf({ width: 100, height: 100 }, [
  background(255, 255, 255), square(1, [255, 0, 0]), placeObject2(1, { id: 1, matrix: { tx: px(50), ty: px(50) } }), showFrame(),
  ...extra.flatMap((tags) => [...tags, showFrame()]),
]);

// Bytes of a movie with some of them changed: a way to break one field.
const patched = (bytes, at, values) => {
  const copy = Uint8Array.from(bytes);
  copy.set(values, at);
  return copy;
};
const withLength = (bytes) => patched(bytes, 4, [bytes.length & 0xff, (bytes.length >> 8) & 0xff, bytes.length >> 16, 0]);
const shapeTag = tagsOf(SHAPE3_ALPHA).find((t) => t.code === SHAPE3 && t.bytes[2] === 2);

// Movies the exporter must refuse with exit 2, writing nothing; what the
// message must name.
export const REFUSED = [
  {
    name: 'a PlaceObject3 with a Glow filter in frame 2',
    bytes: threeFrames([[placeObject3(2, 1, 0, 0, 0x01, [1, 2, 255, 0, 0, 255, 0, 0, 4, 0, 0, 0, 4, 0, 0, 1, 0xa0])]]),
    names: [/PlaceObject3 with a Glow filter/, /frame 2\b/],
  },
  {
    name: 'a PlaceObject3 in the Difference blend mode',
    bytes: threeFrames([[placeObject3(2, 1, 0, 0, 0x02, [7])]]),
    names: [/blend mode Difference/, /frame 2\b/],
  },
  { name: 'DefineVideoStream in frame 3', bytes: threeFrames([[], [video(9)]]), names: [/DefineVideoStream/, /frame 3\b/] },
  { name: 'GetURL in a DoAction of frame 2', bytes: threeFrames([[doAction(ACTIONS.getUrl('http://example.com/', '_self'))]]), names: [/GetURL/i, /frame 2\b/] },
  {
    name: 'GetURL in a button release action',
    bytes: threeFrames([[defineButton2(7, [{ states: ['up', 'hit'], id: 1, depth: 1 }], [ACTIONS.getUrl('http://example.com/', '')]),
      placeObject2(2, { id: 7, matrix: {} })]]),
    names: [/GetURL/i],
  },
];

// Files that are no movie, or broken ones: exit 2 with the byte offset of
// the fault, no output file.
export const MALFORMED = [
  { name: 'a movie cut in the middle of a DefineShape3', bytes: SHAPE3_ALPHA.subarray(0, shapeTag.at + 20) },
  { name: 'a movie cut in the middle of its header', bytes: SHAPE3_ALPHA.subarray(0, 12) },
  { name: 'a tag whose length runs past the end', bytes: withLength(Uint8Array.from([...SHAPE3_ALPHA.subarray(0, SHAPE3_ALPHA.length - 2), 0x3f, 0x03, 0xff, 0x00, 0x00, 0x00, 1, 2, 3])) },
  { name: 'a PlaceObject2 of a character never defined', bytes: swf({ width: 100, height: 100 }, [placeObject2(1, { id: 5, matrix: {} }), showFrame()]) },
  { name: 'a file that is no movie', bytes: Uint8Array.from(Buffer.from('GIF89a, not a movie at all')) },
  { name: 'a CWS movie whose zlib stream is damaged', bytes: patched(compressed(GRADIENTS), 10, [0xde, 0xad, 0xbe, 0xef]) },
];
