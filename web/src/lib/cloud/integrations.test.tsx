import { QueryClient, QueryClientProvider, useQuery } from '@tanstack/react-query';
import { renderHook, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import type { ReactNode } from 'react';
import { beforeEach, describe, expect, it } from 'vitest';
import { at, cloud, makeJwt } from '../../test/cloud';
import {
  connectedToolkitIds,
  connectionsOf,
  integrationKeys,
  integrationsListQuery,
  toolkitsOf,
  useConnections,
  useIntegrationCatalogue,
} from './integrations';

beforeEach(() => {
  localStorage.setItem('olvy_jwt', makeJwt({ sub: 'u1', exp: Math.floor(Date.now() / 1000) + 900 }));
});

describe('reading the answers', () => {
  it.each([
    ['a bare list', [{ id: 'c1', composio_toolkit: 'gmail', provider: 'Gmail', status: 'connected' }]],
    [
      'a list under "integrations"',
      { integrations: [{ id: 'c1', composio_toolkit: 'gmail', provider: 'Gmail', status: 'connected' }] },
    ],
  ])('takes connections from %s', (_label, answer) => {
    expect(connectionsOf(answer)).toEqual([
      { id: 'c1', composio_toolkit: 'gmail', provider: 'Gmail', status: 'connected', connected_at: null },
    ]);
  });

  it('fills what a connection lacks and skips what is no record', () => {
    expect(connectionsOf([{ provider: 'slack', connected_at: '2026-01-02T00:00:00Z' }, 'x', null])).toEqual([
      { id: '', composio_toolkit: '', provider: 'slack', status: '', connected_at: '2026-01-02T00:00:00Z' },
    ]);
    expect(connectionsOf({ detail: 'nope' })).toEqual([]);
  });

  it('reads toolkits with their tags, names them by id when unnamed and drops those without an id', () => {
    expect(
      toolkitsOf({
        toolkits: [
          { id: 'notion', categories: ['Productivity ', 3], auth_schemes: ['OAUTH2'], description: '' },
          { name: 'No id' },
        ],
      }),
    ).toEqual([
      {
        id: 'notion',
        name: 'notion',
        logo: null,
        description: null,
        categories: ['Productivity '],
        auth_schemes: ['OAUTH2'],
      },
    ]);
  });

  it('counts only usable connections with a toolkit as connected', () => {
    const ids = connectedToolkitIds(
      connectionsOf([
        { composio_toolkit: 'gmail', status: 'connected' },
        { composio_toolkit: 'slack', status: 'pending' },
        { provider: 'github', status: 'connected' },
      ]),
    );
    expect([...ids]).toEqual(['gmail']);
  });
});

describe('one shape under each key', () => {
  it('gives every reader of "integrations" the same rows, whichever asked first and with a select of its own', async () => {
    cloud.use(
      http.get(at('/integrations'), () =>
        HttpResponse.json({ integrations: [{ id: 'c1', composio_toolkit: 'gmail', status: 'connected' }] }),
      ),
    );
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    const wrapper = ({ children }: { children: ReactNode }) => (
      <QueryClientProvider client={client}>{children}</QueryClientProvider>
    );
    const picked = renderHook(
      () => useQuery({ ...integrationsListQuery(), select: (rows) => rows.map((row) => row.composio_toolkit) }),
      { wrapper },
    );
    await waitFor(() => expect(picked.result.current.data).toEqual(['gmail']));
    const plain = renderHook(() => useConnections({ staleTime: 0 }), { wrapper });
    await waitFor(() => expect(plain.result.current.isFetching).toBe(false));
    expect(plain.result.current.data).toEqual(
      connectionsOf([{ id: 'c1', composio_toolkit: 'gmail', status: 'connected' }]),
    );
    expect(client.getQueryData(integrationKeys.list)).toEqual(plain.result.current.data);
  });

  it('keeps the catalogue as toolkits under "integrations-catalog"', async () => {
    cloud.use(
      http.get(at('/integrations/catalog'), () => HttpResponse.json({ toolkits: [{ id: 'gmail', name: 'Gmail' }] })),
    );
    const client = new QueryClient();
    const wrapper = ({ children }: { children: ReactNode }) => (
      <QueryClientProvider client={client}>{children}</QueryClientProvider>
    );
    const { result } = renderHook(() => useIntegrationCatalogue(), { wrapper });
    await waitFor(() => expect(result.current.data?.map((toolkit) => toolkit.name)).toEqual(['Gmail']));
    expect(client.getQueryData(integrationKeys.catalogue)).toEqual(
      toolkitsOf({ toolkits: [{ id: 'gmail', name: 'Gmail' }] }),
    );
  });

  it('asks the catalogue three times in all before it reports a failure', async () => {
    let asked = 0;
    cloud.use(
      http.get(at('/integrations/catalog'), () => {
        asked += 1;
        return HttpResponse.json({ detail: 'down' }, { status: 500 });
      }),
    );
    const client = new QueryClient({ defaultOptions: { queries: { retryDelay: 0 } } });
    const wrapper = ({ children }: { children: ReactNode }) => (
      <QueryClientProvider client={client}>{children}</QueryClientProvider>
    );
    const { result } = renderHook(() => useIntegrationCatalogue(), { wrapper });
    await waitFor(() => expect(result.current.isError).toBe(true));
    expect(asked).toBe(3);
  });
});
