import { loadEnv } from 'vite';
import { defineConfig, type Plugin } from 'vitest/config';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { fileURLToPath } from 'node:url';
import { readdirSync, readFileSync } from 'node:fs';
import { paymentsMode } from './src/lib/payments/mode';

// The host embeds the build output; it lives beside the native tree.
const outDir = fileURLToPath(new URL('../dist', import.meta.url));

// The bundled font packages list a WOFF fallback after each WOFF2 file. Every
// web view the host runs reads WOFF2, so the fallbacks would only add dead
// files to the embedded asset table.
function woff2Only(): Plugin {
  return {
    name: 'olvy-woff2-only',
    enforce: 'pre',
    transform(code, id) {
      if (!/[\\/]@fontsource[\\/].*\.css$/.test(id)) return null;
      return { code: code.replace(/,\s*url\([^)]*\.woff\)\s*format\('woff'\)/g, ''), map: null };
    },
  };
}

const testFiles = ['src/**/*.test.{ts,tsx}'];
// A file opts out of the DOM with `// @vitest-environment node` on its first line.
const srcDir = fileURLToPath(new URL('./src', import.meta.url));
const nodeTestFiles = readdirSync(srcDir, { recursive: true, encoding: 'utf8' })
  .filter((file) => /\.test\.tsx?$/.test(file))
  .filter((file) => readFileSync(`${srcDir}/${file}`, 'utf8').startsWith('// @vitest-environment node'))
  .map((file) => `src/${file}`);

export default defineConfig(({ mode }) => ({
  plugins: [woff2Only(), react(), tailwindcss()],
  // A constant, so the payment library this build does not use stays out of the bundle.
  define: { __OLVY_PAYMENTS__: JSON.stringify(paymentsMode(loadEnv(mode, process.cwd(), 'VITE_'))) },
  build: {
    outDir,
    emptyOutDir: true,
    rolldownOptions: {
      // A module imported both lazily and statically stays in its static
      // importer's chunk, and with it whatever it pulls in: the first screen
      // would load code it never runs. Import each module one way only.
      onwarn(warning, warn) {
        if (warning.code === 'INEFFECTIVE_DYNAMIC_IMPORT') throw new Error(warning.message);
        warn(warning);
      },
    },
  },
  test: {
    globals: true,
    setupFiles: ['./src/test/setup.ts'],
    projects: [
      // Files without a DOM share a worker's module graph: the set-up and its imports
      // load once per worker rather than once per file.
      { extends: true, test: { name: 'node', environment: 'node', isolate: false, include: nodeTestFiles } },
      // Page files keep a fresh DOM and fresh modules each: several read the host's
      // bridge or module mocks once, when their modules load.
      { extends: true, test: { name: 'dom', environment: 'jsdom', include: testFiles, exclude: nodeTestFiles } },
    ],
  },
}));
