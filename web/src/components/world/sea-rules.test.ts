// @vitest-environment node
// The sea's rules: colours for the focused occupant, the 2D form's gradients,
// and the per-frame steps of the 3D form.
import { PerspectiveCamera, Vector3 } from 'three';
import { describe, expect, it } from 'vitest';
import { focusSlot } from '../../lib/world/focus-slot';
import { getThemeForAgent, PRODUCT_THEME, themeFromColor, type OrbTheme } from '../../stores/orb-themes';
import {
  appearAt,
  colorEase,
  cursorOnWater,
  defaultSeaPalette,
  frameSeconds,
  hexToRgba,
  initialPointer,
  orbDisc,
  pointerFromClient,
  seaLook,
  seaMasks,
  seaVeil,
  staticSeaGradients,
  stepPointer,
  type PointerState,
} from './sea-rules';

const themes = { themeFor: getThemeForAgent, fromColor: themeFromColor };

describe('hexToRgba', () => {
  it.each([
    ['#FF8C42', 0.5, 'rgba(255,140,66,0.5)'],
    [' ff8c42 ', 1, 'rgba(255,140,66,1)'],
    ['#0a0B0c', 0.22, 'rgba(10,11,12,0.22)'],
    ['#abc', 0.5, 'rgba(255,109,0,0.5)'],
    ['zz', 0.5, 'rgba(255,109,0,0.5)'],
    ['#ff8c4', 0.5, 'rgba(255,109,0,0.5)'],
    ['##ff8c42', 0.5, 'rgba(255,109,0,0.5)'],
    ['#ff8c42ff', 0.5, 'rgba(255,109,0,0.5)'],
  ])('%j at %s is %s', (colour, alpha, expected) => {
    expect(hexToRgba(colour, alpha)).toBe(expected);
  });
});

