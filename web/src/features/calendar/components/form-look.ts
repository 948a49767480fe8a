// The calendar's field and panel looks, shared by its dialog and menu.
import type { CSSProperties } from 'react';
import { palette, shadows, surfaces } from '../../../lib/kit';

export const fieldStyle: CSSProperties = {
  background: palette.surface,
  border: `1px solid ${palette.border2}`,
  color: palette.body,
};
export const FIELD_CLASS = 'w-full rounded-md px-2.5 py-1.5 text-[13px] outline-none';
export const LABEL_CLASS = 'flex flex-col gap-1 text-[12px]';
export const labelStyle: CSSProperties = { color: palette.muted };

export const panelStyle: CSSProperties = {
  background: surfaces.modal.background,
  border: `1px solid ${palette.border2}`,
  boxShadow: shadows.modal,
};
