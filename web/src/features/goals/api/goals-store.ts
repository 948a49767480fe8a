// The user's goals: loaded from the cloud and reloaded when it says they
// changed, with edits shown at once and sent after. Starting a suggestion or a
// set-up step asks the assistant in the chat (or opens a connection flow).
import { create } from 'zustand';
import { api } from '../../../lib/cloud/api';
import { systemClock, type Clock, type TimerHandle } from '../../../lib/clock';
import { isDesktopShell } from '../../../lib/native/native-call';
import { createWebviewWindow, type WebviewWindowOptions } from '../../../lib/native/window';
import { requestNavigation } from '../../../lib/page/navigate';
import { checkExternalUrl } from '../../../lib/safe-links';
import { onSessionEnd } from '../../../lib/session-end';
import { clampProgress, goalFromRecord, goalsFromAnswer, goalTitle, type Goal } from '../hooks/goal-rules';

/** A progress change is saved this long after the goal's last change. */
export const PROGRESS_SAVE_MS = 400;
export const CONNECT_WIDTH = 560;
export const CONNECT_HEIGHT = 720;
export const TOPOLOGY_CHAT_EVENT = 'olvy-topology-chat';
export const GOALS_CHANGED_EVENT = 'olvy-goals-changed';

export type GoalsStatus = 'idle' | 'loading' | 'ready' | 'error';

export interface GoalsState {
  readonly goals: readonly Goal[];
  readonly status: GoalsStatus;
  readonly adding: boolean;
  setAdding(adding: boolean): void;
  load(): Promise<void>;
  add(text: string): Promise<Goal | null>;
  setProgress(id: string, value: number): void;
  remove(id: string): Promise<void>;
  suggestAgain(id: string): Promise<void>;
  startSuggestion(id: string, index: number): Promise<void>;
  startRec(id: string, index: number): Promise<void>;
}

/** What the store reaches outside the cloud; tests put their own in. */
export interface GoalsEnv {
  clock: Clock;
  inShell(): boolean;
  createWindow(label: string, options: WebviewWindowOptions): Promise<void>;
  openBrowserWindow(url: string, name: string, features: string): unknown;
}

export const goalsEnv: { current: GoalsEnv } = {
  current: {
    clock: systemClock,
    inShell: isDesktopShell,
    createWindow: createWebviewWindow,
    openBrowserWindow: (url, name, features) => window.open(url, name, features),
  },
};

const initial = { goals: [] as readonly Goal[], status: 'idle' as GoalsStatus, adding: false };

let loading: Promise<void> | null = null;
let pendingCount = 0;
const saveTimers = new Map<string, TimerHandle>();
/** Pending goals removed before the cloud answered: deleted once it does. */
const droppedPending = new Set<string>();
/** Goals removed here; a reload does not bring them back while the removal stands. */
const removed = new Set<string>();
// A session end starts a new run; answers for the old one are dropped.
let run = 0;

function askInChat(message: string) {
  window.dispatchEvent(new CustomEvent(TOPOLOGY_CHAT_EVENT, { detail: { agentSlug: 'olvy', message } }));
}

/** The address a connect answer gives, checked; throws when there is none or it is refused. */
function connectAddress(answer: unknown): string {
  const fields = (typeof answer === 'object' && answer !== null ? answer : {}) as Record<string, unknown>;
  const url = [fields.auth_url, fields.redirect_url, fields.url].find((v) => typeof v === 'string' && v !== '');
  if (typeof url !== 'string') throw new Error('The connection gave no address.');
  return checkExternalUrl(url).href;
}

async function openConnectWindow(toolkit: string) {
  const env = goalsEnv.current;
  const url = connectAddress(await api.integrations.connect(toolkit));
  if (env.inShell()) {
    await env.createWindow(`goal-connect-${toolkit.replace(/[^a-z0-9-]/gi, '')}-${env.clock.now()}`, {
      url,
      title: `Connect ${toolkit}`,
      width: CONNECT_WIDTH,
      height: CONNECT_HEIGHT,
    });
  } else {
    env.openBrowserWindow(url, '_blank', `noopener,noreferrer,width=${CONNECT_WIDTH},height=${CONNECT_HEIGHT}`);
  }
}

