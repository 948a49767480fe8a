import '@testing-library/jest-dom/vitest';
import { cleanup, configure } from '@testing-library/react';
import { afterAll, afterEach, beforeAll, vi } from 'vitest';
import { queryClient } from '../lib/query-client';
import { cloud } from './cloud';
import { removeFakeBridges } from './fake-bridge';
import { restorePage } from './page-globals';
import { resetStores } from './stores';

// Pages load lazily; the first load of a page's code may take a moment on a busy machine.
configure({ asyncUtilTimeout: 5_000 });

beforeAll(() => cloud.listen({ onUnhandledRequest: 'error' }));
afterEach(() => {
  cleanup();
  cloud.resetHandlers();
  resetStores();
  queryClient.clear();
  // Files that need no DOM run without one (`@vitest-environment node`), so without page storage.
  globalThis.localStorage?.clear();
  globalThis.sessionStorage?.clear();
});
afterAll(() => {
  cloud.close();
  removeFakeBridges();
  // Files share a worker and its globals: leave no spy, stub or fake clock to the next file.
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  vi.unstubAllEnvs();
  restorePage();
});
