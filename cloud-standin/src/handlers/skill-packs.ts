// Skill packs. A pack's documents and tools are collections of their own below
// it, and a pack read back carries both. Every change of a pack or of one of
// its parts is announced on the tenant stream as `skill_packs_changed`.
import { noContent, objectBody, ok, refuse, textField } from '../http';
import { streamKey } from '../state';
import type { StoredRecord, TenantStore } from '../store';
import { callerOf, type CallContext, type HandlerTable } from './types';

const PACKS = '/skill-packs';
// What the cloud alone sets: counts, parts, preset marks and who a pack is assigned to.
const FIXED_FIELDS = new Set([
  'id',
  'created_at',
  'updated_at',
  'documents',
  'tools',
  'document_count',
  'assignments',
  'integrations',
  'word_count',
  'is_preset',
]);

type PartKind = 'documents' | 'tools';
const partsPath = (packId: string, kind: PartKind) => `${PACKS}/${encodeURIComponent(packId)}/${kind}`;

interface Scope {
  readonly store: TenantStore;
  announce(action: string, pack: StoredRecord): void;
}

function scopeOf(call: CallContext): Scope {
  const { tenant } = callerOf(call);
  const key = streamKey(tenant.id, 'tenant');
  return {
    store: call.standin.store(tenant.id),
    announce: (action, pack) =>
      void call.standin.hub.publish(key, 'skill_packs_changed', { action, skill_pack_id: pack.id, slug: pack.slug }),
  };
}

const settable = (body: Record<string, unknown>) =>
  Object.fromEntries(Object.entries(body).filter(([key]) => !FIXED_FIELDS.has(key)));

const slugOf = (name: string) =>
  name
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '') || 'pack';

const packId = (call: CallContext) => call.params.packId ?? '';

function packOf(store: TenantStore, call: CallContext): StoredRecord {
  return store.get(PACKS, packId(call)) ?? refuse(404, 'No such skill pack.');
}

const linksPath = (packId: string) => `${PACKS}/${encodeURIComponent(packId)}/integrations`;
const linksOf = (store: TenantStore, packId: string): unknown[] => {
  const links = store.document(linksPath(packId));
  return Array.isArray(links) ? links : [];
};

/** The pack as it is read: with its documents, tools, links and the companions it is assigned to. */
const withParts = (store: TenantStore, pack: StoredRecord) => {
  const documents = store.list(partsPath(pack.id, 'documents'));
  return {
    ...pack,
    documents,
    document_count: documents.length,
    tools: store.list(partsPath(pack.id, 'tools')),
    assignments: Array.isArray(pack.assignments) ? pack.assignments : [],
    integrations: linksOf(store, pack.id),
  };
};

const wordsOf = (text: unknown) => (typeof text === 'string' ? (text.match(/\S+/g)?.length ?? 0) : 0);

/** A link to an integration: a custom one by id, or a connected toolkit. */
function linkOf(value: unknown): Record<string, unknown> {
  const link = objectBody(value);
  if (link.integration_type === 'custom' && typeof link.custom_integration_id === 'string') {
    return { integration_type: 'custom', custom_integration_id: link.custom_integration_id, composio_toolkit: null };
  }
  if (link.integration_type === 'composio' && typeof link.composio_toolkit === 'string') {
    return { integration_type: 'composio', composio_toolkit: link.composio_toolkit, custom_integration_id: null };
  }
  return refuse(400, 'Each link is a custom integration id or a connected toolkit.');
}

function setLinks(call: CallContext) {
  const { store, announce } = scopeOf(call);
  const pack = packOf(store, call);
  if (!Array.isArray(call.body)) refuse(400, 'The body is the list of integration links.');
  const links = (call.body as unknown[]).map(linkOf);
  store.setDocument(linksPath(pack.id), links);
  store.touch(pack);
  announce('updated', pack);
  return ok(links);
}

function createPack(call: CallContext) {
  const { store, announce } = scopeOf(call);
  const body = objectBody(call.body);
  const name = textField(body, 'name');
  const slug = typeof body.slug === 'string' && body.slug.trim() !== '' ? body.slug : slugOf(name);
  if (store.list(PACKS).some((pack) => pack.slug === slug)) refuse(409, 'A skill pack with this slug exists.');
  const pack = store.create(PACKS, { description: '', instructions: '', ...settable(body), name, slug });
  announce('created', pack);
  return ok(withParts(store, pack), 201);
}

