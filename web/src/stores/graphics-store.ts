// How hard the world's 3D views work: the highest pixel ratio of the canvas,
// the share of particles each orb draws, and the soft light (bloom). Kept per
// machine, not per account, so a sign-out leaves it alone.
import { useStore } from 'zustand';
import { createStore, type StoreApi } from 'zustand/vanilla';
import { pageStorage, type KeyValueStorage } from '../lib/page/page-storage';

export const GRAPHICS_SETTINGS_KEY = 'olvy_graphics_settings';

export interface GraphicsSettings {
  /** The highest device pixel ratio; antialiasing from 1.5 up. */
  readonly resolution: number;
  /** A fraction of every orb's particle count. */
  readonly particleDensity: number;
  readonly bloomEnabled: boolean;
}

export type GraphicsPresetName = 'low' | 'medium' | 'high';

/** In the order `currentPreset` matches them. */
export const GRAPHICS_PRESETS: ReadonlyArray<readonly [GraphicsPresetName, GraphicsSettings]> = [
  ['low', { resolution: 1, particleDensity: 0.5, bloomEnabled: false }],
  ['medium', { resolution: 1.5, particleDensity: 0.75, bloomEnabled: true }],
  ['high', { resolution: 2, particleDensity: 1, bloomEnabled: true }],
];

const HIGH: GraphicsSettings = { resolution: 2, particleDensity: 1, bloomEnabled: true };

export interface GraphicsState extends GraphicsSettings {
  setResolution(resolution: number): void;
  setParticleDensity(density: number): void;
  setBloomEnabled(enabled: boolean): void;
  /** The preset's resolution and density; bloom stays as it is. */
  applyPreset(name: GraphicsPresetName): void;
  currentPreset(): GraphicsPresetName | 'custom';
}

const isFiniteNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

/**
 * The stored settings, or the high preset when nothing parseable is stored.
 * A record missing a field (the store always writes all three) takes that
 * field from the high preset rather than drawing with nothing.
 */
export function loadGraphicsSettings(storage: KeyValueStorage): GraphicsSettings {
  const text = storage.get(GRAPHICS_SETTINGS_KEY);
  if (text === null) return HIGH;
  let stored: unknown;
  try {
    stored = JSON.parse(text);
  } catch {
    return HIGH;
  }
  if (typeof stored !== 'object' || stored === null) return HIGH;
  const { resolution, particleDensity, bloomEnabled } = stored as Record<string, unknown>;
  return {
    resolution: isFiniteNumber(resolution) ? resolution : HIGH.resolution,
    particleDensity: isFiniteNumber(particleDensity) ? particleDensity : HIGH.particleDensity,
    bloomEnabled: typeof bloomEnabled === 'boolean' ? bloomEnabled : HIGH.bloomEnabled,
  };
}

export function createGraphicsStore(storage: KeyValueStorage): StoreApi<GraphicsState> {
  return createStore<GraphicsState>()((set, get) => {
    const change = (patch: Partial<GraphicsSettings>) => {
      set(patch);
      const { resolution, particleDensity, bloomEnabled } = get();
      storage.set(GRAPHICS_SETTINGS_KEY, JSON.stringify({ resolution, particleDensity, bloomEnabled }));
    };
    return {
      ...loadGraphicsSettings(storage),
      setResolution: (resolution) => change({ resolution }),
      setParticleDensity: (particleDensity) => change({ particleDensity }),
      setBloomEnabled: (bloomEnabled) => change({ bloomEnabled }),
      applyPreset(name) {
        const preset = GRAPHICS_PRESETS.find(([presetName]) => presetName === name)?.[1];
        if (preset) change({ resolution: preset.resolution, particleDensity: preset.particleDensity });
      },
      currentPreset() {
        const { resolution, particleDensity } = get();
        const match = GRAPHICS_PRESETS.find(
          ([, preset]) => preset.resolution === resolution && preset.particleDensity === particleDensity,
        );
        return match ? match[0] : 'custom';
      },
    };
  });
}

export const graphicsStore = createGraphicsStore(pageStorage);

export interface WorldCanvasOptions {
  /** The canvas pixel ratio's range. */
  readonly dpr: readonly [number, number];
  readonly antialias: boolean;
  readonly powerPreference: 'high-performance';
  readonly bloom: boolean;
}

/** How the world's canvas draws under `settings`. */
export function worldCanvasOptions(settings: GraphicsSettings): WorldCanvasOptions {
  return {
    dpr: [1, Math.max(1, settings.resolution)],
    antialias: settings.resolution >= 1.5,
    powerPreference: 'high-performance',
    bloom: settings.bloomEnabled,
  };
}

export function useGraphicsSettings(): GraphicsSettings {
  const resolution = useStore(graphicsStore, (state) => state.resolution);
  const particleDensity = useStore(graphicsStore, (state) => state.particleDensity);
  const bloomEnabled = useStore(graphicsStore, (state) => state.bloomEnabled);
  return { resolution, particleDensity, bloomEnabled };
}

/** For tests: the settings of a machine that never stored any. */
export const resetGraphicsStore = () => graphicsStore.setState({ ...HIGH });
