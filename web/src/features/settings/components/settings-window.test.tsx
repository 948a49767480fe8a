import { QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { lazy } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { createQueryClient } from '../../../lib/query-client';
import { useSwarmStore } from '../../../stores/swarm-store';
import { openSettingsAt } from '../hooks/settings-open';
import { initialSettingsFields, useSettingsStore } from '../hooks/settings-store';
import { PENDING_SETTINGS_SECTION_KEY } from '../../../lib/page/navigate';
import type { SettingsPanes } from './settings-pane';
import { SettingsView } from './settings-view';
import { SettingsWindow } from './settings-window';

let releasePane: () => void = () => {};
const panes: SettingsPanes = {
  machine: lazy(
    () =>
      new Promise<{ default: () => React.JSX.Element }>((resolve) => {
        releasePane = () =>
          resolve({
            default: () => (
              <label>
                Note <input />
              </label>
            ),
          });
      }),
  ),
  usage: { pane: () => <p>Spending</p>, headerRight: () => <button type="button">Top up</button> },
};

beforeEach(() => {
  useSettingsStore.setState(initialSettingsFields);
  sessionStorage.clear();
  Object.assign(window, { innerWidth: 1200, innerHeight: 800 });
});

function mountWindow() {
  const onClose = vi.fn();
  render(<SettingsWindow onClose={onClose} panes={panes} />);
  return onClose;
}

const rail = () => within(screen.getByRole('navigation', { name: 'Settings sections' }));
const pressed = () =>
  rail()
    .getAllByRole('button')
    .filter((b) => b.getAttribute('aria-pressed') === 'true')
    .map((b) => b.textContent);
const box = () => {
  const style = (screen.getByRole('dialog', { name: 'Settings' }) as HTMLElement).style;
  return [style.left, style.top, style.width, style.height];
};

describe('SettingsWindow', () => {
  it('lists the seven sections with Account pressed, placed by the viewport', () => {
    mountWindow();
    expect(
      rail()
        .getAllByRole('button')
        .map((b) => b.textContent),
    ).toEqual(['Account', 'Olvy', 'Preferences', 'Machine access', 'Channels', 'Plans & invoices', 'Credit usage']);
    expect(pressed()).toEqual(['Account']);
    expect(box()).toEqual(['80px', '56px', '1040px', '500px']);
    expect(screen.getByRole('heading', { name: 'Account' })).toBeInTheDocument();
  });

  it('shows "billing" as the plans section, and takes a section left in session storage', () => {
    openSettingsAt('billing');
    const { unmount } = render(<SettingsWindow onClose={() => {}} panes={panes} />);
    expect(pressed()).toEqual(['Plans & invoices']);
    expect(useSettingsStore.getState().section).toBe('billing');
    unmount();
    sessionStorage.setItem(PENDING_SETTINGS_SECTION_KEY, 'costs');
    mountWindow();
    expect(pressed()).toEqual(['Credit usage']);
    expect(sessionStorage.getItem(PENDING_SETTINGS_SECTION_KEY)).toBeNull();
  });

  it('loads a pane on demand under the skeleton', async () => {
    mountWindow();
    await userEvent.click(rail().getByRole('button', { name: 'Machine access' }));
    expect(screen.getByText('What Olvy may reach on this computer.')).toBeInTheDocument();
    expect(document.querySelector('[data-pane-skeleton]')).not.toBeNull();
    await act(async () => releasePane());
    expect(await screen.findByRole('textbox', { name: 'Note' })).toBeInTheDocument();
    expect(document.querySelector('[data-pane-skeleton]')).toBeNull();
  });

  it("puts a pane's own control in the header, beside the section's title", async () => {
    useSettingsStore.setState({ section: 'usage' });
    mountWindow();
    const header = screen.getByRole('heading', { name: 'Credit usage' }).closest('header') as HTMLElement;
    expect(within(header).getByRole('button', { name: 'Top up' })).toBeInTheDocument();
    expect(screen.getByText('Spending').closest('header')).toBeNull();
  });

  it('stays open on Escape in a field, and closes on Escape elsewhere, clearing the shortcut first', async () => {
    useSettingsStore.setState({ section: 'machine' });
    useSwarmStore.setState({ panelOpen: true, panelSection: 'you', panelTab: 'x' });
    const order: string[] = [];
    const onClose = mountWindow();
    onClose.mockImplementation(() => order.push(`closed with panel ${useSwarmStore.getState().panelOpen}`));
    await act(async () => releasePane());
    await userEvent.click(await screen.findByRole('textbox', { name: 'Note' }));
    await userEvent.keyboard('{Escape}');
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(order).toEqual(['closed with panel false']);
    expect(useSwarmStore.getState()).toMatchObject({ panelSection: null, panelSize: 'quick', panelTab: null });
  });

  it.each([
    ['the close button', () => userEvent.click(screen.getByRole('button', { name: 'Close settings' }))],
    ['the close event', async () => act(() => void window.dispatchEvent(new Event('olvy-settings-close')))],
    ['another companion focused', async () => act(() => useSwarmStore.getState().setFocusIndex(3))],
  ])('closes on %s', async (_label, close) => {
    const onClose = mountWindow();
    await close();
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('drags from the header within the clamps, never from the close button, and is placed afresh on resize', () => {
    mountWindow();
    const handle = document.querySelector('[data-drag-handle]')!;
    fireEvent.mouseDown(handle, { button: 0, clientX: 500, clientY: 70 });
    fireEvent.mouseMove(window, { clientX: 5000, clientY: -500 });
    fireEvent.mouseUp(window);
    expect(box().slice(0, 2)).toEqual(['1120px', '0px']);
    fireEvent.mouseMove(window, { clientX: 0, clientY: 0 });
    expect(box().slice(0, 2)).toEqual(['1120px', '0px']);

    fireEvent.mouseDown(screen.getByRole('button', { name: 'Close settings' }), {
      button: 0,
      clientX: 10,
      clientY: 10,
    });
    fireEvent.mouseMove(window, { clientX: 400, clientY: 400 });
    expect(box().slice(0, 2)).toEqual(['1120px', '0px']);

    act(() => {
      Object.assign(window, { innerWidth: 1024, innerHeight: 680 });
      window.dispatchEvent(new Event('resize'));
    });
    expect(box()).toEqual(['24px', '56px', '976px', '380px']);
  });
});

describe('SettingsView', () => {
  it('opens at the pending section and reports each section as the place', async () => {
    const places: string[] = [];
    cloud.use(
      http.post(at('/active-context/update'), async ({ request }) => {
        places.push(((await request.json()) as { focus_path: string }).focus_path);
        return HttpResponse.json({ ok: true });
      }),
    );
    sessionStorage.setItem(PENDING_SETTINGS_SECTION_KEY, 'nonsense');
    useSettingsStore.setState({ section: 'channels' });
    render(
      <QueryClientProvider client={createQueryClient()}>
        <SettingsView panes={panes} />
      </QueryClientProvider>,
    );
    expect(pressed()).toEqual(['Account']);
    await userEvent.click(rail().getByRole('button', { name: 'Machine access' }));
    await waitFor(() => expect(places).toEqual(['Settings → Account', 'Settings → Machine access']));
  });
});
