import { beforeEach, describe, expect, it, vi } from 'vitest';
import { memoryStorage } from '../../../test/fakes';
import { resolveSection, sectionForConfigTab, sectionForPetal } from './sections';
import { openSettingsAt, closeSettingsWindow } from './settings-open';
import { initialSettingsFields, useSettingsStore } from './settings-store';
import { PENDING_SETTINGS_SECTION_KEY } from '../../../lib/page/navigate';
import { clampWindow, railWidth, windowGeometry } from './window-geometry';

beforeEach(() => useSettingsStore.setState(initialSettingsFields));

describe('settings sections', () => {
  it.each([
    ['account', 'account'],
    ['machine', 'machine'],
    ['costs', 'usage'],
    ['billing', 'plans'],
    ['permissions', 'preferences'],
    ['key', 'account'],
    ['world', 'olvy'],
    ['integrations', 'account'],
    ['nonsense', null],
    ['toString', null],
    [undefined, null],
  ])('resolves %j to %j', (value, section) => {
    expect(resolveSection(value)).toBe(section);
  });

  it.each([
    ['identity', 'olvy', 'identity'],
    ['memory', 'olvy', 'identity'],
    ['unknown', 'olvy', 'identity'],
    ['skills', 'olvy', 'skills'],
    ['voice', 'olvy', 'voice'],
    ['abilities', 'olvy', 'abilities'],
    ['together', 'preferences', null],
    ['permissions', 'preferences', null],
  ])('finds the config tab %s under %s/%s', (tab, section, subTab) => {
    expect(sectionForConfigTab(tab)).toEqual({ section, tab: subTab });
  });

  it.each([
    ['you', 'account', null],
    ['together', 'preferences', null],
    ['abilities', 'olvy', 'abilities'],
    ['olvy', 'olvy', 'identity'],
    ['petal', 'olvy', 'identity'],
  ])('leads the petal %s to %s/%s', (petal, section, tab) => {
    expect(sectionForPetal(petal)).toEqual({ section, tab });
  });
});

describe('the settings store and opener', () => {
  it('stores the word given unresolved, then asks the shell for the settings', () => {
    const asked = vi.fn();
    window.addEventListener('olvy-navigate', asked);
    openSettingsAt('billing');
    window.removeEventListener('olvy-navigate', asked);
    expect(useSettingsStore.getState().section).toBe('billing');
    expect((asked.mock.calls[0]![0] as CustomEvent).detail).toEqual({ nav: 'settings' });
    openSettingsAt('olvy', 'voice');
    expect(useSettingsStore.getState()).toMatchObject({ section: 'olvy', olvyTab: 'voice' });
  });

  it('raises the close event', () => {
    const closed = vi.fn();
    window.addEventListener('olvy-settings-close', closed);
    closeSettingsWindow();
    window.removeEventListener('olvy-settings-close', closed);
    expect(closed).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['an alias', 'costs', 'usage'],
    ['a section', 'channels', 'channels'],
    ['an unusable word', 'nonsense', 'olvy'],
  ])('arrives at %s left in session storage, removing the key', (_label, stored, section) => {
    const session = memoryStorage();
    session.set(PENDING_SETTINGS_SECTION_KEY, stored);
    useSettingsStore.setState({ section: 'olvy' });
    useSettingsStore.getState().arrive(session);
    expect(useSettingsStore.getState().section).toBe(section);
    expect(session.get(PENDING_SETTINGS_SECTION_KEY)).toBeNull();
  });

  it('changes nothing when the storage cannot be read', () => {
    const broken = {
      get: () => {
        throw new Error('denied');
      },
      set: () => {},
      remove: () => {},
    };
    useSettingsStore.setState({ section: 'channels' });
    useSettingsStore.getState().arrive(broken);
    expect(useSettingsStore.getState().section).toBe('channels');
  });
});

describe('the settings window geometry', () => {
  it.each([
    [1200, 800, { width: 1040, height: 500, x: 80, y: 56 }],
    [3000, 2000, { width: 1040, height: 900, x: 980, y: 456 }],
    [1024, 680, { width: 976, height: 380, x: 24, y: 56 }],
    [300, 300, { width: 320, height: 360, x: -10, y: 56 }],
  ])('places the window in %i × %i', (width, height, box) => {
    expect(windowGeometry(width, height)).toEqual(box);
  });

  it('keeps 80 px on screen sideways and stops at the top and above the bottom band', () => {
    const viewport = { width: 1200, height: 800 };
    expect(clampWindow(5000, -40, 1040, viewport)).toEqual({ x: 1120, y: 0 });
    expect(clampWindow(-5000, 5000, 1040, viewport)).toEqual({ x: -960, y: 752 });
  });

  it.each([
    [1040, 214],
    [700, 168],
    [400, 150],
  ])('gives a window %i wide a rail of %i', (width, rail) => {
    expect(railWidth(width)).toBe(rail);
  });
});
