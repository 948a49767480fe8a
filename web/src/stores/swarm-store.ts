// The companion world as every world view, HUD and chat view reads it: the
// roster of orbs with their places in rings, the focused one, the two
// occupants (memory and marketplace), the visibility flags the shell sets,
// knowledge requests, the settings shortcut, and the short-lived dispatch
// visuals (worker orbs, streams between orbs, pulses). The stage advances and
// decays the visuals itself.
//
// Each window has its own copy; the main window's is the one drawn. The four
// operations a detached window's chat causes (`fireCone`,
// `fireOrchestratorCone`, `triggerDispatchPulse`, `invalidateKnowledgeGraph`)
// are sent to main as `xwin:swarm` there and replayed by `replaySwarmAction`.
import { create } from 'zustand';
import { registerAgents } from '../lib/agent-names';
import { emitToMain, isMainWindow, registerReplay } from '../lib/page/cross-window';
import { onSessionEnd } from '../lib/session-end';
import { hashText, registerHelperTheme } from './orb-themes';

export const BRAIN_OCCUPANT_ID = 'brain';
export const MARKETPLACE_OCCUPANT_ID = 'marketplace';
/** Visible worker orbs per parent; more wait in a queue. */
export const WORKER_VISIBLE_CAP = 6;
export const SWARM_XWIN_EVENT = 'xwin:swarm';

export type Vec3 = readonly [number, number, number];

export interface RosterEntry {
  readonly id: string;
  readonly label: string;
  readonly orchestrator?: boolean;
  readonly kind?: 'brain' | 'marketplace';
  readonly position: Vec3;
  readonly layer: number;
  readonly indexInLayer: number;
}

export interface SpawnedOrb {
  /** "<parent id>-<task id>" */
  readonly id: string;
  readonly agentId: string;
  readonly parentId: string;
  /** The dispatch's correlation id. */
  readonly taskId: string;
  readonly position: Vec3;
  readonly state: 'emerging' | 'active' | 'dissolving';
  /** Seconds. */
  readonly birthDelay: number;
  readonly birthProgress: number;
  readonly dissolve: number;
  readonly coneFade: number;
  readonly isWorker: boolean;
}

export interface OrbStream {
  readonly id: string;
  /** Absent for streams from the lead. */
  readonly sourceId?: string;
  readonly targetId: string;
  readonly correlationId: string;
  readonly progress: number;
  readonly fade: number;
}

export interface QueuedWorker {
  readonly taskId: string;
  readonly agentId: string;
}

/** The fields of a companion record the roster reads. */
export interface RosterHelper {
  readonly id: string;
  readonly name: string;
  readonly color?: string | null;
  readonly agent_type?: string;
  readonly is_orchestrator?: boolean;
  readonly is_pinned?: boolean;
  readonly parent_companion_id?: string | null;
}

export type CameraMode = string;

export interface SwarmFields {
  orchestrators: readonly RosterEntry[];
  focusIndex: number;
  cameraMode: CameraMode;
  worldViewHidden: boolean;
  switcherHidden: boolean;
  cardViewOpen: boolean;
  pendingKnowledgeOpen: string | null;
  knowledgeVersion: number;
  /** The knowledge entry and folder under the pointer in a knowledge view, for the graph to light. */
  knowledgeHoverTarget: string | null;
  knowledgeHoverFolder: string | null;
  panelOpen: boolean;
  panelSection: string | null;
  panelSize: string;
  panelTab: string | null;
  workOrderWorkerId: string | null;
  spawnedOrbs: readonly SpawnedOrb[];
  hiddenWorkerCount: Readonly<Record<string, number>>;
  pendingWorkerQueue: Readonly<Record<string, readonly QueuedWorker[]>>;
  orchestratorCones: readonly OrbStream[];
  dispatchPulses: Readonly<Record<string, number>>;
  olvDispatchFlash: number;
}

