import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import type { ReactNode } from 'react';
import { describe, expect, it } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { checklistKey, useChecklistChange } from './checklist';

describe('a checklist change', () => {
  it('encodes the item id in the path and takes the answer as the cached record', async () => {
    const paths: string[] = [];
    const answer = {
      items: [{ id: 'a/b', completed_at: '2026-01-01T00:00:00Z' }],
      collapsed: false,
      dismissed_at: null,
    };
    cloud.use(
      http.post(at('/onboarding/checklist/:itemId/complete'), ({ request }) => {
        paths.push(new URL(request.url).pathname);
        return HttpResponse.json(answer);
      }),
    );
    const client = new QueryClient();
    client.setQueryData(checklistKey, { items: [], collapsed: false, dismissed_at: null });
    const wrapper = ({ children }: { children: ReactNode }) => (
      <QueryClientProvider client={client}>{children}</QueryClientProvider>
    );
    const { result } = renderHook(() => useChecklistChange(), { wrapper });
    await act(() => result.current.mutateAsync({ kind: 'complete', itemId: 'a/b' }));
    expect(paths).toEqual([expect.stringMatching(/\/onboarding\/checklist\/a%2Fb\/complete$/)]);
    expect(client.getQueryData(checklistKey)).toEqual(answer);
  });
});
