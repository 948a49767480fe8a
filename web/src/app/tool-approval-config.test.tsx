// The actions switch and the tools view read one cache entry of the approval
// configuration, each with its own defaults for a key the cloud left out.
import { QueryClientProvider } from '@tanstack/react-query';
import { render, screen, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { describe, expect, it } from 'vitest';
import { ActionsSwitch } from '../features/approvals/components/actions-switch';
import { ToolsView } from '../features/tools/components/tools-view';
import { createQueryClient } from '../lib/query-client';
import { at, cloud } from '../test/cloud';

describe('the shared approval configuration', () => {
  it.each([
    [{}, 'Manual', 'true'],
    [{ tier2_auto: true }, 'Auto', 'true'],
    [{ tier2_auto: false }, 'Manual', 'false'],
  ])('stored %j reads %s in the switch and %s in the tools view, from one read', async (stored, mode, toolsOn) => {
    let reads = 0;
    cloud.use(
      http.get(at('/user/tool-approval-config'), () => {
        reads += 1;
        return HttpResponse.json(stored);
      }),
    );
    const client = createQueryClient();
    render(
      <QueryClientProvider client={client}>
        <ActionsSwitch />
        <ToolsView />
      </QueryClientProvider>,
    );
    const tier2 = await screen.findByRole('switch', { name: 'Integration Creates' });
    await waitFor(() => expect(tier2).toBeEnabled());
    expect(tier2).toHaveAttribute('aria-checked', toolsOn);
    expect(screen.getByRole('button', { name: new RegExp(`^Actions\\s*${mode}`) })).toBeInTheDocument();
    expect(reads).toBe(1);
    expect(client.getQueryData(['tool-approval-config'])).toEqual(stored);
  });
});
