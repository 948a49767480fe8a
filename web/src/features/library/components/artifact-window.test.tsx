// The artifact window, its content and its share popover, against msw.
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { requestArtifactWindowOpen } from '../../../lib/page/artifact-window';
import { KE_EXTERNAL_UPDATE_EVENT } from '../../../lib/page/knowledge-events';
import { useDetachedPanels } from '../../../stores/detached-panels';
import { at, cloud } from '../../../test/cloud';
import { ManualClock } from '../../../test/fakes';
import { ArtifactWindow } from './artifact-window';
import { ArtifactWindowContent } from './artifact-window-content';
import { SharePopover } from './share-popover';

const artifacts: Record<string, Record<string, unknown>> = {
  notes: {
    id: 'notes',
    title: 'notes.txt',
    artifact_type: 'file',
    mime_type: 'text/plain',
    size_bytes: 1536,
    scan_status: 'clean',
    content_url: 'https://files.test/notes.txt',
  },
  photo: {
    id: 'photo',
    title: 'photo.png',
    artifact_type: 'file',
    mime_type: 'image/png',
    content_url: 'https://files.test/p.png',
  },
  brief: {
    id: 'brief',
    title: 'Launch brief',
    artifact_type: 'knowledge_entry',
    content: '# Launch\nGo on Monday.',
    word_count: 4,
  },
  empty: { id: 'empty', title: 'Blank', artifact_type: 'knowledge_entry', content: '' },
};

let patches: unknown[];
beforeEach(() => {
  patches = [];
  cloud.use(
    http.get(at('/library/artifacts/:id'), ({ params }) => {
      const artifact = artifacts[String(params.id)];
      return artifact ? HttpResponse.json(artifact) : HttpResponse.json({ detail: 'Not found' }, { status: 404 });
    }),
    http.get('https://files.test/notes.txt', () => HttpResponse.text('Tide at 06:12.')),
    http.patch(at('/knowledge/:id'), async ({ request }) => {
      const body = (await request.json()) as { content: string };
      patches.push(body);
      return HttpResponse.json({ content: body.content, word_count: 2, updated_at: '2030-04-20T08:00:00Z' });
    }),
  );
});
afterEach(() => vi.restoreAllMocks());

function withCache(children: ReactNode) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(<QueryClientProvider client={client}>{children}</QueryClientProvider>);
}

const open = (detail: unknown) =>
  act(() => void window.dispatchEvent(new CustomEvent('olvy-artifact-open', { detail })));

