// The skills page against msw: the list, the dialogs' requests, and how
// failures leave the user's work.
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createQueryClient } from '../../../lib/query-client';
import { at, cloud } from '../../../test/cloud';
import { useNotificationStore } from '../../../stores/notification-store';
import type { PickedContent, PickerComponent } from './skills-view';
import { SkillsView } from './skills-view';

type Row = Record<string, unknown> & { id: string };
interface Sent {
  method: string;
  path: string;
  body: unknown;
}

let sent: Sent[];
let packs: Row[];
let docs: Row[];
let customs: Row[];
let failing: Set<string>;
let picked: PickedContent | null;

const guide = { id: 'g', slug: 'skill-builder-guide', name: 'Skill builder guide', is_preset: true };
const desk = {
  id: 'p1',
  slug: 'weather-desk',
  name: 'Weather desk',
  description: 'Forecasts',
  documents: [{}],
  assignments: [{}],
};

beforeEach(() => {
  sent = [];
  packs = [guide, desk];
  docs = [{ id: 'd1', title: 'House style', content: 'Whole degrees.', word_count: 2, is_endpoint_doc: false }];
  customs = [
    {
      id: 'c1',
      service_name: 'Weather API',
      base_url: 'https://weather.example',
      docs_url: 'https://weather.example/docs',
      endpoint_documentation: null,
    },
  ];
  failing = new Set();
  picked = null;
  let made = 0;
  const refuse = (request: Request) =>
    failing.has(`${request.method} ${new URL(request.url).pathname.replace(/^.*\/api/, '')}`);
  cloud.use(
    http.all(at('/*'), async ({ request }) => {
      const text = await request.clone().text();
      const path = new URL(request.url).pathname.replace(/^.*\/api/, '');
      if (request.method !== 'GET')
        sent.push({ method: request.method, path, body: text ? JSON.parse(text) : undefined });
      if (refuse(request)) return HttpResponse.json({ detail: 'Nope.' }, { status: 500 });
      return undefined;
    }),
    http.get(at('/skill-packs'), () => HttpResponse.json(packs)),
    http.post(at('/skill-packs'), () =>
      HttpResponse.json({ id: `new-${++made}`, name: 'x', slug: 'x' }, { status: 201 }),
    ),
    http.get(at('/skill-packs/:id'), ({ params }) => HttpResponse.json(packs.find((p) => p.id === params.id))),
    http.patch(at('/skill-packs/:id'), () => HttpResponse.json({})),
    http.delete(at('/skill-packs/:id'), () => new HttpResponse(null, { status: 204 })),
    http.get(at('/skill-packs/:id/documents'), () => HttpResponse.json(docs)),
    http.post(at('/skill-packs/:id/documents'), () => HttpResponse.json({ id: 'dn' }, { status: 201 })),
    http.get(at('/skill-packs/:id/documents/:doc'), ({ params }) =>
      HttpResponse.json(docs.find((d) => d.id === params.doc)),
    ),
    http.patch(at('/skill-packs/:id/documents/:doc'), () => HttpResponse.json({})),
    http.get(at('/skill-packs/:id/integrations'), () => HttpResponse.json([])),
    http.put(at('/skill-packs/:id/integrations'), () => HttpResponse.json([])),
    http.get(at('/integrations'), () => HttpResponse.json([])),
    http.get(at('/integrations/catalog'), () => HttpResponse.json({ toolkits: [] })),
    http.get(at('/custom-integrations'), () => HttpResponse.json(customs)),
    http.patch(at('/custom-integrations/:id'), () => HttpResponse.json({})),
    http.get(at('/files/:id/content'), () =>
      HttpResponse.json({ download_url: 'data:,', expires_at: '', content: 'PDF', name: 'a.pdf' }),
    ),
  );
});

// A picker that hands over whatever the test set, once opened.
const Picker: PickerComponent = ({ open, onClose, onSelect }) =>
  open ? (
    <button
      type="button"
      onClick={() => {
        if (picked) onSelect(picked, 'file');
        onClose();
      }}
    >
      Pick it
    </button>
  ) : null;

