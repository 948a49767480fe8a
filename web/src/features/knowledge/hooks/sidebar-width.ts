// The sidebar's width: dragged by its edge and kept between sessions.
import type { KeyValueStorage } from '../../../lib/page/page-storage';

export const SIDEBAR_WIDTH_KEY = 'olvy_knowledge_sidebar_width';
export const SIDEBAR_WIDTH = { initial: 260, min: 220, max: 500 } as const;

export const clampWidth = (width: number) =>
  Math.min(SIDEBAR_WIDTH.max, Math.max(SIDEBAR_WIDTH.min, Math.round(width)));

/** The stored width, kept in bounds; nothing or something unreadable gives the default. */
export function storedWidth(storage: KeyValueStorage): number {
  const stored = Number.parseInt(storage.get(SIDEBAR_WIDTH_KEY) ?? '', 10);
  return Number.isFinite(stored) ? clampWidth(stored) : SIDEBAR_WIDTH.initial;
}

export const storeWidth = (storage: KeyValueStorage, width: number) =>
  storage.set(SIDEBAR_WIDTH_KEY, String(clampWidth(width)));
