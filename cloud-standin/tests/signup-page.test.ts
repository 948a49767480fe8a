import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { startTestStandin, type TestStandin } from './support/standin';

describe('the account-creation page', () => {
  let t: TestStandin;
  beforeEach(async () => {
    t = await startTestStandin();
  });
  afterEach(async () => {
    await t.close();
  });

  it('names both seeded accounts, and never a password', async () => {
    const page = await t.raw('/signup');
    expect(page.status).toBe(200);
    expect(page.headers.get('content-type')).toMatch(/^text\/html/);
    const text = await page.text();
    expect(text).toContain('ada@harbour.test (personal)');
    expect(text).toContain('grace@acme.test (business)');
    expect(text).not.toContain('standin-ada-2030');
    expect(text).not.toContain('standin-grace-2030');
  });
});