export const useGoalsStore = create<GoalsState>()((set, get) => {
  const now = () => goalsEnv.current.clock.now();
  const find = (id: string) => get().goals.find((goal) => goal.id === id);
  const patch = (id: string, change: (goal: Goal) => Goal) =>
    set((state) => ({ goals: state.goals.map((goal) => (goal.id === id ? change(goal) : goal)) }));
  /** Puts the cloud's answer in place of the goal; an unreadable answer changes nothing. */
  const take = (id: string, answer: unknown) => {
    const goal = goalFromRecord(answer, now());
    if (goal !== null && goal.id === id) patch(id, () => goal);
  };

  function load(): Promise<void> {
    if (loading) return loading;
    const started = run;
    if (get().goals.length === 0) set({ status: 'loading' });
    loading = (async () => {
      try {
        const answer = goalsFromAnswer(await api.goals.list<unknown>(), now()).filter((g) => !removed.has(g.id));
        if (started !== run) return;
        const titles = new Set(answer.map((goal) => goal.title.toLowerCase()));
        const kept = get().goals.filter((goal) => goal.pending && !titles.has(goal.title.toLowerCase()));
        set({ goals: [...answer, ...kept], status: 'ready' });
      } catch {
        if (started === run) set({ status: 'error' });
      } finally {
        if (started === run) loading = null;
      }
    })();
    return loading;
  }

  async function add(text: string) {
    const title = goalTitle(text);
    if (title === '') return null;
    const started = run;
    pendingCount += 1;
    const pendingId = `pending-${pendingCount}`;
    const pending: Goal = {
      id: pendingId,
      title,
      progress: 0,
      createdAt: now(),
      fromOnboarding: false,
      suggestions: [],
      suggestedAt: null,
      setupRecs: [],
      setupRecsAt: null,
      pending: true,
      suggesting: false,
    };
    set((state) => ({ goals: [...state.goals, pending] }));
    let goal: Goal | null;
    try {
      goal = goalFromRecord(await api.goals.create(title), now());
    } catch {
      goal = null;
    }
    if (started !== run) return null;
    const withoutPending = () => set((state) => ({ goals: state.goals.filter((g) => g.id !== pendingId) }));
    if (goal === null) {
      droppedPending.delete(pendingId);
      withoutPending();
      return null;
    }
    const made = goal;
    if (droppedPending.delete(pendingId)) {
      // Removed while it was being made: it goes now, and stays gone.
      removed.add(made.id);
      set((state) => ({ goals: state.goals.filter((g) => g.id !== pendingId && g.id !== made.id) }));
      void api.goals.remove(made.id).catch(() => removed.delete(made.id));
      return null;
    }
    if (find(made.id)) withoutPending();
    else patch(pendingId, () => made);
    return made;
  }

  function setProgress(id: string, value: number) {
    const goal = find(id);
    if (!goal) return;
    const progress = clampProgress(value);
    if (progress !== goal.progress) patch(id, (g) => ({ ...g, progress }));
    if (goal.pending) return;
    const { clock } = goalsEnv.current;
    const timer = saveTimers.get(id);
    if (timer !== undefined) clock.clearTimeout(timer);
    saveTimers.set(
      id,
      clock.setTimeout(() => {
        saveTimers.delete(id);
        const current = find(id);
        if (!current || current.pending) return;
        void api.goals.update(id, { progress: current.progress }).catch(() => undefined);
      }, PROGRESS_SAVE_MS),
    );
  }

  async function remove(id: string) {
    const previous = get().goals;
    const goal = previous.find((g) => g.id === id);
    if (!goal) return;
    set({ goals: previous.filter((g) => g.id !== id) });
    if (goal.pending) {
      droppedPending.add(id);
      return;
    }
    const timer = saveTimers.get(id);
    if (timer !== undefined) goalsEnv.current.clock.clearTimeout(timer);
    saveTimers.delete(id);
    removed.add(id);
    const started = run;
    try {
      await api.goals.remove(id);
    } catch {
      removed.delete(id);
      if (started === run) set({ goals: previous });
    }
  }

  async function suggestAgain(id: string) {
    if (!find(id)) return;
    patch(id, (g) => ({ ...g, suggesting: true }));
    try {
      take(id, await api.goals.suggestAgain(id));
    } catch {
      // Silent: the old suggestions stay.
    }
    if (find(id)?.suggesting) patch(id, (g) => ({ ...g, suggesting: false }));
  }

  async function startSuggestion(id: string, index: number) {
    const goal = find(id);
    const suggestion = goal?.suggestions[index];
    if (!goal || !suggestion) return;
    askInChat(`Let's start on this for my goal "${goal.title}": ${suggestion.task}`);
    const stamp = new Date(now()).toISOString();
    patch(id, (g) => ({
      ...g,
      suggestions: g.suggestions.map((s, i) => (i === index ? { ...s, started_at: stamp } : s)),
    }));
    if (goal.pending) return;
    try {
      take(id, await api.goals.update(id, { start_suggestion: index }));
    } catch {
      // Silent: the step stays started until the next reload.
    }
  }

  async function startRec(id: string, index: number) {
    const goal = find(id);
    const rec = goal?.setupRecs[index];
    if (!goal || !rec) return;
    if (rec.kind === 'composio' && rec.toolkit) {
      try {
        await openConnectWindow(rec.toolkit);
      } catch {
        requestNavigation({ nav: 'integrations' });
      }
    } else if (rec.kind === 'machine') {
      askInChat(`Set up access to this computer so you can help with my goal "${goal.title}".`);
    } else {
      askInChat(`Set up access to the folders and files you'll need for my goal "${goal.title}".`);
    }
    const stamp = new Date(now()).toISOString();
    patch(id, (g) => ({ ...g, setupRecs: g.setupRecs.map((r, i) => (i === index ? { ...r, done_at: stamp } : r)) }));
    try {
      take(id, await api.goals.update(id, { start_rec: index }));
    } catch {
      // Silent: the step stays done until the next reload.
    }
  }

  return {
    ...initial,
    setAdding: (adding) => set({ adding }),
    load,
    add,
    setProgress,
    remove,
    suggestAgain,
    startSuggestion,
    startRec,
  };
});

export function resetGoalsStore(): void {
  run += 1;
  loading = null;
  for (const timer of saveTimers.values()) goalsEnv.current.clock.clearTimeout(timer);
  saveTimers.clear();
  droppedPending.clear();
  removed.clear();
  useGoalsStore.setState(initial);
}

onSessionEnd(resetGoalsStore);
