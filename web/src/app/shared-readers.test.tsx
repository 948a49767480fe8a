// Views of different features that read one cloud list share one cache entry:
// whichever reads first, the other finds the answer in the shape it expects.
import { QueryClientProvider } from '@tanstack/react-query';
import { renderHook, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import type { ReactNode } from 'react';
import { describe, expect, it } from 'vitest';
import { useAgentConfig } from '../features/communications/api/bench';
import { useSkillPacks } from '../features/companion-config/api/skill-packs';
import { agentConfigQuery } from '../features/settings/api/manner';
import { usePacks } from '../features/skills/api/reads';
import { createQueryClient } from '../lib/query-client';
import { at, cloud } from '../test/cloud';

function sharedClient() {
  const client = createQueryClient();
  client.setDefaultOptions({ queries: { retry: false } });
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
  return { client, wrapper };
}

describe('readers shared between features', () => {
  it('the test bench reads the agents the abilities panel read first, in its own shape', async () => {
    cloud.use(http.get(at('/communications/agent-config'), () => HttpResponse.json({ phone: { name: 'Ava' } })));
    const { client, wrapper } = sharedClient();
    await client.fetchQuery(agentConfigQuery());
    const { result } = renderHook(() => useAgentConfig(), { wrapper });
    expect(result.current.data).toEqual({
      phone: { name: 'Ava' },
      sms: null,
      all_properties: [],
      marketed_property_ids: [],
    });
  });

  it('the skills view counts the packs the companion settings read first', async () => {
    const pack = { id: 'p1', name: 'Notes', documents: [{}, {}], assignments: [{ agent_id: 'a', enabled: true }] };
    cloud.use(http.get(at('/skill-packs'), () => HttpResponse.json([pack])));
    const { wrapper } = sharedClient();
    const first = renderHook(() => useSkillPacks(), { wrapper });
    await waitFor(() => expect(first.result.current.isSuccess).toBe(true));
    const { result } = renderHook(() => usePacks(), { wrapper });
    expect(result.current.data).toEqual([expect.objectContaining({ id: 'p1', documentCount: 2, companionCount: 1 })]);
  });
});
