// One page of a long list, and the control that moves between pages.
import { ChevronLeft, ChevronRight } from 'lucide-react';
import { fonts, palette } from '../../lib/kit';

export interface PageSlice<T> {
  readonly shown: T[];
  readonly page: number;
  readonly pages: number;
}

export function pageSlice<T>(items: readonly T[], page: number, size: number): PageSlice<T> {
  const pages = Math.max(1, Math.ceil(items.length / size));
  const clamped = Math.min(Math.max(0, Math.floor(page)), pages - 1);
  return { shown: items.slice(clamped * size, (clamped + 1) * size), page: clamped, pages };
}

export interface PagerProps {
  readonly page: number;
  readonly size: number;
  readonly total: number;
  readonly onPage: (page: number) => void;
  readonly label: string;
}

export function Pager({ page, size, total, onPage, label }: PagerProps) {
  const pages = Math.max(1, Math.ceil(total / size));
  if (pages <= 1) return null;
  const first = page * size + 1;
  const last = Math.min(total, (page + 1) * size);
  const arrow = (direction: 'Previous' | 'Next', disabled: boolean, to: number) => {
    const Icon = direction === 'Previous' ? ChevronLeft : ChevronRight;
    return (
      <button
        type="button"
        aria-label={`${direction} ${label}`}
        disabled={disabled}
        onClick={() => onPage(to)}
        className="flex items-center justify-center rounded-md"
        style={{
          width: 22,
          height: 20,
          border: `1px solid ${palette.border}`,
          color: palette.secondary,
          opacity: disabled ? 0.35 : 1,
        }}
      >
        <Icon size={12} aria-hidden />
      </button>
    );
  };
  return (
    <div className="flex items-center justify-end gap-2">
      <span style={{ fontFamily: fonts.mono, fontSize: 11, color: palette.muted }}>
        {first}–{last} of {total}
      </span>
      {arrow('Previous', page <= 0, page - 1)}
      {arrow('Next', page >= pages - 1, page + 1)}
    </div>
  );
}
