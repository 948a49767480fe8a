import { useLayoutEffect } from 'react';
import { publishOlvyAccent, useOlvyAccent } from '../lib/kit';

/** Keeps "--olvy-accent" on the window's root element in step with the lead's colour; draws nothing. */
export function PublishedAccent() {
  const color = useOlvyAccent();
  useLayoutEffect(() => void publishOlvyAccent(color), [color]);
  return null;
}
