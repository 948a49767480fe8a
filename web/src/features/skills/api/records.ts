// The skills records as the view reads them; a record without an id counts as none.

export interface Skill {
  readonly id: string;
  readonly name: string;
  readonly description: string;
  readonly slug: string;
  readonly is_preset: boolean;
  readonly documentCount: number;
  readonly companionCount: number;
  readonly integrationCount: number;
}

export interface SkillDocument {
  readonly id: string;
  readonly title: string;
  readonly content: string;
  readonly word_count: number | null;
  readonly is_endpoint_doc: boolean;
}

export interface IntegrationLink {
  readonly integration_type: 'custom' | 'composio';
  readonly composio_toolkit: string | null;
  readonly custom_integration_id: string | null;
}

export interface CustomIntegration {
  readonly id: string;
  readonly service_name: string;
  readonly base_url: string;
  readonly docs_url: string | null;
  readonly endpoint_documentation: string | null;
}

type Fields = Readonly<Record<string, unknown>>;
export const isFields = (value: unknown): value is Fields =>
  typeof value === 'object' && value !== null && !Array.isArray(value);
const text = (value: unknown) => (typeof value === 'string' ? value : '');
const textOrNull = (value: unknown) => (typeof value === 'string' && value !== '' ? value : null);
const withId = (value: unknown): (Fields & { id: string }) | null =>
  isFields(value) && typeof value.id === 'string' && value.id !== '' ? (value as Fields & { id: string }) : null;
const lengthOf = (value: unknown) => (Array.isArray(value) ? value.length : 0);

export function toSkill(value: unknown): Skill | null {
  const v = withId(value);
  if (!v) return null;
  return {
    id: v.id,
    name: text(v.name),
    description: text(v.description),
    slug: text(v.slug),
    is_preset: v.is_preset === true,
    documentCount: typeof v.document_count === 'number' ? v.document_count : lengthOf(v.documents),
    companionCount: lengthOf(v.assignments),
    integrationCount: lengthOf(v.integrations),
  };
}

export function toSkillDocument(value: unknown): SkillDocument | null {
  const v = withId(value);
  if (!v) return null;
  return {
    id: v.id,
    title: text(v.title),
    content: text(v.content),
    word_count: typeof v.word_count === 'number' ? v.word_count : null,
    is_endpoint_doc: v.is_endpoint_doc === true,
  };
}

export function toLink(value: unknown): IntegrationLink | null {
  if (!isFields(value)) return null;
  const toolkit = textOrNull(value.composio_toolkit);
  const custom = textOrNull(value.custom_integration_id);
  if (value.integration_type === 'custom' && custom) {
    return { integration_type: 'custom', custom_integration_id: custom, composio_toolkit: null };
  }
  if (toolkit) return { integration_type: 'composio', composio_toolkit: toolkit, custom_integration_id: null };
  return null;
}

export function toCustomIntegration(value: unknown): CustomIntegration | null {
  const v = withId(value);
  if (!v) return null;
  return {
    id: v.id,
    service_name: text(v.service_name),
    base_url: text(v.base_url),
    docs_url: textOrNull(v.docs_url),
    endpoint_documentation: textOrNull(v.endpoint_documentation),
  };
}

export const listOf = <T>(answer: unknown, read: (value: unknown) => T | null): T[] =>
  Array.isArray(answer) ? answer.map(read).filter((item): item is T => item !== null) : [];
