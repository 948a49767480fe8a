// The first-run setup: the areas and goals a new user picks, which mark them
// onboarded (a reload then resumes at the machine step), and their team.
import { isRecord, objectBody, ok, refuse } from '../http';
import { callerOf, type CallContext, type HandlerTable } from './types';

const SETUP_STEPS = [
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
  const store = call.standin.store(tenant.id);
  for (const entry of goals) {
    store.create('/goals', {
      title: typeof entry.goal === 'string' ? entry.goal : '',
      interest_id: entry.interest_id,
      source: 'onboarding',
      setup_steps: SETUP_STEPS.map((step) => ({ ...step, done: false })),
    });
  }
  return ok({ ok: true });
}

export const onboardingHandlers: HandlerTable = {
  'onboarding.submitInterests': { handle: submitInterests },
  'onboarding.activateTeam': {
    handle: (call) => ok({ helpers: call.standin.store(callerOf(call).tenant.id).list('/helpers') }),
  },
};
