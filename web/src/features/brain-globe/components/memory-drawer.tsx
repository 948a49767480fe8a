// "What she remembers": the selected node's details, its connections, a
// question for the chat, and forgetting it when it is a stored memory.
import { useState } from 'react';
import { forgetMemory, useNodeDetail } from '../api/memory';
import { systemClock, type Clock } from '../../../lib/clock';
import { fonts, springPanel, useSpringValues } from '../../../lib/kit';
import { REDUCED_MOTION, useMediaQuery } from '../../../lib/page/media-query';
import { askAboutPrompt, canForget } from '../../../lib/memory/filters';
import { GRAPH_EVENTS } from '../../../lib/memory/graph-data';
import { ageWords } from '../../../lib/memory/globe/orbit';
import {
  categoryOf,
  EDIT_COMING_COPY,
  FORGET_BUSY_COPY,
  FORGET_CONFIRM_COPY,
  FORGET_ERROR_COPY,
  FORGET_NOT_HERE_COPY,
  memoryCategories,
  typeName,
  WHERE_FROM_LABEL,
  type GraphNode,
  type NodeNeighbour,
} from '../../../lib/memory/model';
import { sendToChat } from '../../../lib/memory/send-to-chat';
import { useStageAreaStore } from '../../../stores/stage-area-store';
import { categoryColor, sourceLine } from './node-words';

export const MAX_CONNECTION_ROWS = 9;
const LAVENDER = '#a99bff';

export interface MemoryDrawerProps {
  readonly node: GraphNode;
  readonly degree: number;
  readonly live: boolean;
  /** The node's neighbours in the loaded graph. */
  readonly loadedNeighbours: readonly GraphNode[];
  /** Finds a loaded node by id. */
  readonly loaded: (id: string) => GraphNode | undefined;
  readonly onClose: () => void;
  /** Selects a loaded node and flies to it. */
  readonly onSelect: (node: GraphNode) => void;
  readonly onWhereFrom: () => void;
  readonly clock?: Clock;
}

function keptLine(created: string | null, now: number): string | null {
  const t = created === null ? Number.NaN : Date.parse(created);
  if (!Number.isFinite(t)) return null;
  return `kept ${new Date(t).toISOString().slice(0, 10)} (${ageWords(t, now)})`;
}

type ForgetState = 'idle' | 'confirm' | 'busy' | 'error';

