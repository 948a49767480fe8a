// Copying a known text from a click, with the short "copied" mark that follows.
import { useEffect, useRef, useState } from 'react';
import type { Clock, TimerHandle } from './clock';

/** How long the "copied" mark stays. */
export const COPIED_MS = 2_000;

/** Writes the text from within the click that asked for it; a refusal is ignored. */
export function copyText(text: string): void {
  void navigator.clipboard?.writeText(text).catch(() => {});
}

/** `copy` writes the text and sets `copied` for `ms` (COPIED_MS unless given) on `clock`. */
export function useCopied(clock: Clock, ms: number = COPIED_MS) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<TimerHandle | null>(null);
  useEffect(() => () => void (timer.current !== null && clock.clearTimeout(timer.current)), [clock]);
  const copy = (text: string) => {
    copyText(text);
    setCopied(true);
    if (timer.current !== null) clock.clearTimeout(timer.current);
    timer.current = clock.setTimeout(() => {
      timer.current = null;
      setCopied(false);
    }, ms);
  };
  return { copied, copy };
}

// The clipboard takes a write only while the click that asked for it is
// being handled, not after an answer has come; so the write starts at once
// with the text still to come, where the page's clipboard can take that.
export function writeToClipboard(text: Promise<string>): Promise<void> {
  if (typeof ClipboardItem !== 'undefined' && typeof navigator.clipboard?.write === 'function') {
    const blob = text.then((value) => new Blob([value], { type: 'text/plain' }));
    return navigator.clipboard.write([new ClipboardItem({ 'text/plain': blob })]);
  }
  return text.then((value) => navigator.clipboard.writeText(value));
}