describe('the 2D sea', () => {
  it('lays its three glows in the palette’s colours at their own strengths', () => {
    expect(staticSeaGradients({ crest: '#00ff00', pole: '#0000ff', accent: '#ff0000' })).toBe(
      'radial-gradient(ellipse 90% 55% at 50% 104%, rgba(0,255,0,0.22) 0%, rgba(0,0,255,0.16) 38%, transparent 72%), ' +
        'radial-gradient(ellipse 120% 80% at 50% 112%, rgba(0,0,255,0.18) 0%, rgba(0,0,255,0.06) 50%, transparent 78%), ' +
        'radial-gradient(ellipse 45% 35% at 92% 96%, rgba(255,0,0,0.1) 0%, transparent 70%)',
    );
  });

  it('takes its default colours from the kit: crest soft, pole accent, accent ember', () => {
    expect(defaultSeaPalette).toEqual({ crest: '#FFB07A', pole: '#FF6D00', accent: '#FF8C42' });
  });

  it.each([
    [
      'world',
      'radial-gradient(ellipse 130% 88% at 50% 108%, black 0%, black 31%, rgba(0,0,0,0.45) 46%, transparent 64%)',
    ],
    [
      'far',
      'radial-gradient(ellipse 130% 88% at 50% 108%, black 0%, black 31%, rgba(0,0,0,0.45) 46%, ' +
        'rgba(0,0,0,0.26) 60%, rgba(0,0,0,0.12) 74%, transparent 88%)',
    ],
  ] as const)('fades the %s sea with its own mask', (depth, mask) => {
    expect(seaMasks[depth]).toBe(mask);
  });

  it.each(['world', 'far'] as const)('veils the %s sea in the page colour wherever its mask hides it', (depth) => {
    const stops = (gradient: string) =>
      [...gradient.matchAll(/(black|transparent|rgba\((\d+),(\d+),(\d+),([\d.]+)\)) (\d+)%/g)].map((match) => {
        if (match[1] === 'black') return { at: match[6], alpha: 1, page: true };
        if (match[1] === 'transparent') return { at: match[6], alpha: 0, page: true };
        const page =
          [match[2], match[3], match[4]].join() === '5,5,6' || [match[2], match[3], match[4]].join() === '0,0,0';
        return { at: match[6], alpha: Number(match[5]), page };
      });
    const mask = stops(seaMasks[depth]);
    const veil = stops(seaVeil(depth));
    expect(veil.map((stop) => stop.at)).toEqual(mask.map((stop) => stop.at));
    veil.forEach((stop, index) => {
      expect(stop.page).toBe(true);
      expect(stop.alpha).toBeCloseTo(1 - mask[index]!.alpha, 9);
    });
    expect(seaVeil(depth)).toMatch(/^radial-gradient\(ellipse 130% 88% at 50% 108%, transparent 0%/);
  });
});

describe('the sea’s colours', () => {
  const lead = { id: 'olvy', orchestrator: true };
  const floor = (floorColor: string | null, floorSynced: boolean) => ({ floorColor, floorSynced });

  it.each([
    ['a chosen floor, not synced', lead, floor('#00ff00', false), '#00ff00', themeFromColor('#00ff00')],
    ['a chosen floor, synced', lead, floor('#00ff00', true), '#ffb627', PRODUCT_THEME],
    ['no floor chosen, not synced', lead, floor(null, false), '#ffb627', PRODUCT_THEME],
    [
      'a companion with the floor chosen',
      { id: 'engineer', orchestrator: false },
      floor('#00ff00', false),
      '#00b4d8',
      null,
    ],
  ] as const)('%s', (_label, focused, look, high, theme: OrbTheme | null) => {
    const { targets, palette } = seaLook(focused, look, themes);
    expect(targets.seaHigh).toBe(high);
    expect(palette.crest).toBe(high);
    if (theme) {
      expect(targets.flameA).toBe(theme.pole.toLowerCase());
      expect(targets.flameB).toBe(theme.accent.toLowerCase());
      expect(targets.mote).toBe(theme.accent.toLowerCase());
    }
  });

  it('sets the product theme’s low water to its pole at 35 %', () => {
    // "#ff6d00" × 0.35 per channel.
    expect(seaLook(lead, floor(null, true), themes).targets.seaLow).toBe('#592600');
    const green = seaLook(lead, floor('#00ff00', false), themes);
    const pole = themeFromColor('#00ff00').pole;
    const channel = (hex: string, at: number) => parseInt(hex.slice(at, at + 2), 16);
    for (const at of [1, 3, 5]) expect(channel(green.targets.seaLow, at)).toBe(Math.round(channel(pole, at) * 0.35));
  });

  it('gives a theme without a crest its equator for the high water and the 2D crest', () => {
    const plain: OrbTheme = { equator: '#123456', pole: '#654321', accent: '#ABCDEF', brightness: 1 };
    const look = seaLook({ id: 'x', orchestrator: false }, floor(null, true), {
      themeFor: () => plain,
      fromColor: themeFromColor,
    });
    expect(look.targets.seaHigh).toBe('#123456');
    expect(look.palette).toEqual({ crest: '#123456', pole: '#654321', accent: '#abcdef' });
  });

  it('keeps the defaults with nobody focused', () => {
    expect(seaLook(null, floor('#00ff00', false), themes)).toEqual({
      targets: { seaHigh: '#ffb627', seaLow: '#592600', flameA: '#ff6d00', flameB: '#ff8c42', mote: '#ff8c42' },
      palette: defaultSeaPalette,
    });
  });
});

describe('a frame', () => {
  it.each([
    [1 / 60, 1 / 60],
    [0.05, 0.05],
    [1, 0.05],
    [-0.2, 0],
  ])('of %s s counts as %s s', (elapsed, counted) => {
    expect(frameSeconds(elapsed)).toBeCloseTo(counted, 12);
  });

  it('eases a colour 1 − exp(−2.5 dt) of the way: about 4.08 % at 60 frames a second', () => {
    expect(colorEase(1 / 60)).toBeCloseTo(0.0408, 4);
    expect(colorEase(frameSeconds(1))).toBeCloseTo(1 - Math.exp(-0.125), 12);
    // Many small frames and one of the same length ease alike.
    let left = 1;
    for (let i = 0; i < 10; i += 1) left *= 1 - colorEase(0.005);
    expect(1 - left).toBeCloseTo(colorEase(0.05), 12);
  });

  it.each([
    [0, 0],
    [0.2, 0],
    [0.9, 0.5],
    [1.6, 1],
    [10, 1],
  ])('lets the sea appear at %s s to %s', (seconds, shown) => {
    expect(appearAt(seconds)).toBeCloseTo(shown, 12);
  });
});

describe('the pointer', () => {
  const run = (pointer: PointerState, frames: number, t: (frame: number) => number) => {
    let now = pointer;
    for (let frame = 0; frame < frames; frame += 1) now = stepPointer(now, t(frame));
    return now;
  };

  it.each([
    [0, 0, 640, 360, [-1, 1]],
    [640, 360, 1280, 720, [0, 0]],
    [1280, 720, 1280, 720, [1, -1]],
  ] as const)('maps (%i, %i) in a %i × %i window to %j', (x, y, width, height, expected) => {
    expect(pointerFromClient(x, y, width, height)).toEqual(expected);
  });

  it('follows its target 6 % per frame', () => {
    const moved = stepPointer({ ...initialPointer, target: [1, -0.5], active: true, movedAt: 0 }, 0.1);
    expect(moved.smoothed[0]).toBeCloseTo(0.06, 12);
    expect(moved.smoothed[1]).toBeCloseTo(-0.03, 12);
    expect(moved.activity).toBeCloseTo(0.06, 12);
  });

  it.each([
    ['moving', { active: true, movedAt: 10 }, 11, 'up'],
    ['still for 3 s', { active: true, movedAt: 10 }, 13.01, 'down'],
    ['out of the window', { active: false, movedAt: 10 }, 10.5, 'down'],
  ] as const)('while %s, its push goes %s', (_label, state, t, way) => {
    const start = { ...initialPointer, ...state, activity: 0.5 };
    const after = run(start, 60, () => t);
    if (way === 'up') expect(after.activity).toBeGreaterThan(0.95);
    else expect(after.activity).toBeLessThan(0.05);
  });

  it.each([
    ['parallel to the water', [0, 7, 16], [1, 0.00005, -1], [0, 0, 0]],
    ['pointing away from it', [0, 7, 16], [0, 0.5, -1], [0, 0, 0]],
    ['straight down', [2, 7, 16], [0, -1, 0], [2, -3.5, 16]],
    ['slanting ahead', [0, 7, 16], [0, -1, -2], [0, -3.5, -5]],
  ] as const)('cast %s meets the water at %j', (_label, origin, direction, hit) => {
    const point = cursorOnWater(origin, direction, -3.5);
    point.forEach((value, axis) => expect(value).toBeCloseTo(hit[axis]!, 12));
  });
});

describe('the orb’s disc', () => {
  it('is centred at (0, 0.0988) with radius 0.5359', () => {
    const { centre, radius } = orbDisc();
    expect(centre[0]).toBeCloseTo(0, 9);
    expect(centre[1]).toBeCloseTo(0.0988, 4);
    expect(radius).toBeCloseTo(0.5359, 4);
  });

  it.each([0.5, 1, 16 / 9, 2.4])('matches a 3D camera’s projection at aspect %s', (view) => {
    const camera = new PerspectiveCamera(focusSlot.fovDeg, view, 0.1, 100);
    camera.position.set(0, focusSlot.cameraHeight, focusSlot.cameraDistance);
    camera.lookAt(...focusSlot.lookAt);
    camera.updateMatrixWorld();
    const centre = new Vector3(0, 0, 0).project(camera);
    const edge = new Vector3(1.224 * 1.25, 0, 0).project(camera);
    const disc = orbDisc();
    expect(disc.centre[0]).toBeCloseTo(centre.x * view, 9);
    expect(disc.centre[1]).toBeCloseTo(centre.y, 9);
    expect(disc.radius).toBeCloseTo(Math.abs(edge.x - centre.x) * view, 9);
  });
});
