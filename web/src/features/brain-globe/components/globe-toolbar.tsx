// The globe's controls: the drag mode, zoom out and in with the readout,
// reset, motion and all labels, and a hint of what the pointer does.
import type { ReactNode } from 'react';
import { fonts } from '../../../lib/kit';
import { useWindowWidth } from '../../../lib/page/window-width';
import { useBrainFocusStore } from '../../../stores/brain-focus-store';
import { useGlobeControl } from '../hooks/globe-control';

export const TOOLBAR_ZOOM_STEP = 1.18;
/** Below this window width the toolbar sits lower. */
const NARROW_WIDTH = 950;

function ToolButton({
  label,
  title,
  pressed,
  onClick,
  children,
}: {
  label?: string;
  title?: string;
  pressed?: boolean;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      aria-label={label}
      title={title}
      aria-pressed={pressed}
      onClick={onClick}
      className="rounded-md px-2.5 py-1 text-xs hover:bg-white/10"
      style={{ color: 'rgba(255,255,255,0.86)', outlineColor: '#a99bff' }}
    >
      {children}
    </button>
  );
}

export function GlobeToolbar() {
  const zoom = useGlobeControl((s) => s.zoom);
  const mode = useGlobeControl((s) => s.mode);
  const bottom = useWindowWidth() < NARROW_WIDTH ? 151 : 170;
  const request = useGlobeControl((s) => s.request);
  const motionPaused = useBrainFocusStore((s) => s.motionPaused);
  const showAllLabels = useBrainFocusStore((s) => s.showAllLabels);
  return (
    <div className="pointer-events-none absolute inset-x-0 flex flex-col items-center gap-1" style={{ bottom }}>
      <div
        role="toolbar"
        aria-label="Brain view controls"
        className="pointer-events-auto flex items-center gap-1 rounded-[12px] px-2 py-1"
        style={{ background: 'rgba(8,7,18,.8)', border: '1px solid rgba(255,255,255,0.08)', fontFamily: fonts.sans }}
      >
        <ToolButton pressed={mode === 'rotate'} onClick={() => useGlobeControl.getState().setMode('rotate')}>
          Rotate
        </ToolButton>
        <ToolButton pressed={mode === 'pan'} onClick={() => useGlobeControl.getState().setMode('pan')}>
          Pan
        </ToolButton>
        <ToolButton label="Zoom out" onClick={() => request({ kind: 'zoom', factor: 1 / TOOLBAR_ZOOM_STEP })}>
          −
        </ToolButton>
        <output data-zoom-readout className="w-12 text-center text-xs" style={{ fontFamily: fonts.mono }}>
          {Math.round(100 * zoom)}%
        </output>
        <ToolButton label="Zoom in" onClick={() => request({ kind: 'zoom', factor: TOOLBAR_ZOOM_STEP })}>
          +
        </ToolButton>
        <ToolButton onClick={() => request({ kind: 'reset' })}>Reset view</ToolButton>
        <ToolButton
          title={motionPaused ? 'Resume motion' : 'Pause motion'}
          pressed={!motionPaused}
          onClick={() => useBrainFocusStore.getState().setMotionPaused(!motionPaused)}
        >
          {motionPaused ? 'Motion off' : 'Motion'}
        </ToolButton>
        <ToolButton
          title="Show all labels"
          pressed={showAllLabels}
          onClick={() => useBrainFocusStore.getState().toggleAllLabels()}
        >
          All labels
        </ToolButton>
      </div>
      <p className="text-[11px]" style={{ color: 'rgba(255,255,255,0.5)', fontFamily: fonts.sans }}>
        Drag to orbit · Scroll to zoom · Click anything
      </p>
    </div>
  );
}
