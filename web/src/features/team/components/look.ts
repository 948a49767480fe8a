// The team view's panels, fields and small buttons.
import type { CSSProperties } from 'react';
import { palette } from '../../../lib/kit';

export const PANEL = 'flex flex-col gap-3 rounded-lg p-4';
export const panelStyle: CSSProperties = { background: palette.surface, border: `1px solid ${palette.border}` };
export const FIELD = 'w-full rounded-md bg-transparent px-3 py-2 text-sm outline-none';
export const fieldStyle: CSSProperties = { border: `1px solid ${palette.border2}`, color: palette.body };
export const SMALL_BUTTON = 'rounded-md px-2.5 py-1 text-xs disabled:opacity-50';
export const smallButtonStyle: CSSProperties = { border: `1px solid ${palette.border2}`, color: palette.body };
