import { defineConfig } from 'vite';

// The page is embedded into the program, so everything it needs lies in these few files: the font is
// inlined into the stylesheet and no preload polyfill is added.
export default defineConfig({
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    target: 'es2022',
    modulePreload: { polyfill: false },
    assetsInlineLimit: (file) => (file.endsWith('.woff2') ? true : undefined),
  },
  server: { host: '127.0.0.1', port: 1420, strictPort: true },
});
