// The four custom tabs against msw: what each change sends, the rule limits,
// the budget and integration rules, and a failed save.
import { QueryClientProvider } from '@tanstack/react-query';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { beforeEach, describe, expect, it } from 'vitest';
import { createQueryClient } from '../../../lib/query-client';
import { useNotificationStore } from '../../../stores/notification-store';
import { at, cloud } from '../../../test/cloud';
import { customConfigKey } from '../api/custom-config';
import { CustomCompanionTabs } from './custom-companion-tabs';

const PAX = 'h-pax';
let stored: Record<string, unknown>;
let patches: unknown[];
let failSave: boolean;

beforeEach(() => {
  stored = {};
  patches = [];
  failSave = false;
  cloud.use(
    http.get(at(`/helpers/${PAX}/custom-config`), () => HttpResponse.json(stored)),
    http.patch(at(`/helpers/${PAX}/custom-config`), async ({ request }) => {
      const change = (await request.json()) as Record<string, unknown>;
      patches.push(change);
      if (failSave) return HttpResponse.json({ detail: 'Nope.' }, { status: 500 });
      stored = { ...stored, ...change };
      return HttpResponse.json(stored);
    }),
    http.get(at('/integrations'), () =>
      HttpResponse.json([
        { id: 'i1', status: 'connected', composio_toolkit: 'GitHub', provider: 'GitHub' },
        { id: 'i2', status: 'connected', composio_toolkit: 'slack' },
        { id: 'i3', status: 'pending', composio_toolkit: 'notion', provider: 'Notion' },
      ]),
    ),
  );
});

function show(tab: string) {
  const client = createQueryClient();
  client.setDefaultOptions({ queries: { retry: false } });
  render(
    <QueryClientProvider client={client}>
      <CustomCompanionTabs companionId={PAX} tab={tab} accent="#81C784" />
    </QueryClientProvider>,
  );
  return client;
}

const pressed = (name: string) => screen.getByRole('button', { name: new RegExp(`^${name}`) });

describe('Intelligence', () => {
  it('chooses the system default when none is stored and sends the picked preset', async () => {
    show('model');
    await waitFor(() => expect(pressed('System default')).toHaveAttribute('aria-pressed', 'true'));
    await userEvent.click(pressed('Deep'));
    await waitFor(() => expect(pressed('Deep')).toHaveAttribute('aria-pressed', 'true'));
    expect(patches).toEqual([{ model_preset: 'deep' }]);
  });

  it('keeps the cached record and raises the notice when a save fails', async () => {
    stored = { model_preset: 'fast' };
    failSave = true;
    const client = show('model');
    await waitFor(() => expect(pressed('Fast')).toHaveAttribute('aria-pressed', 'true'));
    const before = client.getQueryData(customConfigKey(PAX));
    await userEvent.click(pressed('Deep'));
    await waitFor(() =>
      expect(useNotificationStore.getState().notifications[0]?.summary).toBe(
        "Couldn't save the companion settings. Nothing was changed — try again.",
      ),
    );
    expect(client.getQueryData(customConfigKey(PAX))).toBe(before);
    expect(pressed('Fast')).toHaveAttribute('aria-pressed', 'true');
  });

  it("says so when the record can't be read", async () => {
    cloud.use(http.get(at(`/helpers/${PAX}/custom-config`), () => HttpResponse.json({}, { status: 500 })));
    show('rules');
    expect(
      await screen.findByText("Couldn't load this companion's setup — try again in a moment."),
    ).toBeInTheDocument();
  });
});

