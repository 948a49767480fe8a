// Settings over the world: a floating, draggable window with the rail on the
// left and the chosen section's pane on the right.
import { X } from 'lucide-react';
import { useCallback, useEffect, useRef, useState, type MouseEvent as ReactMouseEvent, type ReactNode } from 'react';
import { headerStrip, SETTINGS_CSS, worldGlass } from '../../../components/settings-kit';
import { fonts, palette } from '../../../lib/kit';
import { selectRightInset, useStageAreaStore } from '../../../stores/stage-area-store';
import { useSwarmStore } from '../../../stores/swarm-store';
import { DEFAULT_SECTION, resolveSection } from '../hooks/sections';
import { SETTINGS_CLOSE_EVENT } from '../hooks/settings-open';
import { useSettingsStore } from '../hooks/settings-store';
import { clampWindow, railWidth, windowGeometry, type WindowBox } from '../hooks/window-geometry';
import { SettingsPane, type SettingsPanes } from './settings-pane';
import { SettingsRail } from './settings-rail';

const viewportNow = () => ({ width: window.innerWidth, height: window.innerHeight });

const FIELD_TAGS = new Set(['INPUT', 'TEXTAREA', 'SELECT']);

/** Every way of closing first clears the world's settings shortcut. */
const resetShortcut = () =>
  useSwarmStore.setState({ panelOpen: false, panelSection: null, panelSize: 'quick', panelTab: null });

export interface SettingsWindowShellProps {
  readonly box: WindowBox;
  readonly onClose: () => void;
  readonly onDragStart: (event: ReactMouseEvent) => void;
  readonly children: ReactNode;
}

export function SettingsWindowShell({ box, onClose, onDragStart, children }: SettingsWindowShellProps) {
  return (
    <div
      role="dialog"
      aria-label="Settings"
      data-settings-window
      className="settings-window-in fixed z-[60] flex flex-col overflow-hidden"
      style={{ ...worldGlass, left: box.x, top: box.y, width: box.width, height: box.height }}
    >
      <style>{SETTINGS_CSS}</style>
      <div
        data-drag-handle
        onMouseDown={onDragStart}
        className="relative flex shrink-0 cursor-grab items-center gap-2.5 px-4 select-none"
        style={headerStrip}
      >
        <span aria-hidden className="absolute left-1/2 top-1.5 flex -translate-x-1/2 gap-1" data-grip>
          {[0, 1, 2].map((dot) => (
            <span
              key={dot}
              className="rounded-full"
              style={{ width: 3, height: 3, background: 'rgba(255,255,255,0.3)' }}
            />
          ))}
        </span>
        <span
          aria-hidden
          className="rounded-full"
          style={{ width: 8, height: 8, background: palette.accent, boxShadow: `0 0 8px ${palette.accentGlow}` }}
        />
        <span
          className="flex-1"
          style={{
            fontFamily: fonts.mono,
            fontSize: 10,
            fontWeight: 700,
            letterSpacing: '0.14em',
            textTransform: 'uppercase',
            color: palette.heading,
          }}
        >
          Settings
        </span>
        <button
          type="button"
          aria-label="Close settings"
          onClick={onClose}
          className="flex h-6 w-6 items-center justify-center rounded-md text-white/60 hover:text-white/95"
        >
          <X size={14} aria-hidden />
        </button>
      </div>
      <div className="flex min-h-0 flex-1">{children}</div>
    </div>
  );
}

export interface SettingsWindowProps {
  readonly onClose: () => void;
  readonly panes: SettingsPanes;
}

export function SettingsWindow({ onClose, panes }: SettingsWindowProps) {
  const section = useSettingsStore((state) => resolveSection(state.section) ?? DEFAULT_SECTION);
  const setSection = useSettingsStore((state) => state.setSection);
  const rightInset = useStageAreaStore(selectRightInset);
  const [viewport, setViewport] = useState(viewportNow);
  const [dragged, setDragged] = useState<{ x: number; y: number } | null>(null);
  const closeRef = useRef(onClose);
  useEffect(() => {
    closeRef.current = onClose;
  });
  const close = useCallback(() => {
    resetShortcut();
    closeRef.current();
  }, []);

  // Each opening takes a section another view left for it.
  useEffect(() => useSettingsStore.getState().arrive(), []);

  // Any change of the viewport or of the stage's right inset places the window afresh.
  const firstInset = useRef(rightInset);
  useEffect(() => {
    if (rightInset === firstInset.current) return;
    firstInset.current = rightInset;
    setDragged(null);
  }, [rightInset]);

  useEffect(() => {
    const onResize = () => {
      setViewport(viewportNow());
      setDragged(null);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      const target = event.target as HTMLElement | null;
      if (target && FIELD_TAGS.has(target.tagName)) return;
      close();
    };
    const unsubscribe = useSwarmStore.subscribe((state, previous) => {
      if (state.focusIndex !== previous.focusIndex) close();
    });
    window.addEventListener(SETTINGS_CLOSE_EVENT, close);
    window.addEventListener('keydown', onKey);
    window.addEventListener('resize', onResize);
    return () => {
      unsubscribe();
      window.removeEventListener(SETTINGS_CLOSE_EVENT, close);
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('resize', onResize);
    };
  }, [close]);

  const placed = windowGeometry(viewport.width, viewport.height);
  const box = { ...placed, ...(dragged ?? {}) };

  const startDrag = (event: ReactMouseEvent) => {
    if (event.button !== 0 || (event.target as HTMLElement).closest('button')) return;
    event.preventDefault();
    (document.activeElement as HTMLElement | null)?.blur?.();
    const from = { mouseX: event.clientX, mouseY: event.clientY, x: box.x, y: box.y };
    const onMove = (move: MouseEvent) => {
      setDragged(
        clampWindow(from.x + move.clientX - from.mouseX, from.y + move.clientY - from.mouseY, box.width, viewportNow()),
      );
    };
    const onUp = () => {
      window.removeEventListener('mousemove', onMove);
      window.removeEventListener('mouseup', onUp);
    };
    window.addEventListener('mousemove', onMove);
    window.addEventListener('mouseup', onUp);
  };

  return (
    <SettingsWindowShell box={box} onClose={close} onDragStart={startDrag}>
      <SettingsRail section={section} onSection={setSection} width={railWidth(box.width)} />
      <div className="flex min-h-0 min-w-0 flex-1 flex-col" style={{ padding: '16px 20px 18px' }}>
        <SettingsPane section={section} panes={panes} />
      </div>
    </SettingsWindowShell>
  );
}
