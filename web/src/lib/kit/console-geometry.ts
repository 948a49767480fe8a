// Where the console drawer sits and how wide its content is.

const CONSOLE_MAX_WIDTH = 340;
const CONTENT_LEFT = 32;
const CONTENT_INSET = 12;

/** The drawer's width: at most 340 px and at most 90 % of the viewport (the window's by default). */
export function consoleWidth(viewportWidth?: number): number {
  const width = viewportWidth ?? (typeof window === 'undefined' ? undefined : window.innerWidth);
  // Without a window (rendering ahead of one) the drawer takes its full width.
  if (width === undefined) return CONSOLE_MAX_WIDTH;
  return Math.min(CONSOLE_MAX_WIDTH, Math.round(0.9 * width));
}

export function consoleContentRect(viewportWidth?: number): { left: number; width: number } {
  return { left: CONTENT_LEFT, width: consoleWidth(viewportWidth) - 2 * CONTENT_INSET };
}

export const consoleGeometry = {
  consoleWidth,
  consoleContentRect,
  /** The getting-started card's height, which the console adds to its bottom padding. */
  gettingStartedHeightProperty: '--getting-started-h',
} as const;
