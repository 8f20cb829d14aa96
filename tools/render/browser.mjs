// Finds and launches the system's Chromium for rendering movies. The browser
// is never downloaded: it is the one given, the one in SWFGEN_BROWSER, or the
// first chromium-like program on PATH.
import { chromium } from 'playwright-core';
import { findOnPath } from './animation.mjs';

const BROWSER_NAMES = ['chromium', 'chromium-browser', 'google-chrome', 'google-chrome-stable'];

export function findBrowser(explicit) {
  const chosen = explicit || process.env.SWFGEN_BROWSER;
  return chosen || findOnPath(...BROWSER_NAMES);
}

// Flags that keep the browser quiet and offline-friendly. WebGL comes from
// the software rasteriser: a GPU-less machine must still draw the stage, so
// software rendering is left enabled and explicitly allowed. Asked for as
// the WebGL rasteriser outright, SwiftShader makes a browser's first WebGL
// context in 10 ms; reached through the search for a GPU, in 0.5 s.
const CHROMIUM_FLAGS = [
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--use-gl=angle',
  '--use-angle=swiftshader-webgl',
  '--enable-unsafe-swiftshader',
  '--ignore-gpu-blocklist',
];

export async function launchBrowser(explicit) {
  const executablePath = findBrowser(explicit);
  if (!executablePath) {
    throw new Error('no Chromium found: install chromium, or pass --browser PATH or set SWFGEN_BROWSER');
  }
  // launch() starts from a fresh, empty temporary profile and removes it on close.
  // The sandbox needs an unprivileged user; as root Chromium refuses to start with it.
  const asRoot = process.getuid?.() === 0;
  return chromium.launch({
    executablePath,
    headless: true,
    chromiumSandbox: !asRoot,
    args: CHROMIUM_FLAGS,
  });
}
