// The knowledge cloud and the host's knowledge commands as the mirror's tests
// see them: records held in memory, every request and command kept in order.
import { http, HttpResponse } from 'msw';
import { at, cloud } from './cloud';
import type { FakeBridge } from './fake-bridge';

export interface CloudRequest {
  readonly method: string;
  readonly path: string;
  readonly body: unknown;
}

export interface CloudState {
  entries: Array<Record<string, unknown> & { id: string }>;
  /** Null: the folder list fails. */
  folders: Array<{ id: string; name: string; parent_folder_id: string | null }> | null;
  packs: Array<Record<string, unknown>>;
  /** Entry ids whose fetch fails. */
  failing: Set<string>;
  requests: CloudRequest[];
}

/** The cloud's knowledge and skill-pack routes over `state`. */
export function playKnowledgeCloud(initial: Partial<CloudState> = {}): CloudState {
  const state: CloudState = { entries: [], folders: [], packs: [], failing: new Set(), requests: [], ...initial };
  let made = 0;
  const note = async (request: Request) => {
    const text = await request.clone().text();
    const url = new URL(request.url);
    state.requests.push({
      method: request.method,
      path: `${url.pathname.replace(/^.*\/api/, '')}${url.search}`,
      body: text ? JSON.parse(text) : undefined,
    });
  };
  cloud.use(
    http.all(at('/*'), async ({ request }) => {
      await note(request);
      return undefined;
    }),
    http.get(at('/knowledge/folders'), () =>
      state.folders ? HttpResponse.json(state.folders) : HttpResponse.json({ detail: 'down' }, { status: 500 }),
    ),
    http.post(at('/knowledge/folders'), async ({ request }) => {
      const body = (await request.json()) as { name: string; parent_folder_id: string | null };
      const folder = { id: `folder-${++made}`, name: body.name, parent_folder_id: body.parent_folder_id };
      state.folders?.push(folder);
      return HttpResponse.json(folder, { status: 201 });
    }),
    http.get(at('/knowledge'), () => HttpResponse.json(state.entries)),
    http.post(at('/knowledge'), async ({ request }) => {
      const body = (await request.json()) as Record<string, unknown>;
      const entry = { ...body, id: `entry-${++made}`, wikilinks: ['Linked one'] };
      state.entries.push(entry);
      return HttpResponse.json(entry, { status: 201 });
    }),
    http.get(at('/knowledge/:id'), ({ params }) => {
      const id = String(params.id);
      const entry = state.entries.find((e) => e.id === id);
      if (state.failing.has(id) || !entry) return HttpResponse.json({ detail: 'No such entry.' }, { status: 404 });
      return HttpResponse.json(entry);
    }),
    http.patch(at('/knowledge/:id'), ({ params }) => HttpResponse.json({ id: params.id })),
    http.delete(at('/knowledge/:id'), () => new HttpResponse(null, { status: 204 })),
    http.get(at('/skill-packs'), () => HttpResponse.json(state.packs)),
    http.get(at('/skill-packs/:id'), ({ params }) => {
      const pack = state.packs.find((p) => p.id === params.id);
      return pack ? HttpResponse.json(pack) : HttpResponse.json({ detail: 'No such pack.' }, { status: 404 });
    }),
  );
  return state;
}

export const requestsOf = (state: CloudState, method: string, path?: string) =>
  state.requests.filter((r) => r.method === method && (path === undefined || r.path === path));

/** The host's knowledge and skill commands, answered as the host does; `disk` is what get_ke_disk_state answers. */
export function answerKnowledgeCommands(host: FakeBridge, disk: () => unknown = () => ({})) {
  host.handle('write_ke_to_disk', (args) => `/home/ada/VeziRA/workspace/knowledge/${String(args.title)}.md`);
  host.handle('sync_all_kes_to_disk', (args) => (JSON.parse(String(args.entriesJson)) as unknown[]).length);
  host.handle('sync_all_skills_to_disk', () => 1);
  host.handle('sync_skill_to_disk', () => 1);
  host.handle('get_ke_disk_state', disk);
  for (const cmd of [
    'delete_ke_by_id',
    'delete_ke_from_disk',
    'ensure_ke_folder',
    'rename_ke_folder',
    'delete_ke_folder',
    'delete_skill_from_disk',
  ]) {
    host.handle(cmd, () => true);
  }
}

export const callsOf = (host: FakeBridge, cmd: string) => host.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
