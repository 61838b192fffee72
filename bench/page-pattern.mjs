#!/usr/bin/env node
// Measures, in the e2e browser, how long the entry screen takes to judge subscription texts that fail
// the address check, from the submit to the handler's return. Needs the built page in dist/.
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, serve } from '../page/e2e/harness.mjs';

const BUDGET_MS = 50;
const RUNS = 7;
const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const base = 'https://my.nimbra.example.net/account/';

const backend = (name) => (name === 'get_sub' ? { err: false } : { ok: null });
const site = await serve(join(root, 'dist'));
const browser = await launch(backend);
try {
  const page = browser.context.pages()[0] ?? (await browser.context.newPage());
  await page.goto(`${site.origin}/`);
  await page.locator('#subscription').waitFor();
  console.log('length    median ms   max ms');
  let worst = 0;
  for (const length of [1_000, 10_000, 100_000]) {
    const text = base + 'a'.repeat(length - base.length - 1) + '?';
    const times = [];
    for (let run = 0; run < RUNS; run++) {
      await page.locator('#subscription').fill(text);
      times.push(
        await page.evaluate(() => {
          const form = /** @type {HTMLFormElement} */ (document.querySelector('form'));
          const started = performance.now();
          form.requestSubmit();
          return performance.now() - started;
        }),
      );
    }
    console.log(`  runs: ${times.map((t) => t.toFixed(1)).join(" ")}`);
    times.sort((a, b) => a - b);
    const max = times[times.length - 1] ?? 0;
    if (length === 100_000) worst = max;
    console.log(`${String(length).padStart(7)}  ${times[RUNS >> 1]?.toFixed(2).padStart(10)}  ${max.toFixed(2).padStart(7)}`);
  }
  const verdict = worst < BUDGET_MS ? 'within' : 'OVER';
  console.log(`100,000 characters judged in at most ${worst.toFixed(2)} ms: ${verdict} the budget of ${BUDGET_MS} ms`);
} finally {
  await browser.close();
  await site.close();
}