export interface SwarmState extends SwarmFields {
  setOrchestratorsFromHelpers(helpers: readonly RosterHelper[]): void;
  setFocusIndex(index: number): void;
  setCameraMode(mode: CameraMode): void;
  setWorldViewHidden(hidden: boolean): void;
  setSwitcherHidden(hidden: boolean): void;
  openCardView(): void;
  closeCardView(): void;
  openPanel(section: string, size?: string): void;
  closePanel(): void;
  invalidateKnowledgeGraph(): void;
  openKnowledgeEntry(id: string): void;
  clearPendingKnowledgeOpen(): void;
  setKnowledgeHoverTarget(id: string | null): void;
  setKnowledgeHoverFolder(id: string | null): void;
  openWorkOrder(workerId: string): void;
  closeWorkOrder(): void;
  spawnOrb(parentId: string, taskId: string, agentId?: string, isWorker?: boolean): void;
  spawnWorkerOrb(parentId: string, taskId: string, agentId?: string): void;
  stabilizeOrb(id: string): void;
  dissolveOrb(id: string): void;
  dissolveWorkerOrb(id: string): void;
  fireOrchestratorCone(targetId: string, correlationId: string): void;
  fireCone(sourceId: string, targetId: string, correlationId: string): void;
  triggerDispatchPulse(id: string): void;
  markWorkerReturnArrived(parentId: string): void;
}

// --- The settings shortcut ----------------------------------------------------

/** What the settings window offers the shortcut. */
export interface SettingsOpener {
  sectionForPetal(petal: string): { section: string; tab?: string | null };
  openSettingsAt(section: string, tab?: string): void;
  closeSettingsWindow(): void;
}

let loadSettingsOpener: () => Promise<SettingsOpener | null> = () => Promise.resolve(null);

/** Given by the settings window's module: how to load its opener, which is loaded only when the shortcut is used. */
export function provideSettingsOpener(load: () => Promise<SettingsOpener | null>): void {
  loadSettingsOpener = load;
}

// The settings window is a nicety of the shortcut: failing to load or open it changes nothing.
function withSettingsOpener(use: (opener: SettingsOpener) => void) {
  loadSettingsOpener()
    .then((opener) => {
      if (opener) use(opener);
    })
    .catch(() => {});
}

// --- Roster ----------------------------------------------------------------------

const RING_SIZE = 5;
const RING_RADIUS = 7;
const RING_DROP = 4;

type Unplaced = Omit<RosterEntry, 'position' | 'layer' | 'indexInLayer'>;

const OCCUPANTS: readonly Unplaced[] = [
  { id: BRAIN_OCCUPANT_ID, label: 'Brain', kind: 'brain' },
  { id: MARKETPLACE_OCCUPANT_ID, label: 'Marketplace', kind: 'marketplace' },
];

const isOccupantId = (id: string) => id === BRAIN_OCCUPANT_ID || id === MARKETPLACE_OCCUPANT_ID;

/** The lead first, the two occupants right after it, the rest in order. */
export function insertOccupants(entries: readonly Unplaced[]): Unplaced[] {
  const rest = entries.filter((entry) => !isOccupantId(entry.id));
  if (rest.length === 0) return [];
  const [first, ...others] = rest as [Unplaced, ...Unplaced[]];
  return [first, ...OCCUPANTS, ...others];
}

/** Rings of at most five, 4 below one another, on a circle of radius 7. */
export function placeInRings(entries: readonly Unplaced[]): RosterEntry[] {
  const placed: RosterEntry[] = [];
  for (let layer = 0; layer * RING_SIZE < entries.length; layer += 1) {
    const ring = entries.slice(layer * RING_SIZE, (layer + 1) * RING_SIZE);
    const y = -RING_DROP * layer;
    ring.forEach((entry, h) => {
      const angle = (2 * Math.PI * h) / ring.length + Math.PI / ring.length;
      placed.push({
        ...entry,
        position: [Math.cos(angle) * RING_RADIUS, y, Math.sin(angle) * RING_RADIUS],
        layer,
        indexInLayer: h,
      });
    });
  }
  return placed;
}

const isLead = (helper: RosterHelper) => helper.is_orchestrator === true || helper.agent_type === 'orchestrator';

const defaultRoster = () => placeInRings(insertOccupants([{ id: 'olvy', label: 'Olvy', orchestrator: true }]));

