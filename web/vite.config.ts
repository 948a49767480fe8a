import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';

// The host embeds the build output; it lives beside the native tree.
const outDir = fileURLToPath(new URL('../dist', import.meta.url));

export default defineConfig({
  plugins: [react()],
  build: { outDir, emptyOutDir: true },
  test: {
    environment: 'jsdom',
    globals: true,
    setupFiles: ['./src/test-setup.ts'],
    include: ['src/**/*.test.{ts,tsx}'],
  },
});
