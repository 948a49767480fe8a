// The companions the cloud puts on the phone line and the SMS number: one
// reader for their query key, so the test benches and the abilities panel cache
// the same answer.
import { queryOptions } from '@tanstack/react-query';
import { directApi } from './api';

export interface AgentSettings {
  readonly emergency_transfer_number?: string;
  readonly phone_voice_id?: string | null;
  readonly marketed_property_ids?: readonly string[];
}

export interface ChannelAgent {
  readonly name?: string;
  readonly persona?: string;
  readonly config?: AgentSettings;
}

export interface Property {
  readonly property_id: string;
  readonly name: string;
  readonly address: string;
  readonly status: string;
}

export interface AgentChannelConfig {
  readonly phone: ChannelAgent | null;
  readonly sms: ChannelAgent | null;
  readonly all_properties: readonly Property[];
  readonly marketed_property_ids: readonly string[];
}

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null;
const text = (value: unknown) => (typeof value === 'string' ? value : '');
const texts = (value: unknown) => (Array.isArray(value) ? value.filter((v): v is string => typeof v === 'string') : []);

export function agentConfigOf(answer: unknown): AgentChannelConfig {
  const raw = isObject(answer) ? answer : {};
  const agent = (value: unknown) => (isObject(value) ? (value as ChannelAgent) : null);
  return {
    phone: agent(raw.phone),
    sms: agent(raw.sms),
    all_properties: (Array.isArray(raw.all_properties) ? raw.all_properties : [])
      .filter(isObject)
      .map((p) => ({
        property_id: text(p.property_id),
        name: text(p.name),
        address: text(p.address),
        status: text(p.status),
      }))
      .filter((p) => p.property_id !== ''),
    marketed_property_ids: texts(raw.marketed_property_ids),
  };
}

export const agentConfigKey = ['communications-agent-config'] as const;

export const agentConfigQuery = queryOptions({
  queryKey: agentConfigKey,
  queryFn: async () => agentConfigOf(await directApi.agentConfig.get()),
  retry: false,
});
