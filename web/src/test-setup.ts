import '@testing-library/jest-dom/vitest';
import { cleanup } from '@testing-library/react';
import { afterAll, afterEach, beforeAll } from 'vitest';
import { cloud } from './test/cloud';
import { resetStores } from './test/stores';

beforeAll(() => cloud.listen({ onUnhandledRequest: 'error' }));
afterEach(() => {
  cleanup();
  cloud.resetHandlers();
  resetStores();
  localStorage.clear();
});
afterAll(() => cloud.close());
