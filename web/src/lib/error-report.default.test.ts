// @vitest-environment node
// The default build names no error-report service: a report the user asks
// for goes nowhere.
import * as Sentry from '@sentry/react';
import { expect, it, vi } from 'vitest';
import { initErrorReports, sendCrashReport } from './error-report';

it('sends nothing anywhere without a configured service', async () => {
  const fetch = vi.spyOn(globalThis, 'fetch');
  initErrorReports();
  expect(Sentry.getClient()?.getDsn()).toBeUndefined();
  await sendCrashReport(new Error('nobody hears this'));
  expect(fetch).not.toHaveBeenCalled();
  expect(Sentry.getClient()?.getOptions().enabled).toBe(false);
});
