// Starts a stand-in in-process on a free loopback port, with the interface's own
// catalogue bound to it as a client would use it.
import { createApi } from '../../../web/src/lib/cloud/catalogue/core';
import { catalogue, directCatalogue } from '../../../web/src/lib/cloud/catalogue/index';
import { createCloudClient } from '../../../web/src/lib/cloud/cloud-client';
import { CONTROL_HEADER } from '../../src/control';
import { loadSeed, type Seed } from '../../src/seed';
import { startStandin, type RunningStandin, type StartOptions } from '../../src/server';

export const CONTROL_TOKEN = 'test-control-token';

export interface Session {
  jwt: string | null;
  refresh: string | null;
}

export interface TestStandin {
  readonly running: RunningStandin;
  readonly seed: Seed;
  readonly session: Session;
  readonly api: ReturnType<typeof createApi<typeof catalogue>>;
  readonly direct: ReturnType<typeof createApi<typeof directCatalogue>>;
  /** Signs a seeded user in (the first unless named) and keeps the tokens in `session`. */
  signIn(email?: string): Promise<void>;
  // eslint-disable-next-line @typescript-eslint/no-explicit-any -- each test reads the control answer it asked for
  control(path: string, init?: { method?: string; body?: unknown }): Promise<{ status: number; body: any }>;
  raw(path: string, init?: RequestInit): Promise<Response>;
  close(): Promise<void>;
}

export async function startTestStandin(options: StartOptions = {}): Promise<TestStandin> {
  const seed = options.seed ?? loadSeed();
  const running = await startStandin({ port: 0, controlToken: CONTROL_TOKEN, seed, ...options });
  const session: Session = { jwt: null, refresh: null };
  const client = createCloudClient({
    apiBase: `${running.url}/api`,
    sessionToken: () => session.jwt,
    refreshToken: async () => session.refresh,
  });
  const api = createApi(catalogue, client.transport);
  const direct = createApi(directCatalogue, client.transport);
  const user = seed.users[0];
  if (!user) throw new Error('The seed has no user.');

  return {
    running,
    seed,
    session,
    api,
    direct,
    async signIn(email = user.email) {
      const who = seed.users.find((u) => u.email === email) ?? user;
      const answer = await api.auth.login({ email: who.email, password: who.password, device_id: 'dev-1' });
      session.jwt = answer.jwt ?? null;
      session.refresh = answer.refresh_token ?? null;
    },
    async control(path, init = {}) {
      const response = await fetch(`${running.url}/__control${path}`, {
        method: init.method ?? (init.body === undefined ? 'GET' : 'POST'),
        headers: { [CONTROL_HEADER]: CONTROL_TOKEN, 'Content-Type': 'application/json' },
        body: init.body === undefined ? undefined : JSON.stringify(init.body),
      });
      const text = await response.text();
      return { status: response.status, body: text ? JSON.parse(text) : undefined };
    },
    raw: (path, init) => fetch(`${running.url}${path}`, init),
    close: () => running.close(),
  };
}
