import { defineConfig } from 'vite';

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
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    target: 'es2022',
    modulePreload: { polyfill: false },
    assetsInlineLimit: (file) => (file.endsWith('.woff2') ? true : undefined),
  },
  server: { host: '127.0.0.1', port: 1420, strictPort: true },
});