// --- Spawned orbs --------------------------------------------------------------

/** The world's seeded generator: each draw advances, then reads. */
export function drawsFromSeed(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

/** The generator of an orb's place, seeded with its task id's hash. */
export const seededDraws = (seedText: string): (() => number) => drawsFromSeed(hashText(seedText));

const SPAWN_RADII = [2.5, 3.2, 4, 5];
const SPAWN_TRIES = 12;
const MIN_GAP = 1.2;

const distance = (a: Vec3, b: Vec3) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);

function spawnPosition(parent: Vec3, taskId: string, taken: readonly Vec3[]): Vec3 {
  const draw = seededDraws(taskId);
  const base = Math.atan2(parent[2], parent[0]);
  for (const radius of SPAWN_RADII) {
    for (let attempt = 0; attempt < SPAWN_TRIES; attempt += 1) {
      const angle = base + draw() * 2 * Math.PI;
      const elevation = ((draw() - 0.5) * Math.PI) / 3;
      const candidate: Vec3 = [
        parent[0] + Math.cos(angle) * Math.cos(elevation) * radius,
        parent[1] + Math.sin(elevation) * radius * 0.5,
        parent[2] + Math.sin(angle) * Math.cos(elevation) * radius,
      ];
      if (taken.every((position) => distance(position, candidate) >= MIN_GAP)) return candidate;
    }
  }
  const angle = draw() * 2 * Math.PI;
  return [parent[0] + Math.cos(angle) * 6, parent[1] + (draw() - 0.5) * 2, parent[2] + Math.sin(angle) * 6];
}

const visibleWorkers = (orbs: readonly SpawnedOrb[], parentId: string) =>
  orbs.filter((orb) => orb.isWorker && orb.parentId === parentId && orb.state !== 'dissolving').length;

// --- The store -------------------------------------------------------------------

export const initialSwarmFields = (): SwarmFields => ({
  orchestrators: defaultRoster(),
  focusIndex: 0,
  cameraMode: 'orbs',
  worldViewHidden: false,
  switcherHidden: false,
  cardViewOpen: false,
  pendingKnowledgeOpen: null,
  knowledgeVersion: 0,
  knowledgeHoverTarget: null,
  knowledgeHoverFolder: null,
  panelOpen: false,
  panelSection: null,
  panelSize: 'quick',
  panelTab: null,
  workOrderWorkerId: null,
  spawnedOrbs: [],
  hiddenWorkerCount: {},
  pendingWorkerQueue: {},
  orchestratorCones: [],
  dispatchPulses: {},
  olvDispatchFlash: 0,
});

const closedPanel = { panelOpen: false, panelSection: null, panelSize: 'quick', panelTab: null } as const;

/** In a window other than main: sent to main instead of applied here. */
function forwarded(action: string, args: readonly unknown[]): boolean {
  if (isMainWindow()) return false;
  emitToMain(SWARM_XWIN_EVENT, { action, args });
  return true;
}

const setOrb = (orbs: readonly SpawnedOrb[], id: string, change: Partial<SpawnedOrb>) =>
  orbs.map((orb) => (orb.id === id ? { ...orb, ...change } : orb));

