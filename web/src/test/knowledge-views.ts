// The knowledge cloud as the knowledge views' tests meet it: entries, folders,
// uploads and worlds held in memory, every request kept in order, and any
// call made to fail with a status and a `detail`.
import { http, HttpResponse } from 'msw';
import { at, cloud } from './cloud';

type Row = Record<string, unknown> & { id: string };

export interface ViewsRequest {
  readonly method: string;
  /** Below the API base, with the query. */
  readonly path: string;
  readonly body: unknown;
}

export interface ViewsCloud {
  entries: Row[];
  folders: Row[];
  uploads: Row[];
  portals: Row[];
  shared: Record<string, unknown>;
  requests: ViewsRequest[];
  /** "METHOD /path" (no query) → the failure to answer with. */
  failing: Map<string, { status: number; detail?: string }>;
}

export function playViewsCloud(initial: Partial<Omit<ViewsCloud, 'requests' | 'failing'>> = {}): ViewsCloud {
  const state: ViewsCloud = {
    entries: [],
    folders: [],
    uploads: [],
    portals: [],
    shared: {},
    requests: [],
    failing: new Map(),
    ...initial,
  };
  let made = 0;
  const find = (rows: Row[], id: unknown) => rows.find((row) => row.id === id);
  const missing = () => HttpResponse.json({ detail: 'Not found.' }, { status: 404 });
  const patch = async (rows: Row[], id: unknown, request: Request) => {
    const row = find(rows, id);
    if (!row) return missing();
    Object.assign(row, (await request.json()) as object);
    return HttpResponse.json(row);
  };
  cloud.use(
    http.all(at('/*'), async ({ request }) => {
      const url = new URL(request.url);
      const path = url.pathname.replace(/^.*?\/api(?=\/)/, '');
      const text = await request.clone().text();
      let body: unknown = text;
      try {
        body = text ? JSON.parse(text) : undefined;
      } catch {
        // a form
      }
      state.requests.push({ method: request.method, path: `${path}${url.search}`, body });
      const failure = state.failing.get(`${request.method} ${path}`);
      if (failure) {
        return failure.detail === undefined
          ? new HttpResponse(null, { status: failure.status })
          : HttpResponse.json({ detail: failure.detail }, { status: failure.status });
      }
      return undefined;
    }),
    http.get(at('/knowledge/folders'), () => HttpResponse.json(state.folders)),
    http.post(at('/knowledge/folders'), async ({ request }) => {
      const folder = { id: `folder-${++made}`, parent_folder_id: null, ...((await request.json()) as object) };
      state.folders.push(folder);
      return HttpResponse.json(folder, { status: 201 });
    }),
    http.post(at('/knowledge/folders/reorder'), () => HttpResponse.json({})),
    http.post(at('/knowledge/folders/:id/move-entries'), async ({ params, request }) => {
      for (const id of (await request.json()) as string[]) {
        const entry = find(state.entries, id);
        if (entry) entry.folder_id = params.id;
      }
      return HttpResponse.json({});
    }),
    http.patch(at('/knowledge/folders/:id'), ({ params, request }) => patch(state.folders, params.id, request)),
    http.delete(at('/knowledge/folders/:id'), ({ params }) => {
      state.folders = state.folders.filter((f) => f.id !== params.id);
      return new HttpResponse(null, { status: 204 });
    }),
    http.post(at('/knowledge/reorder'), () => HttpResponse.json({})),
    http.get(at('/knowledge'), () => HttpResponse.json(state.entries)),
    http.post(at('/knowledge'), async ({ request }) => {
      const entry = { id: `entry-${++made}`, tags: [], ...((await request.json()) as object) };
      state.entries.push(entry);
      return HttpResponse.json(entry, { status: 201 });
    }),
    http.get(at('/knowledge/:id'), ({ params }) => {
      const entry = find(state.entries, params.id);
      return entry ? HttpResponse.json({ ...entry }) : missing();
    }),
    http.patch(at('/knowledge/:id'), ({ params, request }) => patch(state.entries, params.id, request)),
    http.delete(at('/knowledge/:id'), ({ params }) => {
      state.entries = state.entries.filter((e) => e.id !== params.id);
      return new HttpResponse(null, { status: 204 });
    }),
    http.get(at('/files'), () => HttpResponse.json(state.uploads)),
    http.post(at('/files/:id/move-to-folder'), async ({ params, request }) => {
      const upload = find(state.uploads, params.id);
      if (!upload) return missing();
      upload.knowledge_folder_id = ((await request.json()) as { folder_id: unknown }).folder_id;
      return HttpResponse.json(upload);
    }),
    http.patch(at('/files/:id'), ({ params, request }) => patch(state.uploads, params.id, request)),
    http.get(at('/portals'), () => HttpResponse.json(state.portals)),
    http.get(at('/portals/:id/shared/knowledge'), ({ params }) =>
      HttpResponse.json(state.shared[String(params.id)] ?? { folders: [], entries: [] }),
    ),
    http.post(at('/active-context/update'), () => HttpResponse.json({})),
  );
  return state;
}

/** The requests other than reads, as "METHOD /path". */
export const changesOf = (state: ViewsCloud) =>
  state.requests.filter((r) => r.method !== 'GET' && r.path !== '/active-context/update');
