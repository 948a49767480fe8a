// Focus for a modal dialog: it moves in when the dialog opens, Tab and
// Shift+Tab cycle inside it, Escape asks to close, and focus goes back where it
// was when the dialog goes away.
import { useEffect, useRef, useState, type KeyboardEvent, type RefObject } from 'react';

const focusable =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/** The elements Tab visits inside `container`, in order. */
export function tabStops(container: HTMLElement): HTMLElement[] {
  return Array.from(container.querySelectorAll<HTMLElement>(focusable)).filter((each) => !each.hidden);
}

/**
 * The element Tab (or Shift+Tab) should move to from `active` when the move
 * would leave the dialog; null when the browser's own move stays inside.
 */
export function wrappedTarget(
  stops: readonly HTMLElement[],
  active: Element | null,
  back: boolean,
): HTMLElement | null {
  const first = stops[0];
  const last = stops[stops.length - 1];
  if (!first || !last) return null;
  const index = active instanceof HTMLElement ? stops.indexOf(active) : -1;
  if (index === -1) return back ? last : first;
  if (back && index === 0) return last;
  if (!back && index === stops.length - 1) return first;
  return null;
}

export interface DialogFocus {
  /** On the dialog's root element, which must take focus (tabIndex -1). */
  readonly onKeyDown: (event: KeyboardEvent<HTMLElement>) => void;
}

/**
 * `dialog` is the dialog's root; a control inside it marked `autoFocus` takes
 * the focus, else the root does. `onEscape` runs on Escape; null while Escape
 * does nothing.
 */
export function useDialogFocus(dialog: RefObject<HTMLElement | null>, onEscape: (() => void) | null): DialogFocus {
  // Read while rendering: by the time effects run, autoFocus has already moved it.
  const [before] = useState(() => document.activeElement);
  const escape = useRef(onEscape);
  useEffect(() => {
    escape.current = onEscape;
  });

  useEffect(() => {
    const root = dialog.current;
    if (root && !root.contains(document.activeElement)) root.focus();
    return () => {
      // Back where the user was, unless that place went away meanwhile.
      if (before instanceof HTMLElement && before.isConnected) before.focus();
    };
  }, [dialog, before]);

  return {
    onKeyDown(event) {
      if (event.key === 'Escape') {
        if (!escape.current) return;
        event.preventDefault();
        event.stopPropagation();
        escape.current();
        return;
      }
      if (event.key !== 'Tab' || !dialog.current) return;
      const target = wrappedTarget(tabStops(dialog.current), document.activeElement, event.shiftKey);
      if (!target) return;
      event.preventDefault();
      target.focus();
    },
  };
}
