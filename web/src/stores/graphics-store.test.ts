// @vitest-environment node
// The render-quality settings: presets, the preset they match, what is stored and read back.
import { describe, expect, it } from 'vitest';
import { memoryStorage } from '../test/fakes';
import {
  createGraphicsStore,
  GRAPHICS_SETTINGS_KEY,
  worldCanvasOptions,
  type GraphicsSettings,
} from './graphics-store';

const settingsOf = (store: ReturnType<typeof createGraphicsStore>): GraphicsSettings => {
  const { resolution, particleDensity, bloomEnabled } = store.getState();
  return { resolution, particleDensity, bloomEnabled };
};

const stored = (storage: ReturnType<typeof memoryStorage>) =>
  JSON.parse(storage.data.get(GRAPHICS_SETTINGS_KEY) ?? 'null');

describe('graphics settings', () => {
  it('takes a preset’s resolution and density but keeps bloom, and stores the whole record', () => {
    const storage = memoryStorage();
    const store = createGraphicsStore(storage);
    store.getState().applyPreset('low');
    expect(settingsOf(store)).toEqual({ resolution: 1, particleDensity: 0.5, bloomEnabled: true });
    expect(stored(storage)).toEqual({ resolution: 1, particleDensity: 0.5, bloomEnabled: true });
    store.getState().setBloomEnabled(false);
    store.getState().applyPreset('high');
    expect(settingsOf(store)).toEqual({ resolution: 2, particleDensity: 1, bloomEnabled: false });
  });

  it.each<[string, (store: ReturnType<typeof createGraphicsStore>) => void, string]>([
    ['nothing changed', () => {}, 'high'],
    [
      '1.5 and 0.75 with bloom on',
      (s) => (s.getState().setResolution(1.5), s.getState().setParticleDensity(0.75)),
      'medium',
    ],
    [
      '1.5 and 0.75 with bloom off',
      (s) => (
        s.getState().setBloomEnabled(false),
        s.getState().setResolution(1.5),
        s.getState().setParticleDensity(0.75)
      ),
      'medium',
    ],
    ['low with bloom on', (s) => s.getState().applyPreset('low'), 'low'],
    ['a resolution of 1.25', (s) => s.getState().setResolution(1.25), 'custom'],
    ['the medium resolution alone', (s) => s.getState().setResolution(1.5), 'custom'],
  ])('after %s the preset is %s', (_label, act, preset) => {
    const store = createGraphicsStore(memoryStorage());
    act(store);
    expect(store.getState().currentPreset()).toBe(preset);
  });

  it.each<[string, Record<string, string>, GraphicsSettings]>([
    ['nothing stored', {}, { resolution: 2, particleDensity: 1, bloomEnabled: true }],
    [
      'a cut-off record "{"',
      { [GRAPHICS_SETTINGS_KEY]: '{' },
      { resolution: 2, particleDensity: 1, bloomEnabled: true },
    ],
    ['a bare number', { [GRAPHICS_SETTINGS_KEY]: '3' }, { resolution: 2, particleDensity: 1, bloomEnabled: true }],
    [
      'a stored record',
      { [GRAPHICS_SETTINGS_KEY]: '{"resolution":1.25,"particleDensity":0.4,"bloomEnabled":false}' },
      { resolution: 1.25, particleDensity: 0.4, bloomEnabled: false },
    ],
    [
      'a record missing its density',
      { [GRAPHICS_SETTINGS_KEY]: '{"resolution":1,"bloomEnabled":false}' },
      { resolution: 1, particleDensity: 1, bloomEnabled: false },
    ],
  ])('loads %s', (_label, initial, expected) => {
    const store = createGraphicsStore(memoryStorage(initial));
    expect(settingsOf(store)).toEqual(expected);
  });

  it('loads the high preset from a cut-off record and names it so', () => {
    expect(
      createGraphicsStore(memoryStorage({ [GRAPHICS_SETTINGS_KEY]: '{' }))
        .getState()
        .currentPreset(),
    ).toBe('high');
  });

  it('reads back what it wrote', () => {
    const storage = memoryStorage();
    const first = createGraphicsStore(storage);
    first.getState().setResolution(1.75);
    first.getState().setParticleDensity(0.3);
    first.getState().setBloomEnabled(false);
    expect(settingsOf(createGraphicsStore(storage))).toEqual({
      resolution: 1.75,
      particleDensity: 0.3,
      bloomEnabled: false,
    });
  });
});

describe('worldCanvasOptions', () => {
  it.each<[GraphicsSettings, ReturnType<typeof worldCanvasOptions>]>([
    [
      { resolution: 1, particleDensity: 0.5, bloomEnabled: false },
      { dpr: [1, 1], antialias: false, powerPreference: 'high-performance', bloom: false },
    ],
    [
      { resolution: 1.5, particleDensity: 0.75, bloomEnabled: true },
      { dpr: [1, 1.5], antialias: true, powerPreference: 'high-performance', bloom: true },
    ],
    [
      { resolution: 1.25, particleDensity: 1, bloomEnabled: true },
      { dpr: [1, 1.25], antialias: false, powerPreference: 'high-performance', bloom: true },
    ],
    [
      { resolution: 0.5, particleDensity: 1, bloomEnabled: false },
      { dpr: [1, 1], antialias: false, powerPreference: 'high-performance', bloom: false },
    ],
  ])('draws %j as %j', (settings, options) => {
    expect(worldCanvasOptions(settings)).toEqual(options);
  });
});
