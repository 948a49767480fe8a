// Attaching in a browser: the hidden file input and drops, each file uploaded on
// its own, the chips, and how the cloud's refusals read.
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { palette } from '../../../lib/kit';
import { useSwarmStore } from '../../../stores/swarm-store';
import { at, cloud, makeJwt } from '../../../test/cloud';
import { withNodeMultipart } from '../../../test/multipart';
import { useComposerAttachments } from './composer-attachments';

beforeAll(() => withNodeMultipart());
afterAll(() => vi.unstubAllGlobals());

interface Sent {
  readonly name: string;
  readonly size: number;
  readonly fields: string[];
}
let sent: Sent[];

beforeEach(() => {
  sent = [];
  localStorage.setItem('olvy_jwt', makeJwt({ sub: 'user-1' }));
  cloud.use(
    http.post(at('/files/upload'), async ({ request }) => {
      const form = await request.formData();
      const file = form.get('file') as File;
      sent.push({ name: file.name, size: file.size, fields: [...form.keys()] });
      return HttpResponse.json({ id: `file-${file.name}` }, { status: 201 });
    }),
  );
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

function Composer() {
  const composer = useComposerAttachments('drawer');
  return (
    <div data-testid="zone" className="relative" {...composer.dropZone}>
      {composer.button}
      {composer.overlay}
      {composer.chips}
      <output aria-label="Ready files">{composer.ready.map((file) => file.id).join(',')}</output>
      <output aria-label="Uploading">{String(composer.uploading)}</output>
      <button type="button" onClick={() => composer.takeReady()}>
        Send
      </button>
    </div>
  );
}

const file = (name: string, bytes: number) => new File(['z'.repeat(bytes)], name, { type: 'text/plain' });
const drop = (...files: File[]) =>
  fireEvent.drop(screen.getByTestId('zone'), { dataTransfer: { files, types: ['Files'] } });
const list = () => screen.getByRole('list', { name: 'Attached files' });
const chip = (name: string) => within(list()).getByText(name).closest('li')!;
const ready = () => screen.getByRole('status', { name: 'Ready files' }).textContent;
const uploading = () => screen.getByRole('status', { name: 'Uploading' }).textContent === 'true';

// Lets every answer already on its way arrive (the fake host answers on a
// zero-delay timer), so what did not happen can be told.
const drain = () =>
  act(async () => {
    for (let turn = 0; turn < 5; turn++) await new Promise((resolve) => setTimeout(resolve, 0));
  });

describe('the file input', () => {
  it('accepts the listed types, several at once, and opens when Attach is pressed', () => {
    const click = vi.spyOn(HTMLInputElement.prototype, 'click');
    render(<Composer />);
    const input = screen.getByLabelText<HTMLInputElement>('Files to attach');
    expect(input.type).toBe('file');
    expect(input.multiple).toBe(true);
    expect(input.accept).toBe(
      '.pdf,.doc,.docx,.txt,.md,.csv,.xlsx,.json,.yaml,.yml,.xml,.png,.jpg,.jpeg,.gif,.webp,.svg,.py,.js,.ts,.jsx,.tsx,.html,.css,.sql,.sh',
    );
    fireEvent.click(screen.getByRole('button', { name: 'Attach' }));
    expect(click).toHaveBeenCalledTimes(1);
    expect(click.mock.contexts[0]).toBe(input);
  });

  it('uploads the chosen files with the file field only, and is cleared for the next choice', async () => {
    const before = useSwarmStore.getState().knowledgeVersion;
    render(<Composer />);
    const input = screen.getByLabelText<HTMLInputElement>('Files to attach');
    await userEvent.upload(input, [file('one.md', 3000), file('two.json', 10)]);
    await waitFor(() => expect(ready()).toBe('file-one.md,file-two.json'));
    expect(sent).toEqual([
      { name: 'one.md', size: 3000, fields: ['file'] },
      { name: 'two.json', size: 10, fields: ['file'] },
    ]);
    expect(input.value).toBe('');
    expect(chip('one.md')).toHaveTextContent('one.md3KB');
    expect(chip('two.json')).toHaveTextContent('two.json0KB');
    expect(useSwarmStore.getState().knowledgeVersion).toBe(before + 1);
  });
});

describe('a refused upload', () => {
  it.each([
    ['413', () => HttpResponse.json({ detail: 'Entity too large' }, { status: 413 }), 'File too large (50MB max)'],
    ['500 with a detail', () => HttpResponse.json({ detail: 'Quota reached' }, { status: 500 }), 'Quota reached'],
    ['500 without a body', () => new HttpResponse(null, { status: 500 }), 'Upload failed (500)'],
  ])('%s reads "%s"', async (_label, answer, text) => {
    cloud.use(http.post(at('/files/upload'), answer));
    render(<Composer />);
    drop(file('big.pdf', 100));
    await waitFor(() => expect(chip('big.pdf')).toHaveTextContent(`big.pdf${text}`));
    expect(chip('big.pdf')).toHaveStyle({ color: palette.red });
    expect(ready()).toBe('');
  });

  it('401 after the refused refresh reads "Session expired — sign in again"', async () => {
    localStorage.setItem('olvy_refresh', 'refresh-1');
    const refreshes: unknown[] = [];
    cloud.use(
      http.post(at('/files/upload'), () => HttpResponse.json({ detail: 'Token expired' }, { status: 401 })),
      http.post(at('/auth/refresh'), async ({ request }) => {
        refreshes.push(await request.json());
        return HttpResponse.json({ detail: 'Refresh token revoked' }, { status: 401 });
      }),
    );
    render(<Composer />);
    drop(file('late.txt', 1));
    await waitFor(() => expect(chip('late.txt')).toHaveTextContent('late.txtSession expired — sign in again'));
    expect(refreshes).toEqual([{ refresh_token: 'refresh-1' }]);
  });
});

describe('drops', () => {
  it('uploads the rest of the batch when one file fails, and refreshes the graph once', async () => {
    cloud.use(
      http.post(at('/files/upload'), async ({ request }) => {
        const form = await request.formData();
        const name = (form.get('file') as File).name;
        if (name === 'second.txt') return HttpResponse.json({ detail: 'Quota reached' }, { status: 500 });
        sent.push({ name, size: (form.get('file') as File).size, fields: [...form.keys()] });
        return HttpResponse.json({ id: `file-${name}` }, { status: 201 });
      }),
    );
    const before = useSwarmStore.getState().knowledgeVersion;
    render(<Composer />);
    drop(file('first.txt', 1), file('second.txt', 2), file('third.txt', 3));
    await waitFor(() => expect(uploading()).toBe(false));
    await waitFor(() => expect(ready()).toBe('file-first.txt,file-third.txt'));
    expect(sent.map((each) => each.name)).toEqual(['first.txt', 'third.txt']);
    expect(chip('second.txt')).toHaveTextContent('second.txtQuota reached');
    expect(useSwarmStore.getState().knowledgeVersion).toBe(before + 1);

    // Sending takes the uploaded files; the failed one stays until removed.
    fireEvent.click(screen.getByRole('button', { name: 'Send' }));
    expect(within(list()).getAllByRole('listitem')).toHaveLength(1);
    expect(ready()).toBe('');
    fireEvent.click(screen.getByRole('button', { name: 'Remove second.txt' }));
    expect(screen.queryByRole('list', { name: 'Attached files' })).toBeNull();
  });

  it('uploads nothing while signed out', async () => {
    localStorage.removeItem('olvy_jwt');
    const before = useSwarmStore.getState().knowledgeVersion;
    render(<Composer />);
    drop(file('a.txt', 1), file('b.txt', 2));
    await drain();
    expect(sent).toEqual([]);
    expect(screen.queryByRole('list', { name: 'Attached files' })).toBeNull();
    expect(useSwarmStore.getState().knowledgeVersion).toBe(before);
  });

  it('shows the dashed overlay only while files are dragged over the view', () => {
    render(<Composer />);
    const zone = screen.getByTestId('zone');
    fireEvent.dragEnter(zone, { dataTransfer: { types: ['text/plain'] } });
    expect(screen.queryByText('Drop files here')).toBeNull();
    fireEvent.dragEnter(zone, { dataTransfer: { types: ['Files'] } });
    expect(screen.getByText('Drop files here')).toBeInTheDocument();
    // Crossing into a child and back out of it keeps the overlay.
    fireEvent.dragEnter(zone, { dataTransfer: { types: ['Files'] } });
    fireEvent.dragLeave(zone);
    expect(screen.getByText('Drop files here')).toBeInTheDocument();
    fireEvent.dragLeave(zone);
    expect(screen.queryByText('Drop files here')).toBeNull();
    fireEvent.dragEnter(zone, { dataTransfer: { types: ['Files'] } });
    fireEvent.drop(zone, { dataTransfer: { files: [], types: ['Files'] } });
    expect(screen.queryByText('Drop files here')).toBeNull();
  });
});

describe('chips', () => {
  it('show an uploading file in orange without a remove button, then its size', async () => {
    let release: () => void = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    cloud.use(
      http.post(at('/files/upload'), async () => {
        await held;
        return HttpResponse.json({ id: 'file-slow' }, { status: 201 });
      }),
    );
    render(<Composer />);
    drop(file('slow.csv', 5120));
    await waitFor(() => expect(chip('slow.csv')).toHaveTextContent('slow.csvuploading...'));
    expect(chip('slow.csv')).toHaveStyle({ color: palette.ember });
    expect(within(chip('slow.csv')).queryByRole('button')).toBeNull();
    expect(uploading()).toBe(true);
    // An uploading file is not taken by a send.
    fireEvent.click(screen.getByRole('button', { name: 'Send' }));
    expect(within(list()).getAllByRole('listitem')).toHaveLength(1);

    await act(async () => release());
    await waitFor(() => expect(chip('slow.csv')).toHaveTextContent('slow.csv5KB'));
    expect(ready()).toBe('file-slow');
    expect(within(chip('slow.csv')).getByRole('button', { name: 'Remove slow.csv' })).toBeInTheDocument();
  });

  it('keep two files of one name, dropped in the same millisecond, apart while they upload', async () => {
    cloud.use(
      http.post(at('/files/upload'), async ({ request }) => {
        const size = ((await request.formData()).get('file') as File).size;
        return HttpResponse.json({ id: `file-of-${size}` }, { status: 201 });
      }),
    );
    render(<Composer />);
    const now = vi.spyOn(Date, 'now').mockReturnValue(1_700_000_000_000);
    drop(file('same.txt', 1), file('same.txt', 2));
    now.mockRestore();
    await waitFor(() => expect(ready()).toBe('file-of-1,file-of-2'));
  });
});
