// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { accountCreationUrl } from './public-site';

describe('accountCreationUrl', () => {
  it.each([
    // settings, cloud origin, the page "Create one" opens
    [{}, 'http://127.0.0.1:8420', 'http://127.0.0.1:8420/signup'],
    [{ VITE_OLVY_SIGNUP_URL: '' }, 'https://app.vezira.example', 'https://app.vezira.example/signup'],
    [
      { VITE_OLVY_PUBLIC_SITE_URL: 'https://vezira.example/home' },
      'http://127.0.0.1:8420',
      'https://vezira.example/signup',
    ],
    [{ VITE_OLVY_PUBLIC_SITE_URL: 'not an address' }, 'http://127.0.0.1:8420', 'http://127.0.0.1:8420/signup'],
    [
      { VITE_OLVY_SIGNUP_URL: 'https://join.vezira.example/', VITE_OLVY_PUBLIC_SITE_URL: 'https://vezira.example' },
      'http://127.0.0.1:8420',
      'https://join.vezira.example/',
    ],
  ])('%o with the cloud at %s: %s', (settings, origin, expected) => {
    expect(accountCreationUrl(settings, origin)).toBe(expected);
  });
});
