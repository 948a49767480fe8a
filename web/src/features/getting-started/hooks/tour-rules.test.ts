import { afterEach, describe, expect, it } from 'vitest';
import { glideFactor, glideRect, readAnchor, tourCardPosition, type Placement, type Rect } from './tour-rules';

const view = { width: 1200, height: 800 };
const card = { width: 360, height: 180 };
const rect = (left: number, top: number, width = 100, height = 40): Rect => ({ left, top, width, height });

describe('the tour card position', () => {
  it.each<[string, Rect | null, Placement, { left: number; top: number }]>([
    ['no anchor: centred, its middle at 58 % of the height', null, 'left', { left: 420, top: 800 * 0.58 - 90 }],
    ['"center" ignores the anchor', rect(40, 40), 'center', { left: 420, top: 800 * 0.58 - 90 }],
    ['"left" that fits', rect(800, 300), 'left', { left: 422, top: 230 }],
    ['"left" that does not fit goes right', rect(100, 300), 'left', { left: 218, top: 230 }],
    ['"right" that does not fit goes left', rect(1000, 300), 'right', { left: 622, top: 230 }],
    ['"above" that does not fit goes below', rect(500, 60), 'above', { left: 370, top: 118 }],
    ['"below" that does not fit goes above', rect(500, 700), 'below', { left: 370, top: 502 }],
    ['clamped to 16 px from the edges', rect(0, 0, 20, 20), 'below', { left: 16, top: 38 }],
    ['clamped at the right and bottom too', rect(1180, 780, 20, 20), 'right', { left: 802, top: 604 }],
  ])('%s', (_case, anchor, placement, expected) => {
    expect(tourCardPosition(anchor, placement, card, view)).toEqual(expected);
  });
});

describe('the spotlight glide', () => {
  it('moves by 1 − 0.0025^seconds, the elapsed time capped at 64 ms', () => {
    expect(glideFactor(16)).toBeCloseTo(1 - 0.0025 ** 0.016, 10);
    expect(glideFactor(200)).toBeCloseTo(1 - 0.0025 ** 0.064, 10);
    expect(glideFactor(200)).toBe(glideFactor(64));
  });

  it('glides part of the way, and jumps under reduced motion', () => {
    const from = rect(0, 0, 100, 100);
    const to = rect(100, 200, 300, 100);
    const k = glideFactor(16);
    expect(glideRect(from, to, 16, false)).toEqual({ left: 100 * k, top: 200 * k, width: 100 + 200 * k, height: 100 });
    expect(glideRect(from, to, 16, true)).toEqual(to);
  });
});

describe('an anchor on the page', () => {
  afterEach(() => document.body.replaceChildren());

  it('is the first marked element with a size; a missing or empty one is none', () => {
    expect(readAnchor('voice-pill')).toBeNull();
    const empty = document.createElement('div');
    empty.dataset.walkthroughId = 'voice-pill';
    document.body.append(empty);
    expect(readAnchor('voice-pill')).toBeNull();
    const shown = document.createElement('div');
    shown.dataset.walkthroughId = 'voice-pill';
    shown.getBoundingClientRect = () => DOMRect.fromRect({ x: 5, y: 6, width: 70, height: 20 });
    document.body.append(shown);
    expect(readAnchor('voice-pill')).toEqual({ left: 5, top: 6, width: 70, height: 20 });
  });
});
