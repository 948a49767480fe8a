// The configuration board: the team as a tree of cards on a pannable,
// zoomable board. Cards are selected, dragged into place and archived; "+"
// handles create members by dragging; archived members come back from the
// "Archived" panel.
import { Minus, Plus, Send, X } from 'lucide-react';
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent,
  type MouseEvent as ReactMouseEvent,
  type ComponentType,
  type WheelEvent,
} from 'react';
import { Field } from '../../../components/ui';
import { systemClock, type Clock, type TimerHandle } from '../../../lib/clock';
import { palette, surfaces } from '../../../lib/kit';
import { requestConfiguration } from '../../../lib/page/config-request';
import { prefersReducedMotion } from '../../../lib/page/media-query';
import { pageStorage, type KeyValueStorage } from '../../../lib/page/page-storage';
import { useChatStore } from '../../../stores/chat-store';
import { useConfigSelectionStore } from '../../../stores/config-selection-store';
import { useSwarmStore } from '../../../stores/swarm-store';
import { useVoiceStore } from '../../../stores/voice-store';
import { useHelpers, type Helper } from '../api/helpers';
import { reportPlace, useAddMember, useArchiveMember, useRefetchOnTeamChange } from '../api/members';
import { badgeFor } from '../hooks/badge';
import { BOT_LIMIT, memberName, newCompanionColor, pickVoice, type MemberKind } from '../hooks/create-rules';
import { isCardDrag, isClickRelease, toBoard } from '../hooks/gestures';
import { cardBox, placeTree, readLayout, saveOverride, type LayoutOverrides, type Point } from '../hooks/layout';
import { placeText } from '../hooks/place';
import { buildTree, flatten, type TopologyNode } from '../hooks/tree';
import { buttonStep, createWheelZoom, zoomPercent } from '../hooks/zoom';
import { ArchiveConfirm } from './archive-confirm';
import { ArchivedPanel, ARCHIVED_TOGGLE_ATTR } from './archived-panel';
import { BoardLinks } from './board-links';
import { CARD_HEIGHT, NodeCard } from './node-card';
import { QuickMessage } from './quick-message';

export const FIRST_PAN_Y = 60;
export const GRID_PX = 40;
const QUICK_LINGER_MS = 200;
/** Board units from a card's top to its "+" handle's centre. */
const HANDLE_OFFSET = CARD_HEIGHT + 14;

export interface TopologyViewProps {
  readonly clock?: Clock;
  readonly random?: () => number;
  readonly storage?: KeyValueStorage;
  /** Shown as a close button when given. */
  readonly onClose?: () => void;
  /** The selected member's configuration dialog; closing it clears the selection. */
  readonly ConfigDialog?: ComponentType<ConfigDialogProps>;
}

export interface ConfigDialogProps {
  readonly member: Pick<TopologyNode, 'id' | 'name' | 'role' | 'status' | 'color' | 'isCustom'>;
  readonly leadColor: string;
  readonly onClose: () => void;
}

type Gesture =
  | { readonly kind: 'pan'; readonly x: number; readonly y: number; readonly from: Point }
  | {
      readonly kind: 'card';
      readonly id: string;
      readonly x: number;
      readonly y: number;
      readonly from: Point;
      dragging: boolean;
    }
  | { readonly kind: 'create'; readonly parent: TopologyNode; readonly memberKind: MemberKind; readonly handle: Point };

interface Ghost {
  readonly from: Point;
  readonly to: Point;
  readonly kind: MemberKind;
}

const transformOf = (pan: Point, zoom: number) => `translate(${pan.x}px, ${pan.y}px) scale(${zoom})`;

