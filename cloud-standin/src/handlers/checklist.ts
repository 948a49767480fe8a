// The getting-started checklist, one per user, and the first tasks offered
// with it. Every change answers the whole record.
import { objectBody, ok, refuse } from '../http';
import { streamKey, type Standin, type User } from '../state';
import { callerOf, type CallContext, type HandlerTable } from './types';

interface ChecklistItem {
  id: string;
  title: string;
  description: string;
  auto: boolean;
  completed_at: string | null;
  dismissed_at: string | null;
}

interface Checklist {
  items: ChecklistItem[];
  collapsed: boolean;
  dismissed_at: string | null;
}

const ITEMS: readonly (readonly [string, string, string])[] = [
  ['tour', 'Take the tour', 'A quick look at where everything lives.'],
  ['connect', 'Connect your platforms and tools', 'Link the apps Olvy should work in.'],
  ['first_automation', 'Put something on autopilot', 'Set up work that runs on its own schedule.'],
  ['first_task', 'Watch Olvy work', 'Hand Olvy a first task and see it through.'],
];

export const FIRST_TASKS = [
  {
    id: 's1',
    title: "Sort this week's inbox",
    kind: 'integration',
    requires: 'Gmail',
    prompt: "Go through this week's inbox and sort what needs me.",
  },
  {
    id: 's2',
    title: 'Find three venues for the team offsite',
    kind: 'browser',
    prompt: 'Find three venues for our team offsite and compare them.',
  },
  {
    id: 's3',
    title: 'Tidy my Downloads folder',
    kind: 'local',
    prompt: 'Tidy my Downloads folder into sensible folders.',
  },
];

const now = (standin: Standin) => new Date(standin.now()).toISOString();

function checklistOf(user: User, standin: Standin): Checklist {
  user.checklist ??= {
    items: ITEMS.map(([id, title, description]) => ({
      id,
      title,
      description,
      auto: false,
      completed_at: null,
      dismissed_at: null,
    })),
    collapsed: false,
    dismissed_at: user.checklistStartsAway ? now(standin) : null,
  };
  return user.checklist as unknown as Checklist;
}

function complete(call: CallContext) {
  const list = checklistOf(callerOf(call).user, call.standin);
  const item = list.items.find((entry) => entry.id === call.params.itemId) ?? refuse(404, 'No such checklist item.');
  item.completed_at ??= now(call.standin);
  return ok(list);
}

function collapse(call: CallContext) {
  const list = checklistOf(callerOf(call).user, call.standin);
  const { collapsed } = objectBody(call.body);
  if (typeof collapsed !== 'boolean') refuse(400, 'collapsed is true or false.');
  list.collapsed = collapsed;
  return ok(list);
}

/** Another device's change, as the control interface makes it: applied and announced. */
export function changeChecklist(standin: Standin, user: User, fields: Record<string, unknown>): Checklist {
  const list = checklistOf(user, standin);
  if (fields.items !== undefined) {
    if (!Array.isArray(fields.items)) refuse(400, 'items is a list.');
    list.items = fields.items as ChecklistItem[];
  }
  if (fields.collapsed !== undefined) {
    if (typeof fields.collapsed !== 'boolean') refuse(400, 'collapsed is true or false.');
    list.collapsed = fields.collapsed;
  }
  if (fields.dismissed_at !== undefined) {
    if (fields.dismissed_at !== null && typeof fields.dismissed_at !== 'string')
      refuse(400, 'dismissed_at is a time or null.');
    list.dismissed_at = fields.dismissed_at as string | null;
  }
  standin.hub.publish(streamKey(user.tenantId, 'tenant'), 'onboarding_checklist_changed', {});
  return list;
}

export const checklistHandlers: HandlerTable = {
  'onboardingChecklist.get': { handle: (call) => ok(checklistOf(callerOf(call).user, call.standin)) },
  'onboardingChecklist.complete': { handle: complete },
  'onboardingChecklist.dismiss': {
    handle: (call) => {
      const list = checklistOf(callerOf(call).user, call.standin);
      list.dismissed_at = now(call.standin);
      return ok(list);
    },
  },
  'onboardingChecklist.collapse': { handle: collapse },
  'onboardingChecklist.reset': {
    handle: (call) => {
      const list = checklistOf(callerOf(call).user, call.standin);
      list.dismissed_at = null;
      list.collapsed = false;
      return ok(list);
    },
  },
  'onboardingChecklist.firstTaskSuggestions': {
    handle: (call) => {
      callerOf(call);
      return ok({ suggestions: FIRST_TASKS });
    },
  },
  'onboardingChecklist.startFirstTask': {
    handle: (call) => {
      callerOf(call);
      const task =
        FIRST_TASKS.find((entry) => entry.id === call.params.suggestionId) ?? refuse(404, 'No such suggestion.');
      return ok({ prompt: `First task: ${task.prompt}` });
    },
  },
};
