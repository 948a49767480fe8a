// The first-run setup: the areas and goals a new user picks, which mark them
// onboarded (a reload then resumes at the machine step), and their team.
import { randomUUID } from 'node:crypto';
import { isRecord, objectBody, ok, refuse } from '../http';
import { streamKey, type Standin } from '../state';
import { addGoal } from './goals';
import { callerOf, type CallContext, type HandlerTable } from './types';

// What a new goal needs set up first; none done yet.
const SETUP_RECS = [
  { kind: 'composio', label: 'Connect Gmail', toolkit: 'gmail' },
  { kind: 'machine', label: 'Set up this computer' },
  { kind: 'files', label: 'Choose the folders Olvy can use' },
];

function submitInterests(call: CallContext) {
  const { user, tenant } = callerOf(call);
  const body = objectBody(call.body);
  if (!Array.isArray(body.interests) || !Array.isArray(body.goals)) {
    refuse(400, 'interests and goals are lists.');
  }
  const goals = body.goals.filter(isRecord);
  user.profile.onboarding_answers = body;
  user.profile.onboarding_complete = true;
  for (const entry of goals) {
    // An interest picked without a goal written makes no goal.
    if (typeof entry.goal !== 'string' || entry.goal.trim() === '') continue;
    addGoal(call.standin, tenant.id, {
      title: entry.goal,
      source: 'onboarding',
      setup_recs: SETUP_RECS.map((rec) => ({ ...rec })),
    });
  }
  return ok({ ok: true });
}

export const FIRST_GREETING = "Hi, I'm Olvy. Your world is set up — tell me what you'd like to start with.";
const GREETING_CHUNK = 16;

// The lead's greeting as a reply on the tenant stream, after the answer to the trigger.
async function streamGreeting(standin: Standin, tenantId: string) {
  const key = streamKey(tenantId, 'tenant');
  const messageId = randomUUID();
  const helper = 'Olvy';
  await new Promise((resolve) => setTimeout(resolve, 50));
  standin.hub.publish(key, 'message_start', { helper_name: helper, message_id: messageId });
  for (let at = 0; at < FIRST_GREETING.length; at += GREETING_CHUNK) {
    standin.hub.publish(key, 'message_delta', {
      helper_name: helper,
      delta: FIRST_GREETING.slice(at, at + GREETING_CHUNK),
    });
  }
  standin.hub.publish(key, 'message_end', { helper_name: helper, message_id: messageId, full_text: FIRST_GREETING });
}

function triggerFirstMessage(call: CallContext) {
  const { tenant } = callerOf(call);
  const mode = call.standin.firstMessageMode;
  if (mode === 'fail') refuse(500, 'The greeting could not be started.');
  if (mode === 'greet') void streamGreeting(call.standin, tenant.id);
  return ok({ ok: true });
}

export const onboardingHandlers: HandlerTable = {
  'onboarding.triggerFirstMessage': { handle: triggerFirstMessage },
  'onboarding.submitInterests': { handle: submitInterests },
  'onboarding.activateTeam': {
    handle: (call) => ok({ helpers: call.standin.store(callerOf(call).tenant.id).list('/helpers') }),
  },
};
