// A worker's work order as the card reads it: the answer made safe to draw,
// the card's view state and the state pill.

export interface WorkOrder {
  readonly state: string;
  readonly told: {
    readonly task: string;
    readonly instructions: string;
    readonly rules: readonly string[];
    readonly skills: readonly string[];
  };
  readonly allowed: {
    readonly toolsMode: 'all' | 'selected';
    readonly alwaysAsk: boolean;
    readonly budgetCredits: number | null;
    readonly integrations: readonly string[];
  };
  readonly used: { readonly tools: readonly { name: string; count: number }[]; readonly credits: number | null };
  readonly result: { readonly summary: string; readonly error: string; readonly needsOlvy: string };
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);
const text = (value: unknown) => (typeof value === 'string' ? value : '');
const texts = (value: unknown) =>
  Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string' && item !== '') : [];
const numberOrNull = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : null);
const part = (value: unknown) => (isRecord(value) ? value : {});

/** The answer as the card draws it; null when it is no work order at all. */
export function readWorkOrder(answer: unknown): WorkOrder | null {
  if (!isRecord(answer)) return null;
  const told = part(answer.told);
  const allowed = part(answer.allowed);
  const used = part(answer.used);
  const result = part(answer.result);
  return {
    state: text(answer.state),
    told: {
      task: text(told.task),
      instructions: text(told.instructions),
      rules: texts(told.rules),
      skills: texts(told.skills),
    },
    allowed: {
      toolsMode: allowed.tools_mode === 'all' ? 'all' : 'selected',
      alwaysAsk: allowed.always_ask === true,
      budgetCredits: numberOrNull(allowed.budget_credits),
      integrations: texts(allowed.integrations),
    },
    used: {
      tools: (Array.isArray(used.tools) ? used.tools : [])
        .filter(isRecord)
        .map((tool) => ({ name: text(tool.name), count: numberOrNull(tool.count) ?? 0 }))
        .filter((tool) => tool.name !== ''),
      credits: numberOrNull(used.credits),
    },
    result: { summary: text(result.summary), error: text(result.error), needsOlvy: text(result.needs_olvy) },
  };
}

export type WorkOrderViewState = 'loading' | 'error' | 'empty' | 'ready';

export const toldIsEmpty = (order: WorkOrder) =>
  !order.told.task && !order.told.instructions && order.told.rules.length === 0 && order.told.skills.length === 0;
export const usedIsEmpty = (order: WorkOrder) => order.used.tools.length === 0 && order.used.credits === null;
export const resultIsEmpty = (order: WorkOrder) =>
  !order.result.summary && !order.result.error && !order.result.needsOlvy;

export function workOrderViewState(order: WorkOrder | null, failed: boolean): WorkOrderViewState {
  if (order === null) return failed ? 'error' : 'loading';
  return toldIsEmpty(order) && usedIsEmpty(order) && resultIsEmpty(order) ? 'empty' : 'ready';
}

export interface StatePill {
  readonly label: string;
  readonly color: string;
  readonly pulsing: boolean;
}

export function statePill(state: string): StatePill {
  if (state === 'working') return { label: 'Working', color: '#FF6D00', pulsing: true };
  if (state === 'done') return { label: 'Done', color: '#34d17a', pulsing: false };
  return { label: 'Stopped', color: 'rgba(255,255,255,0.60)', pulsing: false };
}

/** The "Allowed" chips in order. */
export function allowedChips(order: WorkOrder): string[] {
  const { toolsMode, alwaysAsk, budgetCredits, integrations } = order.allowed;
  return [
    toolsMode === 'all' ? 'All connected apps' : 'Selected apps',
    ...(alwaysAsk ? ['Always asks first'] : []),
    ...(budgetCredits !== null ? [`Budget ${budgetCredits} credits`] : []),
    ...(toolsMode === 'selected' ? integrations : []),
  ];
}

export const creditsSoFar = (credits: number) => `${credits.toFixed(2)} credits so far`;