describe('Standing rules', () => {
  it('disables the input at twenty rules with the limit shown', async () => {
    stored = { rules: Array.from({ length: 20 }, (_, i) => `Rule ${i + 1}`) };
    show('rules');
    const input = await screen.findByRole('textbox', { name: 'New rule' });
    expect(input).toBeDisabled();
    expect(input).toHaveAttribute('placeholder', 'Limit of 20 rules reached');
    expect(screen.getByText('20/20 · 280 characters each')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Add' })).toBeDisabled();
  });

  it('takes 280 characters at most, adds on Enter and removes by number', async () => {
    stored = { rules: ['Be brief.', 'Cite sources.'] };
    show('rules');
    const input = await screen.findByRole('textbox', { name: 'New rule' });
    expect(screen.getByText('02')).toBeInTheDocument();
    // Pasted: typing hundreds of keys one by one outlasts the test's time on a busy machine.
    await userEvent.click(input);
    await userEvent.paste(`  ${'x'.repeat(281)}`);
    expect(input).toHaveValue(`  ${'x'.repeat(278)}`);
    await userEvent.clear(input);
    await userEvent.paste('y'.repeat(280));
    await userEvent.type(input, '{Enter}');
    await waitFor(() => expect(screen.getByText('3/20 · 280 characters each')).toBeInTheDocument());
    expect(input).toHaveValue('');
    await userEvent.click(screen.getByRole('button', { name: 'Remove rule 01' }));
    await waitFor(() => expect(patches).toHaveLength(2));
    expect(patches).toEqual([
      { rules: ['Be brief.', 'Cite sources.', 'y'.repeat(280)] },
      { rules: ['Cite sources.', 'y'.repeat(280)] },
    ]);
  });

  it('adds nothing blank', async () => {
    show('rules');
    await screen.findByText('No rules yet — add the first one below.');
    const input = screen.getByRole('textbox', { name: 'New rule' });
    await userEvent.type(input, '   {Enter}');
    expect(screen.getByRole('button', { name: 'Add' })).toBeDisabled();
    expect(patches).toEqual([]);
  });
});

describe('Integrations', () => {
  it('keeps the enabled list when switching to picking', async () => {
    stored = { integrations: { mode: 'all', enabled: ['slack'] } };
    show('integrations');
    await userEvent.click(await screen.findByRole('button', { name: /^Only the ones I pick/ }));
    await waitFor(() => expect(patches).toEqual([{ integrations: { mode: 'selected', enabled: ['slack'] } }]));
  });

  it('lists connected toolkits by provider and stores a toggled name in lower case', async () => {
    stored = { integrations: { mode: 'selected', enabled: ['slack'] } };
    show('integrations');
    const github = await screen.findByRole('switch', { name: 'GitHub' });
    expect(screen.getByRole('switch', { name: 'slack' })).toHaveAttribute('aria-checked', 'true');
    expect(screen.queryByRole('switch', { name: 'Notion' })).toBeNull();
    await userEvent.click(github);
    await waitFor(() => expect(github).toHaveAttribute('aria-checked', 'true'));
    expect(patches).toEqual([{ integrations: { mode: 'selected', enabled: ['slack', 'github'] } }]);
  });

  it('says when nothing is connected', async () => {
    stored = { integrations: { mode: 'selected', enabled: [] } };
    cloud.use(http.get(at('/integrations'), () => HttpResponse.json([])));
    show('integrations');
    expect(
      await screen.findByText(
        "Nothing is connected yet — connect integrations from your world's Integrations tab first.",
      ),
    ).toBeInTheDocument();
  });
});

describe('Governance', () => {
  it.each([
    ['0', '0'],
    ['an empty field', ''],
  ])('saves a budget of %s as no budget', async (_label, typed) => {
    stored = { governance: { always_ask: true, daily_task_budget_credits: 40 } };
    show('governance');
    const field = await screen.findByRole('textbox', { name: 'Daily budget' });
    expect(field).toHaveValue('40');
    expect(screen.queryByRole('button', { name: 'Save' })).toBeNull();
    await userEvent.clear(field);
    await userEvent.type(field, `${typed}{Enter}`);
    await waitFor(() =>
      expect(patches).toEqual([{ governance: { always_ask: true, daily_task_budget_credits: null } }]),
    );
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Save' })).toBeNull());
  });

  it('takes digits only and flips always-ask keeping the budget', async () => {
    stored = { governance: { always_ask: false, daily_task_budget_credits: 40 } };
    show('anything else');
    const field = await screen.findByRole('textbox', { name: 'Daily budget' });
    await userEvent.clear(field);
    await userEvent.type(field, '1a2.5');
    expect(field).toHaveValue('125');
    await userEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(patches).toHaveLength(1));
    await userEvent.click(pressed('Always ask before acting'));
    await waitFor(() => expect(patches).toHaveLength(2));
    expect(patches).toEqual([
      { governance: { always_ask: false, daily_task_budget_credits: 125 } },
      { governance: { always_ask: true, daily_task_budget_credits: 125 } },
    ]);
  });
});
