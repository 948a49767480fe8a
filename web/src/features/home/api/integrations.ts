// The integration catalogue and connecting one of its toolkits, until the
// integrations view comes.
import { queryOptions, useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { isDesktopShell } from '../../../lib/native/native-call';
import {
  openBlankSignInPopup,
  openSignInWindow,
  signInEnv,
  type ConnectReply,
  type SignInOutcome,
} from '../../../lib/sign-in-window';

export interface CatalogueToolkit {
  toolkit: string;
  name: string;
}

export const integrationKeys = { catalogue: ['integrations', 'catalog'], list: ['integrations'] } as const;

function readCatalogue(answer: unknown): CatalogueToolkit[] {
  const items = Array.isArray(answer)
    ? answer
    : typeof answer === 'object' && answer !== null && Array.isArray((answer as { toolkits?: unknown }).toolkits)
      ? (answer as { toolkits: unknown[] }).toolkits
      : [];
  return items.flatMap((item) => {
    if (typeof item !== 'object' || item === null) return [];
    const { toolkit, id, name } = item as Record<string, unknown>;
    const key = typeof toolkit === 'string' ? toolkit : typeof id === 'string' ? id : null;
    return key ? [{ toolkit: key, name: typeof name === 'string' ? name : key }] : [];
  });
}

export const catalogueQuery = () =>
  queryOptions({
    queryKey: integrationKeys.catalogue,
    queryFn: async () => readCatalogue(await api.integrations.catalog<unknown>()),
  });

export const useIntegrationCatalogue = () => useQuery(catalogueQuery());

/** "Connect" as the integrations view runs it. */
export function useConnectIntegration() {
  const client = useQueryClient();
  const mutation = useMutation<SignInOutcome, unknown, { toolkit: string; popup: Window | null }>({
    meta: { action: 'start connecting that integration' },
    mutationFn: ({ toolkit, popup }) =>
      openSignInWindow(
        {
          toolkit,
          caller: 'integrations',
          popup,
          onConnected: () => void client.invalidateQueries({ queryKey: integrationKeys.list }),
        },
        signInEnv({
          connect: (id) => api.integrations.connect<ConnectReply>(id),
          listIntegrations: () => api.integrations.list<unknown>(),
        }),
      ),
  });
  return {
    ...mutation,
    // Outside the shell the popup opens now, while the click still allows it.
    connect: (toolkit: string) => mutation.mutate({ toolkit, popup: isDesktopShell() ? null : openBlankSignInPopup() }),
  };
}
