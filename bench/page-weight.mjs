#!/usr/bin/env node
// Prints the raw and Brotli-11 size of every file of the built page (the form in which the program
// embeds them) and their total against the page's budget.
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants } from 'node:zlib';

const BUDGET_BYTES = 60 * 1024;
const root = resolve(process.argv[2] ?? join(fileURLToPath(import.meta.url), '..', '..', 'dist'));

function files(folder) {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? files(path) : [path];
  });
}

function brotli(bytes) {
  return brotliCompressSync(bytes, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: 11,
      [constants.BROTLI_PARAM_MODE]: constants.BROTLI_MODE_GENERIC,
      [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  }).length;
}

const rows = files(root)
  .sort()
  .map((path) => {
    const bytes = readFileSync(path);
    return { file: '/' + relative(root, path).split('\\').join('/'), raw: bytes.length, brotli: brotli(bytes) };
  });
const total = rows.reduce((sum, row) => ({ raw: sum.raw + row.raw, brotli: sum.brotli + row.brotli }), {
  raw: 0,
  brotli: 0,
});

const width = Math.max(5, ...rows.map((row) => row.file.length));
const line = (file, raw, compressed) =>
  `${file.padEnd(width)}  ${String(raw).padStart(9)}  ${String(compressed).padStart(9)}`;
console.log(`page weight of ${root}`);
console.log(line('file', 'raw', 'brotli-11'));
for (const row of rows) console.log(line(row.file, row.raw, row.brotli));
console.log(line('total', total.raw, total.brotli));
const verdict = total.brotli < BUDGET_BYTES ? 'within' : 'OVER';
console.log(`brotli-11 total ${total.brotli} bytes: ${verdict} the budget of ${BUDGET_BYTES} bytes`);
