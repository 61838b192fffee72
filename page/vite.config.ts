import { readFileSync } from 'node:fs';
import { defineConfig } from 'vite';

// The program's version is the CMake project's: the build passes it in NIMBRA_VERSION, and a build
// or a test run of the page alone reads it from the project's CMakeLists.txt.
function programVersion(): string {
  const passed = process.env['NIMBRA_VERSION'];
  if (passed) {
    return passed;
  }
  const project = readFileSync(new URL('../CMakeLists.txt', import.meta.url), 'utf8');
  const version = /^project\(nimbra VERSION ([0-9.]+)/m.exec(project)?.[1];
  if (!version) {
    throw new Error('no project(nimbra VERSION …) line in ../CMakeLists.txt');
  }
  return version;
}

// The texts that the page's code reads as globals (declared in src/vite-env.d.ts).
export const programDefines = { __NIMBRA_VERSION__: JSON.stringify(programVersion()) };

// The page is embedded into the program, so everything it needs lies in these few files: the font is
// inlined into the stylesheet and no preload polyfill is added.
// The page is written against React's API and runs on Preact's compatibility layer, a fifth of the
// script's size and of the web process's memory for the same screens.
export const preactCompat = [
  { find: /^react-dom\/client$/, replacement: 'preact/compat/client' },
  { find: /^react\/jsx-(dev-)?runtime$/, replacement: 'preact/jsx-runtime' },
  { find: /^react-dom\/test-utils$/, replacement: 'preact/test-utils' },
  { find: /^react(-dom)?$/, replacement: 'preact/compat' },
];

export default defineConfig({
  resolve: { alias: preactCompat },
  define: programDefines,
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    target: 'es2022',
    modulePreload: { polyfill: false },
    assetsInlineLimit: (file) => (file.endsWith('.woff2') ? true : undefined),
  },
  server: { host: '127.0.0.1', port: 1420, strictPort: true },
});