export function MemoryDrawer(props: MemoryDrawerProps) {
  const { node, degree, live, loadedNeighbours, loaded, onClose, onSelect, onWhereFrom, clock = systemClock } = props;
  const rightFull = useStageAreaStore((s) => s.rightFull);
  const detail = useNodeDetail(node.id);
  const [forget, setForget] = useState<{ id: string; state: ForgetState }>({ id: node.id, state: 'idle' });
  const forgetState = forget.id === node.id ? forget.state : 'idle';
  const reducedMotion = useMediaQuery(REDUCED_MOTION, false);
  const slide = useSpringValues({ x: 0, opacity: 1 }, springPanel, {
    from: { x: 16, opacity: 0 },
    reduced: reducedMotion,
  });

  const summary = detail.data?.snippet ?? node.summary ?? '';
  const neighbours: readonly NodeNeighbour[] =
    detail.data && detail.data.neighbours.length > 0
      ? detail.data.neighbours
      : loadedNeighbours.map((n) => ({
          id: n.id,
          type: n.type,
          label: n.label,
          payload_type: n.payload_type,
          payload_id: n.payload_id,
        }));
  const forgettable = canForget(node);
  const kept = keptLine(node.created_at, clock.now());

  const confirmForget = async () => {
    setForget({ id: node.id, state: 'busy' });
    try {
      await forgetMemory(node.payload_id as string);
      window.dispatchEvent(new CustomEvent(GRAPH_EVENTS.removed, { detail: { node_ids: [node.id] } }));
      onClose();
    } catch {
      setForget({ id: node.id, state: 'error' });
    }
  };

  return (
    <aside
      role="dialog"
      aria-label="What she remembers"
      className="pointer-events-auto fixed flex flex-col gap-3 overflow-y-auto p-5"
      style={{
        top: 72,
        bottom: 98,
        right: rightFull + 20,
        width: 'min(440px, calc(100vw - 40px))',
        background: 'rgba(8,7,18,.93)',
        backdropFilter: 'blur(18px)',
        border: '1px solid rgba(255,255,255,0.08)',
        borderRadius: 14,
        boxShadow: '0 30px 80px rgba(0,0,0,.55)',
        color: 'rgba(255,255,255,0.86)',
        fontFamily: fonts.sans,
        transform: `translateX(${slide.x}px)`,
        opacity: slide.opacity,
        zIndex: 20,
        outlineColor: LAVENDER,
      }}
    >
      <header className="flex items-start justify-between gap-3">
        <div className="min-w-0">
          <p className="flex items-center gap-2 text-xs" style={{ color: 'rgba(255,255,255,0.6)' }}>
            <span
              aria-hidden
              className="inline-block h-2 w-2 rounded-full"
              style={{ background: categoryColor(node.type) }}
            />
            {sourceLine(node.type)}
          </p>
          <h2 className="mt-1 line-clamp-3 text-lg font-semibold" style={{ color: 'rgba(255,255,255,0.97)' }}>
            {node.label}
          </h2>
        </div>
        <button type="button" onClick={onClose} title="Close (Esc)" className="rounded-md px-2 py-1 text-sm">
          Close
        </button>
      </header>
      <p className="text-xs" style={{ color: 'rgba(255,255,255,0.6)', fontFamily: fonts.mono }}>
        {kept && <span>{kept} · </span>}
        {degree === 1 ? '1 connection' : `${degree} connections`}
      </p>
      <ul className="flex flex-col gap-1 text-xs">
        {live && <li style={{ color: '#ff6d00' }}>Live: kept moments ago</li>}
        {degree === 0 ? (
          <li style={{ color: '#f87171' }}>Orphan: nothing links here and it links to nothing</li>
        ) : (
          <li style={{ color: '#34d399' }}>Healthy: linked and current</li>
        )}
      </ul>
      <p className="text-sm leading-relaxed">{detail.isPending ? 'Reading it…' : summary}</p>
      <div className="flex gap-2">
        <button
          type="button"
          className="rounded-md px-3 py-1.5 text-sm"
          style={{ border: `1px solid ${LAVENDER}` }}
          onClick={() => sendToChat(askAboutPrompt(node.label))}
        >
          Ask Olvy
        </button>
        <button type="button" className="rounded-md px-3 py-1.5 text-sm" onClick={onWhereFrom}>
          {WHERE_FROM_LABEL}
        </button>
      </div>
      <Connections neighbours={neighbours} loaded={loaded} onSelect={onSelect} />
      <footer className="mt-auto flex flex-col gap-2 border-t pt-3" style={{ borderColor: 'rgba(255,255,255,0.08)' }}>
        {forgetState === 'confirm' ? (
          <div role="group" aria-label="Forget" className="flex flex-col gap-2">
            <p className="text-sm" style={{ color: '#fca5a5' }}>
              {FORGET_CONFIRM_COPY}
            </p>
            <div className="flex gap-2">
              <button
                type="button"
                className="rounded-md px-3 py-1.5 text-sm"
                style={{ background: '#b91c1c' }}
                onClick={() => void confirmForget()}
              >
                Forget
              </button>
              <button
                type="button"
                className="rounded-md px-3 py-1.5 text-sm"
                onClick={() => setForget({ id: node.id, state: 'idle' })}
              >
                Keep
              </button>
            </div>
          </div>
        ) : (
          <div className="flex items-center gap-2">
            <button
              type="button"
              className="rounded-md px-3 py-1.5 text-sm disabled:opacity-50"
              style={{ border: '1px solid rgba(248,113,113,0.6)', color: '#fca5a5' }}
              disabled={!forgettable || forgetState === 'busy'}
              title={forgettable ? undefined : FORGET_NOT_HERE_COPY}
              onClick={() => setForget({ id: node.id, state: 'confirm' })}
            >
              {forgetState === 'busy' ? `${FORGET_BUSY_COPY}…` : forgetState === 'error' ? 'Try again' : 'Forget'}
            </button>
            <button
              type="button"
              disabled
              title={EDIT_COMING_COPY}
              className="rounded-md px-3 py-1.5 text-sm opacity-50"
            >
              Edit
            </button>
          </div>
        )}
        {forgetState === 'error' && (
          <p role="alert" className="text-xs" style={{ color: '#f87171' }}>
            {FORGET_ERROR_COPY}
          </p>
        )}
        <p className="text-xs" style={{ color: 'rgba(255,255,255,0.5)' }}>
          {forgettable ? EDIT_COMING_COPY : `${FORGET_NOT_HERE_COPY} ${EDIT_COMING_COPY}`}
        </p>
      </footer>
    </aside>
  );
}

