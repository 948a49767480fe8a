// The content zoom of detached windows, shared by all of them through page storage.
import { useEffect, useState } from 'react';
import { pageStorage, type KeyValueStorage } from '../../../lib/page/page-storage';

export const DETACHED_ZOOM_KEY = 'olvy_detached_zoom';
export const DEFAULT_DETACHED_ZOOM = 1.15;
export const MIN_DETACHED_ZOOM = 0.7;
export const MAX_DETACHED_ZOOM = 2;
const STEP = 0.1;

export function storedDetachedZoom(storage: KeyValueStorage): number {
  const text = storage.get(DETACHED_ZOOM_KEY);
  const value = text === null || text.trim() === '' ? NaN : Number(text);
  return Number.isFinite(value) && value > 0 ? value : DEFAULT_DETACHED_ZOOM;
}

/** The zoom after a key pressed with the command or control key; null for any other key. */
export function zoomForKey(zoom: number, key: string): number | null {
  if (key === '=' || key === '+') return Math.min(MAX_DETACHED_ZOOM, zoom + STEP);
  if (key === '-') return Math.max(MIN_DETACHED_ZOOM, zoom - STEP);
  if (key === '0') return DEFAULT_DETACHED_ZOOM;
  return null;
}

/** The zoom, changed from the keyboard and stored at once as text. */
export function useDetachedZoom(storage: KeyValueStorage = pageStorage): number {
  const [zoom, setZoom] = useState(() => storedDetachedZoom(storage));
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!event.metaKey && !event.ctrlKey) return;
      setZoom((current) => {
        const next = zoomForKey(current, event.key);
        if (next === null) return current;
        event.preventDefault();
        storage.set(DETACHED_ZOOM_KEY, String(next));
        return next;
      });
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [storage]);
  return zoom;
}
