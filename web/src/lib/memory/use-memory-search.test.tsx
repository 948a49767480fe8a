import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import type { ReactNode } from 'react';
import { describe, expect, it } from 'vitest';
import { at, cloud } from '../../test/cloud';
import { ManualClock } from '../../test/fakes';
import { useBrainFocusStore } from '../../stores/brain-focus-store';
import { useMemorySearch } from './use-memory-search';

function mount() {
  const clock = new ManualClock();
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
  return { ...renderHook(() => useMemorySearch(clock), { wrapper }), clock };
}

describe('the memory search', () => {
  it('asks once, 250 ms after the last change, for the trimmed query', async () => {
    const asked: string[] = [];
    cloud.use(
      http.get(at('/search'), ({ request }) => {
        asked.push(new URL(request.url).searchParams.get('q') ?? '');
        return HttpResponse.json({ results: [{ node_id: 'a' }, { other: 1 }] });
      }),
    );
    const { result, clock } = mount();
    expect(result.current.status).toBe('idle');
    act(() => useBrainFocusStore.getState().setQuery('pl'));
    act(() => clock.advance(200));
    act(() => useBrainFocusStore.getState().setQuery(' plan '));
    act(() => clock.advance(249));
    expect(result.current).toMatchObject({ status: 'idle', hits: null });
    act(() => clock.advance(1));
    await waitFor(() => expect(result.current.status).toBe('ready'));
    expect(result.current).toMatchObject({ query: 'plan', hits: [{ node_id: 'a' }] });
    expect(asked).toEqual(['plan']);
  });

  it('fetches nothing for a blank query and reports a refused search', async () => {
    let reads = 0;
    cloud.use(
      http.get(at('/search'), () => {
        reads += 1;
        return HttpResponse.json({ detail: 'down' }, { status: 500 });
      }),
    );
    const { result, clock } = mount();
    act(() => useBrainFocusStore.getState().setQuery('   '));
    act(() => clock.advance(1_000));
    expect(result.current.status).toBe('idle');
    act(() => useBrainFocusStore.getState().setQuery('x'));
    act(() => clock.advance(250));
    await waitFor(() => expect(result.current.status).toBe('error'));
    expect(reads).toBe(1);
  });
});
