// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { sampleUser } from '../features/home/api/cloud-handlers';
import { apiFetch } from '../lib/cloud/cloud-client';

describe('the test cloud', () => {
  it('answers with the default handlers every feature keeps beside it', async () => {
    expect(await apiFetch('/user/profile')).toEqual({ user: sampleUser });
    await expect(apiFetch('/auth/login', { method: 'POST', body: '{}', noAuth: true })).rejects.toMatchObject({
      status: 401,
    });
  });
});
