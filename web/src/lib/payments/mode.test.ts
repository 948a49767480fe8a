// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { paymentsMode } from './mode';

describe('the payment library of a build', () => {
  it.each([
    [{}, 'standin'],
    [{ VITE_OLVY_CLOUD_URL: '' }, 'standin'],
    [{ VITE_OLVY_CLOUD_URL: 'https://cloud.example' }, 'provider'],
    [{ VITE_OLVY_CLOUD_URL: 'https://cloud.example', VITE_OLVY_PAYMENTS: 'standin' }, 'standin'],
    [{ VITE_OLVY_PAYMENTS: 'provider' }, 'provider'],
    [{ VITE_OLVY_CLOUD_URL: 'https://cloud.example', VITE_OLVY_PAYMENTS: 'other' }, 'provider'],
  ])('%o uses the %s library', (env, mode) => {
    expect(paymentsMode(env)).toBe(mode);
  });
});