function show() {
  // The page's own client kind, so a failed change raises the standard notice.
  const client: QueryClient = createQueryClient();
  render(
    <QueryClientProvider client={client}>
      <SkillsView Picker={Picker} />
    </QueryClientProvider>,
  );
}

const changes = () => sent.map((s) => `${s.method} ${s.path}`);
const notices = () => useNotificationStore.getState().notifications.map((n) => n.summary);

describe('the skills list', () => {
  it('shows the empty state without a search field when only the guide exists', async () => {
    packs = [guide];
    show();
    expect(await screen.findByText('No skills yet.')).toBeInTheDocument();
    expect(screen.queryByRole('searchbox', { name: 'Search skills...' })).toBeNull();
  });

  it('shows a card per skill, never the guide', async () => {
    show();
    const card = await screen.findByRole('button', { name: 'Weather desk' });
    expect(card).toHaveTextContent('1 doc');
    expect(card).toHaveTextContent('1 companion');
    expect(screen.queryByText('Skill builder guide')).toBeNull();
    expect(screen.getByRole('searchbox', { name: 'Search skills...' })).toBeInTheDocument();
  });

  it('raises the standard notice when a delete fails', async () => {
    failing.add('DELETE /skill-packs/p1');
    show();
    await userEvent.click(await screen.findByRole('button', { name: 'Delete Weather desk' }));
    const dialog = screen.getByRole('alertdialog', { name: 'Delete Skill' });
    await userEvent.type(within(dialog).getByPlaceholderText('Weather desk'), ' WEATHER desk {Enter}');
    await waitFor(() => expect(notices()).toEqual(["Couldn't delete the skill. Nothing was changed — try again."]));
  });
});

describe('editing a skill', () => {
  const openEdit = async () => {
    show();
    await userEvent.click(await screen.findByRole('button', { name: 'Weather desk' }));
    return screen.findByDisplayValue('Weather desk');
  };

  it('sends only the details when only the name changed', async () => {
    const name = await openEdit();
    await userEvent.type(name, ' v2');
    await userEvent.click(screen.getByRole('button', { name: 'Save Changes' }));
    await waitFor(() => expect(changes()).toEqual(['PATCH /skill-packs/p1']));
    expect(sent[0]?.body).toEqual({ name: 'Weather desk v2', description: 'Forecasts' });
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Save Changes' })).toBeNull());
  });

  it('sends only the links when only the selection changed', async () => {
    await openEdit();
    await userEvent.click(screen.getByRole('tab', { name: 'Integrations' }));
    await userEvent.click(await screen.findByRole('switch', { name: 'Weather API' }));
    await userEvent.click(screen.getByRole('button', { name: 'Save Changes' }));
    await waitFor(() => expect(changes()).toEqual(['PUT /skill-packs/p1/integrations']));
    expect(sent[0]?.body).toEqual([
      { integration_type: 'custom', custom_integration_id: 'c1', composio_toolkit: null },
    ]);
  });

  it('adds nothing for an inserted PDF upload', async () => {
    picked = { file_id: 'f1', name: 'a.pdf', mime_type: 'application/pdf' };
    await openEdit();
    await userEvent.click(screen.getByRole('button', { name: 'Insert' }));
    await userEvent.click(screen.getByRole('button', { name: 'Pick it' }));
    expect(screen.queryByRole('button', { name: 'Pick it' })).toBeNull();
    expect(changes()).toEqual([]);
  });

  it('keeps a document open with its text when its save fails, with the standard notice', async () => {
    failing.add('PATCH /skill-packs/p1/documents/d1');
    await openEdit();
    await userEvent.click(await screen.findByRole('button', { name: 'House style' }));
    const editor = await screen.findByRole('textbox', { name: 'Document text' });
    await userEvent.type(editor, ' Always.');
    await userEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(notices()).toEqual(["Couldn't save the document. Nothing was changed — try again."]));
    expect(screen.getByRole('textbox', { name: 'Document text' })).toHaveValue('Whole degrees. Always.');
  });

  it('says so when the endpoint documentation cannot be saved', async () => {
    customs[0]!.endpoint_documentation = 'GET /forecast';
    failing.add('PATCH /custom-integrations/c1');
    await openEdit();
    await userEvent.click(screen.getByRole('tab', { name: 'Integrations' }));
    await userEvent.click(await screen.findByRole('switch', { name: 'Weather API' }));
    await userEvent.click(screen.getByRole('tab', { name: 'Documents' }));
    await userEvent.click(await screen.findByRole('button', { name: 'Save' }));
    await waitFor(() =>
      expect(notices()).toEqual(["Couldn't save the endpoint documentation. Nothing was changed — try again."]),
    );
  });

  it('asks the chat to validate an undocumented integration and closes', async () => {
    const heard = vi.fn();
    window.addEventListener('olvy-config-request', heard);
    await openEdit();
    await userEvent.click(screen.getByRole('tab', { name: 'Integrations' }));
    await userEvent.click(await screen.findByRole('switch', { name: 'Weather API' }));
    await userEvent.click(screen.getByRole('tab', { name: 'Documents' }));
    await userEvent.click(screen.getByRole('button', { name: 'Validate' }));
    window.removeEventListener('olvy-config-request', heard);
    expect((heard.mock.calls[0]?.[0] as CustomEvent).detail).toMatchObject({
      source: 'validate_integration',
      name: 'Weather API',
    });
    expect(screen.queryByRole('dialog', { name: 'Edit Skill' })).toBeNull();
  });
});

