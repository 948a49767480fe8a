// What a member made by dragging "+" is called, what colour it gets and which
// voice it speaks with.
import type { Helper } from '../../../lib/cloud/helpers';

/** Bots one companion may have. */
export const BOT_LIMIT = 10;

export const VOICE_POOL = [
  'Nadia',
  'Olivia',
  'Loretta',
  'Lauren',
  'Kelsey',
  'Jessica',
  'Darlene',
  'Nate',
  'Shaun',
  'Ethan',
  'Blake',
  'Tyler',
  'Evan',
  'Jake',
  'Brian',
] as const;

export type MemberKind = 'companion' | 'bot';

/**
 * "Companion <k>" or "Bot <k>": k starts at the current whole second mod 10000
 * and moves on past every number a cached member already carries in any letter
 * case, so two members never share a chat slug.
 */
export function memberName(kind: MemberKind, nowMs: number, helpers: readonly Pick<Helper, 'name'>[]): string {
  const word = kind === 'companion' ? 'Companion' : 'Bot';
  const taken = new Set(helpers.map((h) => (typeof h.name === 'string' ? h.name.toLowerCase() : '')));
  let k = Math.floor(nowMs / 1000) % 10000;
  for (let tries = 0; tries < 10000 && taken.has(`${word} ${k}`.toLowerCase()); tries++) k = (k + 1) % 10000;
  return `${word} ${k}`;
}

/** The hue in degrees of "#rrggbb", or null for anything else. */
export function hueOf(color: string | null | undefined): number | null {
  const match = /^#([0-9a-f]{6})$/i.exec(color ?? '');
  if (!match?.[1]) return null;
  const value = Number.parseInt(match[1], 16);
  const r = ((value >> 16) & 255) / 255;
  const g = ((value >> 8) & 255) / 255;
  const b = (value & 255) / 255;
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const d = max - min;
  if (d === 0) return 0;
  let h: number;
  if (max === r) h = ((g - b) / d) % 6;
  else if (max === g) h = (b - r) / d + 2;
  else h = (r - g) / d + 4;
  return (h * 60 + 360) % 360;
}

export function hslToHex(hue: number, saturation: number, lightness: number): string {
  const s = saturation / 100;
  const l = lightness / 100;
  const a = s * Math.min(l, 1 - l);
  const channel = (n: number) => {
    const k = (n + hue / 30) % 12;
    const c = l - a * Math.max(-1, Math.min(k - 3, 9 - k, 1));
    return Math.round(c * 255)
      .toString(16)
      .padStart(2, '0');
  };
  return `#${channel(0)}${channel(8)}${channel(4)}`;
}

const angularDistance = (a: number, b: number) => {
  const d = Math.abs(a - b) % 360;
  return Math.min(d, 360 - d);
};

/** The hue (steps of 5) farthest from every given hue; the first of equals wins. */
export function farthestHue(hues: readonly number[]): number {
  let best = 0;
  let bestScore = -1;
  for (let hue = 0; hue < 360; hue += 5) {
    const score = hues.length === 0 ? Infinity : Math.min(...hues.map((h) => angularDistance(hue, h)));
    if (score > bestScore) {
      best = hue;
      bestScore = score;
    }
  }
  return best;
}

/** A new companion's colour: the farthest hue from the existing companions', at 75 % saturation and 55 % lightness. */
export function newCompanionColor(helpers: readonly Helper[]): string {
  const hues = helpers
    .filter((h) => h.agent_type === 'companion')
    .map((h) => hueOf(h.color))
    .filter((h): h is number => h !== null);
  return hslToHex(farthestHue(hues), 75, 55);
}

/** A pool voice nobody uses yet; once all are taken, any pool voice. */
export function pickVoice(helpers: readonly Helper[], random: () => number = Math.random): string {
  const used = new Set(helpers.map((h) => h.voice_id).filter(Boolean));
  const free = VOICE_POOL.filter((voice) => !used.has(voice));
  const from: readonly string[] = free.length > 0 ? free : VOICE_POOL;
  return from[Math.min(from.length - 1, Math.floor(random() * from.length))] ?? VOICE_POOL[0];
}
