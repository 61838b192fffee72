// Serves the built page on 127.0.0.1 the way the desktop shell answers the web view, and drives it in
// Debian's chromium with a fake bridge installed before the page's own script.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { chromium } from 'playwright-core';

export const CHROMIUM = process.env.CHROMIUM_PATH ?? '/usr/bin/chromium';

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
};

/**
 * Looks a path up like the shell: the path itself, then the path followed by ".html", then the host page.
 * @param {string} root
 * @param {string} path
 */
function lookUp(root, path) {
  const trimmed = path.endsWith('/') ? path.slice(0, -1) : path;
  const wanted = trimmed === '' ? '/index.html' : trimmed;
  for (const candidate of [wanted, `${wanted}.html`, '/index.html']) {
    const file = normalize(join(root, candidate));
    if (!file.startsWith(root)) continue;
    try {
      return { file, bytes: readFileSync(file) };
    } catch {
      // Not there: the next candidate.
    }
  }
  return null;
}

/**
 * Starts a server for the folder on a free port of 127.0.0.1.
 * @param {string} root
 * @returns {Promise<{ origin: string, close: () => Promise<void> }>}
 */
export function serve(root) {
  const server = createServer((request, response) => {
    let found = null;
    try {
      found = lookUp(root, decodeURIComponent(new URL(request.url ?? '/', 'http://127.0.0.1').pathname));
    } catch {
      // A path that does not decode finds nothing.
    }
    if (!found) {
      response.writeHead(404).end();
      return;
    }
    const type = CONTENT_TYPES[/** @type {keyof CONTENT_TYPES} */ (extname(found.file))];
    response.writeHead(200, { 'content-type': type ?? 'application/octet-stream' }).end(found.bytes);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const address = /** @type {import('node:net').AddressInfo} */ (server.address());
      resolve({
        origin: `http://127.0.0.1:${address.port}`,
        close: () => new Promise((done) => server.close(() => done())),
      });
    });
  });
}

/**
 * @typedef {{ ok: unknown } | { err: unknown }} Outcome
 * @typedef {(name: string, args: Record<string, unknown>) => Outcome} Backend
 */

// Runs in the page before its own script: the shell's bridge, answered by the test's back end.
const BRIDGE = `
window.__NIMBRA__ = {
  invoke: (name, args) =>
    window.__nimbraBackend(name, args).then((o) => ('ok' in o ? o.ok : Promise.reject(o.err))),
  appDataDir: () =>
    window.__nimbraBackend('app_data_dir', {}).then((o) => ('ok' in o ? o.ok : Promise.reject(o.err))),
};
`;

/**
 * Launches headless chromium with a fresh profile and a 350 x 650 window whose pages talk to the backend.
 * @param {Backend} backend
 */
export async function launch(backend) {
  const profile = mkdtempSync(join(tmpdir(), 'nimbra-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    viewport: { width: 350, height: 650 },
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--no-first-run',
      '--disable-sync',
      '--disable-quic',
    ],
  });
  await context.exposeBinding('__nimbraBackend', (_source, name, args) => backend(name, args ?? {}));
  await context.addInitScript(BRIDGE);
  return {
    context,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
