import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { describe, expect, it } from 'vitest';
import { queryClient } from '../../../lib/query-client';
import { useNotificationStore } from '../../../stores/notification-store';
import { at, cloud } from '../../../test/cloud';
import { SWITCH_FAILED } from '../api/tool-approval-config';
import { ActionsSwitch } from './actions-switch';

function cloudMode(initial: boolean, patchStatus = 200) {
  let auto = initial;
  const patches: unknown[] = [];
  cloud.use(
    http.get(at('/user/tool-approval-config'), () => HttpResponse.json({ tier2_auto: auto })),
    http.patch(at('/user/tool-approval-config'), async ({ request }) => {
      const body = (await request.json()) as { tier2_auto: boolean };
      patches.push(body);
      if (patchStatus !== 200) return HttpResponse.json({ detail: 'no' }, { status: patchStatus });
      auto = body.tier2_auto;
      return HttpResponse.json(body);
    }),
  );
  return patches;
}

const show = () =>
  render(
    <QueryClientProvider client={queryClient}>
      <ActionsSwitch />
    </QueryClientProvider>,
  );
const toggle = () => screen.getByRole('button', { name: /^Actions/ });

describe('the actions switch', () => {
  it.each([
    [true, 'Auto', 'Auto — companions act on their own. Deletes, sends and anything involving money still ask.'],
    [false, 'Manual', 'Manual — companions ask before acting on your machine or your data.'],
  ])('tier2_auto %s reads "%s"', async (auto, label, title) => {
    cloudMode(auto);
    show();
    await waitFor(() => expect(toggle()).toHaveTextContent(`Actions${label}`));
    expect(toggle()).toHaveAttribute('title', title);
  });

  it('switches to Manual, reads the mode again and closes the menu', async () => {
    const patches = cloudMode(true);
    show();
    await waitFor(() => expect(toggle()).toHaveTextContent('Auto'));
    fireEvent.click(toggle());
    const menu = screen.getByRole('menu', { name: 'Mode' });
    expect(menu).toHaveTextContent('Companions ask before acting.');
    expect(menu).toHaveTextContent('Companions act on their own.');
    expect(menu).toHaveTextContent('Deletes, sends and anything involving money always ask.');
    fireEvent.click(screen.getByRole('menuitemradio', { name: /Manual/ }));
    await waitFor(() => expect(toggle()).toHaveTextContent('Manual'));
    expect(patches).toEqual([{ tier2_auto: false }]);
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('keeps the mode and tells of a refused switch', async () => {
    const patches = cloudMode(false, 500);
    show();
    await waitFor(() => expect(toggle()).toHaveTextContent('Manual'));
    fireEvent.click(toggle());
    fireEvent.click(screen.getByRole('menuitemradio', { name: /Auto/ }));
    await waitFor(() => expect(useNotificationStore.getState().notifications).toHaveLength(1));
    expect(patches).toEqual([{ tier2_auto: true }]);
    const [failure] = useNotificationStore.getState().notifications;
    expect(failure).toMatchObject({ type: 'failure', agentName: 'System', summary: SWITCH_FAILED });
    expect(failure?.id).toMatch(/^autonomy-toggle-error-\d+$/);
    expect(SWITCH_FAILED).toBe("Couldn't switch the actions mode. It's unchanged — try again.");
    expect(toggle()).toHaveTextContent('Manual');
  });

  it.each([['Escape'], ['outside']])('closes the menu on %s', async (how) => {
    cloudMode(false);
    show();
    fireEvent.click(toggle());
    expect(screen.getByRole('menu')).toBeInTheDocument();
    if (how === 'Escape') fireEvent.keyDown(window, { key: 'Escape' });
    else fireEvent.pointerDown(document.body);
    expect(screen.queryByRole('menu')).toBeNull();
  });
});
