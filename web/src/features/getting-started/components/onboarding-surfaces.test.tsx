import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { palette } from '../../../lib/kit';
import { useGettingStartedStore } from '../../../stores/getting-started-store';
import { checklistRecord as record, doneItem, openItem, showSurfaces as show } from './surfaces-harness';

const card = () => screen.findByRole('region', { name: 'Getting started' });
const heightProperty = () => document.documentElement.style.getPropertyValue('--getting-started-h');

describe('the getting-started card', () => {
  afterEach(() => vi.restoreAllMocks());

  it('shows the four steps, a missing one open with its default title, and the remaining count', async () => {
    show(record({ items: [openItem('tour'), openItem('first_automation'), openItem('first_task'), openItem('x')] }));
    const rows = [...(await card()).querySelectorAll('li')];
    expect(rows.map((row) => row.textContent)).toEqual([
      'Take the tour',
      'Connect your platforms and tools',
      'Put something on autopilot',
      'Watch Olvy work',
    ]);
    expect(rows[1]!.querySelector('[aria-label="Open"]')).not.toBeNull();
    expect(screen.getByText('Four left')).toBeInTheDocument();
    expect(screen.getByText('Tap a step to open it')).toBeInTheDocument();
  });

  it.each([
    ['a user not yet onboarded', record(), { onboarded: false }],
    ['a dismissed checklist', record({ dismissed_at: '2026-01-01T00:00:00Z' }), {}],
    ['a failed read', { detail: 'down' }, { status: 500 }],
  ])('shows nothing for %s', async (_case, answer, options) => {
    const { client } = show(answer, options);
    await waitFor(() => expect(client.isFetching()).toBe(0));
    expect(screen.queryByRole('region', { name: 'Getting started' })).toBeNull();
    expect(heightProperty()).toBe('0px');
  });

  it('fills three arcs and reads "One left" with three of four done', async () => {
    show(
      record({ items: [doneItem('tour'), doneItem('connect'), doneItem('first_automation'), openItem('first_task')] }),
    );
    const shown = await card();
    expect([...shown.querySelectorAll('[data-arc]')].map((arc) => arc.getAttribute('data-arc'))).toEqual([
      'done',
      'done',
      'done',
      'open',
    ]);
    expect(screen.getByText('One left')).toBeInTheDocument();
    expect(screen.getAllByLabelText('Done')).toHaveLength(3);
  });

  it.each([
    ['open', false],
    ['collapsed', true],
  ])('offers "Put this away" with all done, %s', async (_case, collapsed) => {
    const all = ['tour', 'connect', 'first_automation', 'first_task'].map(doneItem);
    const { paths } = show(record({ items: all, collapsed }));
    const text = await screen.findByText('All done');
    expect(text).toHaveStyle({ color: palette.live });
    expect(screen.queryByText('Tap a step to open it')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Put this away' }));
    await waitFor(() => expect(screen.queryByRole('region', { name: 'Getting started' })).toBeNull());
    await waitFor(() => expect(paths()).toEqual(['/onboarding/checklist/dismiss']));
  });

  it('keeps room for the open card below the console, none for the pill', async () => {
    vi.spyOn(HTMLElement.prototype, 'offsetHeight', 'get').mockReturnValue(230);
    show(record());
    await card();
    expect(heightProperty()).toBe('254px');
    fireEvent.click(screen.getByRole('button', { name: 'Collapse' }));
    await screen.findByRole('button', { name: 'Open getting started' });
    expect(heightProperty()).toBe('0px');
  });

  it('collapses into the pill at once, sends the choice, and the pill brings the card back', async () => {
    const { posts } = show(record());
    fireEvent.click(await screen.findByRole('button', { name: 'Collapse' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Open getting started' }));
    expect(await screen.findByText('Tap a step to open it')).toBeInTheDocument();
    await waitFor(() =>
      expect(posts).toEqual([
        { path: '/onboarding/checklist/collapse', body: { collapsed: true } },
        { path: '/onboarding/checklist/collapse', body: { collapsed: false } },
      ]),
    );
  });

  it('resets the checklist when asked to reopen it, but not for a nonce back to 0', async () => {
    const { paths } = show(record());
    await card();
    act(() => window.dispatchEvent(new Event('olvy-open-getting-started')));
    await waitFor(() => expect(paths()).toEqual(['/onboarding/checklist/reset']));
    act(() => useGettingStartedStore.setState({ reopenNonce: 0 }));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(paths()).toEqual(['/onboarding/checklist/reset']);
  });
});

describe('the helper bubble', () => {
  it('disarms by itself 12 s after it was armed', async () => {
    const { clock } = show(record());
    await card();
    act(() => useGettingStartedStore.getState().armHelper());
    expect(screen.getByText('Your next steps are here')).toBeInTheDocument();
    act(() => clock.advance(11_999));
    expect(screen.getByText('Your next steps are here')).toBeInTheDocument();
    act(() => clock.advance(1));
    expect(screen.queryByText('Your next steps are here')).toBeNull();
    expect(useGettingStartedStore.getState().helperArmed).toBe(false);
  });

  it('is disarmed by a row, which runs its step', async () => {
    show(record());
    await card();
    act(() => useGettingStartedStore.getState().armHelper());
    const navigations: unknown[] = [];
    const listen = (event: Event) => navigations.push((event as CustomEvent).detail);
    window.addEventListener('olvy-navigate', listen);
    fireEvent.click(screen.getByRole('button', { name: /Connect your platforms and tools/ }));
    window.removeEventListener('olvy-navigate', listen);
    expect(screen.queryByText('Your next steps are here')).toBeNull();
    expect(navigations).toEqual([expect.objectContaining({ nav: 'integrations' })]);
  });
});

describe('the automation step', () => {
  it('opens a new automation from the row, and closes it again', async () => {
    show(record());
    fireEvent.click(await screen.findByRole('button', { name: /Put something on autopilot/ }));
    fireEvent.click(within(await screen.findByRole('dialog', { name: 'New automation' })).getByText('Cancel'));
    expect(screen.queryByRole('dialog', { name: 'New automation' })).toBeNull();
  });
});
