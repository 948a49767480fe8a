import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { useAuthStore } from '../../../stores/auth-store';
import { useNotificationStore, type AppNotification } from '../../../stores/notification-store';
import { makeJwt } from '../../../test/cloud';
import { clockTime, ERROR_TOAST_MS, TOAST_MS, toastDuration } from '../hooks/notification-kinds';
import { NAVIGATE_EVENT } from '../../../lib/page/navigate';
import { ToastCard } from './toast-card';
import { ToastHost } from './toast-host';

const note = (id: string, type: string, fields: Partial<AppNotification> = {}): AppNotification => ({
  id,
  type,
  agentName: 'Juno',
  summary: `summary of ${id}`,
  timestamp: '2030-05-01T08:05:00.000Z',
  ...fields,
});
const push = (n: AppNotification) => act(() => useNotificationStore.getState().push(n));
const noConsent = { accepts: () => false, render: () => null };

describe('toastDuration', () => {
  it.each([
    // type, business, duration (null: no toast)
    ['approval', false, null],
    ['app_grant', false, null],
    ['machine_access', false, null],
    ['completion', false, Infinity],
    ['failure', false, Infinity],
    ['approval', true, Infinity],
    ['app_grant', true, Infinity],
    ['failure', true, ERROR_TOAST_MS],
    ['automation_fail', true, ERROR_TOAST_MS],
    ['dispatch', true, TOAST_MS],
    ['completion', true, TOAST_MS],
  ])('%s for a business tenant %s: %s', (type, business, duration) => {
    expect(toastDuration({ type }, business)).toBe(duration);
  });
});

describe('the toast host', () => {
  it.each([
    // tenant, pushed types, toasts shown with their durations
    ['personal', ['approval', 'completion'], [['completion', Infinity]]],
    [
      'business',
      ['approval', 'failure', 'dispatch'],
      [
        ['approval', Infinity],
        ['failure', 6000],
        ['dispatch', 4000],
      ],
    ],
  ])('for a %s tenant shows each new notification once', (tenant, types, shown) => {
    useAuthStore.setState({ jwt: makeJwt(tenant === 'business' ? { tenant_type: 'business' } : { sub: 'u1' }) });
    useNotificationStore.getState().push(note('before', 'completion'));
    const show = vi.fn();
    render(<ToastHost show={show} />);
    for (const type of types) push(note(type, type));
    // A resolution or a dismissal adds nothing.
    act(() => useNotificationStore.getState().dismiss('before'));
    expect(show.mock.calls.map(([n, duration]) => [(n as AppNotification).id, duration])).toEqual(shown);
  });

  it('still shows new notifications once the store is full', () => {
    for (let i = 0; i < 100; i += 1) useNotificationStore.getState().push(note(`old-${i}`, 'dispatch'));
    const show = vi.fn();
    render(<ToastHost show={show} />);
    push(note('new', 'completion'));
    expect(show.mock.calls.map(([n]) => (n as AppNotification).id)).toEqual(['new']);
  });

  it('lays every toast out in its own place, none hidden behind the newest', async () => {
    render(<ToastHost />);
    for (const n of [1, 2, 3, 4]) push(note(`t${n}`, 'completion', { summary: `toast ${n}` }));
    await screen.findByText('toast 4');
    const toasts = Array.from(document.querySelectorAll('[data-sonner-toast]'));
    expect(toasts).toHaveLength(4);
    for (const toast of toasts) {
      expect(toast).toHaveAttribute('data-visible', 'true');
      expect(toast).toHaveAttribute('data-expanded', 'true');
    }
  });

  it('draws a pushed completion as a toast', async () => {
    render(<ToastHost />);
    push(note('c1', 'completion', { summary: 'Juno finished the report' }));
    expect(await screen.findByText('Juno finished the report')).toBeInTheDocument();
  });
});

describe('the toast card', () => {
  it.each([
    // type, badge, has close button
    ['completion', 'done', true],
    ['failure', 'error', true],
    ['knowledge', 'documents', true],
    ['info', null, true],
    ['approval', 'approval', false],
  ])('%s shows badge %s and a close button: %s', (type, badge, closable) => {
    const dismiss = vi.fn();
    render(
      <ToastCard
        notification={note('n', type, { approvalId: 'a1', toolName: 'GMAIL_SEND_EMAIL' })}
        consent={noConsent}
        dismiss={dismiss}
      />,
    );
    expect(screen.getByText('JUNO')).toBeInTheDocument();
    expect(screen.getByText(clockTime('2030-05-01T08:05:00.000Z'))).toBeInTheDocument();
    const shownBadge = document.querySelector('[data-badge]');
    expect(shownBadge?.textContent ?? null).toBe(badge);
    expect(screen.queryByRole('button', { name: 'Clear notification' }) !== null).toBe(closable);
    if (closable) {
      fireEvent.click(screen.getByRole('button', { name: 'Clear notification' }));
      expect(dismiss).toHaveBeenCalledTimes(1);
    } else {
      expect(screen.getByText('GMAIL SEND EMAIL')).toBeInTheDocument();
      expect(screen.getByRole('button', { name: 'Approve' })).toBeInTheDocument();
    }
  });

  it.each([
    ['2030-05-01T08:05:00', '08:05'],
    ['2030-05-01T23:59:00', '23:59'],
    ['not a time', ''],
  ])('reads %s as "%s"', (local, text) => {
    expect(clockTime(local)).toBe(text);
  });

  it.each([['click'], ['Enter'], [' ']])('an artifact toast opens the library on %j', (how) => {
    const dismiss = vi.fn();
    const navigate = vi.fn();
    window.addEventListener(NAVIGATE_EVENT, navigate);
    render(<ToastCard notification={note('art', 'artifact')} consent={noConsent} dismiss={dismiss} />);
    const toast = screen.getByRole('button', { name: /Open Library →/ });
    if (how === 'click') fireEvent.click(toast);
    else fireEvent.keyDown(toast, { key: how });
    window.removeEventListener(NAVIGATE_EVENT, navigate);
    expect((navigate.mock.calls[0]?.[0] as CustomEvent).detail).toEqual({ nav: 'knowledge' });
    expect(dismiss).toHaveBeenCalledTimes(1);
  });

  it('draws an unresolved consent card with its own view', () => {
    const consent = { accepts: (n: AppNotification) => n.type === 'app_grant', render: () => <p>grant body</p> };
    render(<ToastCard notification={note('g', 'app_grant')} consent={consent} dismiss={() => {}} />);
    expect(within(document.body).getByText('grant body')).toBeInTheDocument();
  });
});
