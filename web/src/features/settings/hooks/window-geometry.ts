// Where the floating settings window sits and how far a drag may take it.

export interface WindowBox {
  readonly width: number;
  readonly height: number;
  readonly x: number;
  readonly y: number;
}

const TOP_BAR = 48;
const BOTTOM_RESERVE = 236;
const MAX_WIDTH = 1040;
const MAX_HEIGHT = 900;
const MIN_WIDTH = 320;
const MIN_HEIGHT = 360;
const SIDE_MARGINS = 48;
const KEEP_X = 80;
const KEEP_BOTTOM = 48;

export function windowGeometry(viewportWidth: number, viewportHeight: number): WindowBox {
  const width = Math.min(MAX_WIDTH, Math.max(MIN_WIDTH, viewportWidth - SIDE_MARGINS));
  const height = Math.min(MAX_HEIGHT, Math.max(MIN_HEIGHT, viewportHeight - TOP_BAR - BOTTOM_RESERVE - 16));
  return {
    width,
    height,
    x: Math.round((viewportWidth - width) / 2),
    y: Math.round(TOP_BAR + Math.max(8, (viewportHeight - TOP_BAR - BOTTOM_RESERVE - height) / 2)),
  };
}

/** A dragged position kept partly on screen. */
export function clampWindow(
  x: number,
  y: number,
  width: number,
  viewport: { readonly width: number; readonly height: number },
): { x: number; y: number } {
  return {
    x: Math.min(Math.max(x, KEEP_X - width), Math.max(0, viewport.width - KEEP_X)),
    y: Math.min(Math.max(y, 0), Math.max(0, viewport.height - KEEP_BOTTOM)),
  };
}

export const railWidth = (windowWidth: number) => Math.min(214, Math.max(150, Math.round(windowWidth * 0.24)));