function updatePack(call: CallContext) {
  const { store, announce } = scopeOf(call);
  const pack = packOf(store, call);
  const body = objectBody(call.body);
  if ('name' in body) textField(body, 'name');
  if ('slug' in body && body.slug !== pack.slug) refuse(400, 'The slug of a skill pack does not change.');
  Object.assign(pack, settable(body));
  store.touch(pack);
  announce('updated', pack);
  return ok(withParts(store, pack));
}

function removePack(call: CallContext) {
  const { store, announce } = scopeOf(call);
  const pack = packOf(store, call);
  store.remove(PACKS, pack.id);
  announce('deleted', pack);
  return noContent;
}

/** Creating, changing and removing one kind of part; `required` names the field it cannot lack. */
function partHandlers(kind: PartKind, required: string, partParam: string) {
  // A part whose pack is gone may still be changed or removed; there is no pack to announce.
  const announceFor = (call: CallContext, { store, announce }: Scope) => {
    const pack = store.get(PACKS, packId(call));
    if (!pack) return;
    store.touch(pack);
    announce('updated', pack);
  };
  const partOf = (store: TenantStore, call: CallContext) =>
    store.get(partsPath(packId(call), kind), call.params[partParam] ?? '') ??
    refuse(404, `No such ${kind === 'tools' ? 'tool' : 'document'}.`);
  return {
    create: (call: CallContext) => {
      const scope = scopeOf(call);
      const pack = packOf(scope.store, call);
      const body = objectBody(call.body);
      textField(body, required);
      const counted = kind === 'documents' ? { word_count: wordsOf(body.content) } : {};
      const part = scope.store.create(partsPath(pack.id, kind), { ...settable(body), ...counted });
      announceFor(call, scope);
      return ok(part, 201);
    },
    update: (call: CallContext) => {
      const scope = scopeOf(call);
      const part = partOf(scope.store, call);
      const body = objectBody(call.body);
      if (required in body) textField(body, required);
      Object.assign(part, settable(body));
      if (kind === 'documents') part.word_count = wordsOf(part.content);
      scope.store.touch(part);
      announceFor(call, scope);
      return ok(part);
    },
    remove: (call: CallContext) => {
      const scope = scopeOf(call);
      const part = partOf(scope.store, call);
      scope.store.remove(partsPath(packId(call), kind), part.id);
      announceFor(call, scope);
      return noContent;
    },
  };
}

interface Assignment {
  readonly agent_id: string;
  readonly enabled: boolean;
}

const assignmentsOf = (pack: StoredRecord): Assignment[] =>
  Array.isArray(pack.assignments) ? (pack.assignments as Assignment[]) : [];

/** Assigning keeps one enabled entry per member; unassigning removes the member's entry, gone member or not. */
function assignment(assigned: boolean) {
  return (call: CallContext) => {
    const { store, announce } = scopeOf(call);
    // Taking away what a gone pack had is already done.
    if (!assigned && !store.get(PACKS, packId(call))) return noContent;
    const pack = packOf(store, call);
    const helperId = call.params.helperId ?? '';
    if (assigned && !store.get('/helpers', helperId)) refuse(404, 'No such team member.');
    const others = assignmentsOf(pack).filter((entry) => entry.agent_id !== helperId);
    pack.assignments = assigned ? [...others, { agent_id: helperId, enabled: true }] : others;
    store.touch(pack);
    announce('updated', pack);
    return ok(withParts(store, pack));
  };
}

const documents = partHandlers('documents', 'title', 'documentId');
const tools = partHandlers('tools', 'name', 'toolId');

export const skillPackHandlers: HandlerTable = {
  'skillPacks.list': {
    handle: (call) => {
      const { store } = scopeOf(call);
      return ok(store.list(PACKS).map((pack) => withParts(store, pack)));
    },
  },
  'skillPacks.get': {
    handle: (call) => {
      const { store } = scopeOf(call);
      return ok(withParts(store, packOf(store, call)));
    },
  },
  'skillPacks.create': { handle: createPack },
  'skillPacks.assign': { handle: assignment(true) },
  'skillPacks.unassign': { handle: assignment(false) },
  'skillPacks.update': { handle: updatePack },
  'skillPacks.remove': { handle: removePack },
  'skillPacks.listIntegrations': {
    handle: (call) => ok(linksOf(scopeOf(call).store, packOf(scopeOf(call).store, call).id)),
  },
  'skillPacks.updateIntegrations': { handle: setLinks },
  'skillPacks.createDocument': { handle: documents.create },
  'skillPacks.updateDocument': { handle: documents.update },
  'skillPacks.removeDocument': { handle: documents.remove },
  'skillPacks.addTool': { handle: tools.create },
  'skillPacks.updateTool': { handle: tools.update },
  'skillPacks.removeTool': { handle: tools.remove },
};