export const useSwarmStore = create<SwarmState>()((set, get) => ({
  ...initialSwarmFields(),

  setOrchestratorsFromHelpers(helpers) {
    const kept = helpers.filter((helper) => helper.is_pinned !== true);
    const sorted = [...kept].sort((a, b) => {
      const lead = Number(isLead(b)) - Number(isLead(a));
      return lead !== 0 ? lead : a.name.localeCompare(b.name);
    });
    const roster = placeInRings(
      insertOccupants(sorted.map((helper) => ({ id: helper.id, label: helper.name, orchestrator: isLead(helper) }))),
    );
    const { orchestrators, focusIndex } = get();
    const focusedId = orchestrators[focusIndex]?.id;
    const stillThere = roster.findIndex((entry) => entry.id === focusedId);
    set({ orchestrators: roster, focusIndex: stillThere >= 0 ? stillThere : 0 });
    // After the roster is set, so the registrations never hold it up.
    for (const helper of kept) {
      registerHelperTheme(helper.id, helper.name, helper.color ?? null, { orchestrator: isLead(helper) });
    }
    registerAgents(kept);
  },

  setFocusIndex(index) {
    const entry = get().orchestrators[index];
    if (get().switcherHidden && entry?.kind !== undefined) return;
    set({ focusIndex: index, ...closedPanel });
  },
  setCameraMode: (cameraMode) => set({ cameraMode }),
  setWorldViewHidden: (worldViewHidden) => set({ worldViewHidden }),
  setSwitcherHidden: (switcherHidden) => set({ switcherHidden }),
  openCardView: () => set({ cardViewOpen: true }),
  closeCardView: () => set({ cardViewOpen: false }),

  openPanel(section, size = 'quick') {
    set({ panelOpen: true, panelSection: section, panelSize: size, panelTab: null });
    withSettingsOpener((opener) => {
      const { section: at, tab } = opener.sectionForPetal(section);
      opener.openSettingsAt(at, tab ?? undefined);
    });
  },
  closePanel() {
    set(closedPanel);
    withSettingsOpener((opener) => opener.closeSettingsWindow());
  },

  invalidateKnowledgeGraph() {
    if (forwarded('invalidateKnowledgeGraph', [])) return;
    set((state) => ({ knowledgeVersion: state.knowledgeVersion + 1 }));
  },
  openKnowledgeEntry: (id) => set({ pendingKnowledgeOpen: id }),
  clearPendingKnowledgeOpen: () => set({ pendingKnowledgeOpen: null }),
  setKnowledgeHoverTarget: (id) => set({ knowledgeHoverTarget: id }),
  setKnowledgeHoverFolder: (id) => set({ knowledgeHoverFolder: id }),
  openWorkOrder: (workOrderWorkerId) => set({ workOrderWorkerId }),
  closeWorkOrder: () => set({ workOrderWorkerId: null }),

  spawnOrb(parentId, taskId, agentId, isWorker = false) {
    const { orchestrators, spawnedOrbs, dispatchPulses } = get();
    const parent = orchestrators.find((entry) => entry.id === parentId);
    if (!parent) return;
    const taken = [...orchestrators.map((entry) => entry.position), ...spawnedOrbs.map((orb) => orb.position)];
    const orb: SpawnedOrb = {
      id: `${parentId}-${taskId}`,
      agentId: agentId ?? `sub-${taskId.slice(0, 6)}`,
      parentId,
      taskId,
      position: spawnPosition(parent.position, taskId, taken),
      state: 'emerging',
      birthDelay: 0,
      birthProgress: 0,
      dissolve: 0,
      coneFade: 0.85,
      isWorker,
    };
    set({
      spawnedOrbs: [...spawnedOrbs, orb],
      dispatchPulses: { ...dispatchPulses, [parentId]: 1 },
      ...(isWorker ? { olvDispatchFlash: 1 } : {}),
    });
  },

  spawnWorkerOrb(parentId, taskId, agentId) {
    const { spawnedOrbs, pendingWorkerQueue, hiddenWorkerCount } = get();
    if (visibleWorkers(spawnedOrbs, parentId) >= WORKER_VISIBLE_CAP) {
      set({
        pendingWorkerQueue: {
          ...pendingWorkerQueue,
          [parentId]: [...(pendingWorkerQueue[parentId] ?? []), { taskId, agentId: agentId ?? taskId }],
        },
        hiddenWorkerCount: { ...hiddenWorkerCount, [parentId]: (hiddenWorkerCount[parentId] ?? 0) + 1 },
      });
      return;
    }
    get().spawnOrb(parentId, taskId, agentId, true);
  },

  stabilizeOrb: (id) =>
    set((state) => ({ spawnedOrbs: setOrb(state.spawnedOrbs, id, { state: 'active', birthProgress: 1 }) })),
  dissolveOrb: (id) => set((state) => ({ spawnedOrbs: setOrb(state.spawnedOrbs, id, { state: 'dissolving' }) })),

  dissolveWorkerOrb(id) {
    const orb = get().spawnedOrbs.find((candidate) => candidate.id === id);
    get().dissolveOrb(id);
    if (!orb) return;
    const { pendingWorkerQueue, hiddenWorkerCount } = get();
    const [next, ...rest] = pendingWorkerQueue[orb.parentId] ?? [];
    if (!next) return;
    set({
      pendingWorkerQueue: { ...pendingWorkerQueue, [orb.parentId]: rest },
      hiddenWorkerCount: {
        ...hiddenWorkerCount,
        [orb.parentId]: Math.max(0, (hiddenWorkerCount[orb.parentId] ?? 0) - 1),
      },
    });
    get().spawnOrb(orb.parentId, next.taskId, next.agentId, true);
  },

  fireOrchestratorCone(targetId, correlationId) {
    if (forwarded('fireOrchestratorCone', [targetId, correlationId])) return;
    const id = `cone-${targetId}-${correlationId}`;
    set((state) => ({
      orchestratorCones: state.orchestratorCones.some((cone) => cone.id === id)
        ? state.orchestratorCones
        : [...state.orchestratorCones, { id, targetId, correlationId, progress: 0, fade: 1 }],
      olvDispatchFlash: 1,
    }));
  },

  fireCone(sourceId, targetId, correlationId) {
    if (forwarded('fireCone', [sourceId, targetId, correlationId])) return;
    const id = `cone-${sourceId}-${targetId}-${correlationId}`;
    set((state) => ({
      orchestratorCones: state.orchestratorCones.some((cone) => cone.id === id)
        ? state.orchestratorCones
        : [...state.orchestratorCones, { id, sourceId, targetId, correlationId, progress: 0, fade: 1 }],
      dispatchPulses: { ...state.dispatchPulses, [sourceId]: 1 },
    }));
  },

  triggerDispatchPulse(id) {
    if (forwarded('triggerDispatchPulse', [id])) return;
    set((state) => ({ dispatchPulses: { ...state.dispatchPulses, [id]: 1 } }));
  },

  markWorkerReturnArrived: (parentId) =>
    set((state) => ({ dispatchPulses: { ...state.dispatchPulses, [parentId]: 1 }, olvDispatchFlash: 1 })),
}));

