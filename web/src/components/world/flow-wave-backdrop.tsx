// The sea behind the world and the sign-in page: the flowing 3D sea while
// WebGL may draw, else (and for good once it failed here) the static sea in
// the focused occupant's colours. React only mounts it and hands it new
// colours and whether it can be seen; the frames run in the scene, and only
// while it can.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { palette } from '../../lib/kit';
import { useSeen } from '../../lib/page/on-screen';
import { useWebGLUsable } from '../../lib/page/webgl';
import { getThemeForAgent, themeFromColor, useOrbThemeVersion } from '../../stores/orb-themes';
import { useSwarmStore } from '../../stores/swarm-store';
import { useWorldLookStore } from '../../stores/world-look-store';
import { mountSea, pageSeaEnv, type SeaEnv } from './sea-scene';
import { SEA_OPACITY, seaLook, seaVeil, type SeaDepth, type SeaLook, type SeaTargets } from './sea-rules';
import { seaLayer, StaticSeaBackdrop } from './static-sea-backdrop';
import { WorldErrorBoundary } from './world-error-boundary';

const themes = { themeFor: getThemeForAgent, fromColor: themeFromColor };

/** The sea's colours for the focused occupant, read again when a theme, the look or the focus changes. */
export function useSeaLook(): SeaLook {
  const version = useOrbThemeVersion((state) => state.version);
  const focusedId = useSwarmStore((state) => state.orchestrators[state.focusIndex]?.id ?? null);
  const orchestrator = useSwarmStore((state) => state.orchestrators[state.focusIndex]?.orchestrator === true);
  const floorColor = useWorldLookStore((state) => state.floorColor);
  const floorSynced = useWorldLookStore((state) => state.floorSynced);
  return useMemo(
    () => seaLook(focusedId === null ? null : { id: focusedId, orchestrator }, { floorColor, floorSynced }, themes),
    // The theme table is not React state; its version says when it changed.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [version, focusedId, orchestrator, floorColor, floorSynced],
  );
}

interface SeaCanvasProps {
  readonly depth: SeaDepth;
  readonly targets: SeaTargets;
  readonly env: SeaEnv;
  readonly onFail: () => void;
}

function SeaCanvas({ depth, targets, env, onFail }: SeaCanvasProps) {
  const holder = useRef<HTMLDivElement>(null);
  const sea = useRef<ReturnType<typeof mountSea>>(null);
  const wanted = useRef(targets);
  const seen = useSeen(holder);
  const running = useRef(seen);

  // Declared first, so the mount below starts from the current colours and state.
  useEffect(() => {
    wanted.current = targets;
    sea.current?.setTargets(targets);
  }, [targets]);
  useEffect(() => {
    running.current = seen;
    sea.current?.setRunning(seen);
  }, [seen]);

  useEffect(() => {
    const handle = mountSea(holder.current!, wanted.current, onFail, env);
    handle?.setRunning(running.current);
    sea.current = handle;
    return () => {
      sea.current = null;
      handle?.dispose();
    };
  }, [env, onFail]);

  return (
    <div aria-hidden data-flow-sea={depth} style={{ ...seaLayer, background: palette.page }}>
      <div ref={holder} style={{ position: 'absolute', inset: 0, opacity: SEA_OPACITY }} />
      <div data-sea-veil style={{ position: 'absolute', inset: 0, background: seaVeil(depth) }} />
    </div>
  );
}

export interface FlowWaveBackdropProps {
  readonly depth?: SeaDepth;
  /** What the sea draws with; the page's own unless a test stands in. */
  readonly env?: Partial<SeaEnv>;
}

export function FlowWaveBackdrop({ depth = 'world', env }: FlowWaveBackdropProps) {
  const usable = useWebGLUsable();
  const look = useSeaLook();
  const [failed, setFailed] = useState(false);
  const seaEnv = useMemo(() => ({ ...pageSeaEnv, ...env }), [env]);
  const fail = useCallback(() => setFailed(true), []);
  if (!usable || failed) return <StaticSeaBackdrop depth={depth} palette={look.palette} />;
  return (
    <WorldErrorBoundary fallback={<StaticSeaBackdrop depth={depth} />}>
      <SeaCanvas depth={depth} targets={look.targets} env={seaEnv} onFail={fail} />
    </WorldErrorBoundary>
  );
}
