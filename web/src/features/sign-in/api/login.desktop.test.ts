// Inside the desktop shell the sign-in names the desktop app as its device.
import { http, HttpResponse } from 'msw';
import { afterAll, beforeAll, expect, it, vi } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { installFakeBridge, type FakeBridge } from '../../../test/fake-bridge';

let host: FakeBridge;
let signIn: typeof import('./login').signIn;

beforeAll(async () => {
  host = installFakeBridge();
  vi.resetModules();
  ({ signIn } = await import('./login'));
});
afterAll(() => host.remove());

it('sends "Olvy OS Desktop" and the same device id with every sign-in', async () => {
  const sent: Record<string, unknown>[] = [];
  cloud.use(
    http.post(at('/auth/login'), async ({ request }) => {
      sent.push((await request.json()) as Record<string, unknown>);
      return HttpResponse.json({ mfa_required: true, mfa_token: 'm1' });
    }),
  );
  await signIn({ email: 'ada@harbour.test', password: 'a-password' });
  await signIn({ email: 'ada@harbour.test', password: 'a-password' });
  expect(sent.map((body) => body.device_name)).toEqual(['Olvy OS Desktop', 'Olvy OS Desktop']);
  expect(sent[1]?.device_id).toBe(sent[0]?.device_id);
});
