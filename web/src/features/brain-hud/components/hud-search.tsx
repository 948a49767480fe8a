// The memory search field and the line under it that says how the search went.
import { Search, X } from 'lucide-react';
import { fonts, hudFocusRing, hudNumeric, hudPanel, palette } from '../../../lib/kit';
import type { MemorySearch } from '../../../lib/memory/use-memory-search';
import { SEARCH_PLACEHOLDER } from '../lib/hud-model';

export interface HudSearchProps {
  readonly query: string;
  readonly onQuery: (query: string) => void;
  readonly onClear: () => void;
  readonly status: MemorySearch['status'];
  readonly matchedCount: number | null;
  readonly onRetry: () => void;
}

export function HudSearch({ query, onQuery, onClear, status, matchedCount, onRetry }: HudSearchProps) {
  return (
    <div className="pointer-events-auto flex flex-col gap-1.5">
      <label className="flex items-center gap-2 rounded-xl px-3 py-2" style={hudPanel}>
        <Search size={14} aria-hidden="true" style={{ color: palette.muted }} />
        <input
          type="search"
          value={query}
          aria-label={SEARCH_PLACEHOLDER}
          placeholder={SEARCH_PLACEHOLDER}
          className="min-w-0 flex-1 bg-transparent text-[13px] outline-none placeholder:text-[var(--brain-placeholder)]"
          style={{ color: palette.heading, fontFamily: fonts.sans }}
          onChange={(event) => onQuery(event.target.value)}
        />
        {query !== '' && (
          <button
            type="button"
            aria-label="Clear search"
            className={`rounded-md p-0.5 hover:bg-white/10 ${hudFocusRing}`}
            style={{ color: palette.muted }}
            onClick={onClear}
          >
            <X size={13} aria-hidden="true" />
          </button>
        )}
      </label>
      <SearchStatus status={status} matchedCount={matchedCount} onRetry={onRetry} />
    </div>
  );
}

function SearchStatus({ status, matchedCount, onRetry }: Pick<HudSearchProps, 'status' | 'matchedCount' | 'onRetry'>) {
  const line = 'flex items-center gap-1.5 px-1 text-[12px]';
  if (status === 'loading') {
    return (
      <p role="status" className={line} style={{ color: palette.secondary }}>
        <span className="h-1.5 w-1.5 animate-pulse rounded-full" style={{ background: palette.accent }} />
        Searching her memory
      </p>
    );
  }
  if (status === 'error') {
    return (
      <p role="status" className={line} style={{ color: palette.red }}>
        Search isn't reaching her memory right now.
        <button type="button" className={`underline ${hudFocusRing}`} onClick={onRetry}>
          Try again
        </button>
      </p>
    );
  }
  if (matchedCount === 0) {
    return (
      <p role="status" className={line} style={{ color: palette.muted }}>
        Nothing in her memory matches that yet
      </p>
    );
  }
  if (matchedCount !== null) {
    return (
      <p role="status" className={line} style={{ color: palette.secondary }}>
        <span key={matchedCount} className="brain-tick" style={hudNumeric(12, palette.ember)}>
          {matchedCount}
        </span>
        of these match
      </p>
    );
  }
  return null;
}
