// The jump palette: one field that reaches any companion of the world or any
// view, with the keyboard alone.
import { useMemo, useState, type KeyboardEvent } from 'react';
import { palette, shadows, surfaces, withAlpha } from '../../../lib/kit';
import { accentOfAgent } from '../../../stores/orb-themes';
import { useSwarmStore } from '../../../stores/swarm-store';
import type { ViewEntry } from '../hooks/shell-rules';
import { clampHighlight, isCurrentView, paletteRows, stepHighlight, type PaletteRow } from '../hooks/top-bar-rules';

export interface JumpPaletteProps {
  readonly views: readonly ViewEntry[];
  readonly activeNav: string;
  readonly showCompanions: boolean;
  readonly onNavigate: (view: string) => void;
  readonly onClose: () => void;
}

export function JumpPalette({ views, activeNav, showCompanions, onNavigate, onClose }: JumpPaletteProps) {
  const roster = useSwarmStore((state) => state.orchestrators);
  const focusedId = useSwarmStore((state) => state.orchestrators[state.focusIndex]?.id);
  const [query, setQuery] = useState('');
  const [highlight, setHighlight] = useState(0);
  const groups = useMemo(
    () => paletteRows({ query, roster, views, showCompanions }),
    [query, roster, views, showCompanions],
  );
  const rows = useMemo(() => [...groups.companions, ...groups.views], [groups]);
  const active = clampHighlight(highlight, rows.length);

  const open = (row: PaletteRow) => {
    onClose();
    if (row.kind === 'view') {
      onNavigate(row.id);
      return;
    }
    const swarm = useSwarmStore.getState();
    swarm.setCameraMode('orbs');
    const index = swarm.orchestrators.findIndex((entry) => entry.id === row.id);
    if (index >= 0) useSwarmStore.getState().setFocusIndex(index);
    onNavigate('world');
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      setHighlight(stepHighlight(active, rows.length, event.key === 'ArrowDown' ? 1 : -1));
    } else if (event.key === 'Enter') {
      event.preventDefault();
      const row = rows[active];
      if (row) open(row);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      onClose();
    }
  };

  const renderRow = (row: PaletteRow, index: number) => {
    const lit = index === active;
    const current = row.kind === 'view' && isCurrentView(row.id, activeNav, focusedId);
    return (
      <li key={`${row.kind}:${row.id}`} role="option" aria-selected={lit} data-kind={row.kind} data-view={row.id}>
        <button
          type="button"
          tabIndex={-1}
          onMouseEnter={() => setHighlight(index)}
          onClick={() => open(row)}
          className="flex w-full items-center gap-2.5 rounded-lg px-3 py-2 text-left text-[13px]"
          style={{ color: lit ? palette.heading : palette.body, background: lit ? palette.surface : 'transparent' }}
        >
          {row.kind === 'companion' && (
            <span aria-hidden className="h-2 w-2 shrink-0 rounded-full" style={{ background: accentOfAgent(row.id) }} />
          )}
          <span data-row-label className="min-w-0 flex-1 truncate">
            {row.label}
          </span>
          {current && (
            <span className="text-[10px] uppercase tracking-wider" style={{ color: palette.muted }}>
              current
            </span>
          )}
        </button>
      </li>
    );
  };

  const heading = (text: string) => (
    <li
      role="presentation"
      className="px-3 pb-1 pt-2 text-[10px] uppercase tracking-wider"
      style={{ color: palette.muted }}
    >
      {text}
    </li>
  );

  return (
    <div
      className="fixed inset-0 z-[90]"
      style={{ background: surfaces.overlay.background, backdropFilter: surfaces.overlay.backdropFilter }}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label="Jump to"
        className="mx-auto overflow-hidden rounded-2xl"
        style={{
          width: 560,
          maxWidth: 'calc(100vw - 32px)',
          marginTop: '12vh',
          background: surfaces.modal.background,
          backdropFilter: surfaces.modal.backdropFilter,
          border: `1px solid ${palette.border2}`,
          boxShadow: shadows.modal,
        }}
      >
        <div className="flex items-center gap-2 px-4" style={{ borderBottom: `1px solid ${palette.border}` }}>
          <input
            autoFocus
            role="combobox"
            aria-expanded
            aria-controls="jump-palette-results"
            aria-label={showCompanions ? 'Jump to a companion or view' : 'Jump to a view'}
            placeholder={showCompanions ? 'Jump to a companion or view...' : 'Jump to a view...'}
            value={query}
            onChange={(event) => {
              setQuery(event.target.value);
              setHighlight(0);
            }}
            onKeyDown={onKeyDown}
            className="min-w-0 flex-1 bg-transparent py-3.5 text-[14px] outline-none"
            style={{ color: palette.heading }}
          />
          <kbd
            className="rounded px-1.5 py-0.5 text-[10px]"
            style={{ color: palette.muted, border: `1px solid ${withAlpha('#ffffff', 0.12)}` }}
          >
            esc
          </kbd>
        </div>
        {rows.length === 0 ? (
          <p className="px-4 py-6 text-center text-[13px]" style={{ color: palette.muted }}>
            No matches — try a companion name or a destination.
          </p>
        ) : (
          <ul id="jump-palette-results" role="listbox" className="max-h-[50vh] overflow-y-auto p-2">
            {groups.companions.length > 0 && heading('Companions')}
            {groups.companions.map((row, index) => renderRow(row, index))}
            {groups.views.length > 0 && heading('Views')}
            {groups.views.map((row, index) => renderRow(row, groups.companions.length + index))}
          </ul>
        )}
      </div>
    </div>
  );
}
