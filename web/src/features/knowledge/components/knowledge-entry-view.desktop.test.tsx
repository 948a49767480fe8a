// The entry view inside the desktop shell: saving, tags, the disk copy and the
// reloads other views ask for.
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import type { ComponentType } from 'react';
import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, type FakeBridge } from '../../../test/fake-bridge';
import { ManualClock } from '../../../test/fakes';
import { changesOf, playViewsCloud, type ViewsCloud } from '../../../test/knowledge-views';
import type { KnowledgeEntryViewProps } from './knowledge-entry-view';

let host: FakeBridge;
let View: ComponentType<KnowledgeEntryViewProps>;

beforeAll(async () => {
  host = installFakeBridge();
  vi.resetModules();
  ({ KnowledgeEntryView: View } = await import('./knowledge-entry-view'));
});
afterAll(() => host.remove());

let cloud: ViewsCloud;
let clock: ManualClock;
const writes = () => host.calls.filter((call) => call.cmd === 'write_ke_to_disk').map((call) => call.args);

beforeEach(() => {
  host.calls.length = 0;
  host.handle('write_ke_to_disk', () => '/path');
  clock = new ManualClock();
  cloud = playViewsCloud({
    folders: [
      { id: 'p', name: 'Projects', parent_folder_id: null },
      { id: 'q', name: 'Plans', parent_folder_id: 'p' },
    ],
    entries: [
      {
        id: 'e1',
        title: 'Q3',
        content: 'Ship it',
        tags: ['urgent'],
        folder_id: 'q',
        folder_name: 'Plans',
        version: 3,
        word_count: 2,
        updated_at: '2030-04-20T08:00:00Z',
        created_by_agent_name: 'Juno',
        wikilinks: [],
      },
    ],
  });
});

function show(id = 'e1') {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={client}>
      <View entryId={id} onClose={() => {}} clock={clock} />
    </QueryClientProvider>,
  );
}

const entryReads = () => cloud.requests.filter((r) => r.method === 'GET' && r.path === '/knowledge/e1').length;

async function editTo(text: string) {
  await userEvent.click(await screen.findByRole('button', { name: /Edit source/ }));
  const source = screen.getByRole('textbox', { name: 'Source' });
  await userEvent.clear(source);
  if (text !== '') await userEvent.type(source, text);
  return source;
}

describe('saving the source', () => {
  it('sends the content with its word count, shows "Saved" for 1.5 s and writes the copy under the folder chain', async () => {
    show();
    await editTo('Ship  it\tnow');
    await userEvent.keyboard('{Control>}s{/Control}');
    await waitFor(() => expect(changesOf(cloud)).toHaveLength(1));
    expect(changesOf(cloud)[0]).toEqual({
      method: 'PATCH',
      path: '/knowledge/e1',
      body: { content: 'Ship  it\tnow', word_count: 3 },
    });
    expect(await screen.findByText('Saved')).toBeInTheDocument();
    await waitFor(() => expect(writes()).toHaveLength(1));
    expect(writes()[0]).toEqual({
      title: 'Q3',
      content: 'Ship  it\tnow',
      folderPath: 'Projects/Plans',
      frontmatterJson: JSON.stringify({ id: 'e1', tags: ['urgent'], pinned: false, created_by: 'Juno', wikilinks: [] }),
    });
    act(() => clock.advance(1_499));
    expect(screen.getByText('Saved')).toBeInTheDocument();
    act(() => clock.advance(1));
    expect(screen.queryByText('Saved')).toBeNull();
  });

  it('sends nothing for unchanged content, and Escape throws an edit away', async () => {
    show();
    await editTo('Ship it');
    await userEvent.keyboard('{Control>}s{/Control}');
    await editTo('Thrown away');
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('textbox', { name: 'Source' })).toBeNull();
    expect(screen.getByText('Ship it')).toBeInTheDocument();
    expect(changesOf(cloud)).toEqual([]);
    expect(writes()).toEqual([]);
  });

  it('keeps the text in the editor when the save fails', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    cloud.failing.set('PATCH /knowledge/e1', { status: 500 });
    show();
    await editTo('Precious words');
    await userEvent.keyboard('{Control>}s{/Control}');
    await waitFor(() => expect(logged).toHaveBeenCalledWith('Failed to save knowledge entry:', expect.anything()));
    expect(await screen.findByRole('textbox', { name: 'Source' })).toHaveValue('Precious words');
    expect(screen.queryByText('Saved')).toBeNull();
    logged.mockRestore();
  });
});

