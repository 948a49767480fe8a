// The sidebar in a browser: its sections, what connected worlds share, and
// the questions it asks before deleting.
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { portalColor } from '../../../lib/kit';
import { changesOf, playViewsCloud, type ViewsCloud } from '../../../test/knowledge-views';
import { useSwarmStore } from '../../../stores/swarm-store';
import { KnowledgeSidebar } from './knowledge-sidebar';

let cloud: ViewsCloud;
const onSelect = vi.fn();

beforeEach(() => {
  onSelect.mockClear();
  cloud = playViewsCloud({
    folders: [{ id: 'home', name: 'Home', parent_folder_id: null }],
    entries: [
      { id: 'e1', title: 'Coffee order', folder_id: 'home', tags: ['preferences'] },
      { id: 'e2', title: 'Morning routine', folder_id: null, tags: [] },
    ],
    uploads: [{ id: 'u1', name: 'report.pdf', knowledge_folder_id: null, mime_type: 'application/pdf' }],
    portals: [
      {
        id: 'w1',
        status: 'synced',
        is_host: true,
        partner_user_name: 'Harbour Partner',
        host_scope: { knowledge: { shared_folders: [{ folder_id: 'home', permission: 'edit' }] } },
      },
      { id: 'w2', status: 'pending', partner_user_name: 'Nobody' },
    ],
    shared: { w1: { folders: [{ id: 'sf', name: 'Recipes', permission: 'read', entries: [] }], entries: [] } },
  });
});

function show(storage = new Map<string, string>()) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const store = {
    get: (key: string) => storage.get(key) ?? null,
    set: (key: string, value: string) => void storage.set(key, value),
    remove: (key: string) => void storage.delete(key),
  };
  render(
    <QueryClientProvider client={client}>
      <KnowledgeSidebar onSelect={onSelect} storage={store} />
    </QueryClientProvider>,
  );
}

describe('the knowledge sidebar', () => {
  it('shows folders with their partners, unfiled entries and uploads', async () => {
    show();
    await userEvent.click(await screen.findByRole('button', { name: 'Home' }));
    expect(await screen.findByRole('button', { name: 'Coffee order' })).toBeInTheDocument();
    // One dot per world sharing the folder, in that world's colour.
    const dots = [...screen.getByLabelText('Shared with Harbour Partner').children];
    expect(dots).toHaveLength(1);
    expect(dots[0]).toHaveStyle({ background: portalColor('w1') });
    expect(screen.getByRole('button', { name: 'Morning routine' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'report.pdf' })).toBeInTheDocument();
    expect(screen.getByText('2 entries')).toBeInTheDocument();
  });

  it('lists what synced worlds share, starting collapsed', async () => {
    show();
    const shared = await screen.findByRole('button', { name: 'Shared With Me' });
    expect(shared).toHaveAttribute('aria-expanded', 'false');
    await userEvent.click(shared);
    await userEvent.click(screen.getByRole('button', { name: /Recipes/ }));
    expect(screen.getByText('Empty folder')).toBeInTheDocument();
    expect(screen.queryByText('Nobody')).toBeNull();
  });

  it('searches titles, tags and upload names, and says when nothing matches', async () => {
    show();
    await screen.findByRole('button', { name: 'Morning routine' });
    await userEvent.type(screen.getByRole('searchbox', { name: 'Search entries and files...' }), 'PREF');
    await userEvent.click(screen.getByRole('button', { name: 'Home' }));
    expect(await screen.findByRole('button', { name: 'Coffee order' })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Morning routine' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'report.pdf' })).toBeNull();
    await userEvent.clear(screen.getByRole('searchbox'));
    await userEvent.type(screen.getByRole('searchbox'), 'zzz');
    expect(screen.getByText('No matches')).toBeInTheDocument();
  });

  it('asks before deleting, and deletes only on "Delete"', async () => {
    show();
    await userEvent.click(await screen.findByRole('button', { name: 'Remove upload' }));
    const question = screen.getByRole('alertdialog', { name: 'Remove this upload?' });
    expect(question).toHaveTextContent('report.pdf will be removed. This cannot be undone.');
    await userEvent.click(within(question).getByRole('button', { name: 'Cancel' }));
    await userEvent.click(screen.getByRole('button', { name: 'Delete folder' }));
    expect(screen.getByRole('alertdialog', { name: 'Delete this folder?' })).toHaveTextContent(
      'All entries in Home will be moved to Unfiled. The folder itself will be deleted.',
    );
    await userEvent.click(screen.getByRole('button', { name: 'Delete' }));
    await waitFor(() =>
      expect(changesOf(cloud).map((r) => `${r.method} ${r.path}`)).toEqual(['DELETE /knowledge/folders/home']),
    );
  });

  it('reads everything again when the knowledge graph is invalidated', async () => {
    show();
    await screen.findByRole('button', { name: 'Morning routine' });
    cloud.entries.push({ id: 'e3', title: 'Late arrival', folder_id: null });
    useSwarmStore.getState().invalidateKnowledgeGraph();
    expect(await screen.findByRole('button', { name: 'Late arrival' })).toBeInTheDocument();
  });

  it('opens at the stored width, kept in bounds', async () => {
    show(new Map([['olvy_knowledge_sidebar_width', '900']]));
    expect(screen.getByRole('complementary', { name: 'Knowledge' })).toHaveStyle({ width: '500px' });
  });
});