describe('the artifact window', () => {
  it('ignores a request without an artifact id, and opens on one with an id', async () => {
    withCache(<ArtifactWindow />);
    open({ companionName: 'Juno' });
    expect(screen.queryByRole('dialog', { name: 'Artifact' })).toBeNull();
    act(() => requestArtifactWindowOpen({ artifactId: 'notes', companionName: 'Juno' }));
    const dialog = screen.getByRole('dialog', { name: 'Artifact' });
    // Before the artifact is read, the companion's update.
    expect(within(dialog).getByRole('heading', { level: 2 })).toHaveTextContent("Juno's update");
    await within(dialog).findByText('Tide at 06:12.');
    expect(within(dialog).getByRole('heading', { level: 2 })).toHaveTextContent('notes.txt');
    expect(within(dialog).getByText('text/plain · 1.5 KB')).toBeInTheDocument();
    expect(within(dialog).getByRole('button', { name: 'Share' })).toBeInTheDocument();
  });

  it('offers no "Share" for an image', async () => {
    withCache(<ArtifactWindow />);
    open({ artifactId: 'photo' });
    await screen.findByRole('img', { name: 'photo.png' });
    expect(screen.queryByRole('button', { name: 'Share' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Pop out to a separate window' })).toBeInTheDocument();
  });

  it('says when the artifact was removed', async () => {
    withCache(<ArtifactWindow />);
    open({ artifactId: 'gone' });
    expect(await screen.findByText('This artifact no longer exists — it may have been removed.')).toBeInTheDocument();
    expect(screen.getByRole('heading', { level: 2 })).toHaveTextContent('Loading…');
  });

  it('minimizes to a chip, is restored by a new request, and closes on Escape', async () => {
    withCache(<ArtifactWindow />);
    open({ artifactId: 'notes' });
    await screen.findByText('Tide at 06:12.');
    await userEvent.click(screen.getByRole('button', { name: 'Minimize' }));
    const chip = screen.getByTitle('Restore artifact window');
    expect(chip).toHaveTextContent('notes.txt');
    // Escape does nothing to the chip.
    fireEvent.keyDown(window, { key: 'Escape' });
    await userEvent.click(chip);
    expect(screen.getByRole('dialog', { name: 'Artifact' })).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Minimize' }));
    open({ artifactId: 'brief' });
    expect(await screen.findByRole('heading', { level: 2, name: 'Launch brief' })).toBeInTheDocument();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('dialog', { name: 'Artifact' })).toBeNull();
  });

  it('closes the share popover on a new request', async () => {
    withCache(<ArtifactWindow />);
    cloud.use(
      http.get(at('/library/artifacts/:id/sharing'), () =>
        HttpResponse.json({ link: null, people: [], addable_people: [] }),
      ),
    );
    open({ artifactId: 'notes' });
    await userEvent.click(await screen.findByRole('button', { name: 'Share' }));
    expect(await screen.findByRole('dialog', { name: 'Share this artifact' })).toBeInTheDocument();
    open({ artifactId: 'brief' });
    expect(screen.queryByRole('dialog', { name: 'Share this artifact' })).toBeNull();
  });

  it('pops out as the "artifact" panel at 560 × 620 with its title, and hides while popped out', async () => {
    const popup = vi.spyOn(window, 'open').mockReturnValue(null);
    withCache(<ArtifactWindow />);
    open({ artifactId: 'notes' });
    await screen.findByRole('heading', { level: 2, name: 'notes.txt' });
    await userEvent.click(screen.getByRole('button', { name: 'Pop out to a separate window' }));
    await waitFor(() =>
      expect(popup).toHaveBeenCalledWith('/detached/artifact/notes', 'detached-artifact-notes', 'width=560,height=620'),
    );
    act(() => useDetachedPanels.getState().addPanel('artifact:notes'));
    expect(screen.queryByRole('dialog', { name: 'Artifact' })).toBeNull();
    act(() => useDetachedPanels.getState().removePanel('artifact:notes'));
    expect(screen.getByRole('dialog', { name: 'Artifact' })).toBeInTheDocument();
  });
});

describe('the artifact content', () => {
  it('shows a text file fetched from its address, or says the preview failed', async () => {
    withCache(<ArtifactWindowContent artifactId="notes" />);
    expect(await screen.findByText('Tide at 06:12.')).toBeInTheDocument();
    cloud.use(http.get('https://files.test/notes.txt', () => new HttpResponse('no', { status: 403 })));
    withCache(<ArtifactWindowContent artifactId="notes" />);
    expect(await screen.findByText("Couldn't load a preview — try opening the file instead.")).toBeInTheDocument();
  });

  it('says an empty entry has nothing yet, and edits it', async () => {
    withCache(<ArtifactWindowContent artifactId="empty" />);
    expect(
      await screen.findByText("This entry doesn't have any content yet — click Edit to add some."),
    ).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Edit' }));
    const editor = screen.getByRole('textbox', { name: 'Content' });
    expect(editor).toHaveFocus();
    expect(editor).toHaveAttribute('placeholder', 'Start writing…');
  });

  it('saves the edited text, shows it with "Saved" for 1.5 s', async () => {
    const clock = new ManualClock();
    withCache(<ArtifactWindowContent artifactId="brief" clock={clock} />);
    await userEvent.click(await screen.findByRole('button', { name: 'Edit' }));
    const editor = screen.getByRole('textbox', { name: 'Content' });
    expect(editor).toHaveValue('# Launch\nGo on Monday.');
    await userEvent.clear(editor);
    await userEvent.type(editor, 'Go Tuesday');
    await userEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(await screen.findByText('Saved')).toBeInTheDocument();
    expect(patches).toEqual([{ content: 'Go Tuesday' }]);
    expect(screen.getByText('Go Tuesday')).toBeInTheDocument();
    expect(screen.queryByRole('textbox', { name: 'Content' })).toBeNull();
    act(() => clock.advance(1_499));
    expect(screen.getByText('Saved')).toBeInTheDocument();
    act(() => clock.advance(1));
    expect(screen.queryByText('Saved')).toBeNull();
  });

  it('keeps the editor and its text when a save fails', async () => {
    cloud.use(http.patch(at('/knowledge/:id'), () => HttpResponse.json({ detail: 'no' }, { status: 500 })));
    withCache(<ArtifactWindowContent artifactId="brief" />);
    await userEvent.click(await screen.findByRole('button', { name: 'Edit' }));
    await userEvent.type(screen.getByRole('textbox', { name: 'Content' }), ' Bring rope.');
    await userEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(await screen.findByText("Couldn't save — your edits are still here. Try again.")).toBeInTheDocument();
    expect(screen.getByRole('textbox', { name: 'Content' })).toHaveValue('# Launch\nGo on Monday. Bring rope.');
  });

  it('saves on Ctrl+S or Cmd+S only while editing', async () => {
    withCache(<ArtifactWindowContent artifactId="brief" />);
    await screen.findByRole('button', { name: 'Edit' });
    fireEvent.keyDown(window, { key: 's', ctrlKey: true });
    await userEvent.click(screen.getByRole('button', { name: 'Edit' }));
    fireEvent.keyDown(window, { key: 's', metaKey: true });
    expect(await screen.findByText('Saved')).toBeInTheDocument();
    expect(patches).toEqual([{ content: '# Launch\nGo on Monday.' }]);
  });

  it('warns of a change elsewhere to this entry while editing, not of another', async () => {
    const warning =
      "This document changed elsewhere while you were editing. Saving now overwrites that change with what's here.";
    const changed = (id: string) =>
      act(() => void window.dispatchEvent(new CustomEvent(KE_EXTERNAL_UPDATE_EVENT, { detail: { id } })));
    withCache(<ArtifactWindowContent artifactId="brief" />);
    await screen.findByRole('button', { name: 'Edit' });
    changed('brief');
    await userEvent.click(screen.getByRole('button', { name: 'Edit' }));
    expect(screen.queryByText(warning)).toBeNull();
    changed('other');
    expect(screen.queryByText(warning)).toBeNull();
    changed('brief');
    expect(screen.getByText(warning)).toBeInTheDocument();
  });
});

describe('the share popover', () => {
  type SharingAnswer = { link: unknown; people: unknown[]; addable_people: unknown[] };
  let sharing: SharingAnswer;
  let reads: number;
  beforeEach(() => {
    reads = 0;
    sharing = { link: null, people: [], addable_people: [{ user_id: 'u2', name: 'Team Member' }] };
    cloud.use(
      http.get(at('/library/artifacts/notes/sharing'), () => {
        reads++;
        return HttpResponse.json(sharing);
      }),
    );
  });

  function show(write = vi.fn(async (text: Promise<string>) => void (await text))) {
    const clock = new ManualClock();
    clock.time = Date.parse('2030-04-20T10:00:00Z');
    const onClose = vi.fn();
    withCache(
      <div>
        <p>outside</p>
        <SharePopover artifactId="notes" onClose={onClose} env={{ clock, write }} />
      </div>,
    );
    return { clock, onClose, write };
  }

  it('creates a link, copies its address, shows "Copied" for 2 s and reads the sharing again', async () => {
    cloud.use(
      http.post(at('/library/artifacts/notes/sharing/link'), () => {
        sharing = { ...sharing, link: { active: true, created_at: null } };
        return HttpResponse.json({ url: 'https://share.test/notes' });
      }),
    );
    const { clock, write } = show();
    expect(await screen.findByText('Not shared by link yet.')).toBeInTheDocument();
    expect(screen.getByText('Not shared with anyone yet.')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Create link' }));
    expect(await screen.findByText('Copied')).toBeInTheDocument();
    expect(await write.mock.calls[0]![0]).toBe('https://share.test/notes');
    expect(await screen.findByText('Anyone with the link can view this.')).toBeInTheDocument();
    expect(reads).toBe(2);
    act(() => clock.advance(2_000));
    expect(screen.queryByText('Copied')).toBeNull();
  });

  it('says which change failed, and clears the sentence at the next one', async () => {
    sharing = { ...sharing, link: { active: true, created_at: '2030-04-20T09:57:00Z' } };
    cloud.use(
      http.delete(at('/library/artifacts/notes/sharing/link'), () =>
        HttpResponse.json({ detail: 'no' }, { status: 500 }),
      ),
      http.post(at('/library/artifacts/notes/sharing/people'), () =>
        HttpResponse.json({ detail: 'no' }, { status: 500 }),
      ),
    );
    show();
    expect(await screen.findByText('Anyone with the link can view this — created 3m ago.')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Revoke' }));
    expect(await screen.findByText("Couldn't revoke the link — try again.")).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Add Team Member' }));
    expect(await screen.findByText("Couldn't add that person — try again.")).toBeInTheDocument();
    expect(screen.queryByText("Couldn't revoke the link — try again.")).toBeNull();
  });

  it('adds and removes people, sending their ids', async () => {
    const sent: unknown[] = [];
    cloud.use(
      http.post(at('/library/artifacts/notes/sharing/people'), async ({ request }) => {
        sent.push(await request.json());
        sharing = {
          link: null,
          people: [{ user_id: 'u2', name: 'Team Member', granted_at: null }],
          addable_people: [],
        };
        return HttpResponse.json(sharing);
      }),
      http.delete(at('/library/artifacts/notes/sharing/people/u2'), () => {
        sent.push('removed u2');
        sharing = { link: null, people: [], addable_people: [] };
        return new HttpResponse(null, { status: 204 });
      }),
    );
    show();
    await userEvent.click(await screen.findByRole('button', { name: 'Add Team Member' }));
    await userEvent.click(await screen.findByRole('button', { name: 'Remove Team Member' }));
    expect(await screen.findByText('No one else in your account yet.')).toBeInTheDocument();
    expect(sent).toEqual([{ user_id: 'u2' }, 'removed u2']);
  });

  it('closes on a press outside it, not inside', async () => {
    const { onClose } = show();
    await userEvent.click(await screen.findByText('Not shared by link yet.'));
    expect(onClose).not.toHaveBeenCalled();
    await userEvent.click(screen.getByText('outside'));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('says when the sharing cannot be read', async () => {
    cloud.use(
      http.get(at('/library/artifacts/notes/sharing'), () => HttpResponse.json({ detail: 'no' }, { status: 500 })),
    );
    show();
    expect(await screen.findByText("Couldn't load sharing for this artifact.")).toBeInTheDocument();
  });
});
