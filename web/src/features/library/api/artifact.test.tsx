import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { renderHook, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import type { ReactNode } from 'react';
import { describe, expect, it } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { artifactFailureText, useLibraryArtifact } from './artifact';

function read(id: string | null) {
  const client = new QueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
  return renderHook(() => useLibraryArtifact(id), { wrapper });
}

describe('one Library artifact', () => {
  it.each([
    [404, 'This artifact no longer exists — it may have been removed.'],
    [500, "Couldn't load this artifact."],
  ])('a %i answer, read once, reads "%s"', async (status, text) => {
    let reads = 0;
    cloud.use(
      http.get(at('/library/artifacts/a1'), () => {
        reads++;
        return HttpResponse.json({ detail: 'x' }, { status });
      }),
    );
    const { result } = read('a1');
    await waitFor(() => expect(result.current.isError).toBe(true));
    expect(artifactFailureText(result.current.error)).toBe(text);
    expect(reads).toBe(1);
  });

  it('reads nothing without an id', () => {
    const { result } = read(null);
    expect(result.current.fetchStatus).toBe('idle');
  });
});
