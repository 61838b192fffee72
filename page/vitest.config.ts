import { defineConfig } from 'vitest/config';
import { preactCompat, programDefines } from './vite.config';

export default defineConfig({
  // The screens are tested on the framework they ship with. Testing Library and the router are
  // bundled with the tests (in their ES module forms) so that their React imports
  // reach Preact too.
  resolve: { alias: preactCompat, mainFields: ['module', 'main'] },
  define: programDefines,
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}'],
    setupFiles: ['src/test/setup.ts'],
    restoreMocks: true,
    server: { deps: { inline: [/@testing-library\/react/, /react-router/] } },
  },
});