export function TopologyView({
  clock = systemClock,
  random = Math.random,
  storage = pageStorage,
  onClose,
  ConfigDialog,
}: TopologyViewProps) {
  const helpers = useHelpers().data;
  const roster = useSwarmStore((state) => state.orchestrators);
  const tree = useMemo(() => buildTree(helpers, roster), [helpers, roster]);
  const nodes = useMemo(() => flatten(tree), [tree]);
  const activeAgents = useChatStore((state) => state.activeAgents);
  const statusAcks = useChatStore((state) => state.statusAcks);
  const activePairs = useChatStore((state) => state.activeDispatchPairs);
  const voiceId = useVoiceStore((state) => (state.awake ? state.voiceCompanionId : null));
  const selectedId = useConfigSelectionStore((state) => state.selectedId);
  const select = useConfigSelectionStore((state) => state.select);
  useRefetchOnTeamChange();

  const [overrides, setOverrides] = useState<LayoutOverrides>(() => readLayout(storage));
  const [cardDrag, setCardDrag] = useState<{ id: string; at: Point } | null>(null);
  const [ghost, setGhost] = useState<Ghost | null>(null);
  const [pan, setPan] = useState<Point>({ x: 0, y: FIRST_PAN_Y });
  const [zoom, setZoom] = useState(1);
  const [wheel] = useState(() => createWheelZoom(1, clock, setZoom));
  const [panelOpen, setPanelOpen] = useState(false);
  const [archiving, setArchiving] = useState<TopologyNode | null>(null);
  const [quickId, setQuickId] = useState<string | null>(null);
  const [request, setRequest] = useState('');
  const [reduced] = useState(prefersReducedMotion);

  const boardRef = useRef<HTMLDivElement | null>(null);
  const contentRef = useRef<HTMLDivElement>(null);
  const measured = useRef(false);
  const gesture = useRef<Gesture | null>(null);
  const quickFocused = useRef(false);
  const quickTimer = useRef<TimerHandle | null>(null);

  const addMember = useAddMember();
  const archive = useArchiveMember();

  const placed = useMemo(
    () => placeTree(tree, cardDrag ? { ...overrides, [cardDrag.id]: cardDrag.at } : overrides),
    [tree, overrides, cardDrag],
  );

  // At mount the root stands centred at the top of the board.
  const measureBoard = useCallback((element: HTMLDivElement | null) => {
    boardRef.current = element;
    if (!element || measured.current) return;
    measured.current = true;
    setPan({ x: element.clientWidth / 2, y: FIRST_PAN_Y });
  }, []);

  useEffect(() => () => wheel.dispose(), [wheel]);

  const selected = selectedId ? nodes.find((entry) => entry.node.id === selectedId)?.node : undefined;
  // A selection the board cannot name yet (the team still loading) reports nothing.
  const place = selected
    ? placeText({ id: selected.id, name: selected.name, role: selected.role })
    : selectedId
      ? null
      : placeText(null);
  useEffect(() => {
    if (place !== null) void reportPlace(place);
  }, [place]);

  // What the window-wide pointer handlers read: always this render's values.
  const latest = useRef({ pan, tree, helpers: helpers ?? ([] as readonly Helper[]) });
  useLayoutEffect(() => {
    latest.current = { pan, tree, helpers: helpers ?? [] };
  });

  const boardPoint = useCallback(
    (event: { clientX: number; clientY: number }): Point => {
      const rect = boardRef.current?.getBoundingClientRect();
      return toBoard(
        { x: event.clientX, y: event.clientY },
        { x: rect?.left ?? 0, y: rect?.top ?? 0 },
        latest.current.pan,
        wheel.current(),
      );
    },
    [wheel],
  );

  const create = useCallback(
    (parent: TopologyNode, memberKind: MemberKind, drop: Point) => {
      const { tree: now, helpers: known } = latest.current;
      if (memberKind === 'bot') {
        const current = now.children.find((companion) => companion.id === parent.id);
        if ((current?.children.length ?? 0) >= BOT_LIMIT) {
          console.warn(`[drag-create] Bot limit reached for ${parent.name}`);
          return;
        }
      }
      const color = memberKind === 'companion' ? newCompanionColor(known) : parent.color;
      addMember.mutate(
        {
          name: memberName(memberKind, clock.now(), known),
          role: 'custom',
          agent_type: memberKind,
          ...(memberKind === 'bot' ? { parent_companion_id: parent.id } : {}),
          ...(color ? { color } : {}),
          ...(memberKind === 'companion' ? { voice_id: pickVoice(known, random) } : {}),
        },
        {
          onSuccess: (id) => {
            if (!id) return;
            setOverrides(saveOverride(storage, id, drop));
            select(id);
          },
        },
      );
    },
    [addMember, clock, random, select, storage],
  );

  useEffect(() => {
    const onMove = (event: MouseEvent) => {
      const current = gesture.current;
      if (!current) return;
      if (current.kind === 'pan') {
        setPan({ x: current.from.x + event.clientX - current.x, y: current.from.y + event.clientY - current.y });
      } else if (current.kind === 'card') {
        const dx = event.clientX - current.x;
        const dy = event.clientY - current.y;
        const scale = wheel.current();
        if (!current.dragging && isCardDrag(dx, dy, scale)) current.dragging = true;
        if (current.dragging) {
          setCardDrag({ id: current.id, at: { x: current.from.x + dx / scale, y: current.from.y + dy / scale } });
        }
      } else {
        setGhost({ from: current.handle, to: boardPoint(event), kind: current.memberKind });
      }
    };
    const onUp = (event: MouseEvent) => {
      const current = gesture.current;
      gesture.current = null;
      if (!current) return;
      if (current.kind === 'pan') {
        if (isClickRelease(event.clientX - current.x, event.clientY - current.y)) {
          setPan(current.from);
          select(null);
          setPanelOpen(false);
        }
      } else if (current.kind === 'card') {
        if (!current.dragging) {
          select(current.id);
          return;
        }
        const scale = wheel.current();
        const at = {
          x: current.from.x + (event.clientX - current.x) / scale,
          y: current.from.y + (event.clientY - current.y) / scale,
        };
        setOverrides(saveOverride(storage, current.id, at));
        setCardDrag(null);
      } else {
        setGhost(null);
        create(current.parent, current.memberKind, boardPoint(event));
      }
    };
    window.addEventListener('mousemove', onMove);
    window.addEventListener('mouseup', onUp);
    return () => {
      window.removeEventListener('mousemove', onMove);
      window.removeEventListener('mouseup', onUp);
    };
  }, [boardPoint, create, select, storage, wheel]);

  const pressBoard = (event: ReactMouseEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    const target = event.target as Element;
    if (target.closest('button, input, [data-card]')) return;
    gesture.current = { kind: 'pan', x: event.clientX, y: event.clientY, from: pan };
  };

  const pressCard = (event: ReactMouseEvent, id: string, from: Point) => {
    if (event.button !== 0) return;
    if ((event.target as Element).closest('button, input')) return;
    gesture.current = { kind: 'card', id, x: event.clientX, y: event.clientY, from, dragging: false };
  };

  const pressHandle = (event: ReactMouseEvent, parent: TopologyNode, handle: Point) => {
    if (event.button !== 0) return;
    event.preventDefault();
    event.stopPropagation();
    const memberKind: MemberKind = parent.role === 'lead companion' ? 'companion' : 'bot';
    gesture.current = { kind: 'create', parent, memberKind, handle };
    setGhost({ from: handle, to: handle, kind: memberKind });
  };

  const onWheel = (event: WheelEvent<HTMLDivElement>) => {
    if (event.deltaY === 0) return;
    const next = wheel.step(event.deltaY);
    if (contentRef.current) contentRef.current.style.transform = transformOf(pan, next);
  };

  const zoomBy = (direction: 'in' | 'out') => {
    const next = buttonStep(wheel.current(), direction);
    wheel.set(next);
    setZoom(next);
  };

  // The quick message stays a moment after the pointer leaves, unless it is being typed in.
  const hoverQuick = (id: string, inside: boolean) => {
    if (quickTimer.current !== null) clock.clearTimeout(quickTimer.current);
    quickTimer.current = null;
    if (inside) {
      setQuickId(id);
      return;
    }
    quickTimer.current = clock.setTimeout(() => {
      quickTimer.current = null;
      if (!quickFocused.current) setQuickId((open) => (open === id ? null : open));
    }, QUICK_LINGER_MS);
  };
  useEffect(
    () => () => {
      if (quickTimer.current !== null) clock.clearTimeout(quickTimer.current);
    },
    [clock],
  );

  const sendRequest = () => {
    const message = request.trim();
    if (!message) return;
    requestConfiguration({ source: 'Configuration', message, view: 'topology' });
    setRequest('');
  };
  const onRequestKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    sendRequest();
  };

  const confirmArchive = () => {
    const node = archiving;
    if (!node) return;
    archive.mutate(node.id, {
      onSuccess: () => {
        if (useConfigSelectionStore.getState().selectedId === node.id) select(null);
      },
      onSettled: () => setArchiving(null),
    });
  };

  const liveZoom = wheel.current();
  const quick = quickId ? placed.get(quickId) : undefined;
  const quickBox = quick ? cardBox(quick.at, quick.depth) : null;

  return (
    <div
      ref={measureBoard}
      role="application"
      aria-label="Companion topology"
      aria-roledescription="board"
      className="relative h-full w-full select-none overflow-hidden"
      style={{
        backgroundColor: palette.page,
        backgroundImage: `linear-gradient(${palette.border} 1px, transparent 1px), linear-gradient(90deg, ${palette.border} 1px, transparent 1px)`,
        backgroundSize: `${GRID_PX}px ${GRID_PX}px`,
        backgroundPosition: `${pan.x}px ${pan.y}px`,
        cursor: 'grab',
      }}
      onMouseDown={pressBoard}
      onWheel={onWheel}
    >
      <div
        ref={contentRef}
        data-board-content
        className="absolute left-0 top-0"
        style={{ transform: transformOf(pan, liveZoom), transformOrigin: '0 0' }}
      >
        <BoardLinks placed={placed} activePairs={activePairs} reducedMotion={reduced} />
        {[...placed.values()].map((entry) => {
          const { node, at } = entry;
          const lead = node.role === 'lead companion';
          const companion = node.role === 'companion';
          const handle = { x: at.x, y: at.y - 20 + HANDLE_OFFSET };
          const showHandle = lead || (companion && node.children.length < BOT_LIMIT);
          return (
            <div key={node.id}>
              <NodeCard
                placed={entry}
                badge={badgeFor(node, { activeAgents, statusAcks })}
                selected={selectedId === node.id}
                dragging={cardDrag?.id === node.id}
                onPress={(event) => pressCard(event, node.id, at)}
                onArchive={!lead && !node.pinned ? () => setArchiving(node) : undefined}
                onHover={lead || companion ? (inside) => hoverQuick(node.id, inside) : undefined}
              />
              {showHandle && (
                <button
                  type="button"
                  aria-label={lead ? 'Drag to add a companion' : `Drag to add a bot to ${node.name}`}
                  data-create-handle={node.id}
                  className="absolute flex size-6 cursor-crosshair items-center justify-center rounded-full"
                  style={{
                    left: handle.x - 12,
                    top: handle.y - 12,
                    background: surfaces.card.background,
                    border: `1px dashed ${node.color}`,
                    color: node.color,
                  }}
                  onMouseDown={(event) => pressHandle(event, node, handle)}
                >
                  <Plus size={13} aria-hidden="true" />
                </button>
              )}
            </div>
          );
        })}
        {ghost && (
          <>
            <svg
              className="pointer-events-none absolute left-0 top-0 overflow-visible"
              width={1}
              height={1}
              aria-hidden="true"
            >
              <path
                d={`M ${ghost.from.x} ${ghost.from.y} V ${(ghost.from.y + ghost.to.y) / 2} H ${ghost.to.x} V ${ghost.to.y}`}
                fill="none"
                stroke={palette.soft}
                strokeWidth={1.5}
                strokeDasharray="5 4"
              />
            </svg>
            <div
              className="pointer-events-none absolute rounded-xl px-3 py-2 text-sm"
              data-ghost
              style={{
                left: ghost.to.x - 100,
                top: ghost.to.y,
                width: 200,
                background: surfaces.card.background,
                border: `1px dashed ${palette.soft}`,
                color: palette.secondary,
                opacity: 0.85,
              }}
            >
              {ghost.kind === 'companion' ? 'New companion' : 'New bot'}
            </div>
          </>
        )}
        {quick && quickBox && (
          <QuickMessage
            key={quick.node.id}
            name={quick.node.name}
            left={quickBox.left + quickBox.width + 12}
            top={quickBox.top}
            voiceBusy={voiceId === quick.node.id}
            onHover={(inside) => hoverQuick(quick.node.id, inside)}
            onFocusChange={(focused) => {
              quickFocused.current = focused;
              if (!focused) hoverQuick(quick.node.id, false);
            }}
            onClose={() => {
              quickFocused.current = false;
              setQuickId(null);
            }}
          />
        )}
      </div>

      <div
        className="absolute right-4 top-4 z-20 flex items-center gap-2"
        onMouseDown={(event) => event.stopPropagation()}
      >
        <div
          className="flex items-center gap-1 rounded-lg px-1 py-0.5"
          style={{ background: surfaces.panel.background, border: `1px solid ${palette.border}` }}
        >
          <button
            type="button"
            aria-label="Zoom out"
            className="cursor-pointer p-1"
            style={{ color: palette.body }}
            onClick={() => zoomBy('out')}
          >
            <Minus size={14} aria-hidden="true" />
          </button>
          <span
            className="w-12 text-center text-xs tabular-nums"
            style={{ color: palette.secondary }}
            aria-label="Zoom"
          >
            {zoomPercent(zoom)}
          </span>
          <button
            type="button"
            aria-label="Zoom in"
            className="cursor-pointer p-1"
            style={{ color: palette.body }}
            onClick={() => zoomBy('in')}
          >
            <Plus size={14} aria-hidden="true" />
          </button>
        </div>
        <button
          type="button"
          {...{ [ARCHIVED_TOGGLE_ATTR]: true }}
          aria-expanded={panelOpen}
          className="cursor-pointer rounded-lg px-3 py-1.5 text-xs font-medium"
          style={{ background: surfaces.panel.background, border: `1px solid ${palette.border2}`, color: palette.body }}
          onClick={() => setPanelOpen((open) => !open)}
        >
          Archived
        </button>
        {onClose && (
          <button
            type="button"
            aria-label="Close"
            className="cursor-pointer rounded-lg p-1.5"
            style={{ color: palette.body }}
            onClick={onClose}
          >
            <X size={16} aria-hidden="true" />
          </button>
        )}
      </div>

      {panelOpen && <ArchivedPanel clock={clock} onClose={() => setPanelOpen(false)} />}

      <div
        className="absolute bottom-4 left-1/2 z-20 flex w-[420px] max-w-[90%] -translate-x-1/2 items-end gap-2 rounded-xl p-2"
        style={{ background: surfaces.panel.background, border: `1px solid ${palette.border2}` }}
        onMouseDown={(event) => event.stopPropagation()}
      >
        <span
          className="mb-4 inline-block size-2.5 shrink-0 rounded-sm"
          style={{ background: tree.color }}
          aria-hidden="true"
        />
        <Field
          label={`Ask ${tree.name}`}
          className="min-w-0 flex-1"
          style={{ padding: '6px 10px', fontSize: 13, borderColor: request ? tree.color : undefined }}
          placeholder="Have Olvy create a new companion or bot..."
          value={request}
          onChange={(event) => setRequest(event.target.value)}
          onKeyDown={onRequestKey}
        />
        <button
          type="button"
          aria-label="Send request"
          className="mb-1.5 cursor-pointer rounded p-1.5 disabled:cursor-default disabled:opacity-40"
          style={{ color: tree.color }}
          disabled={request.trim() === ''}
          onClick={sendRequest}
        >
          <Send size={14} aria-hidden="true" />
        </button>
      </div>

      {ConfigDialog && selected && (
        <ConfigDialog key={selected.id} member={selected} leadColor={tree.color} onClose={() => select(null)} />
      )}

      {archiving && (
        <ArchiveConfirm
          node={archiving}
          busy={archive.isPending}
          onCancel={() => setArchiving(null)}
          onArchive={confirmArchive}
        />
      )}
    </div>
  );
}
