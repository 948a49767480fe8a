// The Library: artifacts, work reports and uploads read a page at a time,
// one artifact by id, and who an artifact is shared with. A seeded file's
// `content_url` names this server's own `/library-content/` address, made
// absolute for the caller's origin.
import { objectBody, ok, refuse, noContent } from '../http';
import type { StoredRecord, TenantStore } from '../store';
import { callerOf, type CallContext, type HandlerTable } from './types';

const ARTIFACTS = '/library/artifacts';
const REPORTS = '/library/reports';
const UPLOADS = '/library/uploads';
/** The people of the account an artifact can be shared with. */
const TEAM = '/library/team';
export const LIBRARY_CONTENT_PATH = '/library-content';

/** What the seeded file artifacts hold, by the name their address ends in. */
export const LIBRARY_CONTENT: Readonly<Record<string, { type: string; body: string }>> = {
  'notes.txt': { type: 'text/plain; charset=utf-8', body: 'Tide at 06:12. Crew of four. Bring rope.\n' },
  'report.pdf': { type: 'application/pdf', body: '%PDF-1.4\n%%EOF\n' },
  'photo.png': {
    type: 'image/png',
    body: Buffer.from(
      'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
      'base64',
    ).toString('latin1'),
  },
  'scan.bin': { type: 'application/octet-stream', body: '\u0000\u0001' },
};

const storeOf = (call: CallContext) => call.standin.store(callerOf(call).tenant.id);

function paged(call: CallContext, records: StoredRecord[]) {
  const number = (name: string, fallback: number) => {
    const value = Number.parseInt(call.query.get(name) ?? '', 10);
    return Number.isFinite(value) && value >= 0 ? value : fallback;
  };
  const offset = number('offset', 0);
  const limit = number('limit', 0);
  return records.slice(offset, limit > 0 ? offset + limit : undefined);
}

const newestFirst = (records: StoredRecord[]) =>
  [...records].sort((a, b) => String(b.updated_at ?? b.created_at).localeCompare(String(a.updated_at ?? a.created_at)));

/** The artifact as the caller reads it: a relative content address made absolute. */
function shown(call: CallContext, artifact: StoredRecord): StoredRecord {
  const address = artifact.content_url;
  if (typeof address !== 'string' || !address.startsWith('/')) return artifact;
  return { ...artifact, content_url: `${new URL(call.hono.req.url).origin}${address}` };
}

function artifactOf(store: TenantStore, id: string): StoredRecord {
  return store.get(ARTIFACTS, id) ?? refuse(404, 'This artifact does not exist.');
}

interface Sharing {
  link: { url: string; active: boolean; created_at: string } | null;
  people: Array<{ user_id: string; name: string; granted_at: string }>;
}

const sharingPath = (id: string) => `${ARTIFACTS}/${encodeURIComponent(id)}/sharing`;

function sharingOf(store: TenantStore, id: string): Sharing {
  const kept = store.document(sharingPath(id)) as Sharing | undefined;
  return kept ?? { link: null, people: [] };
}

function sharingAnswer(store: TenantStore, id: string) {
  const sharing = sharingOf(store, id);
  const shared = new Set(sharing.people.map((person) => person.user_id));
  const addable = store
    .list(TEAM)
    .filter((person) => !shared.has(String(person.user_id)))
    .map((person) => ({ user_id: person.user_id, name: person.name }));
  return { link: sharing.link, people: sharing.people, addable_people: addable };
}

function changeSharing(call: CallContext, change: (sharing: Sharing, store: TenantStore, id: string) => unknown) {
  const store = storeOf(call);
  const artifact = artifactOf(store, call.params.artifactId ?? '');
  const sharing = sharingOf(store, artifact.id);
  const answer = change(sharing, store, artifact.id);
  store.setDocument(sharingPath(artifact.id), sharing);
  return answer;
}

export const libraryHandlers: HandlerTable = {
  'library.overview': {
    handle: (call) => {
      const store = storeOf(call);
      return ok({
        artifacts: { total: store.list(ARTIFACTS).length },
        reports: { total: store.list(REPORTS).length },
        uploads: { total: store.list(UPLOADS).length },
      });
    },
  },
  'library.artifacts': {
    handle: (call) => ok(paged(call, storeOf(call).list(ARTIFACTS)).map((artifact) => shown(call, artifact))),
  },
  'library.artifact': {
    handle: (call) => ok(shown(call, artifactOf(storeOf(call), call.params.artifactId ?? ''))),
  },
  'library.reports': { handle: (call) => ok(paged(call, newestFirst(storeOf(call).list(REPORTS)))) },
  'library.uploads': { handle: (call) => ok(paged(call, newestFirst(storeOf(call).list(UPLOADS)))) },
  'artifactSharing.get': {
    handle: (call) => {
      const store = storeOf(call);
      return ok(sharingAnswer(store, artifactOf(store, call.params.artifactId ?? '').id));
    },
  },
  'artifactSharing.createLink': {
    handle: (call) =>
      ok(
        changeSharing(call, (sharing, _store, id) => {
          sharing.link = {
            url: `${new URL(call.hono.req.url).origin}/shared/${encodeURIComponent(id)}`,
            active: true,
            created_at: new Date(call.standin.now()).toISOString(),
          };
          return sharing.link;
        }),
      ),
  },
  'artifactSharing.revokeLink': {
    handle: (call) => {
      changeSharing(call, (sharing) => {
        sharing.link = null;
      });
      return noContent;
    },
  },
  'artifactSharing.addPerson': {
    handle: (call) =>
      ok(
        changeSharing(call, (sharing, store, id) => {
          const userId = objectBody(call.body).user_id;
          const person = store.list(TEAM).find((each) => each.user_id === userId) ?? refuse(404, 'No such person.');
          if (!sharing.people.some((each) => each.user_id === userId)) {
            sharing.people.push({
              user_id: String(person.user_id),
              name: String(person.name),
              granted_at: new Date(call.standin.now()).toISOString(),
            });
          }
          return sharingAnswer(store, id);
        }),
      ),
  },
  'artifactSharing.removePerson': {
    handle: (call) => {
      changeSharing(call, (sharing) => {
        sharing.people = sharing.people.filter((each) => each.user_id !== call.params.userId);
      });
      return noContent;
    },
  },
};
