import { beforeEach, describe, expect, it } from 'vitest';
import { useAuthStore } from './auth-store';
import { useWalkthroughStore, walkthroughCompleted } from './walkthrough-store';
import type { KeyValueStorage } from '../lib/page/page-storage';

const tour = () => useWalkthroughStore.getState();
const signIn = (id: string) => useAuthStore.setState({ user: { id, email: `${id}@x.test` } as never });

describe('walkthrough store', () => {
  beforeEach(() => localStorage.clear());

  it('steps forward and back, never below the first step, and ends after the last', () => {
    signIn('u1');
    tour().start();
    tour().setTotal(3);
    tour().back();
    expect(tour().stepIndex).toBe(0);
    tour().next();
    tour().next();
    expect(tour()).toMatchObject({ active: true, stepIndex: 2 });
    tour().next();
    expect(tour()).toMatchObject({ active: false, stepIndex: 0 });
    expect(walkthroughCompleted()).toBe(true);
  });

  it('marks only the signed-in user when the tour is skipped', () => {
    signIn('u1');
    tour().start();
    tour().skip();
    expect(localStorage.getItem('olvy_walkthrough_completed_u1')).toBe('true');
    signIn('u2');
    expect(walkthroughCompleted()).toBe(false);
  });

  it('marks "unknown" with nobody signed in, and counts unreadable storage as not completed', () => {
    tour().finish();
    expect(localStorage.getItem('olvy_walkthrough_completed_unknown')).toBe('true');
    const broken: KeyValueStorage = {
      get: () => null,
      set: () => undefined,
      remove: () => undefined,
    };
    expect(walkthroughCompleted(broken, 'unknown')).toBe(false);
  });
});
