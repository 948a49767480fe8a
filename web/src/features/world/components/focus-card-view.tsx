// The focused companion's card over the world: its personality summary and a
// way back. Only companions have cards; focusing the memory or the shop
// closes it.
import { useEffect, type CSSProperties } from 'react';
import { fonts, palette, surfaces } from '../../../lib/kit';
import { useSwarmStore } from '../../../stores/swarm-store';
import type { Helper } from '../../../lib/cloud/helpers';
import { isCompanionId, usePersonalitySummary } from '../api/personality-summary';

export const isCustomCompanion = (companion: Pick<Helper, 'is_custom'>): boolean => companion.is_custom === true;

function CardSummary({ id, label, shown }: { readonly id: string; readonly label: string; readonly shown: boolean }) {
  // Asked only while shown; what it last said stays through the fade-out.
  const summary = usePersonalitySummary(id, shown);
  const quiet: CSSProperties = { color: palette.muted, fontSize: 13 };
  if (!isCompanionId(id) || summary.isPending) return <p style={quiet}>Loading…</p>;
  if (summary.isError) return <p style={{ ...quiet, color: palette.red }}>Couldn&apos;t load {label}&apos;s card.</p>;
  if (summary.data === '') return <p style={quiet}>No personality summary yet.</p>;
  return (
    <p style={{ color: palette.body, fontSize: 15, lineHeight: 1.6, whiteSpace: 'pre-wrap', maxWidth: 560 }}>
      {summary.data}
    </p>
  );
}

const exitPill: CSSProperties = {
  position: 'absolute',
  top: 12,
  right: 16,
  padding: '5px 12px',
  borderRadius: 9999,
  cursor: 'pointer',
  fontFamily: fonts.mono,
  fontSize: 10,
  fontWeight: 700,
  letterSpacing: '0.08em',
  textTransform: 'uppercase',
  color: palette.secondary,
  background: surfaces.panel.background,
  border: `1px solid ${palette.border2}`,
};

export function FocusCardView({ hidden = false }: { readonly hidden?: boolean }) {
  const open = useSwarmStore((state) => state.cardViewOpen);
  const focused = useSwarmStore((state) => state.orchestrators[state.focusIndex]);
  const isCompanion = focused !== undefined && focused.kind === undefined;

  useEffect(() => {
    if (open && focused?.kind !== undefined) useSwarmStore.getState().closeCardView();
  }, [open, focused?.kind]);

  const shown = open && !hidden && isCompanion;
  useEffect(() => {
    if (!shown) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented) return;
      event.preventDefault();
      useSwarmStore.getState().closeCardView();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [shown]);

  if (!isCompanion) return null;
  return (
    <div
      role="dialog"
      aria-label={`${focused.label}'s card`}
      aria-hidden={!shown}
      inert={!shown}
      className="absolute inset-x-0 flex flex-col items-center justify-center px-6"
      style={{
        top: 48,
        bottom: 108,
        zIndex: 10,
        opacity: shown ? 1 : 0,
        visibility: shown ? 'visible' : 'hidden',
        transition: 'opacity 0.22s ease, visibility 0.22s ease',
      }}
    >
      <button
        type="button"
        style={exitPill}
        aria-label="Exit — return to the world"
        title="Exit — return to the world"
        onClick={() => useSwarmStore.getState().closeCardView()}
      >
        Exit
      </button>
      <CardSummary id={focused.id} label={focused.label} shown={shown} />
    </div>
  );
}