describe('tags', () => {
  const addTag = async (text: string) => {
    await userEvent.click(await screen.findByRole('button', { name: 'tag' }));
    await userEvent.type(screen.getByRole('textbox', { name: 'tag' }), `${text}{Enter}`);
  };

  it('adds a trimmed, lower-cased tag once, with one disk write; a tag present in any case sends nothing', async () => {
    show();
    await addTag('Urgent');
    expect(changesOf(cloud)).toEqual([]);
    await addTag(' Draft ');
    await waitFor(() => expect(changesOf(cloud)).toHaveLength(1));
    expect(changesOf(cloud)[0]).toMatchObject({ method: 'PATCH', body: { tags: ['urgent', 'draft'] } });
    expect(await screen.findByText('Saved')).toBeInTheDocument();
    await waitFor(() => expect(writes()).toHaveLength(1));
    expect(JSON.parse(String(writes()[0]?.frontmatterJson)).tags).toEqual(['urgent', 'draft']);
  });

  it('puts the old chips back when the change fails', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    cloud.failing.set('PATCH /knowledge/e1', { status: 500 });
    show();
    await userEvent.click(await screen.findByRole('button', { name: 'Remove tag urgent' }));
    await waitFor(() => expect(logged).toHaveBeenCalledWith('Failed to update tags:', expect.anything()));
    expect(screen.getByRole('button', { name: 'Remove tag urgent' })).toBeInTheDocument();
    expect(writes()).toEqual([]);
    logged.mockRestore();
  });
});

describe('what the view hears and tells', () => {
  it('reads the entry again on "ke-external-update" for it, except while editing', async () => {
    show();
    await screen.findByText('Ship it');
    const before = entryReads();
    cloud.entries[0]!.content = 'Changed elsewhere';
    act(() => void window.dispatchEvent(new CustomEvent('ke-external-update', { detail: { id: 'other' } })));
    act(() => void window.dispatchEvent(new CustomEvent('ke-external-update', { detail: { id: 'e1' } })));
    expect(await screen.findByText('Changed elsewhere')).toBeInTheDocument();
    expect(entryReads()).toBe(before + 1);

    await editTo('Mine');
    act(() => void window.dispatchEvent(new CustomEvent('ke-external-update', { detail: { id: 'e1' } })));
    expect(screen.getByRole('textbox', { name: 'Source' })).toHaveValue('Mine');
    // Out of editing, one more event reads once; a read started while editing would have come first.
    await userEvent.keyboard('{Escape}');
    cloud.entries[0]!.content = 'Changed again';
    act(() => void window.dispatchEvent(new CustomEvent('ke-external-update', { detail: { id: 'e1' } })));
    expect(await screen.findByText('Changed again')).toBeInTheDocument();
    expect(entryReads()).toBe(before + 2);
  });

  it('reports the focus, then the mode as it changes', async () => {
    show();
    await editTo('x');
    await userEvent.keyboard('{Escape}');
    const focus = () =>
      cloud.requests
        .filter((r) => r.path === '/active-context/update')
        .map((r) => (r.body as { focus_path: string }).focus_path);
    await waitFor(() => expect(focus()).toHaveLength(3));
    expect(focus()).toEqual([
      'Document: "Q3" (id=e1)',
      'Document: "Q3" — editing (id=e1)',
      'Document: "Q3" — reading (id=e1)',
    ]);
    expect(cloud.requests.find((r) => r.path === '/active-context/update')?.body).toMatchObject({
      focus_type: 'knowledge_entry',
      focus_id: 'e1',
    });
  });

  it('says so when the entry is not there', async () => {
    show('gone');
    expect(await screen.findByText('Entry not found')).toBeInTheDocument();
  });
});