// --- Replay in the main window ---------------------------------------------------

const isText = (value: unknown): value is string => typeof value === 'string';

/**
 * Replays one `xwin:swarm` payload {action, args} that a detached window sent:
 * `fireCone` (three texts), `fireOrchestratorCone` (two), `triggerDispatchPulse`
 * (one), `invalidateKnowledgeGraph` (none). Anything else, or arguments of
 * another number or type, is ignored; returns whether it was replayed.
 */
export function replaySwarmAction(payload: unknown): boolean {
  if (typeof payload !== 'object' || payload === null) return false;
  const { action, args } = payload as { action?: unknown; args?: unknown };
  const list: readonly unknown[] = Array.isArray(args) ? args : [];
  const swarm = useSwarmStore.getState();
  const texts = (count: number) => list.length === count && list.every(isText);
  switch (action) {
    case 'fireCone':
      if (!texts(3)) return false;
      swarm.fireCone(list[0] as string, list[1] as string, list[2] as string);
      return true;
    case 'fireOrchestratorCone':
      if (!texts(2)) return false;
      swarm.fireOrchestratorCone(list[0] as string, list[1] as string);
      return true;
    case 'triggerDispatchPulse':
      if (!texts(1)) return false;
      swarm.triggerDispatchPulse(list[0] as string);
      return true;
    case 'invalidateKnowledgeGraph':
      swarm.invalidateKnowledgeGraph();
      return true;
    default:
      return false;
  }
}

registerReplay(SWARM_XWIN_EVENT, (payload) => void replaySwarmAction(payload));

export const resetSwarmStore = () => useSwarmStore.setState(initialSwarmFields());
onSessionEnd(resetSwarmStore);

// Published for the whole-system tests, which set what no control of the page sets yet.
(globalThis as { __swarmStore?: typeof useSwarmStore }).__swarmStore = useSwarmStore;
