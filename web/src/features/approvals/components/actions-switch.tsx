// Whether companions ask before acting: "Manual", or "Auto" for everything but
// deletes, sends and money.
import { useEffect, useRef, useState } from 'react';
import { palette, surfaces, shadows } from '../../../lib/kit';
import { useSetActionsMode, useToolApprovalConfig } from '../api/tool-approval-config';

const MODES = [
  { auto: false, label: 'Manual', hint: 'Companions ask before acting.' },
  { auto: true, label: 'Auto', hint: 'Companions act on their own.' },
] as const;

const AUTO_TITLE = 'Auto — companions act on their own. Deletes, sends and anything involving money still ask.';
const MANUAL_TITLE = 'Manual — companions ask before acting on your machine or your data.';

export function ActionsSwitch() {
  const config = useToolApprovalConfig();
  const setMode = useSetActionsMode();
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const auto = config.data?.tier2_auto === true;

  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setOpen(false);
    };
    const onPointer = (event: PointerEvent) => {
      if (box.current && !box.current.contains(event.target as Node)) setOpen(false);
    };
    window.addEventListener('keydown', onKey);
    window.addEventListener('pointerdown', onPointer);
    return () => {
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('pointerdown', onPointer);
    };
  }, [open]);

  const choose = (next: boolean) => {
    if (next !== auto) setMode.mutate(next, { onSuccess: () => setOpen(false) });
    else setOpen(false);
  };

  return (
    <div ref={box} className="relative inline-flex">
      <button
        type="button"
        aria-haspopup="menu"
        aria-expanded={open}
        title={auto ? AUTO_TITLE : MANUAL_TITLE}
        onClick={() => setOpen((was) => !was)}
        className="flex items-center gap-2 rounded px-2 py-1 text-xs"
        style={{ border: `1px solid ${palette.border2}`, color: palette.secondary }}
      >
        <span>Actions</span>
        <span className="font-semibold" style={{ color: auto ? palette.accent : palette.body }}>
          {auto ? 'Auto' : 'Manual'}
        </span>
      </button>
      {open && (
        <div
          role="menu"
          aria-label="Mode"
          className="absolute bottom-full left-0 z-50 mb-1 flex w-64 flex-col gap-1 rounded p-2"
          style={{
            background: surfaces.dropdown.background,
            backdropFilter: surfaces.dropdown.backdropFilter,
            boxShadow: shadows.dropdown,
            border: `1px solid ${palette.border2}`,
          }}
        >
          <span className="px-1 text-[10px] uppercase tracking-[0.08em]" style={{ color: palette.muted }}>
            Mode
          </span>
          {MODES.map((mode) => (
            <button
              key={mode.label}
              type="button"
              role="menuitemradio"
              aria-checked={mode.auto === auto}
              disabled={setMode.isPending}
              onClick={() => choose(mode.auto)}
              className="flex flex-col items-start rounded px-2 py-1 text-left"
              style={{ background: mode.auto === auto ? palette.surface : undefined }}
            >
              <span className="text-xs font-semibold" style={{ color: palette.body }}>
                {mode.label}
              </span>
              <span className="text-[11px]" style={{ color: palette.muted }}>
                {mode.hint}
              </span>
            </button>
          ))}
          <p className="px-1 text-[11px]" style={{ color: palette.muted }}>
            Deletes, sends and anything involving money always ask.
          </p>
        </div>
      )}
    </div>
  );
}
