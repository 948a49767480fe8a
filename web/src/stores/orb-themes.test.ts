import { describe, expect, it, vi } from 'vitest';
import {
  accentOfAgent,
  colorFromName,
  getThemeForAgent,
  ORCHESTRATOR_LOOK_KEY,
  PRODUCT_THEME,
  registerHelperTheme,
  registerTheme,
  restoreOrchestratorLook,
  themeFromColor,
  useOrbThemeVersion,
} from './orb-themes';

const version = () => useOrbThemeVersion.getState().version;

describe('orb themes', () => {
  it('derives a colour from a name that chose none, shared by its other spellings', () => {
    expect(colorFromName('Ada')).toBe('#26d968');
    registerHelperTheme('h-ada', 'Ada', null);
    expect(accentOfAgent('h-ada')).toBe('#26d968');
    registerHelperTheme('h-ada-2', 'ADA', null);
    expect(getThemeForAgent('h-ada-2')).toBe(getThemeForAgent('h-ada'));
    expect(accentOfAgent('ada')).toBe('#26d968');
    expect(accentOfAgent('ADA')).toBe('#26d968');
  });

  it.each([
    ['an id never registered', () => getThemeForAgent('nobody-at-all'), PRODUCT_THEME.accent],
    [
      'a lead with the old default colour',
      () => (registerHelperTheme('h-lead', 'Lead', ' #FF6B35 ', { orchestrator: true }), getThemeForAgent('h-lead')),
      PRODUCT_THEME.accent,
    ],
    [
      'a companion with that colour',
      () => (registerHelperTheme('h-comp', 'Comp', ' #FF6B35 '), getThemeForAgent('h-comp')),
      '#ff6b35',
    ],
    [
      'a lead without a colour',
      () => (registerHelperTheme('h-l2', 'L2', null, { orchestrator: true }), getThemeForAgent('h-l2')),
      PRODUCT_THEME.accent,
    ],
    [
      '"Engineer" without a colour',
      () => (registerHelperTheme('h-eng', 'Engineer', null), getThemeForAgent('h-eng')),
      '#48cae4',
    ],
  ])('gives %s its accent', (_case, theme, accent) => {
    expect(theme().accent).toBe(accent);
  });

  it.each([
    ['Brain', '#112233', 'brain', '#a99bff'],
    ['Marketplace', '#112233', 'marketplace', '#7cdccb'],
    ['Olvy', '#112233', 'olvy', '#ff6d00'],
  ])('keeps a companion named %s with a colour to its id: %s leaves "%s" at %s', (name, color, key, accent) => {
    registerHelperTheme(`h-${name}`, name, color);
    expect(accentOfAgent(`h-${name}`)).toBe(color);
    expect(accentOfAgent(key)).toBe(accent);
  });

  it('keeps a companion named Worker from recolouring the worker orbs', () => {
    registerTheme('worker', themeFromColor('#445566'));
    registerHelperTheme('h-worker', 'Worker', '#778899');
    expect(accentOfAgent('worker')).toBe('#445566');
  });

  it('bumps the version once per registration', () => {
    const before = version();
    registerHelperTheme('h-once', 'Once', '#123456');
    expect(version()).toBe(before + 1);
    registerTheme('custom', themeFromColor('#654321'));
    expect(version()).toBe(before + 2);
  });

  it('makes the pole a darker, less saturated shade of the colour', () => {
    // #ff0000: hue 0, saturation 1, lightness 0.5 -> saturation 0.8, lightness 0.35.
    expect(themeFromColor('#FF0000')).toEqual({
      equator: '#ff0000',
      pole: '#a11212',
      accent: '#ff0000',
      brightness: 0.95,
    });
  });
});

describe('the lead look kept between runs', () => {
  it('is stored when a lead registers, and not for others', () => {
    registerHelperTheme('h-x', 'X', '#010203');
    expect(localStorage.getItem(ORCHESTRATOR_LOOK_KEY)).toBeNull();
    registerHelperTheme('olvy', 'Olvy', '#FF6D00', { orchestrator: true });
    expect(JSON.parse(localStorage.getItem(ORCHESTRATOR_LOOK_KEY)!)).toEqual({
      id: 'olvy',
      name: 'Olvy',
      color: '#FF6D00',
    });
    registerHelperTheme('olvy', 'Olvy', '#00ff00', { orchestrator: true, remember: false });
    expect(JSON.parse(localStorage.getItem(ORCHESTRATOR_LOOK_KEY)!).color).toBe('#FF6D00');
  });

  it.each([
    ['nothing kept', null, false],
    ['text that is not JSON', '{no', false],
    ['a look without an id', JSON.stringify({ name: 'Olvy', color: '#26d968' }), false],
    ['a look', JSON.stringify({ id: 'lead-1', name: 'Nova', color: '#26d968' }), true],
  ])('restores %s: %s', (_case, stored, restored) => {
    if (stored !== null) localStorage.setItem(ORCHESTRATOR_LOOK_KEY, stored);
    expect(restoreOrchestratorLook()).toBe(restored);
    expect(accentOfAgent('lead-1')).toBe(restored ? '#26d968' : PRODUCT_THEME.accent.toLowerCase());
  });

  it('is restored when the module loads, before any companion list', async () => {
    localStorage.setItem(ORCHESTRATOR_LOOK_KEY, JSON.stringify({ id: 'lead-9', name: 'Nova', color: '#26d968' }));
    vi.resetModules();
    const fresh = await import('./orb-themes');
    expect(fresh.accentOfAgent('lead-9')).toBe('#26d968');
    expect(fresh.accentOfAgent('nova')).toBe('#26d968');
  });
});
