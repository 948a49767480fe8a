// A companion's own settings: model depth, standing rules, which integrations it
// may reach and two governance dials. A read of a companion never configured
// answers the defaults; a change is merged field by field and refused whole
// when it breaks a limit, so a bad change stores nothing.
import { isRecord, objectBody, ok, refuse } from '../http';
import { callerOf, type CallContext, type HandlerTable } from './types';

const MAX_RULES = 20;
const MAX_RULE_LENGTH = 280;
const PRESETS = new Set(['system', 'fast', 'balanced', 'deep']);

export const defaultCustomConfig = () => ({
  model_preset: 'system',
  rules: [] as string[],
  integrations: { mode: 'all', enabled: [] as string[] },
  governance: { always_ask: false, daily_task_budget_credits: null as number | null },
});

type CustomConfig = ReturnType<typeof defaultCustomConfig>;

function configOf(call: CallContext) {
  const { tenant } = callerOf(call);
  const store = call.standin.store(tenant.id);
  const id = call.params.helperId ?? '';
  if (!store.get('/helpers', id)) refuse(404, 'No such team member.');
  const path = `/helpers/${id}/custom-config`;
  const stored = store.document(path);
  const config: CustomConfig = isRecord(stored) ? (stored as CustomConfig) : defaultCustomConfig();
  return { config, save: (next: CustomConfig) => store.setDocument(path, next) };
}

function checkedRules(value: unknown): string[] {
  if (!Array.isArray(value) || !value.every((r) => typeof r === 'string'))
    refuse(422, 'rules must be a list of texts.');
  if (value.length > MAX_RULES) refuse(422, `At most ${MAX_RULES} rules.`);
  if (value.some((r) => r.length > MAX_RULE_LENGTH)) refuse(422, `A rule is at most ${MAX_RULE_LENGTH} characters.`);
  return value;
}

function checkedIntegrations(value: unknown): CustomConfig['integrations'] {
  if (!isRecord(value) || (value.mode !== 'all' && value.mode !== 'selected')) {
    refuse(422, 'integrations.mode must be "all" or "selected".');
  }
  const enabled = value.enabled ?? [];
  if (!Array.isArray(enabled) || !enabled.every((e) => typeof e === 'string')) {
    refuse(422, 'integrations.enabled must be a list of texts.');
  }
  return { mode: value.mode, enabled };
}

function checkedGovernance(value: unknown): CustomConfig['governance'] {
  if (!isRecord(value)) refuse(422, 'governance must be a record.');
  const budget = value.daily_task_budget_credits ?? null;
  if (budget !== null && !(typeof budget === 'number' && Number.isInteger(budget) && budget > 0)) {
    refuse(422, 'daily_task_budget_credits must be a whole number above 0, or null.');
  }
  return { always_ask: value.always_ask === true, daily_task_budget_credits: budget };
}

function getCustomConfig(call: CallContext) {
  return ok(configOf(call).config);
}

function updateCustomConfig(call: CallContext) {
  const { config, save } = configOf(call);
  const body = objectBody(call.body);
  const next: CustomConfig = structuredClone(config);
  if (body.model_preset !== undefined) {
    if (typeof body.model_preset !== 'string' || !PRESETS.has(body.model_preset)) {
      refuse(422, 'model_preset must be "system", "fast", "balanced" or "deep".');
    }
    next.model_preset = body.model_preset;
  }
  if (body.rules !== undefined) next.rules = checkedRules(body.rules);
  if (body.integrations !== undefined) next.integrations = checkedIntegrations(body.integrations);
  if (body.governance !== undefined) next.governance = checkedGovernance(body.governance);
  save(next);
  return ok(next);
}

export const customConfigHandlers: HandlerTable = {
  'helpers.getCustomConfig': { handle: getCustomConfig },
  'helpers.updateCustomConfig': { handle: updateCustomConfig },
};
