import { QueryClientProvider } from '@tanstack/react-query';
import { renderHook, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import type { ReactNode } from 'react';
import { describe, expect, it } from 'vitest';
import { useAuthStore } from '../../stores/auth-store';
import { at, cloud } from '../../test/cloud';
import { queryClient } from '../query-client';
import { currentUserQuery, useCurrentUser } from './current-user';

const kept = { id: 'u1', name: 'Ada', email: 'ada@harbour.test' };
const wrapper = ({ children }: { children: ReactNode }) => (
  <QueryClientProvider client={queryClient}>{children}</QueryClientProvider>
);

function signIn() {
  useAuthStore.setState({ user: kept, isAuthenticated: true, isLoading: false, jwt: 'j1', refreshToken: 'r1' });
}

describe('the current user', () => {
  it("is the kept user first, then the cloud's profile", async () => {
    let release: () => void = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    cloud.use(
      http.get(at('/user/profile'), async () => {
        await held;
        return HttpResponse.json({ user: { ...kept, name: 'Ada Lovelace' } });
      }),
    );
    signIn();
    const { result } = renderHook(() => useCurrentUser(), { wrapper });
    expect(result.current?.name).toBe('Ada');
    release();
    await waitFor(() => expect(result.current?.name).toBe('Ada Lovelace'));
  });

  it.each([
    { label: 'a profile answer without a user', answer: () => HttpResponse.json({}) },
    { label: 'a failed profile request', answer: () => HttpResponse.json({ detail: 'busy' }, { status: 503 }) },
  ])('stays the kept user after $label', async ({ answer }) => {
    let asked = 0;
    cloud.use(
      http.get(at('/user/profile'), () => {
        asked += 1;
        return answer();
      }),
    );
    signIn();
    const { result } = renderHook(() => useCurrentUser(), { wrapper });
    // Settled: answered, or failed once (the cache then retries, still showing what it has).
    await waitFor(() => {
      const state = queryClient.getQueryState(currentUserQuery(kept).queryKey);
      expect((state?.dataUpdatedAt ?? 0) > 0 || (state?.fetchFailureCount ?? 0) > 0).toBe(true);
    });
    expect(asked).toBeGreaterThan(0);
    expect(result.current).toEqual(kept);
  });

  it('asks nothing of the cloud when told not to, and is null when nobody is signed in', async () => {
    let asked = 0;
    cloud.use(
      http.get(at('/user/profile'), () => {
        asked += 1;
        return HttpResponse.json({ user: kept });
      }),
    );
    const signedOut = renderHook(() => useCurrentUser(), { wrapper });
    expect(signedOut.result.current).toBeNull();
    signIn();
    const quiet = renderHook(() => useCurrentUser({ ask: false }), { wrapper });
    expect(quiet.result.current).toEqual(kept);
    expect(asked).toBe(0);
  });
});
