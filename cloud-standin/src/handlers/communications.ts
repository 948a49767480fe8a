// The companions on the phone line and the SMS number, per tenant: the business
// tenant's phone agent "Leasing Line", none for the personal tenant. A change
// stores the partial agent over what is there.
import { isRecord, ok, refuse } from '../http';
import type { TenantStore } from '../store';
import { callerOf, type CallContext, type HandlerTable } from './types';

const CONFIG_PATH = '/communications/agent-config';
const CHANNELS = new Set(['phone', 'sms']);

const PROPERTIES = Array.from({ length: 20 }, (_, index) => ({
  property_id: `prop-${String(index + 1).padStart(2, '0')}`,
  name: `Harbour Lofts ${index + 1}`,
  address: `${100 + index} Harbour Street`,
  status: 'active',
}));

function startingConfig(type: string): Record<string, unknown> {
  if (type !== 'business') return { all_properties: [], marketed_property_ids: [] };
  const ids = PROPERTIES.map((property) => property.property_id);
  return {
    phone: {
      name: 'Leasing Line',
      persona: 'You answer the leasing line: warm, brief, and you book viewings.',
      config: { emergency_transfer_number: '+16015550000', phone_voice_id: null, marketed_property_ids: ids },
    },
    all_properties: PROPERTIES,
    marketed_property_ids: ids,
  };
}

function configOf(store: TenantStore, type: string): Record<string, unknown> {
  const kept = store.document(CONFIG_PATH);
  if (isRecord(kept)) return kept;
  const fresh = startingConfig(type);
  store.setDocument(CONFIG_PATH, fresh);
  return fresh;
}

function read(call: CallContext) {
  const { tenant } = callerOf(call);
  return ok(configOf(call.standin.store(tenant.id), tenant.type));
}

function update(call: CallContext) {
  const { tenant } = callerOf(call);
  const channel = call.params.channel ?? '';
  if (!CHANNELS.has(channel)) refuse(404, 'The channel is "phone" or "sms".');
  if (!isRecord(call.body)) refuse(400, 'The request body must be a JSON object.');
  const store = call.standin.store(tenant.id);
  const config = configOf(store, tenant.type);
  const agent = isRecord(config[channel]) ? config[channel] : {};
  const { config: settings, ...fields } = call.body;
  const merged = {
    ...agent,
    ...fields,
    config: { ...(isRecord(agent.config) ? agent.config : {}), ...(isRecord(settings) ? settings : {}) },
  };
  store.setDocument(CONFIG_PATH, { ...config, [channel]: merged });
  return ok(merged);
}

export const communicationHandlers: HandlerTable = {
  'agentConfig.get': { handle: read },
  'agentConfig.update': { handle: update },
};