describe('creating a skill', () => {
  const upload = async (files: File[]) => userEvent.upload(screen.getByLabelText('Upload documents'), files);

  it('makes the skill, then its documents in order; a failed one stays listed to add again', async () => {
    show();
    await userEvent.click(await screen.findByRole('button', { name: 'Create Skill' }));
    await userEvent.type(screen.getByPlaceholderText('e.g. Social Media Manager'), 'Release notes');
    await upload([new File(['# Tone guide\nWarm.'], 'notes.md'), new File(['Plain.'], 'rules.txt')]);
    expect(await screen.findByRole('button', { name: 'Tone guide' })).toBeInTheDocument();
    failing.add('POST /skill-packs/new-1/documents');
    const dialog = screen.getByRole('dialog', { name: 'New Skill' });
    await userEvent.click(within(dialog).getByRole('button', { name: 'Create Skill' }));
    expect(await screen.findByRole('alert')).toHaveTextContent("these documents didn't go");
    expect(changes()).toEqual(['POST /skill-packs', 'POST /skill-packs/new-1/documents']);
    expect(screen.getByRole('button', { name: 'rules' })).toBeInTheDocument();

    failing.clear();
    await userEvent.click(screen.getByRole('button', { name: 'Add documents again' }));
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'New Skill' })).toBeNull());
    expect(changes().slice(2)).toEqual(['POST /skill-packs/new-1/documents', 'POST /skill-packs/new-1/documents']);
    expect(sent.slice(2).map((s) => (s.body as { title: string }).title)).toEqual(['Tone guide', 'rules']);
  });

  it('shows the reason a create failed and stays open', async () => {
    failing.add('POST /skill-packs');
    show();
    await userEvent.click(await screen.findByRole('button', { name: 'Create Skill' }));
    await userEvent.type(screen.getByPlaceholderText('e.g. Social Media Manager'), 'X');
    await userEvent.click(
      within(screen.getByRole('dialog', { name: 'New Skill' })).getByRole('button', { name: 'Create Skill' }),
    );
    expect(await screen.findByRole('alert')).toHaveTextContent('Nope.');
    expect(screen.getByRole('dialog', { name: 'New Skill' })).toBeInTheDocument();
  });
});