function Connections({
  neighbours,
  loaded,
  onSelect,
}: {
  readonly neighbours: readonly NodeNeighbour[];
  readonly loaded: (id: string) => GraphNode | undefined;
  readonly onSelect: (node: GraphNode) => void;
}) {
  const groups = memoryCategories
    .map((category) => ({ category, rows: neighbours.filter((n) => categoryOf(n.type) === category.id) }))
    .concat([
      {
        category: { id: 'other', label: 'Other', types: [], color: '#c9d2e3' } as never,
        rows: neighbours.filter((n) => categoryOf(n.type) === null),
      },
    ])
    .filter((g) => g.rows.length > 0);
  const shownGroups = limitRows(groups);
  return (
    <section aria-label="Connections" className="flex flex-col gap-2">
      <h3 className="text-sm font-semibold">Connections ({neighbours.length})</h3>
      {neighbours.length === 0 && <p className="text-sm">No connections. Nothing leads here yet.</p>}
      {shownGroups.map(({ category, rows, shown }) => {
        return (
          <div key={category.id} className="flex flex-col gap-1">
            <p className="flex items-center gap-2 text-xs" style={{ color: 'rgba(255,255,255,0.6)' }}>
              <span aria-hidden className="inline-block h-2 w-2 rounded-full" style={{ background: category.color }} />
              {category.label} ({rows.length})
            </p>
            <ul className="flex flex-col gap-1">
              {shown.map((row) => {
                const target = loaded(row.id);
                return (
                  <li key={row.id}>
                    <button
                      type="button"
                      disabled={!target}
                      className="flex w-full justify-between rounded-md px-2 py-1 text-left text-sm"
                      onClick={() => target && onSelect(target)}
                    >
                      <span>{row.label}</span>
                      <span className="text-xs opacity-60">{typeName(row.type)}</span>
                    </button>
                  </li>
                );
              })}
            </ul>
          </div>
        );
      })}
      {neighbours.length > MAX_CONNECTION_ROWS && (
        <p className="text-xs">… and {neighbours.length - MAX_CONNECTION_ROWS} more</p>
      )}
    </section>
  );
}

/** Each group with the rows it shows, nine rows at most in all. */
function limitRows<G extends { rows: readonly NodeNeighbour[] }>(groups: readonly G[]) {
  const out: (G & { shown: readonly NodeNeighbour[] })[] = [];
  let left = MAX_CONNECTION_ROWS;
  for (const group of groups) {
    const shown = group.rows.slice(0, Math.max(0, left));
    left -= shown.length;
    if (shown.length > 0) out.push({ ...group, shown });
  }
  return out;
}
