import { loadEnv } from 'vite';
import { defineConfig, type Plugin, type TestProjectInlineConfiguration, type ViteUserConfig } from 'vitest/config';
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

// Which test files run where, from their own text.
// Files of a shared project run one after another in a worker on one environment and module
// graph; `src/test/setup.ts` puts the page, storage and stores back after each file.
function testProjects(): TestProjectInlineConfiguration[] {
  const srcDir = fileURLToPath(new URL('./src', import.meta.url));
  const files = readdirSync(srcDir, { recursive: true, encoding: 'utf8' })
    .filter((file) => /\.test\.tsx?$/.test(file))
    .map((file) => ({ path: `src/${file}`, text: readFileSync(`${srcDir}/${file}`, 'utf8') }));
  // A file opts out of the DOM with `// @vitest-environment node` on its first line.
  const node = files.filter((file) => file.text.startsWith('// @vitest-environment node'));
  // A file that replaces or reloads modules (a module mock, or a fresh load after installing the
  // fake host) needs a module graph of its own: in a shared one its copies would reach later files.
  const ownGraph = files.filter(
    (file) => !node.includes(file) && /\bvi\.(mock|doMock|resetModules)\(|\bwithLocalHost\(/.test(file.text),
  );
  const paths = (list: typeof files) => list.map((file) => file.path);
  // Each project runs as a group of its own, in any file order (`--sequence.shuffle.files` too):
  // a worker is handed on to the next file only when that file is of the same project.
  return [
    {
      extends: true,
      test: {
        name: 'dom',
        environment: 'jsdom',
        isolate: false,
        // A test cut off by its time limit inside React's act leaves the act scope open, and in a
        // shared worker no later file's page would render again. The page tests' own waits give up
        // after 5 s each and fail cleanly; the limit only has to outlast them on a busy machine.
        testTimeout: 30_000,
        include: testFiles,
        exclude: paths([...node, ...ownGraph]),
        sequence: { groupOrder: 0 },
      },
    },
    {
      extends: true,
      test: { name: 'dom-own-graph', environment: 'jsdom', include: paths(ownGraph), sequence: { groupOrder: 1 } },
    },
    {
      extends: true,
      test: { name: 'node', environment: 'node', isolate: false, include: paths(node), sequence: { groupOrder: 2 } },
    },
  ];
}

// Read only when tests run, not for a build.
function testConfig(): ViteUserConfig['test'] {
  const moduleBuild = (file: string) => fileURLToPath(import.meta.resolve(file));
  return {
    globals: true,
    setupFiles: ['./src/test/setup.ts'],
    // These packages name only a CommonJS entry for Node, which requires three.js while the
    // rest of the graph imports it as a module; a worker that loads both at once fails with
    // "Cannot require() ES Module ... not yet fully loaded". Tests load their module builds.
    alias: {
      '@react-three/fiber': moduleBuild('@react-three/fiber/dist/react-three-fiber.esm.js'),
      '@react-three/test-renderer': moduleBuild('@react-three/test-renderer/dist/react-three-test-renderer.esm.js'),
      maath: moduleBuild('maath/dist/maath.esm.js'),
    },
    server: {
      deps: { inline: ['@react-three/fiber', '@react-three/postprocessing', '@react-three/test-renderer', 'maath'] },
    },
    projects: testProjects(),
  };
}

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
  test: process.env.VITEST ? testConfig() : undefined,
}));
