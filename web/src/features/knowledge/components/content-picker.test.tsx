import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { playViewsCloud, type ViewsCloud } from '../../../test/knowledge-views';
import { ContentPicker } from './content-picker';

let cloud: ViewsCloud;
const onSelect = vi.fn();
const onClose = vi.fn();

beforeEach(() => {
  vi.clearAllMocks();
  cloud = playViewsCloud({
    folders: [{ id: 'f', name: 'Home', parent_folder_id: null }],
    entries: [
      { id: 'e1', title: 'Tea', folder_id: 'f' },
      { id: 'e2', title: 'Toast', folder_id: null },
    ],
    uploads: [
      { id: 'u1', name: 'p.png', mime_type: 'image/png', size_bytes: 10 },
      { id: 'u2', name: 'r.pdf', mime_type: 'application/pdf', size_bytes: 20 },
    ],
  });
});

const show = () =>
  render(
    <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
      <ContentPicker open onClose={onClose} onSelect={onSelect} />
    </QueryClientProvider>,
  );

describe('the content picker', () => {
  it('asks for 200 entries and 200 uploads, and groups them', async () => {
    show();
    expect(await screen.findByRole('dialog', { name: 'Insert Content' })).toBeInTheDocument();
    expect(await screen.findByRole('button', { name: /Home/ })).toBeInTheDocument();
    expect(screen.getByText('Unfiled')).toBeInTheDocument();
    expect(screen.getByText('Uploads')).toBeInTheDocument();
    expect(cloud.requests.map((r) => r.path).sort()).toEqual([
      '/files?source=uploaded&limit=200',
      '/knowledge/folders',
      '/knowledge?limit=200',
    ]);
  });

  it.each([
    ['Tea', { knowledge_entry_id: 'e1', name: 'Tea', source: 'knowledge', synced_to_cloud: true }, 'knowledge'],
    [
      'p.png',
      {
        file_id: 'u1',
        name: 'p.png',
        mime_type: 'image/png',
        size_bytes: 10,
        source: 'uploaded',
        synced_to_cloud: true,
      },
      'image',
    ],
    [
      'r.pdf',
      {
        file_id: 'u2',
        name: 'r.pdf',
        mime_type: 'application/pdf',
        size_bytes: 20,
        source: 'uploaded',
        synced_to_cloud: true,
      },
      'file',
    ],
  ])('hands over %s and closes', async (name, reference, kind) => {
    show();
    await userEvent.click(await screen.findByRole('button', { name }));
    expect(onSelect).toHaveBeenCalledWith(reference, kind);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('offers the entries even when folders and uploads cannot be read', async () => {
    cloud.failing.set('GET /knowledge/folders', { status: 500 });
    cloud.failing.set('GET /files', { status: 500 });
    show();
    expect(await screen.findByRole('button', { name: 'Toast' })).toBeInTheDocument();
    expect(screen.getByText('Documents')).toBeInTheDocument();
    await userEvent.type(screen.getByRole('searchbox'), 'zzz');
    expect(screen.getByText('No matches')).toBeInTheDocument();
  });
});
