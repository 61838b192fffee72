#!/usr/bin/env node
// Draws the main screen's background, a grey city skyline on a transparent ground, as SVG and renders it
// to public/shanghai.png (960 x 628) with rsvg-convert. The buildings come from a seeded generator, so
// every run draws the same picture.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const WIDTH = 960;
const HEIGHT = 628;
const output = join(dirname(fileURLToPath(import.meta.url)), '..', 'public', 'shanghai.png');

// Park-Miller generator: small, and the same on every machine.
function random(seed) {
  let state = seed;
  return () => {
    state = (state * 48271) % 2147483647;
    return state / 2147483647;
  };
}

function row(next, { minHeight, maxHeight, minWidth, maxWidth }) {
  const shapes = [];
  for (let x = -10; x < WIDTH; ) {
    const width = Math.round(minWidth + next() * (maxWidth - minWidth));
    const height = Math.round(minHeight + next() * (maxHeight - minHeight));
    const top = HEIGHT - height;
    if (next() < 0.25) {
      // A stepped roof.
      const inset = Math.round(width * 0.2);
      shapes.push(`M${x} ${HEIGHT}V${top + 16}H${x + inset}V${top}H${x + width - inset}V${top + 16}H${x + width}V${HEIGHT}Z`);
    } else {
      shapes.push(`M${x} ${HEIGHT}V${top}H${x + width}V${HEIGHT}Z`);
    }
    x += width + Math.round(next() * 4);
  }
  return shapes.join('');
}

// Landmark towers: a needle tower with two spheres, a tapering tower and a tower with an opening.
function landmarks() {
  const base = HEIGHT;
  const needle = [
    `M296 ${base}L304 250H310L318 ${base}Z`,
    `M304 250V150H310V250Z`,
    `M306 150V60H308V150Z`,
  ].join('');
  const spheres = `<circle cx="307" cy="420" r="30"/><circle cx="307" cy="230" r="20"/><circle cx="307" cy="130" r="9"/>`;
  const taper = `M560 ${base}L572 120L590 70L604 120L616 ${base}Z`;
  const opening = `M680 ${base}V150L700 110H740V${base}ZM700 160H730V185H700Z`;
  return { paths: needle + taper, shapes: spheres, opening };
}

function svg() {
  const next = random(20230);
  const back = row(next, { minHeight: 120, maxHeight: 300, minWidth: 28, maxWidth: 70 });
  const front = row(next, { minHeight: 60, maxHeight: 190, minWidth: 22, maxWidth: 56 });
  const { paths, shapes, opening } = landmarks();
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${WIDTH}" height="${HEIGHT}" viewBox="0 0 ${WIDTH} ${HEIGHT}" shape-rendering="crispEdges">
<path fill="#55585e" d="${back}"/>
<g fill="#6f737a"><path d="${paths}"/>${shapes}<path fill-rule="evenodd" d="${opening}"/></g>
<path fill="#9ea2a8" d="${front}"/>
</svg>
`;
}

const work = mkdtempSync(join(tmpdir(), 'skyline-'));
try {
  const source = join(work, 'skyline.svg');
  writeFileSync(source, svg());
  execFileSync('rsvg-convert', ['-w', String(WIDTH), '-h', String(HEIGHT), '-o', output, source]);
  console.log(`wrote ${output}`);
} finally {
  rmSync(work, { recursive: true, force: true });
}
