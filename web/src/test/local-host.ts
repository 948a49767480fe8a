// What the tests of turns on the user's own Claude Code tool share: a fake host
// installed before the native module loads, the cloud calls of such turns, a
// run the test settles by hand and an empty chat before each case.
import { afterAll, beforeAll, beforeEach, vi } from 'vitest';
import type { LocalCloud } from '../features/chat/hooks/local-turn';
import type { RunResult } from '../lib/native';
import { useChatStore } from '../stores/chat-store';
import { installFakeBridge, type FakeBridge } from './fake-bridge';

type Native = typeof import('../lib/native');
type Loaders = Record<string, () => Promise<unknown>>;

export type LocalHost<L extends Loaders> = {
  readonly bridge: FakeBridge;
  readonly native: Native;
  readonly localCloud: LocalCloud;
} & { readonly [K in keyof L]: Awaited<ReturnType<L[K]>> };

/** The file's fake host; `loaders` import the modules under test fresh, after it is in place. */
export function withLocalHost<L extends Loaders>(loaders: L): LocalHost<L> {
  const host: Record<string, unknown> = {};
  beforeAll(async () => {
    host.bridge = installFakeBridge();
    vi.resetModules();
    host.native = await import('../lib/native');
    host.localCloud = (await import('../features/chat/api/local-turns')).localCloud;
    for (const [name, load] of Object.entries(loaders)) host[name] = await load();
  });
  afterAll(() => (host.bridge as FakeBridge).remove());
  beforeEach(() => {
    chat().reset();
    (host.bridge as FakeBridge).calls.length = 0;
  });
  return host as LocalHost<L>;
}

export const chat = () => useChatStore.getState();
export const T0 = Date.parse('2030-05-01T10:00:00Z');
export const ok = (text = ''): RunResult => ({
  success: true,
  result_text: text,
  error: null,
  compaction_pending: false,
});

export interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(error: unknown): void;
}
export function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

/** Lets the fake host's answers and the cloud's replies arrive. */
export const settle = async () => {
  for (let i = 0; i < 10; i++) await new Promise((resolve) => setTimeout(resolve, 0));
};
