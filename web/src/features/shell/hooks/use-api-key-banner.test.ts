import { act, renderHook } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ManualClock, memoryStorage } from '../../../test/fakes';
import { useNotificationStore } from '../../../stores/notification-store';
import { BYO_SETUP_NEEDED_EVENT, useApiKeyBanner } from './use-api-key-banner';

const DISMISSED = 'olvy_byo_notice_dismissed:u1';
const byoUser = (fields: Record<string, unknown> = {}) => ({
  id: 'u1',
  billing_mode: 'byo',
  byo_key_set: false,
  onboarding_complete: true,
  ...fields,
});

function mount(user: Record<string, unknown>, stored: Record<string, string> = {}, fresh = true) {
  const local = memoryStorage(stored);
  const open = vi.fn();
  const clock = new ManualClock();
  clock.time = Date.UTC(2026, 0, 2);
  const hook = renderHook(({ u }) => useApiKeyBanner(u, open, { local, clock, fresh }), { initialProps: { u: user } });
  return { local, open, hook };
}

const byoNotifications = () => useNotificationStore.getState().notifications.filter((n) => n.id === 'byo-key-missing');

describe('the API-key banner', () => {
  it.each([
    ['byo without a key', byoUser(), {}, 'API key needed'],
    ['on Claude Code', byoUser({ inference_mode: 'claude_code' }), {}, 'API key needed for voice'],
    ['onboarding not complete', byoUser({ onboarding_complete: false }), {}, null],
    ['dismissed for this user', byoUser(), { [DISMISSED]: '1' }, null],
    ['dismissed for another user', byoUser(), { 'olvy_byo_notice_dismissed:u2': '1' }, 'API key needed'],
    ['a key set', byoUser({ byo_key_set: true }), {}, null],
  ])('%s: %s', (_name, user, stored, title) => {
    const { hook } = mount(user, stored);
    expect(hook.result.current.shown?.title ?? null).toBe(title);
  });

  it('pushes the notification even while onboarding hides the banner', () => {
    const { hook } = mount(byoUser({ onboarding_complete: false }));
    expect(hook.result.current.shown).toBeNull();
    expect(byoNotifications()).toEqual([
      {
        id: 'byo-key-missing',
        type: 'info',
        agentName: 'Olvy',
        summary:
          "API key needed — Your companions can't respond until your Anthropic API key is in — add it in Settings.",
        timestamp: '2026-01-02T00:00:00.000Z',
      },
    ]);
  });

  it('replaces the notification when its texts change, and never repeats it', () => {
    const { hook } = mount(byoUser());
    hook.rerender({ u: byoUser({ name: 'again' }) });
    expect(byoNotifications().map((n) => n.summary.split(' — ')[0])).toEqual(['API key needed']);
    hook.rerender({ u: byoUser({ inference_mode: 'claude_code' }) });
    expect(byoNotifications().map((n) => n.summary.split(' — ')[0])).toEqual(['API key needed for voice']);
  });

  it('"Open Settings" dismisses for this user, drops the pending flag and opens settings', () => {
    const { hook, local, open } = mount(byoUser(), { olvy_byo_setup_pending: 'all_api' });
    act(() => hook.result.current.openSettings());
    expect(hook.result.current.shown).toBeNull();
    expect(open).toHaveBeenCalledOnce();
    expect([local.get(DISMISSED), local.get('olvy_byo_setup_pending')]).toEqual(['1', null]);
  });

  it('keeps the dismissal while the user is only the record kept at sign-in', () => {
    const { hook, local } = mount({ id: 'u1', billing_mode: 'subscription' }, { [DISMISSED]: '1' }, false);
    expect(local.get(DISMISSED)).toBe('1');
    hook.rerender({ u: byoUser() });
    expect(hook.result.current.shown).toBeNull();
  });

  it('comes back when setup is asked for again', () => {
    const { hook, local } = mount(byoUser({ byo_key_set: true, billing_mode: 'byo' }), { [DISMISSED]: '1' });
    // Settled: the flag and the dismissal go.
    expect(local.get(DISMISSED)).toBeNull();
    hook.rerender({ u: byoUser() });
    act(() => hook.result.current.dismiss());
    expect(hook.result.current.shown).toBeNull();
    act(() => {
      local.set('olvy_byo_setup_pending', 'claude_code');
      window.dispatchEvent(new Event(BYO_SETUP_NEEDED_EVENT));
    });
    expect(hook.result.current.shown?.title).toBe('API key needed for voice');
  });
});
